/*
 * Keeps each refreshed table's state as one row of a state table in the destination, building
 * every statement as SQL text with the destination helper's string literals. Read and Forget first
 * check that the state table exists, so a database without it reads as having no state. Save
 * creates the table on first use, then inserts or replaces the row, stamping it with the current
 * time and the destination table's columns as they are now.
 */
#include "engine/URefreshState.h"

#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "schema/UTableInfo.h"

#include <chrono>
#include <fmt/chrono.h>
#include <fmt/format.h>

namespace zandolin {

namespace {

std::string NowUtc() {
    // Flooring to whole seconds keeps fractions out of the stamp.
    return fmt::format("{:%Y-%m-%d %H:%M:%S}",
                       std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

} // namespace

TRefreshState::TRefreshState(TDBDictionary& destination) : Destination(destination) {}

std::string TRefreshState::Literal(std::string_view text) const {
    return Destination.GetHelper()->StringLiteral(text);
}

TUniConnection& TRefreshState::Connection() {
    return *Destination.GetConnection();
}

bool TRefreshState::StateTableExists() {
    return Destination.GetTables("")->Contains(TableName);
}

std::optional<TRefreshStateRow> TRefreshState::Read(std::string_view destTable) {
    if (!StateTableExists())
        return std::nullopt;
    std::optional<TRefreshStateRow> found;
    ForEachRow(
        Connection(),
        fmt::format("select dest_table, source, session, change_column, last_value, table_columns from {} "
                    "where dest_table = {}",
                    TableName, Literal(destTable)),
        [&](const TUniFields& row) {
            // dest_table is the key, so at most one row matches; found keeps the last row given.
            found = TRefreshStateRow{row[0].AsString(), row[1].AsString(), row[2].AsString(),
                                     row[3].AsString(), row[4].AsString(), row[5].AsString()};
        });
    return found;
}

void TRefreshState::Save(TRefreshStateRow row) {
    // Any Columns the caller set is overwritten with the table's columns as read now.
    row.Columns = ColumnsOf(row.DestTable);
    // The nocase key makes table names differing only in case share one row.
    Connection().ExecSQL(
        fmt::format("create table if not exists {} (dest_table text primary key collate nocase, "
                    "source text, session text, change_column text, last_value text, "
                    "table_columns text, refreshed_at text)",
                    TableName));
    // Insert or replace overwrites the earlier row of the same dest_table.
    Connection().ExecSQL(fmt::format(
        "insert or replace into {} (dest_table, source, session, change_column, last_value, table_columns, "
        "refreshed_at) values ({}, {}, {}, {}, {}, {}, {})",
        TableName, Literal(row.DestTable), Literal(row.Source), Literal(row.Session),
        Literal(row.ChangeColumn), Literal(row.LastValue), Literal(row.Columns), Literal(NowUtc())));
}

void TRefreshState::Forget(std::string_view destTable) {
    if (StateTableExists())
        Connection().ExecSQL(
            fmt::format("delete from {} where dest_table = {}", TableName, Literal(destTable)));
}

std::string TRefreshState::ColumnsOf(std::string_view table) {
    const std::unique_ptr<TTableInfo> info = Destination.GetTableInfo("", table);
    std::string columns;
    for (const std::string& name : info->FieldNames)
        columns += fmt::format("{}{} {}{}", columns.empty() ? "" : ", ", name, info->FieldTypes.Values(name),
                               info->IsPrimaryKey(name) ? " key" : "");
    return columns;
}

} // namespace zandolin
