#pragma once
// Runs the zandolin executable as a separate process, as a user, a script or cron would, and reads
// what it left behind: its exit code and output, the log file without time stamps, and the rows
// of SQLite files.

#include "base/UStrUtil.h"
#include "base/UTextFile.h"
#include "support/TestSqlServer.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <regex>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zandolin::test {

using TStrings = std::vector<std::string>;
using TRows = std::vector<TStrings>;

struct TRunResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

namespace e2e_detail {

inline std::string TempFile(const char* name) {
    std::string pattern = "/tmp/zandolin-e2e-" + std::string(name) + "-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw std::runtime_error("cannot create a temporary file");
    close(fd);
    return pattern;
}

inline std::string TakeFile(const std::string& fileName) {
    std::string text = ReadFileBytes(fileName);
    unlink(fileName.c_str());
    return text;
}

[[noreturn]] inline void ExecChild(const std::string& program, const TStrings& arguments,
                                   const std::string& folder, const std::string& out,
                                   const std::string& err) {
    int outFd = open(out.c_str(), O_WRONLY | O_TRUNC);
    int errFd = open(err.c_str(), O_WRONLY | O_TRUNC);
    int nullFd = open("/dev/null", O_RDONLY);
    if (outFd < 0 || errFd < 0 || nullFd < 0 || dup2(nullFd, 0) < 0 || dup2(outFd, 1) < 0 ||
        dup2(errFd, 2) < 0)
        _exit(126);
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

} // namespace e2e_detail

// build/zandolin of this build.
inline std::string ZandolinPath() {
    return std::string(ZANDOLIN_BINARY_DIR) + "/zandolin";
}

// Runs program with the arguments in folder (the current one when empty) and waits for it.
inline TRunResult RunProcess(const std::string& program, const TStrings& arguments,
                             const std::string& folder = "") {
    if (access(program.c_str(), X_OK) != 0)
        throw std::runtime_error(program + " is missing: build the zandolin target first");
    const std::string out = e2e_detail::TempFile("out");
    const std::string err = e2e_detail::TempFile("err");
    pid_t pid = fork();
    if (pid == 0)
        e2e_detail::ExecChild(program, arguments, folder, out, err);
    int status = 0;
    while (pid > 0 && waitpid(pid, &status, 0) < 0) {
    }
    TRunResult result;
    result.ExitCode = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Out = e2e_detail::TakeFile(out);
    result.Err = e2e_detail::TakeFile(err);
    return result;
}

inline TRunResult RunZandolin(const TStrings& arguments, const std::string& folder = "") {
    return RunProcess(ZandolinPath(), arguments, folder);
}

// zandolin started without waiting for it, for a test that acts while it runs (kills it, breaks
// its connections). The destructor kills a process that is still running.
class TRunningZandolin {
public:
    explicit TRunningZandolin(const TStrings& arguments)
        : FOut(e2e_detail::TempFile("out")), FErr(e2e_detail::TempFile("err")) {
        FPid = fork();
        if (FPid == 0)
            e2e_detail::ExecChild(ZandolinPath(), arguments, "", FOut, FErr);
    }
    ~TRunningZandolin() {
        if (Running())
            Kill(SIGKILL);
        if (!FCollected)
            Wait(); // also removes the output files
    }
    TRunningZandolin(const TRunningZandolin&) = delete;
    TRunningZandolin& operator=(const TRunningZandolin&) = delete;

    bool Running() {
        if (FPid <= 0 || FReaped)
            return false;
        if (waitpid(FPid, &FStatus, WNOHANG) != FPid)
            return true;
        FReaped = true;
        return false;
    }
    void Kill(int signal) { kill(FPid, signal); }
    pid_t Pid() const { return FPid; }
    // Waits for the end; the exit code is -1 when a signal ended the process.
    TRunResult Wait() {
        while (FPid > 0 && !FReaped && waitpid(FPid, &FStatus, 0) < 0) {
        }
        FReaped = true;
        FCollected = true;
        TRunResult result;
        result.ExitCode = FPid > 0 && WIFEXITED(FStatus) ? WEXITSTATUS(FStatus) : -1;
        result.Out = e2e_detail::TakeFile(FOut);
        result.Err = e2e_detail::TakeFile(FErr);
        return result;
    }
    // Polls until `condition` holds or the process has ended; whether it held.
    template <typename TCondition> bool WaitUntil(TCondition condition) {
        for (;;) {
            if (condition())
                return true;
            if (!Running())
                return condition();
            usleep(20 * 1000);
        }
    }

private:
    std::string FOut, FErr;
    pid_t FPid = -1;
    int FStatus = 0;
    bool FReaped = false;
    bool FCollected = false;
};

// The lines of a log file with their "[time] " stamps removed; empty when there is no file.
inline TStrings LogLines(const std::string& fileName) {
    std::string text;
    if (!ReadTextFileIfExists(fileName, text))
        return {};
    TStrings lines;
    for (const std::string& line : SplitText(ReplaceAll(text, "\r\n", "\n"), '\n')) {
        if (line.empty())
            continue;
        // "[yyyy-mm-dd hh:mm:ss:zzz] " starts every line; continuation lines of a message do not.
        const bool stamped = line.size() > 26 && line[0] == '[' && line[24] == ']';
        lines.push_back(stamped ? line.substr(26) : line);
    }
    return lines;
}

inline bool HasLine(const TStrings& lines, std::string_view text) {
    for (const std::string& line : lines)
        if (line == text)
            return true;
    return false;
}

inline bool HasLineContaining(const TStrings& lines, std::string_view text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Runs statements on a SQLite file, as a person changing it by hand would.
inline void SqliteExec(const std::string& fileName, const std::string& sql) {
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open(fileName.c_str(), &db) == SQLITE_OK;
    char* error = nullptr;
    const int rc = opened ? sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) : SQLITE_CANTOPEN;
    const std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(fileName + ": " + message);
}

// The rows of a query on a SQLite file, NULL as "<null>", everything else as SQLite's text.
inline TRows SqliteRows(const std::string& fileName, const std::string& sql) {
    sqlite3* db = nullptr;
    TRows rows;
    if (sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + fileName);
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(message + " in " + sql);
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            rows.back().push_back(sqlite3_column_type(statement, i) == SQLITE_NULL ? "<null>" : text);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// The log lines of a run with its elapsed time blanked, so two runs' logs compare line by line.
inline TStrings LogLinesOfRun(const std::string& fileName) {
    static const std::regex elapsed("Elapsed: \\d\\d:\\d\\d:\\d\\d");
    TStrings lines;
    for (const std::string& line : LogLines(fileName))
        lines.push_back(std::regex_replace(line, elapsed, "Elapsed: -"));
    return lines;
}

// Every table of a SQLite file in name order: its name, then its rows in rowid order.
inline TRows AllTableRows(const std::string& fileName) {
    TRows tables;
    for (const auto& table :
         SqliteRows(fileName, "select name from sqlite_master where type = 'table' order by name")) {
        tables.push_back(table);
        for (auto& row : SqliteRows(fileName, "select * from \"" + table[0] + "\" order by rowid"))
            tables.push_back(std::move(row));
    }
    return tables;
}

// count(*) of a table of a SQLite file while another process may be writing it; -1 while the
// table is not there or the file is busy.
inline int64_t CountRowsIfReadable(const std::string& fileName, const std::string& table) {
    sqlite3* db = nullptr;
    int64_t count = -1;
    if (sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const std::string sql = "select count(*) from \"" + table + "\"";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

// A session file's logon sections: the test server's database as the source, a SQLite file as the
// target. The password is written in plain text, as a hand-written file may hold it.
inline std::string SourceDBSection(const TestSqlServer& server) {
    return fmt::format(
        "[SourceDB]\nDBType=SQL Server\nServer=127.0.0.1\nPort={}\n"
        "Authentication=SQL Server Authentication\nUsername={}\nPassword={}\nPasswordEncrypted=0\n"
        "Database={}\n",
        server.Port(), server.User(), server.Password(), server.Database());
}

inline std::string TargetDBSection(const std::string& sqliteFile) {
    return "[TargetDB]\nDBType=Sqlite\nDatabase=" + sqliteFile + "\n";
}

// The logon keys of both databases for the command line, long forms.
inline TStrings LogonKeys(const TestSqlServer& server, const std::string& sqliteFile) {
    return {"mssql_server=127.0.0.1",
            "mssql_port=" + std::to_string(server.Port()),
            "mssql_database=" + server.Database(),
            "mssql_auth=server",
            "mssql_username=" + server.User(),
            "mssql_password=" + server.Password(),
            "sqlite_database=" + sqliteFile};
}

// text written with CR LF line ends, as session files exchanged with Windows users have them, and
// readable by its owner only, as a careful user keeps a file that may hold a password (one that
// others may read runs with a warning).
inline void WriteCrLfFile(const std::string& fileName, std::string_view text) {
    std::ofstream(fileName, std::ios::binary) << ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\n", "\r\n");
    chmod(fileName.c_str(), 0600);
}

// A file of 0 bytes, which SQLite opens as an empty database.
inline void CreateEmptyFile(const std::string& fileName) {
    std::ofstream file(fileName, std::ios::binary);
}

} // namespace zandolin::test
