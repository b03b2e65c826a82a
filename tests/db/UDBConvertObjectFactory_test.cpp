/*
 * Checks how TDBConvertObjectFactory builds the parts of a conversion from the provider name of
 * its connection. Readers are always the generic TUniDBReader. The buffered reader takes its fetch
 * size from the shared DBRead settings, within limits. Date format parsers and writers are looked
 * up by registered class name, and a writer must derive from TUniDBWriter. The fixture registers
 * the SQLite and SQL Server classes once per suite and gives each test a temporary folder for its
 * settings file.
 */
#include "base/UDBReadSettings.h"
#include "base/URttiUtil.h"
#include "db/UDBConvertObjectFactory.h"
#include "engine/UDBWriter.h"
#include "engine/UUniDBReader.h"
#include "engine/UUniDBWriter.h"
#include "formats/UDateFormatParser.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "plugins/sqlite/USqliteDBClassInit.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

// Writers registered under the role name of made-up databases: one of the access layer, one not.
class TRightWriter : public TUniDBWriter {
    ZANDOLIN_CLASS(TRightWriter)
};
// Derives from TDBWriter but not from TUniDBWriter, so the factory finds it by name and must still
// refuse it.
class TWrongWriter : public TDBWriter {
    ZANDOLIN_CLASS(TWrongWriter)
};

class TDBConvertObjectFactoryTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterSqliteDBClasses();
        RegisterMsSqlDBClasses();
    }
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zandolin-convert-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place and creates the folder, which is why the pattern is
        // a mutable string.
        Folder = mkdtemp(pattern.data());
    }
    void TearDown() override {
        // The settings are static; without reloading, a buffer size configured by one test would
        // stay for the tests after it.
        TDBReadSettings::LoadFromFile((Folder / "none.ini").string()); // back to the defaults
        fs::remove_all(Folder);
    }

    void ConfigureReadBuffer(int rows) {
        std::string file = (Folder / "config.ini").string();
        std::ofstream(file) << "[DBRead]\nReadBuffer=" << rows << "\n";
        TDBReadSettings::LoadFromFile(file);
    }

    fs::path Folder;
};

TEST_F(TDBConvertObjectFactoryTest, BothDatabasesReadThroughTheGenericReader) {
    for (const char* provider : {"SQLite", "SQL Server"}) {
        TUniConnection connection;
        connection.SetProviderName(provider);
        TDBConvertObjectFactory factory;
        factory.SetConnection(&connection);
        // No reader class is registered: the generic reader is made directly.
        std::unique_ptr<TDBReader> reader = factory.CreateReader();
        EXPECT_EQ(reader->ClassName(), "TUniDBReader") << provider;
    }
}

TEST_F(TDBConvertObjectFactoryTest, BufferedReaderFetchesTheConfiguredRowsWithinLimits) {
    TUniConnection connection;
    connection.SetProviderName("SQLite");
    TDBConvertObjectFactory factory;
    factory.SetConnection(&connection);
    // The provider "SQLite" is reported as the database type "Sqlite".
    EXPECT_EQ(factory.GetDBType(), "Sqlite");
    // Values from 1 to 65535 are taken as they are. Anything outside falls back to 50: 0 and -3
    // lie below 1, and 65536 lies above 65535.
    const std::pair<int, int> cases[] = {{0, 50}, {-3, 50}, {1, 1}, {200, 200}, {65535, 65535}, {65536, 50}};
    for (auto [configured, expected] : cases) {
        ConfigureReadBuffer(configured);
        EXPECT_EQ(factory.CreateBufferedReader()->GetFetchRows(), expected) << configured;
    }
}

TEST_F(TDBConvertObjectFactoryTest, DateFormatParserIsCreatedByName) {
    // With "USqliteDateFormatParser" registered, the provider "SQLite" finds
    // TSqliteDateFormatParser. "Oracle" has no class registered, so it raises EClassNotFound.
    TRttiUtil::RegisterClass<TSqliteDateFormatParser>("USqliteDateFormatParser");
    EXPECT_EQ(TDBConvertObjectFactory::CreateDateFormatParser("SQLite")->ClassName(),
              "TSqliteDateFormatParser");
    EXPECT_THROW(TDBConvertObjectFactory::CreateDateFormatParser("Oracle"), EClassNotFound);
}

TEST_F(TDBConvertObjectFactoryTest, WriterIsCreatedByNameBoundToTheConnectionAndMustBeOfTheAccessLayer) {
    // Writers are found the same way: the provider "Right" finds "URightWriter" and "Wrong" finds
    // "UWrongWriter".
    TRttiUtil::RegisterClass<TRightWriter>("URightWriter");
    TRttiUtil::RegisterClass<TWrongWriter>("UWrongWriter");
    TUniConnection connection;
    TDBConvertObjectFactory factory;
    factory.SetConnection(&connection);

    connection.SetProviderName("Right");
    std::unique_ptr<TDBWriter> writer = factory.CreateWriter();
    ASSERT_EQ(writer->ClassName(), "TRightWriter");
    EXPECT_EQ(static_cast<TUniDBWriter*>(writer.get())->GetConnection(), &connection);

    connection.SetProviderName("Wrong");
    // The class exists but is not of the access layer, so the factory raises EInvalidCast instead
    // of returning it.
    EXPECT_THROW(factory.CreateWriter(), EInvalidCast);
    connection.SetProviderName("Oracle");
    EXPECT_THROW(factory.CreateWriter(), EClassNotFound);
}

} // namespace
} // namespace zandolin
