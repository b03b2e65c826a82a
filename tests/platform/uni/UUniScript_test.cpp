// Scripts: statements in turn, the error event's actions, the data set that receives rows.
#include "UniTestSupport.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniScript.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// Each test gets a new temp folder and SQLite file holding table t, with the script bound to that
// connection. Dir is declared first, so it is destroyed last, after the connection and script.
// Values joins the column with commas, for example "10,20,30".
class SqliteScript : public testing::Test {
protected:
    void SetUp() override {
        Connection = test::SqliteConnection(Dir.File("script.db"));
        Connection->ExecSQL("create table t (a integer)");
        Script.SetConnection(Connection.get());
    }
    std::string Values() { return test::ScalarText(*Connection, "select group_concat(a) from t"); }

    test::TTempDir Dir;
    std::unique_ptr<TUniConnection> Connection;
    TUniScript Script;
};

// AfterExecute receives each statement's text without its ";" but with a leading comment, plus its
// row count. The update touches all three rows.
TEST_F(SqliteScript, StatementsRunInTurnAndReportTheirRows) {
    std::vector<std::pair<std::string, int64_t>> done;
    Script.AfterExecute = [&](TUniScript&, const std::string& sql, int64_t rows) {
        done.emplace_back(sql, rows);
    };
    Script.SetSQL(
        "insert into t values (1);\n-- two rows\ninsert into t values (2), (3);\nupdate t set a = a * 10");
    Script.Execute();
    EXPECT_EQ(Values(), "10,20,30");
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[1], (std::pair<std::string, int64_t>{"-- two rows\ninsert into t values (2), (3)", 2}));
    EXPECT_EQ(done[2].second, 3);
}

// The handler records the failing statement and message, then sets the action. eaFail and
// eaException raise EUniError, eaAbort stops quietly after the first insert, and eaContinue also
// runs the third insert, giving "1,3".
TEST_F(SqliteScript, ErrorActionsDecideWhetherTheRunGoesOn) {
    const char* script = "insert into t values (1); insert into missing values (2); insert into t values (3)";
    struct TCase {
        TErrorAction Action;
        bool Raises;
        const char* Values;
    };
    const TCase cases[] = {
        {eaFail, true, "1"},
        {eaException, true, "1"},
        {eaAbort, false, "1"},
        {eaContinue, false, "1,3"},
    };
    for (const TCase& c : cases) {
        // The table is emptied so each action starts from the same state.
        Connection->ExecSQL("delete from t");
        std::string failed;
        Script.OnError = [&](TUniScript&, const Exception& error, const std::string& sql,
                             TErrorAction& action) {
            failed = sql + " | " + error.Message();
            action = c.Action;
        };
        Script.SetSQL(script);
        if (c.Raises)
            EXPECT_THROW(Script.Execute(), EUniError) << c.Action;
        else
            EXPECT_NO_THROW(Script.Execute()) << c.Action;
        EXPECT_EQ(Values(), c.Values) << c.Action;
        EXPECT_EQ(failed, "insert into missing values (2) | no such table: missing") << c.Action;
    }
}

// With a data set attached, the last statement's result stays open in it, so the select after the
// insert is read as 7 and 7 + 1.
TEST_F(SqliteScript, TheLastResultStaysOpenInTheDataSet) {
    TUniQuery query;
    Script.SetDataSet(&query);
    Script.SetSQL("insert into t values (7); select a, a + 1 as b from t");
    Script.Execute();
    ASSERT_TRUE(query.Active());
    EXPECT_EQ(test::ReadAll(query), (std::vector<std::vector<std::string>>{{"7", "8"}}));
}

// GO on its own line splits batches in either case. The variable @n lives through the statements
// of its batch, so with two rows the total is 2 + 40 = 42.
TEST(SqlServerScript, GoBatchesAndBatchVariables) {
    test::TestSqlServer server;
    auto connection = test::SqlServerConnection(server);
    TUniQuery query;
    TUniScript script;
    script.SetConnection(connection.get());
    script.SetDataSet(&query);
    script.SetSQL(
        "create table dbo.ScriptRun (a int)\nGO\ninsert into dbo.ScriptRun values (1); insert into "
        "dbo.ScriptRun values (2)\ngo\ndeclare @n int; set @n = 40; select count(*) + @n as total from "
        "dbo.ScriptRun");
    script.Execute();
    ASSERT_TRUE(query.Active());
    EXPECT_EQ(query.FieldByName("total").AsInteger(), 42);
    // The result is closed before the table is dropped.
    query.Close();
    connection->ExecSQL("drop table dbo.ScriptRun");
}

} // namespace
} // namespace zandolin
