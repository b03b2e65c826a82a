// Connections to servers that are not like the test server's defaults, through the executable: an
// SSH host seen for the first time, a known_hosts file of ssh's own, a server that requires TLS, and
// a server whose catalog views give names in lower case.
#include "db/USSHConnection.h"
#include "e2e/E2EInspect.h"
#include "support/TestSshd.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::SqliteRows;
using test::TRows;
using test::TStrings;
using testing::HasSubstr;

// The folder holds the test server's certificate, its key and the authority that signed them; it
// ends in a slash, so file names are appended directly.
const std::string TlsFolder = std::string(ZANDOLIN_SOURCE_DIR) + "/tests/tdsserver/tls/";

// An identity key column with a unique index beside it, and a table whose name has a blank.
constexpr std::string_view Fixture = R"(CREATE DATABASE Accounts
GO
USE Accounts
CREATE LOGIN keeper WITH PASSWORD = 'Keeper-Pass-1', DEFAULT_DATABASE = Accounts
GO
CREATE TABLE dbo.Accounts (AccountId int IDENTITY(1,1) NOT NULL PRIMARY KEY, Name nvarchar(40) NOT NULL,
    City nvarchar(40) NULL)
CREATE UNIQUE INDEX UX_Accounts_Name ON dbo.Accounts (Name)
CREATE TABLE dbo.[Account Notes] (NoteId int NOT NULL, AccountId int NOT NULL, Body nvarchar(100) NULL,
    CONSTRAINT [PK_Account Notes] PRIMARY KEY (NoteId))
CREATE INDEX [IX_Account Notes_Account] ON dbo.[Account Notes] (AccountId)
INSERT INTO dbo.Accounts (Name, City) VALUES (N'Zoë', N'Genève'), (N'Ann', NULL)
INSERT INTO dbo.[Account Notes] VALUES (1, 1, N'first'), (2, 2, NULL)
)";

// A table-set session in Replace mode that maps both fixture tables, the one with a blank in its
// name included, to new tables. RunBatch appends the logon sections after it.
constexpr std::string_view BatchLoad = "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                                       "DestType=TableSet\nSourceSchema=dbo\nLoadType=Replace\n"
                                       "TableMaps=-1;Accounts;To Be Created|-1;Account Notes;To Be Created\n";

// Each test writes its sessions, logs and SQLite files into its own temporary folder.
class ConnectionsTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(Folder); }
    // Removes the known_hosts file the program records into, so a host key accepted in one test is
    // not found by the next.
    void TearDown() override { fs::remove(TSSHConnection::KnownHostsFile()); }

    // Runs the batch from `server`, its source logon section extended by `logonExtra`, into the new
    // file `name`.sqlite; the exit code, and the file.
    std::pair<int, std::string> RunBatch(const test::TestSqlServer& server, const std::string& name,
                                         const std::string& logonExtra = "") {
        const std::string target = Folder + "/" + name + ".sqlite";
        const std::string session = Folder + "/" + name + ".ula";
        // The order matters: logonExtra comes right after the source section, so its keys belong
        // to the source logon. For example, "Encrypt=require\n" becomes a key of the source
        // section, not the target's.
        test::WriteCrLfFile(session, std::string(BatchLoad) + test::SourceDBSection(server) + logonExtra +
                                         test::TargetDBSection(target));
        // Returns the target path even when the run fails, so callers check the exit code before
        // reading the file.
        return {test::RunZandolin({"session=" + session, "logfile=" + LogFile(name)}).ExitCode, target};
    }
    std::string LogFile(const std::string& name) const { return Folder + "/" + name + ".log"; }
    // Joins the log's lines into one printable string; it serves as a failure message and as the
    // text for substring checks.
    std::string LogText(const std::string& name) const {
        return ::testing::PrintToString(test::LogLines(LogFile(name)));
    }

    // Dir is declared before Folder because members are initialized in declaration order, and
    // Folder calls Dir.File.
    test::TTempDir Dir;
    std::string Folder = Dir.File("connections");
};

TEST_F(ConnectionsTest, LowerCaseCatalogNamesGiveTheSameTables) {
    test::TestSqlServer declared(test::FixtureText{Fixture});
    // The same fixture runs on a second server whose catalog views answer in lower case. Both
    // copies must give identical sqlite_master rows.
    test::TestSqlServer lowered(test::FixtureText{Fixture}, {"--lower-case-catalog"});
    auto [declaredExit, declaredFile] = RunBatch(declared, "declared");
    ASSERT_EQ(declaredExit, 0) << LogText("declared");
    auto [loweredExit, loweredFile] = RunBatch(lowered, "lowered");
    ASSERT_EQ(loweredExit, 0) << LogText("lowered");

    const std::string schema = "select type, name, tbl_name, sql from sqlite_master order by type, name";
    EXPECT_EQ(SqliteRows(loweredFile, schema), SqliteRows(declaredFile, schema));
    EXPECT_EQ(test::SqliteKey(loweredFile, "Accounts"), "AccountId");
    // Index names get "_" and the table's name, and the blank is dropped from "IX_Account
    // Notes_Account". The middle field is 1 for the unique index and 0 for the plain one.
    EXPECT_EQ(test::SqliteIndexes(loweredFile, "Accounts"),
              (TStrings{"UX_Accounts_Name_Accounts | 1 | Name"}));
    EXPECT_EQ(test::SqliteIndexes(loweredFile, "Account Notes"),
              (TStrings{"IX_AccountNotes_Account_AccountNotes | 0 | AccountId"}));
    EXPECT_EQ(SqliteRows(loweredFile, "select * from \"Account Notes\" order by 1"),
              (TRows{{"1", "1", "first"}, {"2", "2", "<null>"}}));
}

TEST_F(ConnectionsTest, ServerThatRequiresTlsIsReachedWithItsAuthority) {
    test::TestSqlServer server(test::FixtureText{Fixture},
                               {"--tls-cert", TlsFolder + "server.pem", "--tls-key", TlsFolder + "server.key",
                                "--force-encryption"});
    // Without CAFile, the certificate is checked against the system authorities. These do not know
    // the test authority, so the run fails with exit code 2.
    EXPECT_EQ(RunBatch(server, "unchecked", "Encrypt=require\n").first, 2);
    EXPECT_THAT(LogText("unchecked"), HasSubstr("the server's certificate is checked against the system's "
                                                "certificate authorities"));
    // With CAFile naming the test authority, the same server is reached and both rows are copied.
    auto [exitCode, file] = RunBatch(server, "checked", "Encrypt=require\nCAFile=" + TlsFolder + "ca.pem\n");
    ASSERT_EQ(exitCode, 0) << LogText("checked");
    EXPECT_EQ(SqliteRows(file, "select count(*) from Accounts"), (TRows{{"2"}}));
}

// The tunnel logs on with the keys InstallClientKey puts into the private HOME the child shares.
TEST_F(ConnectionsTest, SshHostSeenForTheFirstTime) {
    test::TestSqlServer server(test::FixtureText{Fixture});
    test::TTestSshd sshd;
    sshd.InstallClientKey();
    const std::string tunnel = "UseSSH=1\nSSHHost=127.0.0.1\nSSHPort=" + std::to_string(sshd.Port()) +
                               "\nSSHUserName=" + sshd.UserName() + "\n";
    const std::string knownHosts = TSSHConnection::KnownHostsFile();
    // The host must be unknown to the program for the first run, whatever an earlier run left
    // behind.
    fs::remove(knownHosts);

    // A first contact is refused and records nothing. The log gives the key's type and fingerprint
    // and names the option that accepts it.
    EXPECT_EQ(RunBatch(server, "refused", tunnel).first, 2);
    EXPECT_THAT(LogText("refused"),
                testing::ContainsRegex("SSH server 127\\.0\\.0\\.1:[0-9]+ is not known yet "
                                       "\\(ssh-ed25519 key SHA256:[A-Za-z0-9+/]+, 256 bits\\)"));
    EXPECT_THAT(LogText("refused"), HasSubstr("SSHAcceptNewHostKey=1"));
    EXPECT_FALSE(fs::exists(knownHosts));

    // ssh's own file, its host names hashed, is read and left as it is.
    const std::string sshFile = std::string(std::getenv("HOME")) + "/.ssh/known_hosts";
    sshd.TrustHostKey(sshFile);
    // ssh-keygen -H hashes the host names in ssh's file. The run must still find the host there,
    // leave that file byte for byte unchanged and create no file of its own.
    ASSERT_EQ(std::system(("ssh-keygen -q -H -f '" + sshFile + "' >/dev/null 2>&1").c_str()), 0);
    const std::string hashed = ReadFileBytes(sshFile);
    EXPECT_EQ(RunBatch(server, "via-ssh", tunnel).first, 0) << LogText("via-ssh");
    EXPECT_EQ(ReadFileBytes(sshFile), hashed);
    EXPECT_FALSE(fs::exists(knownHosts));
    fs::remove(sshFile);
    // ssh-keygen -H leaves a .old backup. Both files go, so the next run again meets an unknown
    // host.
    fs::remove(sshFile + ".old");

    auto [acceptedExit, acceptedFile] = RunBatch(server, "accepted", tunnel + "SSHAcceptNewHostKey=1\n");
    EXPECT_EQ(acceptedExit, 0) << LogText("accepted");
    EXPECT_EQ(SqliteRows(acceptedFile, "select count(*) from Accounts"), (TRows{{"2"}}));
    const std::string recorded = ReadFileBytes(knownHosts);
    EXPECT_THAT(recorded, HasSubstr("[127.0.0.1]:" + std::to_string(sshd.Port()) + " ssh-ed25519 "));

    sshd.ChangeHostKey();
    // Once the key has changed, even SSHAcceptNewHostKey=1 is refused, and the recorded entry
    // stays as it was.
    EXPECT_EQ(RunBatch(server, "changed", tunnel + "SSHAcceptNewHostKey=1\n").first, 2);
    EXPECT_THAT(LogText("changed"), HasSubstr("differs from the one recorded"));
    EXPECT_EQ(ReadFileBytes(knownHosts), recorded);
}

} // namespace
} // namespace zandolin
