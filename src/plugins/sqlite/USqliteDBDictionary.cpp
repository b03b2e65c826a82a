#include "plugins/sqlite/USqliteDBDictionary.h"

#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "db/UDBHelper.h"
#include "engine/URefreshState.h"
#include "platform/uni/UUniFields.h"
#include "plugins/sqlite/USqliteShadowTable.h"
#include "schema/UTableInfo.h"

#include <functional>
#include <map>

namespace zandolin {

namespace {

// SQLite's bookkeeping table for AUTOINCREMENT, removed from GetTables' list.
constexpr std::string_view SequenceTable = "sqlite_sequence";

} // namespace

std::string TSqliteDBDictionary::TableInfoSql(std::string_view table) const {
    return " PRAGMA table_info('" + Escape(table) + "')";
}

void TSqliteDBDictionary::ReadConstraints(std::string_view schema, std::string_view table,
                                          TTableInfo& tableInfo) {
    TLog::GetLogger().Info("TSqliteDBDictionary.GetConstraints: {}.{}", schema, table);
    // Only the last key column read is passed on: with a composite key ReadIdentity marks that one
    // column, and with a single-column key it is the key itself.
    std::string lastKeyColumn;
    ForEachQueryRow(TableInfoSql(table), [&](const TUniFields& row) {
        // pk is 0 for a column outside the key and its 1-based position in the key otherwise, kept
        // as text: a key (b, a) on columns a, b stores a=2 and b=1.
        const std::string position = row.FieldByName("pk").AsString();
        if (position == "0")
            return;
        lastKeyColumn = row.FieldByName("name").AsString();
        tableInfo.PrimaryKeys.SetValue(lastKeyColumn, position);
    });
    if (!lastKeyColumn.empty())
        ReadIdentity(table, lastKeyColumn, tableInfo);
    ReadForeignKeys(table, tableInfo);
}

// The pragma numbers the keys from the last one declared, and gives no names. A key without
// referenced columns refers to the referenced table's primary key.
void TSqliteDBDictionary::ReadForeignKeys(std::string_view table, TTableInfo& tableInfo) const {
    // Ordered by descending id, so walking the map from high to low restores declaration order:
    // keys declared fk1 then fk2 carry ids 1 and 0 and come out fk1, fk2. Rows sharing an id are
    // the columns of one composite key, appended in row order.
    std::map<int, TForeignKey, std::greater<>> keys;
    ForEachQueryRow("PRAGMA foreign_key_list('" + Escape(table) + "')", [&](const TUniFields& row) {
        const auto text = [&](std::string_view name) { return row.FieldByName(name).AsString(); };
        TForeignKey& key = keys[StrToIntDef(text("id"), 0)];
        key.ReferencedTable = text("table");
        key.Columns.push_back(text("from"));
        // An empty "to" leaves ReferencedColumns empty, the case of a key that refers to the
        // primary key.
        if (!text("to").empty())
            key.ReferencedColumns.push_back(text("to"));
        // An action text ReferentialActionOf does not recognise becomes NoAction.
        key.OnDelete = ReferentialActionOf(text("on_delete")).value_or(TReferentialAction::NoAction);
        key.OnUpdate = ReferentialActionOf(text("on_update")).value_or(TReferentialAction::NoAction);
    });
    for (auto& [id, key] : keys)
        tableInfo.ForeignKeys.push_back(std::move(key));
}

// An AUTOINCREMENT table has a row in sqlite_sequence once it has held rows; a database that never
// had such a table has no sqlite_sequence at all, which is not an error here.
void TSqliteDBDictionary::ReadIdentity(std::string_view table, const std::string& keyColumn,
                                       TTableInfo& tableInfo) const {
    // COUNT returns one row, so the callback runs once when the table exists; a count above 0
    // marks the key column as identity with the value -1.
    const std::string sql = "SELECT COUNT(1) c FROM sqlite_sequence WHERE name='" + Escape(table) + "'";
    try {
        ForEachQueryRow(sql, [&](const TUniFields& row) {
            if (row.FieldByName("c").AsLargeInt() > 0)
                tableInfo.Identities.SetValue(keyColumn, "-1");
        });
    } catch (const std::exception& error) {
        // Any std::exception, not only a missing table, is logged at Info and leaves Identities
        // untouched.
        TLog::GetLogger().Info("TSqliteDBDictionary.GetConstraints: {}", error.what());
    }
}

// PRAGMA table_xinfo marks generated columns hidden 2 (virtual) or 3 (stored). An engine older than
// generated columns (SQLCipher's) ignores the pragma, and its tables have none.
std::unique_ptr<TStringList> TSqliteDBDictionary::GetGeneratedColumns(std::string_view schema,
                                                                      std::string_view table) {
    auto names = std::make_unique<TStringList>();
    const std::string pragma =
        schema.empty() ? "PRAGMA " : "PRAGMA " + GetHelper()->QuoteIdentifier(schema) + ".";
    ForEachQueryRow(pragma + "table_xinfo('" + Escape(table) + "')", [&](const TUniFields& row) {
        const std::string hidden = row.FieldByName("hidden").AsString();
        if (hidden == "2" || hidden == "3")
            names->Add(row.FieldByName("name").AsString());
    });
    return names;
}

std::unique_ptr<TStringList> TSqliteDBDictionary::GetSchemas() {
    return std::make_unique<TStringList>();
}

std::string TSqliteDBDictionary::GetDefaultSchema() const {
    return {};
}

std::unique_ptr<TStringList> TSqliteDBDictionary::GetTables(std::string_view schema) {
    std::unique_ptr<TStringList> tables = TUniDBDictionary::GetTables(schema);
    // Walks from the end so each Delete leaves the indexes still to visit in place; the match is
    // case-sensitive.
    for (int i = tables->Count() - 1; i >= 0; --i)
        if ((*tables)[i] == SequenceTable)
            tables->Delete(i);
    return tables;
}

bool TSqliteDBDictionary::IsProgramTable(std::string_view table) const {
    // Both tests ignore case: the refresh-state table by its name, and any table beginning with
    // what ShadowNameOf returns for an empty name.
    return SameText(table, TRefreshState::TableName) ||
           StartsText(TSqliteShadowTable::ShadowNameOf(""), table);
}

std::unique_ptr<TStringList> TSqliteDBDictionary::GetUniqueIndexFields(std::string_view schema,
                                                                       std::string_view table) {
    TLog::GetLogger().Info("TSqliteDBDictionary.GetUniqueIndexFields: {}.{}", schema, table);
    auto result = std::make_unique<TStringList>();
    // Only pk against "0" is tested, so the key position is dropped, and a table without a
    // declared primary key gives an empty list.
    ForEachQueryRow(TableInfoSql(table), [&](const TUniFields& row) {
        if (row.FieldByName("pk").AsString() != "0")
            result->Add(row.FieldByName("name").AsString());
    });
    return result;
}

} // namespace zandolin
