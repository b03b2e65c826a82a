// Metadata of a SQLite database, read from sqlite_master and the table and index pragmas (the
// table-valued pragma functions are missing in the SQLCipher engine, so each pragma runs on its own).
#include "platform/uni/USqlText.h"
#include "platform/uni/USqliteDriver.h"
#include "platform/uni/USqliteTypes.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniMetaData.h"

#include <fmt/format.h>

namespace zandolin {

namespace {

using TRow = std::vector<std::optional<std::string>>;

// A NULL column value becomes nullopt, so the metadata row shows NULL rather than an empty text.
std::optional<std::string> Text(const char* value) {
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Always holds a value; used for positions and for declared sizes and scales.
std::optional<std::string> Number(int value) {
    return std::to_string(value);
}

// True when the restriction `name` is unset or equals `value` (without regard to case).
bool Matches(const TUniOptions& restrictions, std::string_view name, const char* value) {
    // A NULL value compares as empty, so it matches only when the restriction is unset.
    std::string wanted = restrictions.Value(name);
    return wanted.empty() || SameText(wanted, value ? value : "");
}

struct TTableEntry {
    std::string Name;
    std::string Type; // "TABLE" or "VIEW"
};

// Tables and views in name order. The type is upper-cased in SQL, so it compares with restrictions
// such as 'TABLE' and fills TABLE_TYPE as it is.
std::vector<TTableEntry> ListTables(TSqliteSession& session, const TUniOptions& restrictions) {
    std::vector<TTableEntry> tables;
    session.Query("SELECT name, upper(type) FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY name",
                  [&](const std::vector<const char*>& row) {
                      if (Matches(restrictions, "TABLE_NAME", row[0]) &&
                          Matches(restrictions, "TABLE_TYPE", row[1]))
                          tables.push_back({row[0], row[1]});
                  });
    return tables;
}

TUniMetaRows ReadTables(TSqliteSession& session, const TUniOptions& restrictions) {
    TUniMetaRows result;
    result.Columns = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"};
    for (const TTableEntry& table : ListTables(session, restrictions))
        result.Rows.push_back({std::nullopt, std::nullopt, table.Name, table.Type});
    return result;
}

// Declared sizes go to DATA_PRECISION/DATA_SCALE for numbers and to DATA_LENGTH for everything else.
void AddColumnRow(TUniMetaRows& result, const std::string& table, const std::vector<const char*>& info) {
    // table_info columns: cid, name, type, notnull, dflt_value, pk
    const char* declared = info[2] ? info[2] : "";
    TSqliteDeclType type = ParseSqliteDeclType(declared);
    // Only the field kind matters here, to choose which columns receive the declared numbers.
    TFieldType kind = SqliteDeclaredKind(type, false);
    // A numeric kind sends the size to DATA_PRECISION and the scale to DATA_SCALE; any other kind
    // sends the size to DATA_LENGTH and drops the scale. Parts the declaration lacks stay NULL
    // through HasSize and HasScale.
    bool numeric = kind == ftBCD || kind == ftCurrency || kind == ftFloat;
    std::optional<std::string> size = type.HasSize ? Number(type.Size) : std::nullopt;
    std::optional<std::string> scale = type.HasScale ? Number(type.Scale) : std::nullopt;
    // table_info reports notnull as '1' for a NOT NULL column, while NULLABLE is written the other
    // way round: '0' for such a column.
    bool notNull = info[3] && std::string_view(info[3]) != "0";
    // cid counts from 0 and POSITION from 1, so cid '0' becomes '1'.
    result.Rows.push_back({std::nullopt, std::nullopt, table, Text(info[1]), Number(std::atoi(info[0]) + 1),
                           std::string(declared), numeric ? std::nullopt : size,
                           numeric ? size : std::nullopt, numeric ? scale : std::nullopt, notNull ? "0" : "1",
                           Text(info[4])});
}

TUniMetaRows ReadColumns(TSqliteSession& session, const TUniOptions& restrictions) {
    TUniMetaRows result;
    result.Columns = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME",   "COLUMN_NAME",
                      "POSITION",      "DATA_TYPE",    "DATA_LENGTH",  "DATA_PRECISION",
                      "DATA_SCALE",    "NULLABLE",     "DEFAULT_VALUE"};
    for (const TTableEntry& table : ListTables(session, restrictions))
        session.Query("PRAGMA table_info(" + QuoteSqlIdentifier(table.Name) + ")",
                      [&](const std::vector<const char*>& info) {
                          // COLUMN_NAME is applied to each column row, after the table filters.
                          if (Matches(restrictions, "COLUMN_NAME", info[1]))
                              AddColumnRow(result, table.Name, info);
                      });
    return result;
}

struct TIndexEntry {
    std::string Table;
    std::string Name;
    bool Unique;
};

// Indexes the user can see: those SQLite makes for a PRIMARY KEY are the key, not an index.
std::vector<TIndexEntry> ListIndexes(TSqliteSession& session, const TUniOptions& restrictions) {
    // Only TABLE_NAME carries over from the caller's restrictions, and TABLE_TYPE is forced to
    // 'TABLE', so views are never asked for indexes. INDEX_NAME is checked for each index below.
    TUniOptions tableRestrictions;
    tableRestrictions.SetValue("TABLE_NAME", restrictions.Value("TABLE_NAME"));
    tableRestrictions.SetValue("TABLE_TYPE", "TABLE");
    std::vector<TIndexEntry> indexes;
    for (const TTableEntry& table : ListTables(session, tableRestrictions))
        session.Query("PRAGMA index_list(" + QuoteSqlIdentifier(table.Name) + ")",
                      [&](const std::vector<const char*>& row) {
                          // seq, name, unique, origin, partial
                          bool primaryKey = row.size() > 3 && row[3] && std::string_view(row[3]) == "pk";
                          if (!primaryKey && Matches(restrictions, "INDEX_NAME", row[1]))
                              indexes.push_back({table.Name, row[1], std::string_view(row[2]) != "0"});
                      });
    return indexes;
}

TUniMetaRows ReadIndexes(TSqliteSession& session, const TUniOptions& restrictions) {
    TUniMetaRows result;
    result.Columns = {"INDEX_CATALOG", "INDEX_SCHEMA", "INDEX_NAME", "TABLE_CATALOG",
                      "TABLE_SCHEMA",  "TABLE_NAME",   "UNIQUE"};
    for (const TIndexEntry& index : ListIndexes(session, restrictions))
        result.Rows.push_back({std::nullopt, std::nullopt, index.Name, std::nullopt, std::nullopt,
                               index.Table, index.Unique ? "1" : "0"});
    return result;
}

TUniMetaRows ReadIndexColumns(TSqliteSession& session, const TUniOptions& restrictions) {
    TUniMetaRows result;
    result.Columns = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME",      "INDEX_CATALOG", "INDEX_SCHEMA",
                      "INDEX_NAME",    "COLUMN_NAME",  "COLUMN_POSITION", "SORT_ORDER"};
    for (const TIndexEntry& index : ListIndexes(session, restrictions)) {
        // Counts key columns only, restarting at 1 for each index.
        int position = 0;
        session.Query("PRAGMA index_xinfo(" + QuoteSqlIdentifier(index.Name) + ")",
                      [&](const std::vector<const char*>& row) {
                          // seqno, cid, name, desc, coll, key
                          if (std::string_view(row[5]) == "0")
                              return;
                          bool descending = std::string_view(row[3]) != "0";
                          result.Rows.push_back({std::nullopt, std::nullopt, index.Table, std::nullopt,
                                                 std::nullopt, index.Name, Text(row[2]), Number(++position),
                                                 descending ? "DESC" : "ASC"});
                      });
    }
    return result;
}

} // namespace

TUniMetaRows ReadSqliteMetaData(TSqliteSession& session, std::string_view kind,
                                const TUniOptions& restrictions) {
    // The order must follow MetaDataKindIndex, whose result for a kind picks the reader.
    static constexpr std::array<TMetaDataReader<TSqliteSession>, 4> Readers = {ReadTables, ReadColumns,
                                                                               ReadIndexes, ReadIndexColumns};
    return Readers[MetaDataKindIndex(kind)](session, restrictions);
}

} // namespace zandolin
