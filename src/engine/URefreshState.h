#pragma once
// The state of "Refresh" kept inside the destination database, one row per refreshed table in the
// table "zandolin_refresh_state": where the rows came from, the change column and the last value of
// it that was copied, and the table's columns then. A file copied or restored carries its state with
// it; a file without it starts with a full copy.

#include <optional>
#include <string>
#include <string_view>

namespace zandolin {

class TUniConnection;
class TDBDictionary;

struct TRefreshStateRow {
    std::string DestTable;
    std::string Source;       // server, database and table of the source
    std::string Session;      // the session file, for whoever reads the table
    std::string ChangeColumn; // the source's column that tells changed rows
    std::string LastValue;    // its last value copied, as an SQL literal of the source
    std::string Columns;      // the destination table's columns and types when it was refreshed
};

class TRefreshState {
public:
    static constexpr std::string_view TableName = "zandolin_refresh_state";

    explicit TRefreshState(TDBDictionary& destination);

    // The table's row; none when there is no state table or no row for the table.
    std::optional<TRefreshStateRow> Read(std::string_view destTable);
    // Creates the state table when missing and writes the row (the table's columns are read now).
    void Save(TRefreshStateRow row);
    // Deletes the table's row, so its next refresh is a whole copy.
    void Forget(std::string_view destTable);
    // The table's columns with their types and key marks, as one text to compare.
    std::string ColumnsOf(std::string_view table);

private:
    bool StateTableExists();
    TUniConnection& Connection();
    std::string Literal(std::string_view text) const;

    TDBDictionary& Destination;
};

} // namespace zandolin
