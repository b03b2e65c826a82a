#pragma once
// What a run of the program left behind, looked at from outside: the names and rows of tables on
// both sides, the files written under a folder, their modes and whether they hold a text.

#include "e2e/E2ETestSupport.h"
#include "platform/uni/UniTestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace zandolin::test {

// name as one T-SQL identifier.
inline std::string BracketName(std::string_view name) {
    return "[" + ReplaceAll(name, "]", "]]") + "]";
}

// name as one SQLite identifier.
inline std::string DoubleQuoteName(std::string_view name) {
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

// text as one SQL string literal.
inline std::string StringLiteral(std::string_view text) {
    return "'" + ReplaceAll(text, "'", "''") + "'";
}

// The column names and the rows (ordered by the first column) of a table of the test server.
struct TSourceTable {
    TStrings Columns;
    TRows Rows;
};

inline TSourceTable ReadSourceTable(const TestSqlServer& server, std::string_view schema,
                                    std::string_view table) {
    auto connection = SqlServerConnection(server);
    connection->Connect();
    TUniQuery query;
    query.SetConnection(connection.get());
    query.SetSQL("select * from " + BracketName(schema) + "." + BracketName(table) + " order by 1");
    query.Open();
    TSourceTable result;
    for (auto& field : query.Fields())
        result.Columns.push_back(field->FieldName());
    result.Rows = ReadAll(query);
    return result;
}

inline TStrings SqliteColumns(const std::string& fileName, std::string_view table) {
    TStrings names;
    for (const TStrings& row : SqliteRows(fileName, "select name from pragma_table_info(" +
                                                        StringLiteral(table) + ") order by cid"))
        names.push_back(row[0]);
    return names;
}

// The table's key columns in key order, joined by ",".
inline std::string SqliteKey(const std::string& fileName, std::string_view table) {
    const TRows rows =
        SqliteRows(fileName, "select group_concat(name, ',') from (select name from pragma_table_info(" +
                                 StringLiteral(table) + ") where pk > 0 order by pk)");
    return rows.empty() ? "" : rows[0][0];
}

// "name | unique | column,column" of each index made by CREATE INDEX, by name.
inline TStrings SqliteIndexes(const std::string& fileName, std::string_view table) {
    TStrings indexes;
    const TRows rows = SqliteRows(
        fileName, "select i.name, i.\"unique\", (select group_concat(name, ',') from (select name from "
                  "pragma_index_info(i.name) order by seqno)) from pragma_index_list(" +
                      StringLiteral(table) + ") i where i.origin = 'c' order by i.name");
    for (const TStrings& row : rows)
        indexes.push_back(row[0] + " | " + row[1] + " | " + row[2]);
    return indexes;
}

// "parent | column | parent column | on update | on delete" for each column of each foreign key,
// sorted.
inline TStrings SqliteForeignKeys(const std::string& fileName, std::string_view table) {
    TStrings keys;
    for (const TStrings& row :
         SqliteRows(fileName, "select \"table\", \"from\", \"to\", on_update, on_delete from "
                              "pragma_foreign_key_list(" +
                                  StringLiteral(table) + ")"))
        keys.push_back(row[0] + " | " + row[1] + " | " + row[2] + " | " + row[3] + " | " + row[4]);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The CREATE statement SQLite keeps for a table.
inline std::string SqliteTableSql(const std::string& fileName, std::string_view table) {
    const TRows rows =
        SqliteRows(fileName, "select sql from sqlite_master where name = " + StringLiteral(table));
    return rows.empty() ? "" : rows[0][0];
}

// "pragma integrity_check" of a file opened for writing, as a user reopening it after a crash
// would: a journal or write-ahead log left behind is recovered first.
inline std::string IntegrityAfterReopen(const std::string& fileName) {
    auto connection = SqliteConnection(fileName, false);
    connection->Connect();
    return ScalarText(*connection, "pragma integrity_check");
}

// A run's log for a failure message: each line cut to 300 characters.
inline std::string LogExcerpt(const std::string& logFile) {
    std::string text;
    for (const std::string& line : LogLines(logFile))
        text += line.substr(0, 300) + "\n";
    return text;
}

// Every file under folder (recursively), as full paths.
inline TStrings FilesUnder(const std::string& folder) {
    TStrings files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file())
            files.push_back(it->path().string());
    return files;
}

// The permission bits of a file or folder, e.g. 0600.
inline unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

inline bool FileHolds(const std::string& fileName, std::string_view text) {
    return ReadFileBytes(fileName).find(text) != std::string::npos;
}

// A value as the server and SQLite are compared: numbers by their value, datetimes without trailing
// zeros of their fraction ("10:00:00.000" and "10:00:00" are one time).
inline std::string Comparable(const std::string& value) {
    static const std::regex number(R"(^-?\d+(\.\d+)?([eE][-+]?\d+)?$)");
    static const std::regex fraction(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)(\.\d*?)0*$)");
    if (std::regex_match(value, number)) {
        const double n = std::stod(value);
        return std::to_string(std::round(n * 1e6) / 1e6);
    }
    std::smatch match;
    if (std::regex_match(value, match, fraction))
        return match[1].str() + (match[2].str() == "." ? "" : match[2].str());
    return value;
}

inline TRows Comparable(TRows rows) {
    for (auto& row : rows)
        for (auto& value : row)
            value = Comparable(value);
    return rows;
}

} // namespace zandolin::test
