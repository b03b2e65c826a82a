/*
 * Registers the SQL Server database and conversion classes, the latter twice. It then creates a
 * writer, a table creator and a date format parser by provider name and checks each class name,
 * and also checks that the writer carries the factory's connection.
 */
#include "db/UDBConvertObjectFactory.h"
#include "db/UDBObjectFactory.h"
#include "engine/UDBWriter.h"
#include "engine/UUniDBWriter.h"
#include "formats/UDateFormatParser.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/mssql/UMsSqlConvertClassInit.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "schema/UTableCreator.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

TEST(TMsSqlConvertClassInitTest, WriterTableCreatorAndDateParserAreCreatedByName) {
    RegisterMsSqlDBClasses();
    RegisterMsSqlConvertClasses();
    RegisterMsSqlConvertClasses(); // a second call changes nothing
    TUniConnection connection;
    connection.SetProviderName("SQL Server");
    TDBConvertObjectFactory factory;
    factory.SetConnection(&connection);

    std::unique_ptr<TDBWriter> writer = factory.CreateWriter();
    EXPECT_EQ(writer->ClassName(), "TMsSqlWriter");
    // The writer is a TUniDBWriter, so the cast reaches the connection the factory handed on.
    EXPECT_EQ(static_cast<TUniDBWriter&>(*writer).GetConnection(), &connection);
    EXPECT_EQ(TDBObjectFactory::CreateTableCreator("SQL Server")->ClassName(), "TMsSqlTableCreator");
    EXPECT_EQ(TDBConvertObjectFactory::CreateDateFormatParser("SQL Server")->ClassName(),
              "TMsSqlDateFormatParser");
}

} // namespace
} // namespace zandolin
