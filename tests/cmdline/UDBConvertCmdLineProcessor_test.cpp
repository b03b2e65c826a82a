/*
 * Tests TDBConvertCmdLineProcessor through whole runs: Run adds a log file parameter, executes
 * with a TDBToDBSessionObjectFactory, keeps the exit code and returns the log lines. The cases
 * cover which of several runnable parameters is kept, which extensions make a session file, and
 * which names count as logon parameters.
 */
#include "cmdline/UDBConvertCmdLineProcessor.h"
#include "e2e/E2ETestSupport.h"
#include "platform/uni/UniTestSupport.h"
#include "session/UDBToDBSessionObjectFactory.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

// Without database factories the logon succeeds at once, so what runs can be seen in the log.
class DBConvertCmdLineProcessorTest : public testing::Test {
protected:
    Strings Run(Strings parameters) {
        // The log file parameter is always added last, so callers give only the parameters under
        // test.
        parameters.push_back("logfile=" + Log);
        TDBConvertCmdLineProcessor processor(parameters);
        processor.SetSessionObjectFactory(&Factory);
        processor.Execute();
        ExitCode = processor.GetExitCode();
        return test::LogLines(Log);
    }

    test::TTempDir Dir;
    std::string Log = Dir.File("run.log");
    TDBToDBSessionObjectFactory Factory;
    int ExitCode = -1;
};

// One thing runs: a name of another thing to run beside it is refused, naming it, before anything
// runs (session= beside workspace= gives the workspace its logon).
TEST_F(DBConvertCmdLineProcessorTest, WhatWouldNotRunIsRefused) {
    const std::string workspace = Dir.File("w.txt");
    const std::string session = Dir.File("s.ula");
    const auto refused = [](std::string_view name) {
        return fmt::format(
            "[error]\t{}= would not run: a run runs one of workspace=, session=, tables=, "
            "source_sql=, dest_sql= or sql= (beside workspace=, session= only gives the logon).",
            name);
    };
    struct TCase {
        Strings Parameters;
        Strings Lines;
    };
    // As the cases show, the runnable name that comes earliest in the message's order is kept and
    // each later one gets its own error line, in that same order; session beside workspace is
    // accepted, so the last case fails only because the workspace file is missing.
    for (const TCase& c : std::vector<TCase>{
             {{"sql=a.sql", "session=" + session, "workspace=" + workspace}, {refused("sql")}},
             {{"session=" + session, "dest_sql=a.sql"}, {refused("dest_sql")}},
             {{"sql=c.sql", "dest_sql=b.sql", "source_sql=a.sql"}, {refused("dest_sql"), refused("sql")}},
             {{"session=" + session, "workspace=" + workspace},
              {"[error]\tworkspace file: " + workspace + " not exists."}},
         }) {
        // Log lines are appended to the file, so it is removed to leave each case only its own
        // lines.
        std::remove(Log.c_str());
        EXPECT_EQ(Run(c.Parameters), c.Lines);
        EXPECT_EQ(ExitCode, ceSetupFailed);
    }
}

TEST_F(DBConvertCmdLineProcessorTest, OnlyKnownExtensionsAreSessionFiles) {
    // The path is logged first and then rejected, because the extension check is case-sensitive.
    const std::string upper = Dir.File("s.ULA"); // extensions are compared with case
    test::WriteCrLfFile(upper, "[Load]\n");
    EXPECT_EQ(Run({"session=" + upper}),
              (Strings{"[info]\t" + upper, "[error]\tinvalid session file: " + upper}));
    EXPECT_EQ(ExitCode, ceSetupFailed);
}

TEST_F(DBConvertCmdLineProcessorTest, LogonParametersAreNamedByServerOrDatabase) {
    // A name qualifies when it contains "server" or "database", in any case and at any position.
    for (const char* name : {"server", "MSSQL_SERVER", "sqlite_Database", "mydatabasefile"})
        EXPECT_TRUE(TDBConvertCmdLineProcessor::IsLogonParamName(name)) << name;
    // Near misses such as "serve" or "data base" do not qualify, and neither does the empty name.
    for (const char* name : {"port", "username", "session", "serve", "data base", ""})
        EXPECT_FALSE(TDBConvertCmdLineProcessor::IsLogonParamName(name)) << name;
}

} // namespace
} // namespace zandolin
