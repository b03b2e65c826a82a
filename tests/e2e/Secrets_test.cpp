// Secrets kept the way Linux users expect: passwords that need not stand on the command line, files
// of a run that are their owner's alone, runs that only answer and write nothing, and temporary
// sessions that leave no trace in the window's lists or the temporary folder.
#include "base/UFolders.h"
#include "e2e/E2EInspect.h"
#include "engine/UBadFileCreator.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <pty.h>
#include <regex>
#include <sys/stat.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::HasLineContaining;
using test::LogLines;
using test::RunZandolin;
using test::TStrings;

// An environment variable set for the runs a test starts, put back as it was afterwards.
class TScopedEnvironment {
public:
    TScopedEnvironment(std::string name, const std::string& value) : Name(std::move(name)) {
        if (const char* old = std::getenv(Name.c_str()))
            Old = old;
        setenv(Name.c_str(), value.c_str(), 1);
    }
    ~TScopedEnvironment() {
        if (Old)
            setenv(Name.c_str(), Old->c_str(), 1);
        else
            unsetenv(Name.c_str());
    }
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
    std::string Name;
    std::optional<std::string> Old;
};

// The logon keys without the SQL Server password, which the test gives another way.
TStrings KeysWithoutPassword(const test::TestSqlServer& server, const std::string& target) {
    TStrings keys = test::LogonKeys(server, target);
    std::erase_if(keys, [](const std::string& key) { return key.starts_with("mssql_password="); });
    return keys;
}

// The tables= runs' folders in the temporary folder.
TStrings TablesRunFolders(const std::string& temp) {
    TStrings folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp))
        if (entry.path().filename().string().starts_with("zandolin-tables-"))
            folders.push_back(entry.path().string());
    return folders;
}

std::string ReadProcFile(pid_t pid, const std::string& name) {
    return ReadFileBytes("/proc/" + std::to_string(pid) + "/" + name);
}

class SecretsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Server =
            std::make_unique<test::TestSqlServer>(std::string(ZANDOLIN_SOURCE_DIR) + "/tests/e2e/shop.sql");
    }
    static void TearDownTestSuite() { Server.reset(); }

    std::string File(const std::string& name) const { return Dir.File(name); }
    std::string PasswordFile(mode_t mode) const {
        const std::string file = File("password");
        std::ofstream(file) << Server->Password() << "\n";
        chmod(file.c_str(), mode);
        return file;
    }
    TStrings TablesRun(const std::string& target, const std::string& log) const {
        TStrings arguments = KeysWithoutPassword(*Server, target);
        arguments.push_back("tables=Customers");
        arguments.push_back("logfile=" + log);
        return arguments;
    }
    std::string Dump(const std::string& log) const { return testing::PrintToString(LogLines(log)); }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
};

// While a run converts (the server holds its statement), every user can read its command line; the
// environment only its own user (and root).
TEST_F(SecretsTest, PasswordByFileOrEnvironmentIsNotInTheProcessList) {
    test::TestSqlServer stalling(std::string(ZANDOLIN_SOURCE_DIR) + "/tests/e2e/shop.sql",
                                 {"--stall-match", "from [dbo].[Customers]"});
    const std::string file = PasswordFile(0600);
    struct TCase {
        std::string Name;
        std::string Argument;    // how the password is given
        std::string Environment; // ZANDOLIN_MSSQL_PASSWORD, when not empty
    };
    for (const TCase& c : std::vector<TCase>{{"file", "mssql_password_file=" + file, ""},
                                             {"environment", "", stalling.Password()}}) {
        SCOPED_TRACE(c.Name);
        const std::string log = File(c.Name + ".log");
        TStrings arguments = KeysWithoutPassword(stalling, File(c.Name + ".sqlite"));
        arguments.push_back("tables=Customers");
        arguments.push_back("logfile=" + log);
        if (!c.Argument.empty())
            arguments.push_back(c.Argument);
        std::optional<TScopedEnvironment> environment;
        if (!c.Environment.empty())
            environment.emplace("ZANDOLIN_MSSQL_PASSWORD", c.Environment);
        test::TRunningZandolin run(arguments);
        environment.reset();
        ASSERT_TRUE(run.WaitUntil([&] { return HasLineContaining(LogLines(log), "Source DB:"); }))
            << "logged on";
        const std::string commandLine = ReadProcFile(run.Pid(), "cmdline");
        EXPECT_THAT(commandLine, testing::HasSubstr("tables=Customers")) << "the program's own command line";
        EXPECT_EQ(commandLine.find(stalling.Password()), std::string::npos);
        EXPECT_EQ(test::ModeOf("/proc/" + std::to_string(run.Pid()) + "/environ"), 0400u);
        EXPECT_TRUE(run.Running()) << "still converting: " << Dump(log);
    }
}

// "-" asks on the terminal, which does not show what is typed.
TEST_F(SecretsTest, DashAsksOnTheTerminalWithoutEcho) {
    TStrings arguments = TablesRun(File("asked.sqlite"), File("asked.log"));
    arguments.push_back("mssql_password=-");
    std::vector<char*> argv;
    const std::string program = test::ZandolinPath();
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    std::string shown;
    const auto readUntil = [&](std::string_view text) {
        char buffer[256];
        while (shown.find(text) == std::string::npos) {
            const ssize_t n = read(terminal, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            shown.append(buffer, static_cast<size_t>(n));
        }
        return true;
    };
    ASSERT_TRUE(readUntil("SQL Server password: ")) << shown;
    const std::string typed = Server->Password() + "\n";
    ASSERT_EQ(write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    readUntil("the end that never comes: the terminal closes with the program");
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown << Dump(File("asked.log"));
    EXPECT_EQ(shown.find(Server->Password()), std::string::npos) << shown;
    EXPECT_EQ(test::CountRowsIfReadable(File("asked.sqlite"), "Customers"), 3);
}

// A password file others may read is refused before anything logs on; a session file that holds a
// password and others may read runs, with a warning that names the fix.
TEST_F(SecretsTest, FilesOthersMayReadAreRefusedOrWarnedOf) {
    const std::string target = File("refused.sqlite");
    TStrings arguments = TablesRun(target, File("refused.log"));
    arguments.push_back("mssql_password_file=" + PasswordFile(0644));
    const test::TRunResult refused = RunZandolin(arguments);
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_THAT(refused.Err, testing::HasSubstr("chmod 600 " + File("password")));
    EXPECT_FALSE(fs::exists(target));

    const std::string session = File("shared.ula");
    test::WriteCrLfFile(session,
                        "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                        "SourceSchema=dbo\nLoadType=Replace\nTableMaps=-1;Customers;To Be Created\n" +
                            test::SourceDBSection(*Server) + test::TargetDBSection(File("shared.sqlite")));
    chmod(session.c_str(), 0644);
    const test::TRunResult warned = RunZandolin({"session=" + session, "logfile=" + File("shared.log")});
    EXPECT_EQ(warned.ExitCode, 0) << Dump(File("shared.log"));
    EXPECT_THAT(warned.Err, testing::HasSubstr("warning: The session file " + session));
    EXPECT_THAT(warned.Err, testing::HasSubstr("chmod 600 " + session));
    EXPECT_TRUE(HasLineContaining(LogLines(File("shared.log")), "chmod 600 " + session));
}

// --help, --version and a refused command line create no folder or file, in the home or elsewhere.
TEST_F(SecretsTest, RunsThatOnlyAnswerWriteNothing) {
    const std::string home = File("fresh home");
    fs::create_directories(home);
    const TScopedEnvironment homeVariable("HOME", home);
    const TScopedEnvironment configVariable("XDG_CONFIG_HOME", home + "/.config");
    const TScopedEnvironment tempVariable("TMPDIR", home);
    for (const TStrings& arguments :
         std::vector<TStrings>{{"--help"},
                               {"--version"},
                               {"sesion=x.ula"},
                               {"session=" + File("absent.ula")},
                               {"tables=Customers", "mssql_password_file=/nowhere"}}) {
        const test::TRunResult run = RunZandolin(arguments, home);
        EXPECT_TRUE(fs::is_empty(home)) << testing::PrintToString(arguments) << " left "
                                        << testing::PrintToString(test::FilesUnder(home)) << run.Err;
    }
}

// A tables= run's temporary session is neither on the window's recent list nor left in the temporary
// folder, also when the run was killed; a saved session run from the command line is listed, as in
// the window.
TEST_F(SecretsTest, TemporarySessionsLeaveNoTrace) {
    const std::string temp = File("temp");
    fs::create_directories(temp);
    const TScopedEnvironment tempVariable("TMPDIR", temp);
    const TScopedEnvironment password("ZANDOLIN_MSSQL_PASSWORD", Server->Password());
    const std::string registry = GetConfigFolderPath() + "registry.ini";

    EXPECT_EQ(RunZandolin(TablesRun(File("a.sqlite"), File("a.log"))).ExitCode, 0) << Dump(File("a.log"));
    std::string store;
    ReadTextFileIfExists(registry, store);
    EXPECT_EQ(store.find("zandolin-tables-"), std::string::npos) << store;
    EXPECT_TRUE(TablesRunFolders(temp).empty());

    TStrings saved = TablesRun(File("b.sqlite"), File("b.log"));
    saved.push_back("save_session=" + File("saved.ula"));
    ASSERT_EQ(RunZandolin(saved).ExitCode, 0) << Dump(File("b.log"));
    EXPECT_EQ(RunZandolin({"session=" + File("saved.ula"), "logfile=" + File("c.log")}).ExitCode, 0);
    EXPECT_TRUE(test::FileHolds(registry, File("saved.ula")));

    test::TestSqlServer stalling(std::string(ZANDOLIN_SOURCE_DIR) + "/tests/e2e/shop.sql",
                                 {"--stall-match", "from [dbo].[Customers]"});
    TStrings stalled = KeysWithoutPassword(stalling, File("d.sqlite"));
    stalled.push_back("tables=Customers");
    stalled.push_back("logfile=" + File("d.log"));
    stalled.push_back("mssql_password=" + stalling.Password());
    {
        test::TRunningZandolin run(stalled);
        ASSERT_TRUE(run.WaitUntil([&] { return !TablesRunFolders(temp).empty(); }));
        ASSERT_TRUE(run.WaitUntil([&] { return HasLineContaining(LogLines(File("d.log")), "Source DB:"); }));
        run.Kill(SIGKILL);
        run.Wait();
    }
    EXPECT_EQ(TablesRunFolders(temp).size(), 1u) << "the killed run's folder";
    EXPECT_EQ(RunZandolin(TablesRun(File("e.sqlite"), File("e.log"))).ExitCode, 0) << Dump(File("e.log"));
    EXPECT_EQ(TablesRunFolders(temp), TStrings{});
}

// What a file holds decides its mode: every file that runs of each kind write (session, script,
// logs, rejected rows, registry store, SQLite file) against the table of README's "Secrets", and no
// file the table does not know.
TEST_F(SecretsTest, EveryFileARunWritesHasTheModeOfTheDocumentedTable) {
    const std::string home = File("home"), out = File("out"), in = File("in");
    for (const std::string& folder : {home, out, in})
        fs::create_directories(folder);
    const TScopedEnvironment homeVariable("HOME", home);
    const TScopedEnvironment configVariable("XDG_CONFIG_HOME", home + "/.config");
    const TScopedEnvironment password("ZANDOLIN_MSSQL_PASSWORD", Server->Password());
    const mode_t umask = ::umask(022);
    ::umask(umask);
    const std::string target = out + "/shop.sqlite";

    // tables= kept as a session, then run again, into a log that exists and keeps its mode.
    TStrings tables = TablesRun(target, out + "/tables.log");
    tables.push_back("save_session=" + out + "/saved.ula");
    ASSERT_EQ(RunZandolin(tables).ExitCode, 0) << Dump(out + "/tables.log");
    std::ofstream(out + "/kept.log") << "";
    chmod((out + "/kept.log").c_str(), 0644);
    EXPECT_EQ(RunZandolin({"session=" + out + "/saved.ula", "logfile=" + out + "/kept.log"}).ExitCode, 0);
    // A script with the session it stores the logons in.
    test::WriteCrLfFile(out + "/scripted.ula", "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                                               "DestType=TableSet\nSourceSchema=dbo\nLoadType=Replace\n"
                                               "TableMaps=-1;Customers;To Be Created\n");
    TStrings script = KeysWithoutPassword(*Server, target);
    script.push_back("session=" + out + "/scripted.ula");
    script.push_back("write_script=" + out + "/scripted.sh");
    EXPECT_EQ(RunZandolin(script).ExitCode, 0);
    // Rejected rows, from a hand-written session.
    test::SqliteExec(target, "create table strict_people (Id integer check (Id <> 2), Name text)");
    const std::string rejecting = in + "/rejecting.ulq";
    test::WriteCrLfFile(rejecting, "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
                                   "DestTable=strict_people\nSql=select CustomerId as Id, Name from "
                                   "dbo.Customers\n" +
                                       test::SourceDBSection(*Server) + test::TargetDBSection(target));
    chmod(rejecting.c_str(), 0600);
    EXPECT_EQ(RunZandolin({"session=" + rejecting, "logfile=" + out + "/rejecting.log"}).ExitCode, 1);

    struct TRow {
        std::string Pattern; // of the path
        unsigned Mode;
    };
    const std::vector<TRow> table = {
        {"/kept\\.log$", 0644}, {"\\.log$", 0600},          {"_bad\\.csv$", 0600},         {"\\.ula$", 0600},
        {"\\.sh$", 0700},       {"/registry\\.ini$", 0600}, {"\\.sqlite$", 0666 & ~umask},
    };
    TStrings seen = test::FilesUnder(out);
    for (const std::string& file : test::FilesUnder(home))
        seen.push_back(file);
    for (const std::string& file : seen) {
        const auto row = std::find_if(table.begin(), table.end(), [&](const TRow& r) {
            return std::regex_search(file, std::regex(r.Pattern));
        });
        if (row == table.end())
            ADD_FAILURE() << file << " is in no row of the table";
        else
            EXPECT_EQ(test::ModeOf(file), row->Mode) << file;
    }
    for (const std::string pattern : {"_bad\\.csv$", "/registry\\.ini$", "\\.sh$"})
        EXPECT_TRUE(std::any_of(
            seen.begin(), seen.end(),
            [&](const std::string& file) { return std::regex_search(file, std::regex(pattern)); }))
            << pattern << " was written";
    for (const std::string& folder : {GetConfigHome() + "/zandolin", home + "/Zandolin"})
        EXPECT_EQ(test::ModeOf(folder), 0700u) << folder;
}

} // namespace
} // namespace zandolin
