#pragma once
// Runs a SQL file named on the command line (source_sql=, dest_sql=, sql=) statement by statement.
// A failing statement ends the run with an error that names the file, the statement's line and
// the statement, then the database's message; the statements before it stay applied. The rows a
// statement returns go to the log, the first MaxLoggedRows of them, then how many more there were.

#include <cstdint>
#include <string>
#include <string_view>

namespace zandolin {

class TLogger;
class TUniConnection;

class TSqlFileRunner {
public:
    static constexpr int64_t MaxLoggedRows = 100;

    // The rows go to `log`, the run's log.
    TSqlFileRunner(std::string fileName, TUniConnection& connection, TLogger& log);

    void Run(std::string_view script);

private:
    // The 1-based line of the script where the statement starts, 0 when it cannot be found; each
    // search goes on after the statement found before.
    int LineOf(const std::string& statement);
    std::string Where(const std::string& statement);

    std::string FileName;
    TUniConnection& Connection;
    TLogger& Log;
    std::string_view Script;
    size_t SearchFrom = 0;
};

} // namespace zandolin
