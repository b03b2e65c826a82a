#include "plugins/sqlite/USqliteKeyDiff.h"

#include "base/UException.h"
#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "plugins/sqlite/USqliteDBHelper.h"

#include <fmt/format.h>

namespace zandolin {

namespace {

constexpr std::string_view KeyTable = "temp.zandolin_refresh_keys";

std::string Quote(std::string_view name) {
    return TSqliteDBHelper().QuoteIdentifier(name);
}

std::string Literal(std::string_view text) {
    return "'" + ReplaceAll(text, "'", "''") + "'";
}

std::string KeyColumn(size_t i) {
    return fmt::format("k{}", i);
}

void BindKey(TUniParam& param, const TUniField& field) {
    switch (field.Rep()) {
    case TUniValueRep::Null:
        param.SetNull();
        break;
    case TUniValueRep::Int64:
        param.SetLargeInt(field.AsLargeInt());
        break;
    case TUniValueRep::Double:
    case TUniValueRep::Single:
        param.SetFloat(field.AsFloat());
        break;
    case TUniValueRep::Bytes:
        param.SetBytes(field.AsBytes());
        break;
    case TUniValueRep::Text:
        param.SetText(field.AsStringView());
        break;
    }
}

} // namespace

TSqliteKeyDiff::TSqliteKeyDiff(TUniConnection& connection, std::string table,
                               std::vector<std::string> keyColumns)
    : Connection(connection), Table(std::move(table)), KeyColumns(std::move(keyColumns)) {}

// The key table's columns take the types of the table's key columns, so a key converts as the
// table's own values did.
void TSqliteKeyDiff::CreateKeyTable() {
    std::string columns;
    for (size_t i = 0; i < KeyColumns.size(); ++i) {
        std::string type;
        ForEachRow(Connection,
                   "SELECT type FROM pragma_table_info(" + Literal(Table) +
                       ") WHERE name = " + Literal(KeyColumns[i]) + " COLLATE NOCASE",
                   [&](const TUniFields& row) { type = row[0].AsString(); });
        columns += (columns.empty() ? "" : ", ") + KeyColumn(i) + " " + type;
    }
    DropKeyTable();
    Connection.ExecSQL(fmt::format("CREATE TABLE {} ({})", KeyTable, columns));
}

int64_t TSqliteKeyDiff::LoadKeys(const TKeySource& sourceKeys) {
    std::string names, params;
    for (size_t i = 0; i < KeyColumns.size(); ++i) {
        names += (i ? ", " : "") + KeyColumn(i);
        params += (i ? ", :" : ":") + KeyColumn(i);
    }
    TUniQuery insert;
    insert.SetConnection(&Connection);
    insert.SetSQL(fmt::format("INSERT INTO {} ({}) VALUES ({})", KeyTable, names, params));
    insert.Prepare();
    std::vector<TUniParam*> bound;
    for (size_t i = 0; i < KeyColumns.size(); ++i)
        bound.push_back(&insert.ParamByName(KeyColumn(i)));
    int64_t count = 0;
    sourceKeys([&](const TUniFields& row) {
        for (size_t i = 0; i < bound.size(); ++i)
            BindKey(*bound[i], row[static_cast<int>(i)]);
        insert.Execute();
        ++count;
    });
    Connection.ExecSQL(
        fmt::format("CREATE INDEX temp.zandolin_refresh_keys_index ON zandolin_refresh_keys ({})", names));
    return count;
}

int64_t TSqliteKeyDiff::CountRows() const {
    int64_t count = 0;
    ForEachRow(Connection, "SELECT count(*) FROM " + Quote(Table),
               [&](const TUniFields& row) { count = row[0].AsLargeInt(); });
    return count;
}

int64_t TSqliteKeyDiff::DeleteMissing(const TKeySource& sourceKeys) {
    CreateKeyTable();
    const int64_t keys = LoadKeys(sourceKeys);
    // The table's column on the left, so its collation decides.
    std::string match;
    for (size_t i = 0; i < KeyColumns.size(); ++i)
        match +=
            fmt::format("{}{}.{} = k.{}", i ? " AND " : "", Quote(Table), Quote(KeyColumns[i]), KeyColumn(i));
    const std::string found = fmt::format("EXISTS (SELECT 1 FROM {} k WHERE {})", KeyTable, match);
    int64_t kept = 0;
    ForEachRow(Connection, "SELECT count(*) FROM " + Quote(Table) + " WHERE " + found,
               [&](const TUniFields& row) { kept = row[0].AsLargeInt(); });
    const int64_t rows = CountRows();
    if (keys > 0 && rows > 0 && kept == 0) {
        DropKeyTable();
        throw Exception(
            fmt::format("Refresh of {}: none of the table's {} rows has a key of the source's {} keys, "
                        "so every row would be deleted; the keys do not compare. Nothing was changed.",
                        Table, rows, keys));
    }
    const int64_t deleted = Connection.ExecSQL("DELETE FROM " + Quote(Table) + " WHERE NOT " + found);
    DropKeyTable();
    return deleted;
}

void TSqliteKeyDiff::DropKeyTable() noexcept {
    try {
        Connection.ExecSQL(fmt::format("DROP TABLE IF EXISTS {}", KeyTable));
    } catch (const std::exception& error) {
        TLog::GetLogger().Error(std::string("Cannot drop the table of keys: ") + error.what());
    }
}

} // namespace zandolin
