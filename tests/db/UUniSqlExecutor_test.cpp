/*
 * Checks that the executor runs a script of several statements against a SQLite file made fresh in
 * a temporary folder for each test, stops at the first statement the database rejects by throwing
 * Exception with the database's message, and keeps working afterwards. The fixture connects before
 * it binds the executor to the connection, and disconnects before it removes the folder that holds
 * the database file.
 */
#include "base/UException.h"
#include "db/UUniSqlExecutor.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

class TUniSqlExecutorTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // buffer; the path it returns becomes this test's own folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-exec-XXXXXX").string();
        Folder = mkdtemp(pattern.data());
        Connection.SetProviderName("SQLite");
        Connection.SetDatabase((Folder / "target.db").string());
        Connection.SpecificOptions().SetValue("ForceCreateDatabase", "True");
        Connection.Connect();
        Executor.SetConnection(&Connection);
    }
    void TearDown() override {
        Connection.Disconnect();
        std::filesystem::remove_all(Folder);
    }

    // group_concat joins column a of all rows into one text, so after inserts of 1 and 2 the table
    // reads back as "1,2".
    std::string RowsOf(std::string_view table) {
        TUniQuery query;
        query.SetConnection(&Connection);
        query.SetSQL("select group_concat(a, ',') from " + std::string(table));
        query.Open();
        return query.Fields()[0].AsString();
    }

    std::filesystem::path Folder;
    TUniConnection Connection;
    TUniSqlExecutor Executor;
};

TEST_F(TUniSqlExecutorTest, RunsEveryStatementOfAScriptAndKeepsTheConnectionOpen) {
    EXPECT_TRUE(Executor.Execute(
        "create table t (a integer);\ninsert into t values (1);\ninsert into t values (2);"));
    EXPECT_EQ(RowsOf("t"), "1,2");
    EXPECT_TRUE(Connection.Connected());
}

TEST_F(TUniSqlExecutorTest, AFailingStatementEndsTheRunWithTheDatabaseMessage) {
    Executor.Execute("create table t (a integer)");
    try {
        Executor.Execute(
            "insert into t values (1);\ninsert into missing values (2);\ninsert into t values (3);");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("no such table: missing"), std::string::npos) << e.what();
    }
    // The statement before the failure stays applied, the one after it never ran.
    EXPECT_EQ(RowsOf("t"), "1");
    // The executor and its connection go on working after a failed run.
    EXPECT_TRUE(Executor.Execute("insert into t values (4)"));
    EXPECT_EQ(RowsOf("t"), "1,4");
}

// An executor that was never given a connection throws on Execute instead of running the
// statement.
TEST_F(TUniSqlExecutorTest, WithoutAConnectionTheRunFails) {
    TUniSqlExecutor unbound;
    EXPECT_THROW(unbound.Execute("select 1"), Exception);
}

} // namespace
} // namespace zandolin
