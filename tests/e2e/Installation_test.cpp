// What a user meets after installing the program, through the executable: --version names the
// libraries it runs with, the first start moves an earlier version's files into the one configuration
// folder and says so in the run's log, and the log has Linux line ends.
#include "e2e/E2ETestSupport.h"
#include "platform/UComponentVersions.h"
#include "platform/uni/USqliteApi.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

TEST(InstallationTest, VersionNamesEveryLibraryWithTheVersionItRunsWith) {
    const test::TRunResult run = test::RunZandolin({"--version"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const test::TStrings lines = SplitText(run.Out, '\n');
    ASSERT_GE(lines.size(), 7u) << run.Out;
    EXPECT_EQ(lines[0], "zandolin " ZANDOLIN_VERSION);
    // The window build links Qt into the program; the build without it says so.
    const std::string qt = ZANDOLIN_GUI_BUILD ? "6\\.[0-9]+\\.[0-9]+" : "not in this build";
    const std::pair<std::string, std::string> expected[] = {
        {"Qt", qt},
        {"SQLite", std::regex_replace(GetSqliteVersion(), std::regex("\\."), "\\.")},
        {"SQLCipher", SqlCipherAvailable() ? "[0-9]+\\.[0-9]+.* \\(SQLite 3\\.[0-9.]+\\)" : ".+"},
        {"FreeTDS", std::regex_replace(GetFreeTdsVersion(), std::regex("\\."), "\\.")},
        {"unixODBC", std::regex_replace(GetUnixOdbcVersion(), std::regex("\\."), "\\.")},
        {"libssh", std::regex_replace(GetLibsshVersion(), std::regex("\\."), "\\.")},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& [name, version] = expected[i];
        EXPECT_TRUE(std::regex_match(lines[i + 1], std::regex("  " + name + " +" + version))) << lines[i + 1];
    }
    EXPECT_EQ(lines[std::size(expected) + 1], ZandolinLicenceNote);
    // The licence the note names is the one the source tree and the package carry.
    EXPECT_NE(ReadFileBytes(std::string(ZANDOLIN_SOURCE_DIR) + "/LICENSE").find("Apache License"),
              std::string::npos);
    EXPECT_NE(ReadFileBytes(std::string(ZANDOLIN_SOURCE_DIR) + "/data/debian/copyright")
                  .find("License: Apache-2.0"),
              std::string::npos);
}

// An earlier version's user starts the new one from cron: the files move before anything reads
// them, the run's log says where they went, and its lines (a message's own line break too) end in
// "\n" only.
TEST(InstallationTest, FirstStartMovesTheEarlierFilesAndTheLogSaysSoInLinuxLines) {
    std::string pattern = (fs::temp_directory_path() / "zandolin-e2e-install-XXXXXX").string();
    const std::string home = mkdtemp(pattern.data());
    const std::string oldConfig = std::getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    fs::create_directories(home + "/config/Pellucor");
    std::ofstream(home + "/config/Pellucor/registry.ini") << "[Software\\Pellucor\\Zandolin]\r\n";
    std::ofstream(home + "/session.uld")
        << "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
           "SourceTable=Customers\nDestTable=people\nLoadType=0\n";
    const std::string log = home + "/run.log";

    // Nothing listens on port 1: the logon fails with a message of two lines.
    const test::TRunResult run = test::RunZandolin(
        {"mssql_server=127.0.0.1", "mssql_port=1", "mssql_database=Shop", "mssql_auth=server",
         "mssql_username=x", "mssql_password=y", "sqlite_database=" + home + "/shop.sqlite",
         "session=" + home + "/session.uld", "logfile=" + log});
    setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);

    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_TRUE(fs::exists(home + "/config/zandolin/registry.ini"));
    const std::string text = ReadFileBytes(log);
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    const test::TStrings lines = test::LogLines(log);
    EXPECT_TRUE(test::HasLine(lines, "[info]\tMoved " + home + "/config/Pellucor/registry.ini to " + home +
                                         "/config/zandolin/registry.ini"))
        << text;
    EXPECT_TRUE(test::HasLine(lines, "Server: 127.0.0.1, port: 1")) << text;
    fs::remove_all(home);
}

} // namespace
} // namespace zandolin
