#include "app/UApp.h"
#include "app/URttiUtil.h"
#include "engine/UUniDBReader.h"
#include "platform/UFolders.h"
#include "platform/uni/UUniQuery.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/sqlite/USqliteDBHelper.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

// The application classes switch the fixed date texts on; tests do it here.
struct TDateTimeAsText : TApp {
    static void Enable() { SetDateTimeAsText(true); }
};

struct TValue {
    bool Null;
    std::string Text;
    bool operator==(const TValue&) const = default;
};

void PrintTo(const TValue& value, std::ostream* out) {
    *out << (value.Null ? "NULL" : "'" + value.Text + "'");
}

class UniDBReaderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TRttiUtil::RegisterClass<TSqliteDBHelper>("USqliteDBHelper");
        TDateTimeAsText::Enable();
    }

    void SetUp() override {
        Connection = test::SqliteConnection(Dir.File("source.db"));
        Connection->Connect();
        Reader.SetConnection(Connection.get());
    }

    void Exec(std::initializer_list<std::string_view> statements) {
        for (std::string_view sql : statements)
            Connection->ExecSQL(sql);
    }

    void OpenQuery(std::string_view sql) {
        Reader.SourceKind = "Query";
        Reader.Sql = sql;
        Reader.Open();
    }

    TValue ValueOf(int column) {
        std::string_view text;
        bool present = Reader.GetValueView(column, text);
        return {!present, std::string(text)};
    }

    // Every row of the open reader, values joined by "|".
    std::vector<std::string> ReadAll() {
        std::vector<std::string> rows;
        std::string text;
        for (; Reader.HasNext(); Reader.Next()) {
            std::string row;
            for (int i = 0; i < Reader.GetColumnCount(); ++i) {
                Reader.GetValue(i, text);
                row += (i ? "|" : "") + text;
            }
            rows.push_back(row);
        }
        return rows;
    }

    test::TTempDir Dir;
    std::unique_ptr<TUniConnection> Connection;
    TUniDBReader Reader;
};

TEST_F(UniDBReaderTest, ValueTextsPerFieldKind) {
    Exec({"CREATE TABLE v (k TEXT, bin BLOB, ts TIMESTAMP, dt DATETIME, d DATE, t TIME, dto DATETIMEOFFSET, "
          "r REAL, i BIGINT, c CHAR(5))",
          "INSERT INTO v (k, bin) VALUES ('bytes', x'00AB')",
          "INSERT INTO v (k, ts) VALUES ('ms', '2019-03-04 05:06:07.123')",
          "INSERT INTO v (k, ts) VALUES ('zero fraction', '2019-03-04 05:06:07')",
          "INSERT INTO v (k, ts) VALUES ('5 ms', '2019-03-04 05:06:07.005')",
          "INSERT INTO v (k, ts) VALUES ('7 digits', '2019-03-04 05:06:07.1234567')",
          "INSERT INTO v (k, dt) VALUES ('datetime', '2019-03-04 05:06:07')",
          "INSERT INTO v (k, dt) VALUES ('datetime ms', '2019-03-04 05:06:07.997')",
          "INSERT INTO v (k, dt) VALUES ('not a date', 'soon')",
          "INSERT INTO v (k, d) VALUES ('date', '2024-02-29')",
          "INSERT INTO v (k, t) VALUES ('time', '13:14:15')",
          "INSERT INTO v (k, t) VALUES ('time 7', '13:14:15.1234567')",
          "INSERT INTO v (k, dto) VALUES ('negative offset', '2019-03-04 05:06:07.1234567 -05:30')",
          "INSERT INTO v (k, dto) VALUES ('positive offset', '2019-03-04 05:06:07 +01:00')",
          "INSERT INTO v (k, r) VALUES ('real max', 1.7976931348623157e308)",
          "INSERT INTO v (k, r) VALUES ('real tenth', 0.1)",
          "INSERT INTO v (k, i) VALUES ('bigint', 9223372036854775807)",
          "INSERT INTO v (k, c) VALUES ('char', 'ab   ')"});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"bytes", "00AB"},
        {"ms", "2019-03-04 05:06:07.123"},
        {"zero fraction", "2019-03-04 05:06:07.0"},
        {"5 ms", "2019-03-04 05:06:07.005"},
        {"7 digits", "2019-03-04 05:06:07.1234567"},
        {"datetime", "2019-03-04 05:06:07"},
        {"datetime ms", "2019-03-04 05:06:07.997"},
        {"not a date", "soon"},
        {"date", "2024-02-29"},
        {"time", "13:14:15"},
        {"time 7", "13:14:15.1234567"},
        {"negative offset", "2019-03-04 05:06:07.1234567 -05:30"},
        {"positive offset", "2019-03-04 05:06:07.0 +01:00"},
        {"real max", "1.7976931348623157e+308"},
        {"real tenth", "0.1"},
        {"bigint", "9223372036854775807"},
        {"char", "ab   "},
    };
    OpenQuery("select * from v order by rowid");
    for (const auto& [key, text] : expected) {
        ASSERT_TRUE(Reader.HasNext()) << key;
        std::string value;
        for (int i = 1; i < Reader.GetColumnCount(); ++i) {
            std::string_view view;
            if (Reader.GetValueView(i, view))
                value = view;
        }
        EXPECT_EQ(value, text) << key;
        Reader.Next();
    }
    EXPECT_FALSE(Reader.HasNext());
}

TEST_F(UniDBReaderTest, NullStaysNullAndEmptyStaysEmpty) {
    Exec({"CREATE TABLE n (t TEXT, b1 BLOB, b2 BLOB)", "INSERT INTO n VALUES (NULL, NULL, x'FF')",
          "INSERT INTO n VALUES ('', x'00AB', x'')"});
    OpenQuery("select t, b1, b2 from n order by rowid");

    EXPECT_EQ(ValueOf(0), (TValue{true, ""}));
    EXPECT_EQ(ValueOf(1), (TValue{true, ""}));
    std::string text = "stale";
    Reader.GetValue(0, text);
    EXPECT_EQ(text, "") << "a NULL still reads as empty text";
    Reader.Next();

    EXPECT_EQ(ValueOf(0), (TValue{false, ""}));
    EXPECT_EQ(ValueOf(2), (TValue{false, ""})) << "an empty binary value is not NULL";
    // Views of different columns of one row are valid together.
    std::string_view hex1, hex2;
    Reader.GetValueView(1, hex1);
    Reader.GetValueView(2, hex2);
    EXPECT_EQ(hex1, "00AB");
    EXPECT_EQ(hex2, "");
    // A BLOB destination takes the bytes themselves, the 0x00 included.
    ASSERT_TRUE(Reader.IsBinaryValue(1));
    EXPECT_FALSE(Reader.IsBinaryValue(0));
    std::string_view bytes;
    ASSERT_TRUE(Reader.GetBytesView(1, bytes));
    EXPECT_EQ(bytes, std::string_view("\x00\xAB", 2));
    ASSERT_TRUE(Reader.GetBytesView(0, bytes));
    EXPECT_EQ(bytes, "");
}

TEST_F(UniDBReaderTest, OpenPositionsOnFirstRowAndCloseForgetsTheResult) {
    Exec({"CREATE TABLE t (a INT, b TEXT)", "INSERT INTO t VALUES (1, 'x'), (2, 'y'), (3, 'z')"});
    OpenQuery("select a, b from t order by a");
    EXPECT_EQ(Reader.GetRecordIndex(), 1);
    EXPECT_EQ(Reader.GetRowCount(), 3);
    EXPECT_EQ(Reader.GetColumnNames().Items(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Reader.GetColumnName(1), "b");
    EXPECT_EQ(ReadAll(), (std::vector<std::string>{"1|x", "2|y", "3|z"}));
    EXPECT_EQ(Reader.GetRecordIndex(), 4);

    // Opening another statement starts over, with that statement's columns.
    OpenQuery("select b from t where a > 1 order by a");
    EXPECT_EQ(Reader.GetColumnCount(), 1);
    EXPECT_EQ(ReadAll(), (std::vector<std::string>{"y", "z"}));

    Reader.Close();
    EXPECT_EQ(Reader.GetRowCount(), 0);
    EXPECT_EQ(Reader.GetColumnCount(), 0);
    EXPECT_FALSE(Reader.HasNext());
}

TEST_F(UniDBReaderTest, StatementTextChoosesCursorAndCounting) {
    Exec({"CREATE TABLE t (a INT)", "INSERT INTO t VALUES (1), (2)"});
    struct TCase {
        std::string Sql;
        bool UniDirectional;
        bool RecordCount;
    };
    const TCase cases[] = {
        {"select a from t", true, true},
        {"select 'Declare @x' as a from t", false, true},
        {"select a as \"x PIVOT\" from t", true, false},
        {"select a as \"x unpivot\" from t", true, false},
        {"select a as \"x_pivot\" from t", true, true},
    };
    for (const TCase& c : cases) {
        OpenQuery(c.Sql);
        EXPECT_EQ(Reader.GetQuery()->UniDirectional(), c.UniDirectional) << c.Sql;
        EXPECT_EQ(Reader.GetQuery()->QueryRecCount(), c.RecordCount) << c.Sql;
        EXPECT_EQ(Reader.GetQuery()->FetchRows(), 50) << c.Sql;
        EXPECT_EQ(ReadAll().size(), 2u) << c.Sql;
    }
}

TEST_F(UniDBReaderTest, RowCountFallsBackToCountStatementThenToUnknown) {
    Exec({"CREATE TABLE t (a INT)", "INSERT INTO t VALUES (1), (2), (3)"});
    // The cursor cannot count a statement that starts with a comment; the wrapped count can.
    OpenQuery("/* lead */ select a from t");
    EXPECT_EQ(Reader.GetRowCount(), 3);

    // Neither can count a pragma: the count is unknown, and every row is still read.
    OpenQuery("pragma table_info(t)");
    EXPECT_EQ(Reader.GetRowCount(), -1);
    EXPECT_EQ(ReadAll().size(), 1u);
}

TEST_F(UniDBReaderTest, FailingStatementRaisesFromOpen) {
    EXPECT_THROW(OpenQuery("select * from missing_table"), Exception);
    EXPECT_FALSE(Reader.HasNext());
}

TEST_F(UniDBReaderTest, GotoIndexMovesForwardOnlyAndChecksTheCursor) {
    EXPECT_THROW(
        {
            try {
                Reader.GotoIndex(1);
            } catch (const EDataReaderError& e) {
                EXPECT_STREQ(e.what(), "Query is not active");
                throw;
            }
        },
        EDataReaderError);

    Exec({"CREATE TABLE t (a INT)", "INSERT INTO t VALUES (1), (2), (3)"});
    OpenQuery("select a from t order by a");
    Reader.GotoIndex(3);
    EXPECT_EQ(ValueOf(0).Text, "3");
    Reader.GotoIndex(2); // never backwards
    EXPECT_EQ(Reader.GetRecordIndex(), 3);
    Reader.GotoIndex(1000);
    EXPECT_FALSE(Reader.HasNext());
    EXPECT_EQ(Reader.GetRecordIndex(), 4);
    try {
        Reader.GotoIndex(1);
        ADD_FAILURE() << "GotoIndex(1) at the end must fail";
    } catch (const EDataReaderError& e) {
        EXPECT_STREQ(e.what(), "Query is end");
    }
}

TEST_F(UniDBReaderTest, OpenFirstLimitsATableAndRunsAQueryWhole) {
    Exec({"CREATE TABLE t (a INT)", "INSERT INTO t VALUES (1), (2), (3), (4)"});
    Reader.SourceKind = "Table";
    Reader.TableName = "t";
    Reader.Sql = "select * from [t]";
    Reader.OpenFirst(2);
    EXPECT_EQ(Reader.Sql, "select * from [t] limit 2");
    EXPECT_EQ(Reader.GetRecordIndex(), 0) << "OpenFirst leaves the record index alone";
    EXPECT_EQ(Reader.GetRowCount(), 2);
    EXPECT_EQ(ReadAll(), (std::vector<std::string>{"1", "2"}));

    // A sample of a missing table fails quietly: no columns.
    Reader.Sql = "select * from [missing]";
    Reader.Close();
    EXPECT_NO_THROW(Reader.OpenFirst(2));
    EXPECT_EQ(Reader.GetColumnCount(), 0);

    Reader.SourceKind = "Query";
    Reader.Sql = "select a from t";
    Reader.OpenFirst(2);
    EXPECT_EQ(Reader.GetRecordIndex(), 1);
    EXPECT_EQ(ReadAll().size(), 4u);
}

TEST_F(UniDBReaderTest, DescriptionsNameTheSource) {
    Reader.SourceKind = "Table";
    Reader.Schema = "dbo";
    Reader.TableName = "Orders";
    EXPECT_EQ(Reader.GetSourceDesc(), "From Table: dbo.Orders");
    EXPECT_EQ(Reader.GetDesc(), "DataReader class TUniDBReader\r\n Desc: From Table: dbo.Orders");
    Reader.Schema = "";
    EXPECT_EQ(Reader.GetSourceDesc(), "From Table: Orders");

    Reader.SourceKind = "Query";
    Reader.Sql = "select 1";
    EXPECT_EQ(Reader.GetSourceDesc(), "From Query: select 1");
    const std::string longSql = "select " + std::string(240, 'x') + " from the_last_table_20";
    ASSERT_GT(longSql.size(), 256u);
    Reader.Sql = longSql;
    EXPECT_EQ(Reader.GetSourceDesc(),
              "From Query: " + longSql.substr(0, 40) + "   ......   " + longSql.substr(longSql.size() - 20));
    Reader.Sql = std::string(256, 'y');
    EXPECT_EQ(Reader.GetSourceDesc(), "From Query: " + Reader.Sql) << "256 characters are shown whole";
}

TEST_F(UniDBReaderTest, BadFileLivesInTheDocumentsFolder) {
    const std::string folder = GetDocumentsFolder() + "/Zandolin";
    std::filesystem::remove_all(folder);
    Reader.TableName = "Orders";
    EXPECT_EQ(Reader.GetBadFileName(), folder + "/orders_bad.csv");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    Reader.TableName = "";
    EXPECT_EQ(Reader.GetBadFileName(), folder + "/_bad.csv");
    Reader.TableName = "../Up/Out";
    EXPECT_EQ(Reader.GetBadFileName(), folder + "/.._up_out_bad.csv")
        << "a table name never leaves the folder";
}

} // namespace
} // namespace zandolin
