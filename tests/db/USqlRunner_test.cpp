#include "db/USqlRunner.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/mssql/UMsSqlDBHelper.h"
#include "support/TestSqlServer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zandolin {
namespace {

// A query whose opening fails once: "Invalid expression" is opened again, a record count that
// cannot be read leaves the rows without their number; any other failure is the user's to read.
// The rows are counted before the query itself runs, so the query is the second statement that
// names the table.
TEST(SqlRunnerTest, QueryFailuresAreRetriedOrShown) {
    struct TCase {
        const char* FailStatement; // which statement naming FailMatch fails, once
        const char* FailMatch;
        const char* FailText;
        bool Opens;
        bool Counted;
    } cases[] = {
        {"2", "Customers", "Invalid expression", true, true},
        {"1", "counted", "23000 the count cannot be read", true, false},
        {"1", "counted", "Cannot access field 'count(*)' as type Integer", true, false},
        {"2", "Customers", "Something else went wrong", false, false},
    };
    for (const TCase& c : cases) {
        test::TestSqlServer server("sample.sql", {"--fail-statement", c.FailStatement, "--fail-match",
                                                  c.FailMatch, "--fail-text", c.FailText});
        auto connection = test::SqlServerConnection(server);
        connection->Connect();
        TMsSqlDBHelper helper;
        TSqlRunner runner(*connection, helper);
        TSqlRunner::TOutcome outcome = runner.Run("select * from dbo.Customers");
        SCOPED_TRACE(c.FailText);
        EXPECT_EQ(outcome.HasResult, c.Opens);
        EXPECT_EQ(outcome.Errors.empty(), c.Opens);
        if (!c.Opens) {
            ASSERT_EQ(outcome.Errors.size(), 1u);
            EXPECT_EQ(outcome.Errors[0], c.FailText);
            continue;
        }
        EXPECT_EQ(outcome.RecordCountOn, c.Counted);
        EXPECT_EQ(test::ReadAll(runner.Query()).size(), 5u);
        if (c.Counted) {
            EXPECT_EQ(outcome.RecordCount, 5);
        }
    }
}

} // namespace
} // namespace zandolin
