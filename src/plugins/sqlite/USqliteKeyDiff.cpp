/*
 * Deletes the rows of a SQLite table whose key the source no longer has, in one of two ways.
 * DeleteMissing walks both key sequences in order only when the caller marks the key as a whole
 * number, there is one key column and every stored key is of type integer. Otherwise it loads the
 * source's keys into a temporary table and deletes the table's rows that find no match there.
 * DeleteListed instead deletes each key the source reports as deleted. Every key reaches its
 * statement parameter through Binder, and both full comparisons end in RefuseDeletingEverything.
 */
#include "plugins/sqlite/USqliteKeyDiff.h"

#include "base/UException.h"
#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "plugins/sqlite/USqliteDBHelper.h"

#include <fmt/format.h>
#include <optional>

namespace zandolin {

namespace {

// The key table lives in SQLite's temp schema, so only this connection sees it. Because its name
// is fixed, CreateKeyTable drops any earlier copy first.
constexpr std::string_view KeyTable = "temp.zandolin_refresh_keys";

std::string Quote(std::string_view name) {
    return TSqliteDBHelper().QuoteIdentifier(name);
}

// Key table columns are named by position (k0, k1, …), so no source column name needs quoting, and
// the parameters share these names.
std::string KeyColumn(size_t i) {
    return fmt::format("k{}", i);
}

// Default binding picks the setter from the field's own representation; Double and Single both go
// in through SetFloat.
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

// Without a binder, BindKey is used and the key index is ignored.
TSqliteKeyDiff::TSqliteKeyDiff(TUniConnection& connection, std::string table,
                               std::vector<std::string> keyColumns, TKeyBinder binder)
    : Connection(connection), Table(std::move(table)), KeyColumns(std::move(keyColumns)),
      Binder(binder ? std::move(binder)
                    : [](size_t, const TUniField& value, TUniParam& param) { BindKey(param, value); }) {}

// The key table's columns take the types of the table's key columns, so a key converts as the
// table's own values did. PRAGMA table_info rather than its table function, which SQLCipher's
// older SQLite lacks.
void TSqliteKeyDiff::CreateKeyTable() {
    std::vector<std::pair<std::string, std::string>> tableColumns;
    ForEachRow(Connection, "PRAGMA table_info(" + TSqliteDBHelper().StringLiteral(Table) + ")",
               [&](const TUniFields& row) {
                   tableColumns.emplace_back(row.FieldByName("name").AsString(),
                                             row.FieldByName("type").AsString());
               });
    std::string columns;
    for (size_t i = 0; i < KeyColumns.size(); ++i) {
        std::string type;
        // Names match without case. A key column that is not found keeps an empty type, which
        // declares a column with no type.
        for (const auto& [name, declared] : tableColumns)
            if (SameText(name, KeyColumns[i]))
                type = declared;
        columns += (columns.empty() ? "" : ", ") + KeyColumn(i) + " " + type;
    }
    // Dropped first, so a key table left by an earlier call that failed before its drop does not
    // make CREATE TABLE fail.
    DropKeyTable();
    Connection.ExecSQL(fmt::format("CREATE TABLE {} ({})", KeyTable, columns));
}

// Inserts every source key, duplicates included, through one prepared statement and returns the
// count. With two key columns, names becomes "k0, k1" and params becomes ":k0, :k1".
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
    // The parameters are looked up once, so the per-row loop only binds and executes.
    std::vector<TUniParam*> bound;
    for (size_t i = 0; i < KeyColumns.size(); ++i)
        bound.push_back(&insert.ParamByName(KeyColumn(i)));
    int64_t count = 0;
    // false: the key table needs no order from the source.
    sourceKeys(false, [&](const TUniFields& row) {
        for (size_t i = 0; i < bound.size(); ++i)
            Binder(i, row[static_cast<int>(i)], *bound[i]);
        insert.Execute();
        ++count;
    });
    // The index is built after the load, so the inserts do not maintain it. It serves the NOT
    // EXISTS lookup in DeleteByKeyTable.
    Connection.ExecSQL(
        fmt::format("CREATE INDEX temp.zandolin_refresh_keys_index ON zandolin_refresh_keys ({})", names));
    return count;
}

int64_t TSqliteKeyDiff::DeleteMissing(const TKeySource& sourceKeys, bool wholeNumberKey) {
    // A stored key of text or real type sends the comparison to the key table, even when the
    // caller marks the key as a whole number.
    if (wholeNumberKey && KeyColumns.size() == 1 && TableKeysAreWholeNumbers())
        return DeleteByOrderedWalk(sourceKeys);
    return DeleteByKeyTable(sourceKeys);
}

// IS, so a NULL in a key finds the row the upsert wrote with it.
int64_t TSqliteKeyDiff::DeleteListed(const TKeyList& deletedKeys) {
    // For key columns a and b this builds a IS :k0 AND b IS :k1, with the names quoted.
    std::string match;
    for (size_t i = 0; i < KeyColumns.size(); ++i)
        match += fmt::format("{}{} IS :{}", i ? " AND " : "", Quote(KeyColumns[i]), KeyColumn(i));
    TUniQuery remove;
    remove.SetConnection(&Connection);
    remove.SetSQL(fmt::format("DELETE FROM {} WHERE {}", Quote(Table), match));
    remove.Prepare();
    std::vector<TUniParam*> bound;
    for (size_t i = 0; i < KeyColumns.size(); ++i)
        bound.push_back(&remove.ParamByName(KeyColumn(i)));
    int64_t deleted = 0;
    deletedKeys([&](const TUniFields& row) {
        for (size_t i = 0; i < bound.size(); ++i)
            Binder(i, row[static_cast<int>(i)], *bound[i]);
        // The execute counts are summed, so a listed key with no row adds 0 and a key shared by
        // several rows adds each of them.
        deleted += remove.Execute();
    });
    return deleted;
}

bool TSqliteKeyDiff::TableKeysAreWholeNumbers() const {
    // Stays false unless the query returns its row. NOT EXISTS also yields 1 for an empty table,
    // so an empty table counts as whole numbers.
    bool whole = false;
    ForEachRow(Connection,
               fmt::format("SELECT NOT EXISTS (SELECT 1 FROM {0} WHERE typeof({1}) <> 'integer')",
                           Quote(Table), Quote(KeyColumns[0])),
               [&](const TUniFields& row) { whole = row[0].AsLargeInt() != 0; });
    return whole;
}

// Both sides in key order: a key of the table below the source's next key is one the source no
// longer has. A key need not be unique (the session's UpdateKey): every table row of a key the
// source has is kept, and a key the source repeats is passed once.
int64_t TSqliteKeyDiff::DeleteByOrderedWalk(const TKeySource& sourceKeys) {
    // A forward-only cursor fetching 1000 rows at a time, so the table's keys are streamed rather
    // than held in memory.
    TUniQuery table;
    table.SetConnection(&Connection);
    table.SetParamCheck(false);
    table.SetUniDirectional(true);
    table.SetFetchRows(1000);
    table.SetSQL(fmt::format("SELECT {0} FROM {1} ORDER BY {0}", Quote(KeyColumns[0]), Quote(Table)));
    table.Open();
    // Only missing keys are held. A key shared by several rows is stored once, and its rows are
    // counted in missingRows.
    std::vector<int64_t> missing; // each key once
    int64_t keys = 0;
    int64_t tableRows = 0;
    int64_t missingRows = 0;
    // Consumes every table row with the current key, counting them, and records the key as missing
    // when kept is false. It leaves the cursor on the next larger key or at Eof.
    const auto passTableKey = [&](bool kept) {
        const int64_t key = table.Fields()[0].AsLargeInt();
        if (!kept)
            missing.push_back(key);
        for (; !table.Eof() && table.Fields()[0].AsLargeInt() == key; table.Next()) {
            ++tableRows;
            missingRows += kept ? 0 : 1;
        }
    };
    // nullopt stands for a key above all others, so every remaining table key is passed as
    // missing.
    const auto passTableKeysBelow = [&](const std::optional<int64_t>& key) {
        while (!table.Eof() && (!key || table.Fields()[0].AsLargeInt() < *key))
            passTableKey(false);
    };
    std::optional<int64_t> previous;
    sourceKeys(true, [&](const TUniFields& row) {
        // A NULL key is no whole number: no row of the table has it.
        if (row[0].IsNull())
            return;
        const int64_t key = row[0].AsLargeInt();
        // For source keys 1, 3, 2 this throws at 2, because table keys below 3 have already been
        // judged.
        if (previous && key < *previous)
            throw Exception(
                fmt::format("Refresh of {}: the source's keys did not come in order ({} after {}).", Table,
                            key, *previous));
        // A repeated source key was already matched and counted once.
        if (previous && key == *previous)
            return;
        previous = key;
        ++keys;
        passTableKeysBelow(key);
        if (!table.Eof() && table.Fields()[0].AsLargeInt() == key)
            passTableKey(true);
    });
    // Table keys above the source's last key are missing.
    passTableKeysBelow(std::nullopt);
    table.Close();
    // Throws only when every table row is missing. An empty table gives tableRows 0 and passes.
    // With 5 table rows all missing and 3 source keys, it raises naming 5 rows.
    RefuseDeletingEverything(keys, missingRows == tableRows ? tableRows : 0);
    TUniQuery remove;
    remove.SetConnection(&Connection);
    // Deletes by the key alone, so one Execute removes every row that shares a missing key.
    remove.SetSQL(fmt::format("DELETE FROM {} WHERE {} = :k", Quote(Table), Quote(KeyColumns[0])));
    remove.Prepare();
    TUniParam& param = remove.ParamByName("k");
    int64_t deleted = 0;
    for (const int64_t key : missing) {
        param.SetLargeInt(key);
        deleted += remove.Execute();
    }
    return deleted;
}

int64_t TSqliteKeyDiff::DeleteByKeyTable(const TKeySource& sourceKeys) {
    CreateKeyTable();
    const int64_t keys = LoadKeys(sourceKeys);
    // The table's column on the left, so its collation decides; IS, so a NULL in a key matches the
    // source's NULL as the upsert matched it.
    std::string match;
    for (size_t i = 0; i < KeyColumns.size(); ++i)
        match += fmt::format("{}{}.{} IS k.{}", i ? " AND " : "", Quote(Table), Quote(KeyColumns[i]),
                             KeyColumn(i));
    const int64_t deleted = Connection.ExecSQL(fmt::format(
        "DELETE FROM {} WHERE NOT EXISTS (SELECT 1 FROM {} k WHERE {})", Quote(Table), KeyTable, match));
    DropKeyTable();
    // Checked after the delete: a table emptied while the source had keys raises, and only the
    // caller's rollback undoes the delete. A table that was empty before deletes 0 and passes.
    bool emptied = false;
    ForEachRow(Connection, "SELECT NOT EXISTS (SELECT 1 FROM " + Quote(Table) + ")",
               [&](const TUniFields& row) { emptied = row[0].AsLargeInt() != 0; });
    RefuseDeletingEverything(keys, emptied ? deleted : 0);
    return deleted;
}

// `everyRow`: the number of rows to delete when that is every row of the table, else 0.
void TSqliteKeyDiff::RefuseDeletingEverything(int64_t sourceKeys, int64_t everyRow) const {
    // A source with no keys may empty the table; its rows are truly gone.
    if (sourceKeys > 0 && everyRow > 0)
        throw Exception(
            fmt::format("Refresh of {}: none of the table's {} rows has a key of the source's {} keys, "
                        "so every row would be deleted; the keys do not compare. Nothing was changed.",
                        Table, everyRow, sourceKeys));
}

// A failed drop is logged rather than raised, so the delete count still returns; the next
// CreateKeyTable drops the table before creating it again.
void TSqliteKeyDiff::DropKeyTable() noexcept {
    try {
        Connection.ExecSQL(fmt::format("DROP TABLE IF EXISTS {}", KeyTable));
    } catch (const std::exception& error) {
        TLog::GetLogger().Error(std::string("Cannot drop the table of keys: ") + error.what());
    }
}

} // namespace zandolin
