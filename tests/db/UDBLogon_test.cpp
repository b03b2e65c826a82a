/*
 * Checks TDBLogon, which owns a connection of one database kind together with its logon option and
 * an SSH connection. It logs on from a session file section with LogonByIni or from command-line
 * keys with LogonByCmd. Failures arrive as ELogonError, whose message starts with "Can not via
 * ini" or "Can not via cmd", then "login database <name>. ", then the cause. The first suite works
 * on SQLite files in a temporary folder. The second starts one test SQL Server per suite and
 * reaches it both directly and through an SSH tunnel.
 */
#include "base/UMyIniFile.h"
#include "base/UStringList.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonOption.h"
#include "db/USSHConnection.h"
#include "db/USSHConnectionOption.h"
#include "platform/uni/USqliteApi.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "plugins/sqlite/USqliteDBClassInit.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"
#include "support/TestSqlServer.h"
#include "support/TestSshd.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

// A SQLite file with one table, encrypted when a password is given.
void CreateDatabase(const std::string& path, const std::string& password = "") {
    TUniConnection connection;
    connection.SetProviderName("SQLite");
    connection.SetDatabase(path);
    connection.SetPassword(password);
    // ForceCreateDatabase lets this helper make the file; a logon itself must not create one.
    connection.SpecificOptions().SetValue("ForceCreateDatabase", "True");
    connection.Connect();
    connection.ExecSQL("create table t (a integer)");
    connection.Disconnect();
}

class TDBLogonTest : public testing::Test {
protected:
    // Registers the classes once, so that TDBLogon can create the connection and option classes of
    // each kind.
    static void SetUpTestSuite() {
        RegisterSqliteDBClasses();
        RegisterMsSqlDBClasses();
    }
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zandolin-dblogon-XXXXXX").string();
        Folder = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(Folder); }

    std::string File(const std::string& name) const { return (Folder / name).string(); }

    // A session file whose "TargetDB" section logs on to `database`.
    std::string SessionFile(const std::string& database, const std::string& password = "") {
        // Every call writes the same "job.uld", so a later call replaces the file of an earlier
        // one.
        TSqliteDBLogonOption option;
        option.Database = database;
        option.Password = password;
        std::string file = File("job.uld");
        option.SaveToIni(file, "TargetDB");
        return file;
    }

    fs::path Folder;
};

TEST_F(TDBLogonTest, CreatesTheConnectionOfItsKindWithPreparedOptions) {
    // "Sqlite" is the kind and "SQLite" the provider name. The SQLite connection comes prepared
    // with Direct set to True.
    TDBLogon logon("Sqlite");
    EXPECT_EQ(logon.GetConnection()->ProviderName(), "SQLite");
    EXPECT_EQ(logon.GetConnection()->SpecificOptions().Value("Direct"), "True");
    EXPECT_EQ(logon.GetLogonOption()->ClassName(), "TSqliteDBLogonOption");
    EXPECT_FALSE(logon.IsConnected());

    // Both "SQL Server" and "MsSql" select the SQL Server classes.
    TDBLogon server("SQL Server");
    EXPECT_EQ(server.GetConnection()->ProviderName(), "SQL Server");
    EXPECT_EQ(server.GetLogonOption()->ClassName(), "TMsSqlDBLogonOption");
}

TEST_F(TDBLogonTest, LogsOnFromASessionFileSection) {
    CreateDatabase(File("target.db"));
    TDBLogon logon("Sqlite");
    EXPECT_TRUE(logon.LogonByIni(SessionFile(File("target.db")), "TargetDB"));
    EXPECT_TRUE(logon.IsConnected());
    // For SQLite, the logon name is the database path.
    EXPECT_EQ(logon.GetLogonName(), File("target.db"));
    logon.Logoff();
    EXPECT_FALSE(logon.IsConnected());
}

TEST_F(TDBLogonTest, LogsOnToAnEncryptedFileAndReportsAWrongPassword) {
    if (!SqlCipherAvailable())
        GTEST_SKIP() << "this build cannot load SQLCipher beside the system SQLite";
    CreateDatabase(File("secret.db"), "right");
    TDBLogon logon("Sqlite");
    EXPECT_TRUE(logon.LogonByIni(SessionFile(File("secret.db"), "right"), "TargetDB"));
    logon.Logoff();
    try {
        // Logging on to the file created with "right" using "wrong" must fail: the message starts
        // with the ini prefix, then carries the cause, and the connection stays closed.
        logon.LogonByIni(SessionFile(File("secret.db"), "wrong"), "TargetDB");
        FAIL() << "no exception";
    } catch (const ELogonError& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind("Can not via ini login database " + File("secret.db") + ". ", 0), 0u)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("password is wrong"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(logon.IsConnected());
}

TEST_F(TDBLogonTest, LogsOnFromCommandLineKeysLongAndShort) {
    if (!SqlCipherAvailable())
        GTEST_SKIP() << "this build cannot load SQLCipher beside the system SQLite";
    CreateDatabase(File("a.db"));
    CreateDatabase(File("b.db"), "pw");
    // The cases cover a key the logon ignores (logfile), the short keys database and password, and
    // the long keys together with sqlite_unicode.
    const TStringList cases[] = {
        {"logfile=x.log", "sqlite_database=" + File("a.db")},
        {"database=" + File("b.db"), "password=pw"},
        {"sqlite_database=" + File("b.db"), "sqlite_password=pw", "sqlite_unicode=True"},
    };
    for (const TStringList& params : cases) {
        TDBLogon logon("Sqlite");
        EXPECT_TRUE(logon.LogonByCmd(params)) << params.Text();
    }
}

TEST_F(TDBLogonTest, CommandLineFailureNamesTheDatabase) {
    TDBLogon logon("Sqlite");
    try {
        logon.LogonByCmd(TStringList{"sqlite_database=" + File("missing.db")});
        FAIL() << "no exception";
    } catch (const ELogonError& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind("Can not via cmd login database " + File("missing.db") + ". ", 0), 0u)
            << e.what();
    }
    EXPECT_FALSE(fs::exists(File("missing.db"))); // a logon never creates a file
}

TEST_F(TDBLogonTest, CheckConnectionReopensAClosedConnection) {
    CreateDatabase(File("a.db"));
    TDBLogon logon("Sqlite");
    logon.LogonByCmd(TStringList{"sqlite_database=" + File("a.db")});
    EXPECT_TRUE(logon.CheckConnection());
    logon.GetConnection()->Disconnect();
    // CheckConnection connects again after the Disconnect, so the logon ends up connected.
    EXPECT_TRUE(logon.CheckConnection());
    EXPECT_TRUE(logon.IsConnected());
}

// A stand-in for the window run's logon window.
class TFakeLogonForm : public TDBLogonFormBase {
    ZANDOLIN_CLASS(TFakeLogonForm)
public:
    // Keeps the connection the logon hands over when the form is created.
    void SetConnection(TUniConnection* connection) override { Connection = connection; }
    TUniConnection* Connection = nullptr;
};

TEST_F(TDBLogonTest, LogonWindowIsCreatedOnlyWhenAskedForAndOnlyWithACreator) {
    // The creator is shared by every TDBLogon, so it is cleared both before and after the test.
    TDBLogon::SetLogonFormCreator(nullptr);
    TDBLogon logon("Sqlite");
    EXPECT_THROW(logon.GetLogonForm(), Exception);

    int created = 0;
    TDBLogon::SetLogonFormCreator([&created](TDBLogon&) {
        ++created;
        return std::make_unique<TFakeLogonForm>();
    });
    // The first call creates the form through the creator and hands it the logon's connection.
    // Later calls return the same form, so the creator runs once.
    auto* form = static_cast<TFakeLogonForm*>(logon.GetLogonForm());
    EXPECT_EQ(form->Connection, logon.GetConnection());
    EXPECT_EQ(logon.GetLogonForm(), form);
    EXPECT_EQ(created, 1);
    TDBLogon::SetLogonFormCreator(nullptr);
}

} // namespace
} // namespace zandolin

namespace zandolin {
namespace {

// Logons to the test SQL Server, straight and through an SSH tunnel.
class TDBLogonSqlServerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterMsSqlDBClasses();
        // The server is started once for the suite and deleted in TearDownTestSuite.
        Server = new test::TestSqlServer();
    }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zandolin-mssqllogon-XXXXXX").string();
        Folder = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(Folder); }

    // Long mssql_ keys for the test server, with the password passed in so that a wrong one can be
    // tried.
    static TStringList LongKeys(const std::string& password) {
        return {"mssql_server=127.0.0.1",
                "mssql_port=" + std::to_string(Server->Port()),
                "mssql_database=" + Server->Database(),
                "mssql_username=" + Server->User(),
                "mssql_password=" + password,
                "mssql_auth=SQL Server Authentication"};
    }

    // A session file whose "SourceDB" section holds the test server's logon.
    std::string SessionFile(TMsSqlDBLogonOption& option) {
        option.Server = "127.0.0.1";
        option.Port = std::to_string(Server->Port());
        option.Database = Server->Database();
        option.Authentication = "SQL Server Authentication";
        option.UserName = Server->User();
        option.Password = Server->Password();
        std::string file = (Folder / "job.uld").string();
        option.SaveToIni(file, "SourceDB");
        return file;
    }

    static test::TestSqlServer* Server;
    fs::path Folder;
};

test::TestSqlServer* TDBLogonSqlServerTest::Server = nullptr;

TEST_F(TDBLogonSqlServerTest, CommandLineLogonWithLongAndShortKeys) {
    const TStringList cases[] = {
        LongKeys(Server->Password()),
        {"server=127.0.0.1", "port=" + std::to_string(Server->Port()), "database=" + Server->Database(),
         "username=" + Server->User(), "password=" + Server->Password(), "auth=server"},
    };
    for (const TStringList& params : cases) {
        TDBLogon logon("MsSql");
        EXPECT_TRUE(logon.LogonByCmd(params)) << params.Text();
        // The logon name has the form user@server:port:database.
        EXPECT_EQ(logon.GetLogonName(),
                  Server->User() + "@127.0.0.1:" + std::to_string(Server->Port()) + ":" + Server->Database());
        EXPECT_TRUE(logon.CheckConnection()); // runs the dialect's test statement on the server
    }
}

TEST_F(TDBLogonSqlServerTest, WrongPasswordReportsTheServerMessage) {
    TDBLogon logon("MsSql");
    try {
        logon.LogonByCmd(LongKeys("not-the-password"));
        FAIL() << "no exception";
    } catch (const ELogonError& e) {
        std::string message = e.what();
        EXPECT_EQ(message.rfind("Can not via cmd login database " + Server->Database() + ". ", 0), 0u)
            << message;
        // The cause carries the server's own message naming the login that failed.
        EXPECT_NE(message.find("Login failed for user '" + Server->User() + "'"), std::string::npos)
            << message;
    }
    EXPECT_FALSE(logon.IsConnected());
}

TEST_F(TDBLogonSqlServerTest, SessionFileLogonAndReconnect) {
    TMsSqlDBLogonOption option;
    std::string file = SessionFile(option);
    TDBLogon logon("MsSql");
    EXPECT_TRUE(logon.LogonByIni(file, "SourceDB"));
    logon.GetConnection()->Disconnect();
    EXPECT_TRUE(logon.CheckConnection());
    EXPECT_TRUE(logon.IsConnected());
}

TEST_F(TDBLogonSqlServerTest, WindowsAuthenticationSendsNoUserName) {
    TDBLogon logon("MsSql");
    TStringList params = LongKeys(Server->Password());
    // With Windows authentication the user name and password are not sent, and the Authentication
    // option becomes auWindows.
    params.SetValue("mssql_auth", "windows");
    EXPECT_THROW(logon.LogonByCmd(params), ELogonError); // the test server knows SQL logins only
    EXPECT_EQ(logon.GetConnection()->Username(), "");
    EXPECT_EQ(logon.GetConnection()->Password(), "");
    EXPECT_EQ(logon.GetConnection()->SpecificOptions().Value("Authentication"), "auWindows");
}

TEST_F(TDBLogonSqlServerTest, SessionFileLogonThroughTheSshTunnel) {
    test::TTestSshUser user;
    if (!user.Created())
        GTEST_SKIP() << user.Reason();
    test::TTestSshd sshd;
    // The tunnel's host key is written to the known hosts file so that the SSH logon accepts it.
    // The file is removed at the end.
    sshd.TrustHostKey(TSSHConnection::KnownHostsFile());

    TMsSqlDBLogonOption option;
    option.UseSSH = true;
    option.SSHOption().Host = "127.0.0.1";
    option.SSHOption().Port = sshd.Port();
    option.SSHOption().UserName = user.Name();
    option.SSHOption().Password = user.Password();
    std::string file = SessionFile(option);

    TDBLogon logon("MsSql");
    logon.GetSSHConnection()->LocalPort = test::FreeLocalPort();
    EXPECT_TRUE(logon.LogonByIni(file, "SourceDB"));
    EXPECT_TRUE(logon.GetSSHConnection()->IsConnected());
    EXPECT_EQ(logon.GetConnection()->Server(), "127.0.0.1");
    EXPECT_EQ(logon.GetConnection()->Port(), logon.GetSSHConnection()->LocalPort);
    EXPECT_EQ(logon.GetSSHConnection()->RemotePort, Server->Port());
    EXPECT_TRUE(logon.CheckConnection());
    logon.Logoff();
    // Logoff also closes the tunnel.
    EXPECT_FALSE(logon.GetSSHConnection()->IsConnected());
    fs::remove(TSSHConnection::KnownHostsFile());
}

TEST_F(TDBLogonSqlServerTest, TunnelFailureIsReportedAsSuch) {
    TMsSqlDBLogonOption option;
    option.UseSSH = true;
    option.SSHOption().Host = "127.0.0.1";
    option.SSHOption().Port = test::FreeLocalPort(); // nothing listens there
    option.SSHOption().UserName = "nobody";
    std::string file = SessionFile(option);

    TDBLogon logon("MsSql");
    try {
        logon.LogonByIni(file, "SourceDB");
        FAIL() << "no exception";
    } catch (const ELogonError& e) {
        // A tunnel that cannot connect is reported with the ini prefix followed by "At SSH
        // connect: ".
        EXPECT_EQ(std::string(e.what()).rfind(
                      "Can not via ini login database " + Server->Database() + ". At SSH connect: ", 0),
                  0u)
            << e.what();
    }
}

} // namespace
} // namespace zandolin
