#include "app/UMyIniFile.h"
#include "app/UStringList.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonOption.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "plugins/sqlite/USqliteDBClassInit.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"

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
    connection.SpecificOptions().SetValue("ForceCreateDatabase", "True");
    connection.Connect();
    connection.ExecSQL("create table t (a integer)");
    connection.Disconnect();
}

class TDBLogonTest : public testing::Test {
protected:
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
    TDBLogon logon("Sqlite");
    EXPECT_EQ(logon.GetConnection()->ProviderName(), "SQLite");
    EXPECT_EQ(logon.GetConnection()->SpecificOptions().Value("Direct"), "True");
    EXPECT_EQ(logon.GetLogonOption()->ClassName(), "TSqliteDBLogonOption");
    EXPECT_FALSE(logon.IsConnected());

    TDBLogon server("SQL Server");
    EXPECT_EQ(server.GetConnection()->ProviderName(), "SQL Server");
    EXPECT_EQ(server.GetLogonOption()->ClassName(), "TMsSqlDBLogonOption");
}

TEST_F(TDBLogonTest, LogsOnFromASessionFileSection) {
    CreateDatabase(File("target.db"));
    TDBLogon logon("Sqlite");
    EXPECT_TRUE(logon.LogonByIni(SessionFile(File("target.db")), "TargetDB"));
    EXPECT_TRUE(logon.IsConnected());
    EXPECT_EQ(logon.GetLogonName(), File("target.db"));
    logon.Logoff();
    EXPECT_FALSE(logon.IsConnected());
}

TEST_F(TDBLogonTest, LogsOnToAnEncryptedFileAndReportsAWrongPassword) {
    CreateDatabase(File("secret.db"), "right");
    TDBLogon logon("Sqlite");
    EXPECT_TRUE(logon.LogonByIni(SessionFile(File("secret.db"), "right"), "TargetDB"));
    logon.Logoff();
    try {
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
    CreateDatabase(File("a.db"));
    CreateDatabase(File("b.db"), "pw");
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
    EXPECT_TRUE(logon.CheckConnection());
    EXPECT_TRUE(logon.IsConnected());
}

// A stand-in for the window run's logon window.
class TFakeLogonForm : public TDBLogonFormBase {
    ZANDOLIN_CLASS(TFakeLogonForm)
public:
    void SetConnection(TUniConnection* connection) override { Connection = connection; }
    TUniConnection* Connection = nullptr;
};

TEST_F(TDBLogonTest, LogonWindowIsCreatedOnlyWhenAskedForAndOnlyWithACreator) {
    TDBLogon::SetLogonFormCreator(nullptr);
    TDBLogon logon("Sqlite");
    EXPECT_THROW(logon.GetLogonForm(), Exception);

    int created = 0;
    TDBLogon::SetLogonFormCreator([&created](TDBLogon&) {
        ++created;
        return std::make_unique<TFakeLogonForm>();
    });
    auto* form = static_cast<TFakeLogonForm*>(logon.GetLogonForm());
    EXPECT_EQ(form->Connection, logon.GetConnection());
    EXPECT_EQ(logon.GetLogonForm(), form);
    EXPECT_EQ(created, 1);
    TDBLogon::SetLogonFormCreator(nullptr);
}

} // namespace
} // namespace zandolin
