/*
 * Tests TLogonBatchOptions with a SQL Server source and a SQLite target: Validate checks the
 * logons before the file names, and WriteBatchFile merges the logons into the session file with a
 * protected password and mode 0600 while keeping them out of the script. The fixture fills a valid
 * source logon and creates an empty target database file, so both logons pass unless a test
 * changes them.
 */
#include "base/UMyIniFile.h"
#include "base/UTextFile.h"
#include "cmdline/ULogonBatchOptions.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zandolin {
namespace {

class LogonBatchOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        Source.Server = "db1";
        Source.Port = "1433";
        Source.Database = "Shop";
        Source.Authentication = "SQL Server Authentication";
        Source.UserName = "reader";
        Source.Password = "Reader-Pass-1";
        Target.Database = Dir.File("shop.sqlite");
        // The target's database file must exist for Validate to accept the SQLite logon.
        WriteFileAtomic(Target.Database, "");
        Options.SourceLogonOption = &Source;
        Options.TargetLogonOption = &Target;
        Options.SessionFile = Dir.File("shop.ula");
        Options.LogFile = Dir.File("shop.log");
        Options.BatchFile = Dir.File("shop.sh");
    }

    test::TTempDir Dir;
    TMsSqlDBLogonOption Source;
    TSqliteDBLogonOption Target;
    TLogonBatchOptions Options;
};

TEST_F(LogonBatchOptionsTest, LogonsAreCheckedBeforeTheFileNames) {
    // Both the log file and the source server are missing, yet the server is reported, which shows
    // that the logons are checked first.
    Options.LogFile.clear();
    Source.Server.clear();
    EXPECT_FALSE(Options.Validate());
    EXPECT_EQ(Options.ErrorMessage, "Please choose Server.");
    Source.Server = "db1";
    // A target database file that does not exist is reported by its path.
    Target.Database = Dir.File("gone.sqlite");
    EXPECT_FALSE(Options.Validate());
    EXPECT_EQ(Options.ErrorMessage, "File " + Target.Database + " not exists.");
    Options.TargetLogonOption = nullptr; // an absent side is not checked
    EXPECT_FALSE(Options.Validate());
    EXPECT_EQ(Options.ErrorMessage, "Please enter log file name.");
}

TEST_F(LogonBatchOptionsTest, LogonsGoIntoTheSessionFileAndNeverIntoTheScript) {
    // These existing session keys must survive the write.
    WriteFileAtomic(Options.SessionFile, "[Load]\r\nConvertType=TableSetToTableSet\r\n");
    ASSERT_TRUE(Options.Validate());
    Options.WriteBatchFile();

    TMyIniFile session(Options.SessionFile);
    EXPECT_EQ(session.ReadString("Load", "ConvertType", ""), "TableSetToTableSet")
        << "the session's keys stay";
    EXPECT_EQ(session.ReadString("SourceDB", "Server", ""), "db1");
    EXPECT_EQ(session.ReadString("SourceDB", "Username", ""), "reader");
    EXPECT_EQ(session.ReadString("TargetDB", "Database", ""), Target.Database);
    // The password is stored in a form other than its plain text, and LoadFromIni turns it back
    // into the original.
    const std::string stored = session.ReadString("SourceDB", "Password", "");
    EXPECT_FALSE(stored.empty());
    EXPECT_NE(stored, Source.Password) << "stored protected";
    TMsSqlDBLogonOption readBack;
    readBack.LoadFromIni(Options.SessionFile, "SourceDB");
    EXPECT_EQ(readBack.Password, Source.Password);

    struct stat info {};
    ASSERT_EQ(stat(Options.SessionFile.c_str(), &info), 0);
    // Only the owner may read or write the session file.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the session file holds a password";
    const std::string script = ReadFileBytes(Options.BatchFile);
    EXPECT_EQ(script, Options.GetBatchText());
    EXPECT_EQ(script.find("Reader-Pass-1"), std::string::npos);
    // The script has LF line ends only, as sh expects, and contains no password.
    EXPECT_EQ(script.find('\r'), std::string::npos);
}

} // namespace
} // namespace zandolin
