// SQL Server results closed before their end, stalled servers and the timeout options, through the
// real ODBC driver against the test SQL Server.
#include "UniTestSupport.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniQuery.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

using test::ScalarText;
using test::SqlServerConnection;
using test::TestSqlServer;

// A reader that stops early (error limit, user stop, row window, sample read) closes its result with
// most of it still unsent; the connection must stay usable for the next statement.
void CloseAfterTheFirstRow(const char* fixture, const char* sql, int fetchRows) {
    SCOPED_TRACE(fmt::format("{}: {}, {} rows per fetch", fixture, sql, fetchRows));
    TestSqlServer server(fixture);
    auto connection = SqlServerConnection(server);
    TUniQuery query;
    query.SetConnection(connection.get());
    query.SetSQL(sql);
    query.SetFetchRows(fetchRows);
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.Fields()[0].AsString(), "1");
    query.Close();

    EXPECT_EQ(ScalarText(*connection, "select 40 + 2"), "42");
    query.Open(); // and the same statement runs again from its start
    EXPECT_EQ(query.Fields()[0].AsString(), "1");
}

TEST(SqlServerEarlyClose, AMillionRowResultClosedAfterItsFirstRow) {
    for (int fetchRows : {1, 500})
        CloseAfterTheFirstRow("bench.sql", "select * from dbo.Rows1M", fetchRows);
}

// The cancel reaches the server while it writes the last row's long values in pieces.
TEST(SqlServerEarlyClose, TenMegabyteValuesClosedAfterTheFirstRow) {
    // 20 MB of values still to come, sent as pieces of long values
    CloseAfterTheFirstRow("types.sql", "select Id, BigText, BigBytes from dbo.LargeValues order by Id", 1);
}

class SqlServerTimeouts : public testing::Test {
protected:
    static void SetUpTestSuite() { Server = new TestSqlServer(); }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }

    static TestSqlServer* Server;
};

TestSqlServer* SqlServerTimeouts::Server = nullptr;

// The server answers nothing for a minute: before the first row, and between two rows (the end of
// the first result waits for the statement after it).
TEST_F(SqlServerTimeouts, AStalledServerFailsTheQueryAndTheConnectionStaysUsable) {
    const char* stalls[] = {
        "waitfor delay '00:01:00'; select 1 as a",
        "select 1 as a; waitfor delay '00:01:00'",
    };
    for (const char* sql : stalls) {
        SCOPED_TRACE(sql);
        auto connection = SqlServerConnection(*Server);
        connection->SpecificOptions().SetValue("QueryTimeout", "1");
        TUniQuery query;
        query.SetConnection(connection.get());
        query.SetSQL(sql);
        try {
            query.Open();
            while (!query.Eof())
                query.Next();
            FAIL() << "no timeout";
        } catch (const EUniError& e) {
            EXPECT_EQ(e.SqlState(), "HYT00") << e.Message();
        }
        query.Close();
        EXPECT_EQ(ScalarText(*connection, "select 40 + 2"), "42");
    }
}

TEST_F(SqlServerTimeouts, ASlowServerFailsTheLoginAfterTheLoginTimeout) {
    TestSqlServer slow("sample.sql", {"--packet-delay-ms", "5000"});
    auto connection = SqlServerConnection(slow);
    connection->SpecificOptions().SetValue("LoginTimeout", "1");
    try {
        connection->Connect();
        FAIL() << "no timeout";
    } catch (const EUniError& e) {
        EXPECT_EQ(e.SqlState(), "HYT00") << e.Message();
    }
    EXPECT_FALSE(connection->Connected());
}

TEST_F(SqlServerTimeouts, TimeoutsAreWholeSeconds) {
    for (const char* option : {"LoginTimeout", "ConnectionTimeout", "QueryTimeout"}) {
        auto connection = SqlServerConnection(*Server);
        connection->SpecificOptions().SetValue(option, "1.5");
        try {
            connection->Connect();
            FAIL() << option;
        } catch (const EUniError& e) {
            EXPECT_EQ(e.Message(),
                      fmt::format("The option {} must be a number of seconds, not '1.5'", option));
        }
        connection->SpecificOptions().SetValue(option, " 30 ");
        EXPECT_EQ(ScalarText(*connection, "select 40 + 2"), "42") << option;
    }
}

} // namespace
} // namespace zandolin
