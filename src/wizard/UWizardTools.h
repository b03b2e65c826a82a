#pragma once
// What the wizard pages ask of the database tools: the table designer for a new destination table,
// and the data viewer for the converted rows.

#include <string>

class QWidget;

namespace zandolin {

class TSourceOptions;
class TTableDestOptions;

// Shows the designer filled from the conversion's source, for a new table in the schema; true when
// a table was created.
bool ShowCreateTableDialog(TSourceOptions& source, const std::string& schema,
                           const std::string& proposedName);
// Shows the rows of the destination table.
void ShowTableData(QWidget* parent, const TTableDestOptions& dest);
// Shows the rows of a table of the source database.
void ShowSourceTableData(QWidget* parent, const std::string& schema, const std::string& table);

} // namespace zandolin
