/*
 * Tests the row store that reads a query's rows only when they are asked for, keeps part of them
 * in memory, and writes the rest out to a file of its own to read back later. Rows are addressed
 * by zero-based index, and each value is an optional string, with null as no value. The fixture
 * fills a fresh SQLite file with 5000 rows: id i has name "row i". The query is opened on that
 * file, and row index n therefore holds id n+1 until an edit moves it.
 */
#include "db/UQueryRowStore.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace zandolin {
namespace {

class TQueryRowStoreTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-rows-XXXXXX").string();
        Folder = mkdtemp(pattern.data());
        Connection.SetProviderName("SQLite");
        Connection.SetDatabase((Folder / "rows.db").string());
        Connection.SpecificOptions().SetValue("ForceCreateDatabase", "True");
        Connection.ExecSQL("create table t (id integer primary key, name text, data blob)");
        // The recursive CTE counts i from 1 to 5000 and inserts one row per number, with no data
        // column value.
        Connection.ExecSQL("with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
                           "insert into t select i, 'row ' || i, null from n");
        Query.SetConnection(&Connection);
    }
    void TearDown() override {
        // The query is closed before the connection is dropped and the folder is removed.
        Query.Close();
        Connection.Disconnect();
        std::filesystem::remove_all(Folder);
    }

    std::filesystem::path Folder;
    TUniConnection Connection;
    TUniQuery Query;
};

TEST_F(TQueryRowStoreTest, ReadsOnDemandAndReadsEvictedRowsBackFromItsFile) {
    Query.SetSQL("select id, name from t order by id");
    Query.Open();
    TQueryRowStore store(Query);
    EXPECT_EQ(store.FetchMore(10), 10);
    EXPECT_EQ(store.FetchedRows(), 10);
    // The last row reads everything before it; far more rows than memory keeps.
    ASSERT_TRUE(store.Row(4999).has_value());
    EXPECT_EQ(*(*store.Row(4999))[1], "row 5000");
    EXPECT_TRUE(store.AtEnd());
    // Asking beyond the last row gives no value rather than failing.
    EXPECT_FALSE(store.Row(5000).has_value());
    // Rows at the start, middle and end, all read back after the store went past them, still hold
    // id index+1.
    for (int64_t row : {0, 63, 64, 2500, 4998})
        EXPECT_EQ(*(*store.Row(row))[0], std::to_string(row + 1));
}

TEST_F(TQueryRowStoreTest, KeepsNullEmptyTextAndBinaryBytesApart) {
    Query.SetSQL("select null, '', x'00FF41', 'a''b' ");
    Query.Open();
    TQueryRowStore store(Query);
    std::optional<TResultRow> row = store.Row(0);
    ASSERT_TRUE(row.has_value());
    EXPECT_FALSE((*row)[0].has_value());
    EXPECT_EQ((*row)[1], std::string());
    // The literal is split after \xFF because A is a hex digit and would otherwise be read as part
    // of that escape. The explicit length 3 keeps the leading zero byte that x'00FF41' returns.
    EXPECT_EQ((*row)[2], std::string("\0\xFF"
                                     "A",
                                     3));
    EXPECT_EQ((*row)[3], "a'b");
}

TEST_F(TQueryRowStoreTest, AReplacedRowIsWhatItReadsAfterwards) {
    Query.SetSQL("select id, name from t order by id");
    Query.Open();
    TQueryRowStore store(Query);
    // Reading up to row 3000 first means row 10 is being replaced after many later rows have been
    // read. Only row 10 changes; the row after it keeps its value.
    store.Row(3000);
    store.ReplaceRow(10, {"11", "changed"});
    EXPECT_EQ(*(*store.Row(10))[1], "changed");
    EXPECT_EQ(*(*store.Row(11))[1], "row 12");
}

// Rows inserted and deleted among the rows read, also before rows not read yet: each row keeps its
// values and the rows after it move.
TEST_F(TQueryRowStoreTest, InsertedAndDeletedRowsMoveTheRowsAfterThem) {
    Query.SetSQL("select id from t order by id");
    Query.Open();
    TQueryRowStore store(Query);
    // Trace: ids 1..100 sit at indexes 0..99. The edits leave 1 B 3 4! ... 99 c 100, which is 101
    // rows. Across the edits there are two deletes and three inserts, so every row not yet read
    // ends up one index later than its id minus one: id n is found at index n. Reading to the end
    // therefore gives 5001 rows.
    store.FetchMore(100);
    store.DeleteRow(1);        // 1 3 4 ...
    store.InsertRow(0, {"a"}); // a 1 3 4 ...
    store.InsertRow(2, {"b"}); // a 1 b 3 4 ...
    store.DeleteRow(0);        // 1 b 3 4 ...
    store.InsertRow(99, {"c"});
    store.ReplaceRow(1, {"B"});
    store.ReplaceRow(3, {"4!"});
    EXPECT_EQ(store.FetchedRows(), 101);
    // "NULL" marks a null value and "none" marks an index past the end.
    auto id = [&](int64_t row) { return store.Row(row) ? (*store.Row(row))[0].value_or("NULL") : "none"; };
    for (auto [row, expected] : std::vector<std::pair<int64_t, std::string>>{{0, "1"},
                                                                             {1, "B"},
                                                                             {2, "3"},
                                                                             {3, "4!"},
                                                                             {98, "99"},
                                                                             {99, "c"},
                                                                             {100, "100"},
                                                                             {101, "101"},
                                                                             {4999, "4999"},
                                                                             {5000, "5000"},
                                                                             {5001, "none"}})
        EXPECT_EQ(id(row), expected) << row;
    EXPECT_EQ(store.FetchedRows(), 5001);
}

// The window reads, edits and counts rows while a thread of its own reads further ones ("Last"): a
// row handed out stays whole while the block it came from is written out and cleared.
TEST_F(TQueryRowStoreTest, RowsReadWhileAnotherThreadReadsFurtherStayWhole) {
    Query.SetSQL("select id, name from t order by id");
    Query.Open();
    TQueryRowStore store(Query);
    store.FetchMore(2);
    std::thread reader([&] {
        // This thread keeps reading seven rows at a time until FetchMore reports that nothing is
        // left.
        while (store.FetchMore(7) > 0) {
        }
    });
    for (int round = 0; round < 2000; ++round) {
        // This is the last row read so far. It is at least index 1, because row 0 is being
        // replaced during the loop.
        const int64_t last = std::max<int64_t>(store.FetchedRows() - 1, 1); // row 0 is edited meanwhile
        std::optional<TResultRow> row = store.Row(last);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ((*row)[1], "row " + std::to_string(last + 1));
        if (round % 100 == 0)
            store.ReplaceRow(0, {"1", "changed " + std::to_string(round)});
    }
    reader.join();
    EXPECT_TRUE(store.AtEnd());
    EXPECT_EQ(store.FetchedRows(), 5000);
    // The last replacement happens in round 1900, the last multiple of 100 below 2000.
    EXPECT_EQ((*store.Row(0))[1], "changed 1900");
    EXPECT_EQ((*store.Row(4999))[1], "row 5000");
}

} // namespace
} // namespace zandolin
