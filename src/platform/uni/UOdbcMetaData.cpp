// Metadata of a SQL Server database through T-SQL on INFORMATION_SCHEMA and the sys views, so that
// every ODBC driver answers alike. Names in restrictions go into the text as quoted literals.
#include "platform/uni/UOdbcDriver.h"
#include "platform/uni/USqlText.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniMetaData.h"

#include <fmt/format.h>

namespace zandolin {

namespace {

using TRow = std::vector<std::optional<std::string>>;

// Pairs a restriction name the caller passes with the column expression it is compared to; for the
// sys views this is an aliased column such as s.name.
struct TRestriction {
    std::string_view Name;   // restriction name
    std::string_view Column; // the column it compares in the query
};

// Starts from the given conditions and appends one equality for each known restriction whose value
// is non-empty, so an empty value filters nothing. The first condition gets WHERE and later ones
// AND. Example: the conditions of IndexColumnRows with only TABLE_NAME set give " WHERE
// ic.is_included_column = 0 AND o.is_ms_shipped = 0 AND o.name = " followed by the quoted name.
// With no conditions and no values the result is empty.
std::string WhereClause(const TUniOptions& restrictions, std::initializer_list<TRestriction> known,
                        std::vector<std::string> conditions = {}) {
    for (const TRestriction& restriction : known) {
        std::string value = restrictions.Value(restriction.Name);
        if (!value.empty())
            conditions.push_back(fmt::format("{} = {}", restriction.Column, QuoteSqlString(value, true)));
    }
    std::string text;
    for (const std::string& condition : conditions)
        text += (text.empty() ? " WHERE " : " AND ") + condition;
    return text;
}

// Copies every row the session hands the callback into one vector, so the readers can rework the
// whole result after the query has run.
std::vector<TRow> QueryRows(TOdbcSession& session, const std::string& sql) {
    std::vector<TRow> rows;
    session.Query(sql, [&](const TRow& row) { rows.push_back(row); });
    return rows;
}

// Null stays null. Text that SameText matches to trueText, or "1", becomes "1", and anything else
// becomes "0". Example: "YES" gives "1" and "NO" gives "0".
std::optional<std::string> Flag(const std::optional<std::string>& value, std::string_view trueText) {
    if (!value)
        return std::nullopt;
    return SameText(*value, trueText) || *value == "1" ? "1" : "0";
}

// TABLE_TYPE is kept out of the known restrictions because its value is translated. "TABLE" is
// asked for as INFORMATION_SCHEMA's "BASE TABLE", while other types such as VIEW go through
// unchanged.
TUniMetaRows ReadTables(TOdbcSession& session, const TUniOptions& restrictions) {
    std::string type = restrictions.Value("TABLE_TYPE");
    std::vector<std::string> conditions;
    if (!type.empty())
        conditions.push_back("TABLE_TYPE = " + QuoteSqlString(SameText(type, "TABLE") ? "BASE TABLE" : type));
    std::string sql =
        "SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES" +
        WhereClause(restrictions,
                    {{"TABLE_CATALOG", "TABLE_CATALOG"},
                     {"TABLE_SCHEMA", "TABLE_SCHEMA"},
                     {"TABLE_NAME", "TABLE_NAME"}},
                    conditions) +
        " ORDER BY TABLE_SCHEMA, TABLE_NAME";
    TUniMetaRows result;
    result.Columns = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"};
    for (TRow& row : QueryRows(session, sql)) {
        // Column 3 is TABLE_TYPE. BASE TABLE is reported as TABLE, matching the spelling the
        // restriction accepts.
        if (row[3] && SameText(*row[3], "BASE TABLE"))
            row[3] = "TABLE";
        result.Rows.push_back(std::move(row));
    }
    return result;
}

TUniMetaRows ReadColumns(TOdbcSession& session, const TUniOptions& restrictions) {
    std::string sql =
        "SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, DATA_TYPE, "
        "CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, IS_NULLABLE, COLUMN_DEFAULT "
        "FROM INFORMATION_SCHEMA.COLUMNS" +
        WhereClause(restrictions, {{"TABLE_CATALOG", "TABLE_CATALOG"},
                                   {"TABLE_SCHEMA", "TABLE_SCHEMA"},
                                   {"TABLE_NAME", "TABLE_NAME"},
                                   {"COLUMN_NAME", "COLUMN_NAME"}}) +
        " ORDER BY TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION";
    TUniMetaRows result;
    result.Columns = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME",   "COLUMN_NAME",
                      "POSITION",      "DATA_TYPE",    "DATA_LENGTH",  "DATA_PRECISION",
                      "DATA_SCALE",    "NULLABLE",     "DEFAULT_VALUE"};
    for (TRow& row : QueryRows(session, sql)) {
        // Column 9 is IS_NULLABLE; its YES or NO becomes "1" or "0" under the NULLABLE heading.
        row[9] = Flag(row[9], "YES");
        result.Rows.push_back(std::move(row));
    }
    return result;
}

// One row per index column: schema, table, index, unique, column, position, descending.
std::vector<TRow> IndexColumnRows(TOdbcSession& session, const TUniOptions& restrictions) {
    // Included (non-key) columns and objects shipped with the server are left out. The ordering
    // keeps the columns of each index together by key ordinal, which ReadIndexes needs to collapse
    // them into one row.
    std::string sql =
        "SELECT s.name, o.name, i.name, i.is_unique, co.name, ic.key_ordinal, ic.is_descending_key "
        "FROM sys.indexes i JOIN sys.objects o ON o.object_id = i.object_id "
        "JOIN sys.schemas s ON s.schema_id = o.schema_id "
        "JOIN sys.index_columns ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id "
        "JOIN sys.columns co ON co.object_id = i.object_id AND co.column_id = ic.column_id" +
        WhereClause(restrictions,
                    {{"TABLE_SCHEMA", "s.name"}, {"TABLE_NAME", "o.name"}, {"INDEX_NAME", "i.name"}},
                    {"ic.is_included_column = 0", "o.is_ms_shipped = 0"}) +
        " ORDER BY s.name, o.name, i.name, ic.key_ordinal";
    return QueryRows(session, sql);
}

TUniMetaRows ReadIndexes(TOdbcSession& session, const TUniOptions& restrictions) {
    TUniMetaRows result;
    result.Columns = {"INDEX_CATALOG", "INDEX_SCHEMA", "INDEX_NAME", "TABLE_CATALOG",
                      "TABLE_SCHEMA",  "TABLE_NAME",   "UNIQUE"};
    // last points into rows, which is not resized during the loop, so it stays valid. It marks the
    // index that has already produced a row.
    const TRow* last = nullptr;
    std::vector<TRow> rows = IndexColumnRows(session, restrictions);
    for (const TRow& row : rows) {
        // Same schema, table and index as the row before means another column of an index already
        // listed. Example: rows (dbo, T, IX) for key ordinals 1 and 2 yield a single IX row.
        if (last && (*last)[0] == row[0] && (*last)[1] == row[1] && (*last)[2] == row[2])
            continue;
        last = &row;
        // The sys views carry no catalog, so both catalog columns hold the session's database.
        result.Rows.push_back(
            {session.Database(), row[0], row[2], session.Database(), row[0], row[1], Flag(row[3], "True")});
    }
    return result;
}

TUniMetaRows ReadIndexColumns(TOdbcSession& session, const TUniOptions& restrictions) {
    TUniMetaRows result;
    result.Columns = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME",      "INDEX_CATALOG", "INDEX_SCHEMA",
                      "INDEX_NAME",    "COLUMN_NAME",  "COLUMN_POSITION", "SORT_ORDER"};
    for (const TRow& row : IndexColumnRows(session, restrictions)) {
        // is_descending_key arrives as text. "True" or "1" means DESC, and anything else, null
        // included, means ASC.
        std::optional<std::string> descending = Flag(row[6], "True");
        result.Rows.push_back({session.Database(), row[0], row[1], session.Database(), row[0], row[2], row[4],
                               row[5], descending == "1" ? "DESC" : "ASC"});
    }
    return result;
}

} // namespace

TUniMetaRows ReadSqlServerMetaData(TOdbcSession& session, std::string_view kind,
                                   const TUniOptions& restrictions) {
    // The array order has to follow the indexes MetaDataKindIndex returns for the four kinds.
    static constexpr std::array<TMetaDataReader<TOdbcSession>, 4> Readers = {ReadTables, ReadColumns,
                                                                             ReadIndexes, ReadIndexColumns};
    return Readers[MetaDataKindIndex(kind)](session, restrictions);
}

} // namespace zandolin
