/*
 * Runs a SQL script through a script runner on one connection, logging each result set and turning
 * a failing statement into an error that names where it starts. LineOf and Where share a search
 * position in the script across statements. Run therefore resets it for each script, and
 * statements must be looked up in the order they run.
 */
#include "cmdline/USqlFileRunner.h"

#include "base/UException.h"
#include "base/ULogger.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniFields.h"
#include "platform/uni/UUniQuery.h"
#include "platform/uni/UUniScript.h"

#include <algorithm>
#include <fmt/format.h>
#include <utility>

namespace zandolin {

namespace {

std::string RowText(const TUniFields& fields, bool names) {
    std::string text;
    for (int i = 0; i < fields.Count(); ++i) {
        if (i > 0)
            text += '\t';
        // The header row gives the column names, and every other row gives each value, with NULL
        // written for a null field. Columns are separated by tabs.
        text += names ? fields[i].FieldName() : fields[i].IsNull() ? "NULL" : fields[i].AsString();
    }
    return text;
}

} // namespace

TSqlFileRunner::TSqlFileRunner(std::string fileName, TUniConnection& connection, TLogger& log)
    : FileName(std::move(fileName)), Connection(connection), Log(log) {}

void TSqlFileRunner::Run(std::string_view script) {
    Script = script;
    SearchFrom = 0;
    TUniQuery query;
    query.SetParamCheck(false); // the file's text goes to the database as written
    TUniScript runner;
    runner.SetConnection(&Connection);
    runner.SetDataSet(&query);
    runner.SetSQL(script);
    runner.AfterExecute = [&](TUniScript&, const std::string& sql, int64_t) {
        // Computed before the result check, so every statement, with rows or without, moves the
        // search position past itself.
        const std::string where = Where(sql);
        if (!query.Active() || query.FieldCount() == 0)
            return;
        Log.Info(fmt::format("Rows returned by {}:", where));
        Log.Info(RowText(query.Fields(), true));
        int64_t rows = 0;
        for (; !query.Eof(); query.Next(), ++rows)
            if (rows < MaxLoggedRows)
                Log.Info(RowText(query.Fields(), false));
        // Example: with 150 rows, the first 100 are logged, then "... 50 more rows, not written.",
        // then "150 rows.".
        if (rows > MaxLoggedRows)
            Log.Info(fmt::format("... {} more rows, not written.", rows - MaxLoggedRows));
        Log.Info(fmt::format("{} rows.", rows));
    };
    // The database's message alone would not say which statement of a long file failed.
    runner.OnError = [&](TUniScript&, const Exception& error, const std::string& sql, TErrorAction&) {
        throw Exception(fmt::format("{} failed:\r\n{}\r\n{}", Where(sql), sql, error.Message()));
    };
    runner.Execute();
}

std::string TSqlFileRunner::Where(const std::string& statement) {
    const int line = LineOf(statement);
    return line > 0 ? fmt::format("the statement at line {} of {}", line, FileName)
                    : fmt::format("a statement of {}", FileName);
}

int TSqlFileRunner::LineOf(const std::string& statement) {
    const size_t at = Script.find(statement, SearchFrom);
    if (at == std::string_view::npos)
        return 0;
    SearchFrom = at + statement.size();
    return 1 +
           static_cast<int>(std::count(Script.begin(), Script.begin() + static_cast<ptrdiff_t>(at), '\n'));
}

} // namespace zandolin
