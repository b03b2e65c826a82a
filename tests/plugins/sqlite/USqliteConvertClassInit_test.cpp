/*
 * Checks that after the SQLite registrations, the convert factory makes the SQLite writer bound to
 * the connection it was given, and the table creator and date parser are found by provider name.
 * Registering the convert classes twice leaves the outcome unchanged.
 */
#include "db/UDBConvertObjectFactory.h"
#include "db/UDBObjectFactory.h"
#include "engine/UDBWriter.h"
#include "engine/UUniDBWriter.h"
#include "formats/UDateFormatParser.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/sqlite/USqliteConvertClassInit.h"
#include "plugins/sqlite/USqliteDBClassInit.h"
#include "schema/UTableCreator.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

TEST(TSqliteConvertClassInitTest, WriterTableCreatorAndDateParserAreCreatedByName) {
    RegisterSqliteDBClasses();
    RegisterSqliteConvertClasses();
    RegisterSqliteConvertClasses(); // a second call changes nothing
    TUniConnection connection;
    connection.SetProviderName("SQLite");
    TDBConvertObjectFactory factory;
    factory.SetConnection(&connection);

    std::unique_ptr<TDBWriter> writer = factory.CreateWriter();
    EXPECT_EQ(writer->ClassName(), "TSqliteWriter");
    // The writer shares the factory's connection object rather than opening its own.
    EXPECT_EQ(static_cast<TUniDBWriter&>(*writer).GetConnection(), &connection);
    EXPECT_EQ(TDBObjectFactory::CreateTableCreator("SQLite")->ClassName(), "TSqliteTableCreator");
    EXPECT_EQ(TDBConvertObjectFactory::CreateDateFormatParser("SQLite")->ClassName(),
              "TSqliteDateFormatParser");
}

} // namespace
} // namespace zandolin
