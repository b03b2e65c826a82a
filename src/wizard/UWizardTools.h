#pragma once
// What the wizard pages ask of the database tools. The table designer and the data viewer come with
// a later version; until then the pages say so.
class QWidget;

namespace zandolin {

void ShowCreateTableDialog(QWidget* parent);
void ShowTableData(QWidget* parent);

} // namespace zandolin
