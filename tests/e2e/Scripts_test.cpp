// A generated script runs its session when executed by sh from any folder, whatever characters
// the paths hold.
#include "cmdline/ULogonBatchOptions.h"
#include "e2e/E2ETestSupport.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

TEST(ScriptsTest, GeneratedScriptRunsTheSessionFromAnotherFolder) {
    test::TestSqlServer server(std::string(ZANDOLIN_SOURCE_DIR) + "/tests/e2e/shop.sql");
    test::TTempDir dir;
    // The folder name holds a single quote, double quotes, a dollar variable and backticks, so the
    // generated script must quote every path for sh to expand nothing and run no command from it.
    const std::string folder = dir.File("it's a \"test\" of $HOME and `id`");
    fs::create_directories(folder);

    TMsSqlDBLogonOption source;
    source.Server = "127.0.0.1";
    source.Port = std::to_string(server.Port());
    source.Database = server.Database();
    source.Authentication = "SQL Server Authentication";
    source.UserName = server.User();
    source.Password = server.Password();
    TSqliteDBLogonOption target;
    // An unquoted "$1" in this name would be replaced by a positional parameter, and the space
    // would split the path.
    target.Database = folder + "/shop $1.sqlite";
    test::CreateEmptyFile(target.Database);

    TLogonBatchOptions options;
    options.ExecutablePath = test::ZandolinPath();
    options.SourceLogonOption = &source;
    options.TargetLogonOption = &target;
    options.SessionFile = folder + "/all tables.ula";
    options.LogFile = folder + "/all tables.log";
    // The script's own name holds single quotes and a space as well.
    options.BatchFile = folder + "/run 'all'.sh";
    test::WriteCrLfFile(options.SessionFile,
                        "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                        "SourceSchema=dbo\nLoadType=Replace\n"
                        "TableMaps=-1;Customers;To Be Created|-1;Sales2023;To Be Created\n");
    // Validate has to pass before WriteBatchFile, and ErrorMessage explains any refusal.
    ASSERT_TRUE(options.Validate()) << options.ErrorMessage;
    options.WriteBatchFile();

    // Running from "/" means the script cannot find the executable, session or log relative to the
    // current folder.
    const test::TRunResult run = test::RunProcess("/bin/sh", {options.BatchFile}, "/");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // Customers gets 3 rows and Sales2023 gets 2, which matches the log's 3 + 2 = 5 records over
    // the two tables.
    EXPECT_EQ(
        test::SqliteRows(target.Database, "select (select count(*) from Customers), count(*) from Sales2023"),
        (test::TRows{{"3", "2"}}));
    const test::TStrings lines = test::LogLines(options.LogFile);
    EXPECT_TRUE(test::HasLine(lines, "Total Convert Records: 5"));
    EXPECT_TRUE(test::HasLine(lines, "Succeeded 2 tables"));
}

} // namespace
} // namespace zandolin
