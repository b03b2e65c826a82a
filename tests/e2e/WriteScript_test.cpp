// A server without a display prepares a scheduled run in one command: the logons of the logon keys
// go into the session file, protected, and the script written beside it runs the session with no
// environment at all, as cron starts it.
#include "e2e/E2ETestSupport.h"
#include "platform/uni/UniTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

int ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

TEST(WriteScriptTest, OneCommandPreparesARunThatWorksWithoutAnyEnvironment) {
    test::TestSqlServer server(std::string(ZANDOLIN_SOURCE_DIR) + "/tests/e2e/shop.sql");
    test::TTempDir dir;
    const std::string folder = dir.File("night run");
    fs::create_directories(folder);
    const std::string session = folder + "/shop.ula";
    test::WriteCrLfFile(session, "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                                 "DestType=TableSet\nSourceSchema=dbo\nLoadType=Replace\n"
                                 "TableMaps=-1;Customers;To Be Created\n");
    chmod(session.c_str(), 0644); // no logon yet: the program makes it private when it stores them

    // Relative paths, as typed in the folder: the script and the session name them in full.
    test::TStrings arguments = test::LogonKeys(server, "shop.sqlite");
    for (const char* parameter : {"session=shop.ula", "write_script=shop.sh", "logfile=shop.log"})
        arguments.push_back(parameter);
    const test::TRunResult prepared = test::RunZandolin(arguments, folder);
    ASSERT_EQ(prepared.ExitCode, 0) << prepared.Err;
    EXPECT_EQ(prepared.Err, "");
    const std::string script = folder + "/shop.sh", log = folder + "/shop.log",
                      target = folder + "/shop.sqlite";
    EXPECT_TRUE(test::HasLine(test::LogLines(log), "[info]\tFile " + script + " Created. It runs " + session +
                                                       " with the log " + log + "."));
    EXPECT_EQ(test::SqliteRows(target, "select count(*) from sqlite_master"), (test::TRows{{"0"}}))
        << "nothing converted yet";

    const std::string stored = ReadFileBytes(session);
    for (const char* line : {"[SourceDB]", "Server=127.0.0.1", "Authentication=SQL Server Authentication",
                             "PasswordEncrypted=1", "[TargetDB]"})
        EXPECT_NE(stored.find(line), std::string::npos) << line << " in\n" << stored;
    EXPECT_NE(stored.find("Database=" + target), std::string::npos) << "the file by its full path";
    EXPECT_EQ(stored.find(server.Password()), std::string::npos) << "the password is stored protected";
    EXPECT_EQ(ReadFileBytes(script).find(server.Password()), std::string::npos);
    EXPECT_EQ(ModeOf(session), 0600);
    EXPECT_EQ(ModeOf(script), 0700);

    // As cron starts it: nothing of this environment but HOME (the test's own private one).
    const test::TRunResult run =
        test::RunProcess("/usr/bin/env", {"-i", "HOME=" + std::string(std::getenv("HOME")), script}, "/");
    EXPECT_EQ(run.ExitCode, 0) << run.Err << ::testing::PrintToString(test::LogLines(log));
    EXPECT_EQ(test::SqliteRows(target, "select name from Customers order by CustomerId"),
              (test::TRows{{"Zoë"}, {"O'Brien"}, {"山田"}}));
    EXPECT_TRUE(test::HasLine(test::LogLines(log), "Total Convert Records: 3"));
}

} // namespace
} // namespace zandolin
