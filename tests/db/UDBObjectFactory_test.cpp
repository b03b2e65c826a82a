/*
 * Tests that the database object factory turns a database type text into an instance of the class
 * registered for each role, and that a factory instance builds a logon, dictionary and executor
 * that all share one connection. The suite registers the SQLite and SQL Server classes once. It
 * also registers classes of the wrong base type under role names, so that failures show the
 * registry's lookup and cast messages. The last test connects to a new SQLite file in a temporary
 * folder, then hands the factory's connection to a facade and to a convert factory.
 */
#include "base/URttiUtil.h"
#include "base/UStringList.h"
#include "db/UDBConvertObjectFactory.h"
#include "db/UDBDictionary.h"
#include "db/UDBFacade.h"
#include "db/UDBHelper.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonOption.h"
#include "db/UDBObjectFactory.h"
#include "db/UUniSqlExecutor.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniProvider.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "plugins/mssql/UMsSqlTableCreator.h"
#include "plugins/sqlite/USqliteDBClassInit.h"
#include "plugins/sqlite/USqliteTableCreator.h"
#include "support/TestCapture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

using test::MessageOf;

namespace fs = std::filesystem;

// Classes registered under a database's role names that are not of the role's class.
class TWrongDBHelper : public TObject {
    ZANDOLIN_CLASS(TWrongDBHelper)
};
class TWrongTableCreator : public TObject {
    ZANDOLIN_CLASS(TWrongTableCreator)
};
class TWrongUniProvider : public TComponent {
    ZANDOLIN_CLASS(TWrongUniProvider)
public:
    using TComponent::TComponent;
};

class TDBObjectFactoryTest : public testing::Test {
protected:
    // Runs once before every test in the suite. The names registered here follow the U<type><role>
    // and <type>UniProvider patterns that the factory builds from a type text, so the type text
    // "Wrong" reaches these classes.
    static void SetUpTestSuite() {
        RegisterSqliteDBClasses();
        RegisterMsSqlDBClasses();
        TRttiUtil::RegisterClass<TWrongDBHelper>("UWrongDBHelper");
        TRttiUtil::RegisterClass<TWrongUniProvider>("WrongUniProvider");
        TRttiUtil::RegisterClass<TMsSqlTableCreator>("UMsSqlTableCreator");
        TRttiUtil::RegisterClass<TSqliteTableCreator>("USqliteTableCreator");
        TRttiUtil::RegisterClass<TWrongTableCreator>("UWrongTableCreator");
    }
};

// Both spellings of each database ("MsSql"/"SQL Server", "Sqlite"/"SQLite") must reach the same
// classes, because the type text is normalized before the class name is built.
TEST_F(TDBObjectFactoryTest, CreatesEachRoleClassOfBothDatabases) {
    struct TCase {
        std::string_view Text, Helper, Option, Creator;
    };
    const TCase cases[] = {
        {"MsSql", "TMsSqlDBHelper", "TMsSqlDBLogonOption", "TMsSqlTableCreator"},
        {"SQL Server", "TMsSqlDBHelper", "TMsSqlDBLogonOption", "TMsSqlTableCreator"},
        {"Sqlite", "TSqliteDBHelper", "TSqliteDBLogonOption", "TSqliteTableCreator"},
        {"SQLite", "TSqliteDBHelper", "TSqliteDBLogonOption", "TSqliteTableCreator"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TDBObjectFactory::CreateDBHelper(c.Text)->ClassName(), c.Helper);
        EXPECT_EQ(TDBObjectFactory::CreateDBLogonOption(c.Text)->ClassName(), c.Option);
        EXPECT_EQ(TDBObjectFactory::CreateTableCreator(c.Text)->ClassName(), c.Creator);
    }
    // The provider reports the long form "SQL Server" even though the short form was asked for,
    // and a created connection starts with its login prompt turned off.
    EXPECT_EQ(TDBObjectFactory::CreateProvider("MsSql")->GetProviderName(), "SQL Server");
    auto connection = TDBObjectFactory::CreateConnection("MsSql");
    EXPECT_EQ(connection->ProviderName(), "SQL Server");
    EXPECT_FALSE(connection->LoginPrompt());
}

// "Oracle" has nothing registered, so the message names the full unit-qualified class that was
// looked up. The "Wrong" cases do find a class, but the cast check then reports the expected base
// class and the real type.
TEST_F(TDBObjectFactoryTest, UnknownAndWrongClassesFailWithTheRegistryMessages) {
    EXPECT_EQ(MessageOf([] { TDBObjectFactory::CreateDBHelper("Oracle"); }),
              "Can not find class type: UOracleDBHelper.TOracleDBHelper");
    EXPECT_EQ(MessageOf([] { TDBObjectFactory::CreateDBHelper("Wrong"); }),
              "Cast Error: TObject to TDBHelper, Real type: TWrongDBHelper");
    EXPECT_EQ(MessageOf([] { TDBObjectFactory::CreateProvider("Wrong"); }),
              "Cast Error: TComponent to TUniProvider, Real type: TWrongUniProvider");
    EXPECT_EQ(MessageOf([] { TDBObjectFactory::CreateTableCreator("Wrong"); }),
              "Cast Error: TObject to TTableCreator, Real type: TWrongTableCreator");
}

TEST_F(TDBObjectFactoryTest, SideFactoryOwnsLogonDictionaryAndExecutorOnOneConnection) {
    // mkdtemp replaces the trailing XXXXXX in place and needs a writable buffer, which is why the
    // mutable string's data() is passed.
    std::string pattern = (fs::temp_directory_path() / "zandolin-factory-XXXXXX").string();
    fs::path folder = mkdtemp(pattern.data());
    std::string file = (folder / "target.db").string();
    {
        TDBObjectFactory factory("Sqlite");
        EXPECT_EQ(factory.GetDBType(), "Sqlite");
        TUniConnection* connection = factory.GetConnection();
        EXPECT_EQ(connection, factory.GetLogon()->GetConnection());
        EXPECT_EQ(factory.GetDictionary()->ClassName(), "TSqliteDBDictionary");
        EXPECT_EQ(factory.GetDictionary()->GetConnection(), connection);
        EXPECT_EQ(factory.GetExecutor()->GetConnection(), connection);

        // ForceCreateDatabase lets Connect create the file, which does not exist yet in the empty
        // folder.
        connection->SetDatabase(file);
        connection->SpecificOptions().SetValue("ForceCreateDatabase", "True");
        connection->Connect();
        factory.GetExecutor()->Execute("create table t (a integer)");
        // The dictionary sees the table the executor just made, which shows both work on the same
        // open connection.
        EXPECT_EQ(*factory.GetDictionary()->GetTables(""), TStringList{"t"});

        TDBFacade facade;
        // The facade does not open a connection of its own: it reports the factory's connection as
        // connected, and Logoff closes that same connection.
        facade.SetFactory(&factory);
        EXPECT_TRUE(facade.IsConnected());
        EXPECT_EQ(facade.GetConnectionDescription(), file); // a file path alone, no separator
        EXPECT_TRUE(facade.Logoff());
        EXPECT_FALSE(facade.IsConnected());

        TDBConvertObjectFactory convert;
        // The convert factory gets its type from the connection it is given, not from a type text.
        convert.SetConnection(connection);
        EXPECT_EQ(convert.GetDBType(), "Sqlite");
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace zandolin
