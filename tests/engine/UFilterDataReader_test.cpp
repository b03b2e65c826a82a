/*
 * Tests two readers that wrap an inner SQLite query reader: a row window that skips rows and then
 * limits how many are read, and a column wrapper that picks and reorders columns by index. It also
 * tests an adapter that replaces its wrapper, and descriptions that name each layer. Convert reads
 * as the record loop does, with record indexes counted from the window's first row. Each case
 * builds a fresh numbered table and drops it again.
 */
#include "base/URttiUtil.h"
#include "base/UStringList.h"
#include "engine/UFilterDataReader.h"
#include "engine/UUniDBReader.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/sqlite/USqliteDBHelper.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

class FilterDataReaderTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TRttiUtil::RegisterClass<TSqliteDBHelper>("USqliteDBHelper"); }

    void SetUp() override {
        Connection = test::SqliteConnection(Dir.File("source.db"));
        Connection->Connect();
        Inner.SetConnection(Connection.get());
        Inner.SourceKind = "Query";
    }

    // A table "n<rows>" of the numbers 1..rows in column a, with b = a * 10 and c = "r" + a.
    std::string NumberTable(int rows) {
        const std::string name = "n" + std::to_string(rows);
        Connection->ExecSQL("CREATE TABLE " + name + " (a INT, b INT, c TEXT)");
        Connection->ExecSQL("WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < " +
                            std::to_string(rows) + ") INSERT INTO " + name +
                            " SELECT x, x * 10, 'r' || x FROM s WHERE " + std::to_string(rows) + " > 0");
        return name;
    }

    // Reads as the record loop does: positions a known window first, stops at the announced count.
    static Strings Convert(TDataReader& reader) {
        reader.Open();
        const int64_t total = reader.GetRowCount();
        if (!reader.IsRowCountUnknown() && total > 0)
            reader.GotoIndex(1);
        Strings values;
        std::string text;
        // A total of -1 means the count is unknown; then only HasNext ends the loop.
        while (reader.HasNext() && !(total != -1 && reader.GetRecordIndex() > total)) {
            reader.FilteredValue(0, text);
            values.push_back(std::to_string(reader.GetRecordIndex()) + ":" + text);
            reader.Next();
        }
        return values;
    }

    test::TTempDir Dir;
    std::unique_ptr<TUniConnection> Connection;
    TUniDBReader Inner;
};

TEST_F(FilterDataReaderTest, RowWindowCountsAndReadsItsRows) {
    struct TCase {
        int Rows;
        int64_t Skip, Load;
        int64_t Count;
        Strings Values; // window record index : inner value
    };
    const TCase cases[] = {
        {12, 10, 5, 2, {"1:11", "2:12"}},
        {100, 10, 5, 5, {"1:11", "2:12", "3:13", "4:14", "5:15"}},
        {10, 2, 3, 3, {"1:3", "2:4", "3:5"}},
        {10, 10, 5, 0, {}},
        {0, 2, 3, 0, {}},
    };
    for (const TCase& c : cases) {
        const std::string table = NumberTable(c.Rows);
        Inner.Sql = "select a from " + table + " order by a";
        // The second argument is the first row to read, counted from 1, so skipping 10 starts at
        // row 11; over 12 rows that leaves 11 and 12, and the count is 2, not the 5 asked for.
        TPartRowDataReader window(&Inner, c.Skip + 1, c.Load);
        EXPECT_EQ(Convert(window), c.Values) << table;
        EXPECT_EQ(window.GetRowCount(), c.Count) << table;
        window.Close();
        Connection->ExecSQL("DROP TABLE " + table);
    }
}

TEST_F(FilterDataReaderTest, GotoFirstRowOfWindowMovesInnerReaderPastTheSkippedRows) {
    Inner.Sql = "select a from " + NumberTable(100) + " order by a";
    TPartRowDataReader window(&Inner, 11, 5);
    window.Open();
    window.GotoIndex(1);
    // The inner reader stands on row 11 while the window counts the same row as 1.
    EXPECT_EQ(Inner.GetRecordIndex(), 11);
    EXPECT_EQ(window.GetRecordIndex(), 1);
    std::string text;
    window.GetValue(0, text);
    EXPECT_EQ(text, "11");
}

TEST_F(FilterDataReaderTest, RowWindowOverUnknownRowCountStillSkipsAndLimits) {
    // The statement's text switches the cursor's count off, so the source does not know its rows.
    Inner.Sql = "select a as \"x pivot\" from " + NumberTable(100) + " order by a";
    TPartRowDataReader window(&Inner, 11, 5);
    EXPECT_EQ(Convert(window), (Strings{"1:11", "2:12", "3:13", "4:14", "5:15"}));
    EXPECT_EQ(Inner.GetRowCount(), -1);
    EXPECT_EQ(window.GetRowCount(), -1);

    // Starting at row 201 of 100 rows gives nothing, even though the count is unknown.
    TPartRowDataReader beyond(&Inner, 201, 5);
    EXPECT_EQ(Convert(beyond), Strings{});
}

TEST_F(FilterDataReaderTest, ColumnWrapperExposesChosenColumnsInOrder) {
    Inner.Sql = "select a, b, c from " + NumberTable(2) + " order by a";
    Inner.Open();
    // Index -1 adds a column with no source: it has an empty name and reads as empty text.
    TPartColumnDataReader columns(&Inner, TStringList{"2", "0", "-1"});
    ASSERT_EQ(columns.GetColumnCount(), 3);
    EXPECT_EQ(columns.GetColumnName(0), "c");
    EXPECT_EQ(columns.GetColumnName(1), "a");
    EXPECT_EQ(columns.GetColumnName(2), "");

    std::string text;
    std::string_view view;
    columns.FilteredValue(0, text);
    EXPECT_EQ(text, "r1");
    columns.GetValue(1, text);
    EXPECT_EQ(text, "1");
    EXPECT_TRUE(columns.GetValueView(2, view)) << "a column without a source is empty text, not NULL";
    EXPECT_EQ(view, "");
    columns.Next();
    EXPECT_TRUE(columns.FilteredValueView(0, view));
    EXPECT_EQ(view, "r2");
    // Next moves the inner reader, whose record index the wrapper reports.
    EXPECT_EQ(columns.GetRecordIndex(), 2);

    // A list entry that is not a number fails when the wrapper is built.
    EXPECT_THROW(TPartColumnDataReader(&Inner, TStringList{"1", "x"}), EConvertError);
}

TEST_F(FilterDataReaderTest, AdapterReplacesItsWrapperAndDescriptionsNameBothLayers) {
    TPartColumnDataReaderAdapter adapter;
    TPartColumnDataReader* first = adapter.Wrap(&Inner, TStringList{"0"});
    EXPECT_EQ(adapter.Current(), first);
    // Each Wrap replaces the former wrapper, and Current returns the newest one.
    TPartColumnDataReader* second = adapter.Wrap(&Inner, TStringList{"1", "0"});
    EXPECT_EQ(adapter.Current(), second);
    EXPECT_EQ(second->GetColumns(), (std::vector<int>{1, 0}));

    Inner.Sql = "select 1";
    TPartRowDataReader window(second, 1, 10);
    // Each layer adds its own line, from the outermost inward, ending with the inner reader's
    // source description; GetSourceDesc returns only that last part.
    EXPECT_EQ(window.GetDesc(),
              "FilterDataReader class TPartRowDataReader\r\n FilterDataReader class "
              "TPartColumnDataReader\r\n DataReader class TUniDBReader\r\n Desc: From Query: "
              "select 1");
    EXPECT_EQ(window.GetSourceDesc(), "From Query: select 1");
    EXPECT_FALSE(window.IsRowCountUnknown());
}

} // namespace
} // namespace zandolin
