/*
 * Checks TQueryResultModel, a Qt item model over an open TUniQuery, against a SQLite file of 300
 * rows built in a new temporary folder for each test. Each test opens the query through Open, with
 * or without a record count. It then builds the model from the query, a row count (-1 where none
 * is given) and a chunk size, and probes it only through the Qt model interface. Signals are
 * caught with QSignalSpy, and QCoreApplication::processEvents runs wherever a result is expected
 * only after queued work.
 */
#include "base/UException.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "ui/UQueryResultModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zandolin {
namespace {

class TQueryResultModelTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of
        // pattern, and it returns the directory it created.
        std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-model-XXXXXX").string();
        Folder = mkdtemp(pattern.data());
        Connection.SetProviderName("SQLite");
        Connection.SetDatabase((Folder / "model.db").string());
        Connection.SpecificOptions().SetValue("ForceCreateDatabase", "True");
        Connection.ExecSQL("create table t (id integer primary key, name text, data blob)");
        // Row i gets id i, name 'row i' and the two bytes 0A FF; every expected value in the tests
        // is read from this layout.
        Connection.ExecSQL("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                           "insert into t select i, 'row ' || i, x'0AFF' from n");
        Query.SetConnection(&Connection);
    }
    void TearDown() override {
        // The query is closed before the connection, and both before the folder holding the
        // database file is removed.
        Query.Close();
        Connection.Disconnect();
        std::filesystem::remove_all(Folder);
    }

    void Open(const std::string& sql, bool count) {
        Query.SetSQL(sql);
        // The record count flag is set before Open, so the count is taken when the query opens.
        Query.SetQueryRecCount(count);
        Query.Open();
    }

    std::filesystem::path Folder;
    TUniConnection Connection;
    TUniQuery Query;
};

TEST_F(TQueryResultModelTest, WithoutACountGrowsAChunkAtATime) {
    Open("select id, name, data from t order by id", false);
    // With no row count and chunks of 50, the model starts with the first 50 rows only.
    TQueryResultModel model(Query, -1, 50);
    EXPECT_EQ(model.rowCount(), 50);
    // The tester is attached only after the first check, so the count of 50 is seen before the
    // tester can fetch.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "name");
    EXPECT_EQ(model.headerData(49, Qt::Vertical).toString(), "50");
    int fetches = 0;
    // 300 rows are six chunks of 50 and the first was read at construction, so at most five
    // fetches remain; the tester may already have taken some.
    while (model.canFetchMore({})) {
        model.fetchMore({});
        ++fetches;
    }
    EXPECT_EQ(model.rowCount(), 300);
    EXPECT_LE(fetches, 5); // the tester fetches too
    EXPECT_EQ(model.data(model.index(299, 1)).toString(), "row 300");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "0AFF"); // binary as hexadecimal
}

TEST_F(TQueryResultModelTest, WithACountHasEveryRowAtOnceAndReadsAsAsked) {
    Open("select id, name from t order by id", true);
    // Passing the query's record count lets the model report all 300 rows at once.
    TQueryResultModel model(Query, Query.RecordCount(), 50);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 300);
    EXPECT_FALSE(model.canFetchMore({}));
    // Index 250 is id 251, and it is read on demand without any fetchMore call.
    EXPECT_EQ(model.data(model.index(250, 1)).toString(), "row 251");
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), "4");
}

TEST_F(TQueryResultModelTest, FewerRowsThanCountedShrinkToTheRowsThereAre) {
    Open("select id, name from t order by id", false);
    TQueryResultModel model(Query, 400, 50); // counted before 100 rows went
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Index 350 lies past the 300 real rows: it may be invalid or empty, but never a value.
    EXPECT_FALSE(model.data(model.index(350, 0)).isValid() &&
                 !model.data(model.index(350, 0)).toString().isEmpty());
    // The row count shrinks to the real 300 only once pending events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 300);
}

TEST_F(TQueryResultModelTest, ARefusedEditKeepsTheRowAndSaysWhy) {
    Open("select id, name from t order by id", false);
    TQueryResultModel model(Query, -1, 50);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    // The first callable writes an update and refuses it by throwing; the other two stay empty.
    // Its check on oldRow runs only for the accepted edit and proves the refused edit left the row
    // unchanged.
    model.SetRowWriter({[](const TResultRow& oldRow, const TResultRow& newRow) {
                            if (newRow[1] == "bad")
                                throw Exception("constraint failed");
                            EXPECT_EQ(oldRow[1], "row 1");
                        },
                        {},
                        {}});
    QSignalSpy failed(&model, &TQueryResultModel::PostFailed);
    // A refusal returns false, emits PostFailed once and keeps the cell's old value.
    EXPECT_FALSE(model.setData(model.index(0, 1), "bad"));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "row 1");
    EXPECT_TRUE(model.setData(model.index(0, 1), "good"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "good");
}

// A row that fails within the first chunk, read while the model is built, is reported to the
// listeners connected after it (the window showed the rows before it as the whole result).
TEST_F(TQueryResultModelTest, AFailureOfTheFirstChunkReachesTheListeners) {
    // For id 71 the expression equals the smallest 64-bit integer, whose abs() SQLite reports as
    // an integer overflow; the 70 rows before it read normally.
    Open("select id, abs(id - 9223372036854775807 - 72) as bad from t order by id", false); // fails at id 71
    TQueryResultModel model(Query, -1, 100);
    // The spies connect after the constructor has read the failing chunk, so the failure must
    // arrive through a queued emission, which processEvents delivers.
    QSignalSpy failed(&model, &TQueryResultModel::FetchFailed);
    QSignalSpy ended(&model, &TQueryResultModel::EndReached);
    QCoreApplication::processEvents();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0][0].toString().contains("overflow")) << failed[0][0].toString().toStdString();
    EXPECT_EQ(model.rowCount(), 70);
    EXPECT_EQ(ended.size(), 0) << "a failed result has not reached its end";
}

// A new row typed in before a later fetch failed is still inserted: the rows read so far, the new row
// among them, stay readable after the failure.
TEST_F(TQueryResultModelTest, ANewRowIsPostedAfterAFetchFailed) {
    // abs() of the smallest integer fails: at the row of id 71
    Open("select id, name, abs(id - 9223372036854775807 - 72) as bad from t order by id", false);
    TQueryResultModel model(Query, -1, 50);
    TResultRow inserted;
    // The insert callable records the row it was given and returns it as stored, with id 301.
    model.SetRowWriter({[](const TResultRow&, const TResultRow&) {},
                        [&inserted](const TResultRow& row) {
                            inserted = row;
                            TResultRow stored = row;
                            stored[0] = "301";
                            return stored;
                        },
                        {}});
    // The new row goes in at index 10, before the row of id 11.
    ASSERT_TRUE(model.InsertNewRow(10));
    EXPECT_TRUE(model.setData(model.index(10, 1), "new"));
    QSignalSpy failed(&model, &TQueryResultModel::FetchFailed);
    while (model.canFetchMore({}))
        model.fetchMore({});
    ASSERT_EQ(failed.size(), 1);
    QCoreApplication::processEvents();
    // Posting after the failure still calls the insert callable, and the row it returns replaces
    // the new row in place.
    EXPECT_TRUE(model.PostNewRow());
    EXPECT_EQ(inserted[1], "new");
    EXPECT_EQ(model.data(model.index(10, 0)).toString(), "301");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "row 1") << "the rows read stay";
    // Indexes 0 to 9 hold ids 1 to 10 and the new row sits at 10, so index 69 still holds id 69.
    EXPECT_EQ(model.data(model.index(69, 1)).toString(), "row 69");
}

} // namespace
} // namespace zandolin
