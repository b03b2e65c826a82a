/*
 * Tests TUniDBReader, which reads query or table results as text, raw bytes or typed source
 * values. The SQLite fixture gives each test a fresh database file and a connected reader;
 * OpenQuery opens a statement and, when Fetching is set, starts the worker thread that fetches
 * rows ahead, so most tests run both ways. Tests walk rows with HasNext and Next and read the
 * current row through GetValueView (false on NULL), GetValue, GetBytesView and GetSourceValue.
 * They cover the text of each type, NULL against empty, row counting, the cursor chosen from the
 * statement text, logging of failures, GotoIndex, OpenFirst sampling, descriptions and the bad-row
 * file path. A second suite runs one test SQL Server for all its tests and checks the exact text
 * of every column type.
 */
#include "base/UApp.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/UMemoryLogAppender.h"
#include "base/URttiUtil.h"
#include "base/UStrUtil.h"
#include "engine/UUniDBReader.h"
#include "platform/uni/UUniFields.h"
#include "platform/uni/UUniQuery.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/mssql/UMsSqlDBHelper.h"
#include "plugins/sqlite/USqliteDBHelper.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

// The application classes switch the fixed date texts on; tests do it here.
struct TDateTimeAsText : TApp {
    // Reaches TApp's SetDateTimeAsText through a derived type; both suites call it before their
    // tests so date and time columns read as the fixed texts the expectations list.
    static void Enable() { SetDateTimeAsText(true); }
};

// One read value: whether it was NULL, and its text; the defaulted == compares both fields.
struct TValue {
    bool Null;
    std::string Text;
    bool operator==(const TValue&) const = default;
};

// GoogleTest uses this to print a TValue in failure messages, showing NULL unquoted and text in
// quotes.
void PrintTo(const TValue& value, std::ostream* out) {
    *out << (value.Null ? "NULL" : "'" + value.Text + "'");
}

class UniDBReaderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The SQLite helper is registered under the name by which it is created when the
        // connection needs it.
        TRttiUtil::RegisterClass<TSqliteDBHelper>("USqliteDBHelper");
        TDateTimeAsText::Enable();
    }

    void SetUp() override {
        // Each test gets its own database file in a fresh temporary folder, so tables never carry
        // over between tests.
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
        // The fetcher can only start on a reader that is already open.
        if (Fetching)
            Reader.StartFetcher();
    }

    TValue ValueOf(int column) {
        std::string_view text;
        // A false result means NULL; the Text of such a value is then the empty text the view
        // holds, as the tests expect.
        bool present = Reader.GetValueView(column, text);
        return {!present, std::string(text)};
    }

    // Every row of the open reader, values joined by "|".
    std::vector<std::string> ReadAll() {
        std::vector<std::string> rows;
        std::string text;
        // The row is read before Next moves on, so every row, the first included, is seen once.
        for (; Reader.HasNext(); Reader.Next()) {
            std::string row;
            for (int i = 0; i < Reader.GetColumnCount(); ++i) {
                Reader.GetValue(i, text);
                // Values are joined with | and no separator before the first one.
                row += (i ? "|" : "") + text;
            }
            rows.push_back(row);
        }
        return rows;
    }

    test::TTempDir Dir;
    std::unique_ptr<TUniConnection> Connection;
    bool Fetching = false; // rows fetched ahead on the worker thread
    TUniDBReader Reader;
};

// A source value as "<kind>:<text>", a number's text as fields write it.
std::string SourceText(const TSourceValue& value) {
    // Numbers go through NumberText into this buffer, so their text is the one fields write. Bytes
    // are shown as hex so a zero byte stays readable.
    char buffer[32];
    switch (value.Kind) {
    case TSourceValue::TKind::Null:
        return "null:";
    case TSourceValue::TKind::Text:
        return "text:" + std::string(value.Text);
    case TSourceValue::TKind::Bytes:
        return "bytes:" + BytesToHex(value.Text);
    case TSourceValue::TKind::Integer:
        return "integer:" + std::string(NumberText(buffer, value.Integer));
    case TSourceValue::TKind::Real:
        return "real:" + std::string(NumberText(buffer, value.Real));
    }
    return "?";
}

// Names the kind each row of the value table must arrive as: the blob row as bytes, the bigint row
// as integer, the "real ..." rows as real, and every other row, dates included, as text.
std::string KindOf(const std::string& key) {
    if (key == "bytes")
        return "bytes:";
    if (key == "bigint")
        return "integer:";
    return key.starts_with("real ") ? "real:" : "text:";
}

TEST_F(UniDBReaderTest, ValueTextsPerFieldKind) {
    // Each row fills k and exactly one other column, leaving the rest NULL, so the one non-NULL
    // value per row is the one under test.
    Exec({"CREATE TABLE v (k TEXT, bin BLOB, ts TIMESTAMP, dt DATETIME, d DATE, t TIME, dto DATETIMEOFFSET, "
          "r REAL, i BIGINT, c CHAR(5))",
          "INSERT INTO v (k, bin) VALUES ('bytes', x'00AB')",
          "INSERT INTO v (k, ts) VALUES ('ms', '2019-03-04 05:06:07.123')",
          "INSERT INTO v (k, ts) VALUES ('zero fraction', '2019-03-04 05:06:07')",
          "INSERT INTO v (k, ts) VALUES ('5 ms', '2019-03-04 05:06:07.005')",
          "INSERT INTO v (k, ts) VALUES ('7 digits', '2019-03-04 05:06:07.1234567')",
          "INSERT INTO v (k, ts) VALUES ('trailing zeros', '2019-03-04 05:06:07.1200000')",
          "INSERT INTO v (k, ts) VALUES ('10 digits', '2019-03-04 05:06:07.1234567891')",
          "INSERT INTO v (k, ts) VALUES ('T and blanks', ' 2019-03-04T05:06:07.50 ')",
          "INSERT INTO v (k, ts) VALUES ('bare point', '2019-03-04 05:06:07.')",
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
    // The expectations show that a fraction loses trailing zeros but keeps at least one digit,
    // that ten digits are cut to nine, and that a T and outer blanks give way to the plain form. A
    // bare trailing point and a text that is no date are left as they are, and padded CHAR keeps
    // its blanks.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"bytes", "00AB"},
        {"ms", "2019-03-04 05:06:07.123"},
        {"zero fraction", "2019-03-04 05:06:07.0"},
        {"5 ms", "2019-03-04 05:06:07.005"},
        {"7 digits", "2019-03-04 05:06:07.1234567"},
        {"trailing zeros", "2019-03-04 05:06:07.12"},
        {"10 digits", "2019-03-04 05:06:07.123456789"},
        {"T and blanks", "2019-03-04 05:06:07.5"},
        {"bare point", "2019-03-04 05:06:07."},
        {"datetime", "2019-03-04 05:06:07"},
        {"datetime ms", "2019-03-04 05:06:07.997"},
        {"not a date", "soon"},
        {"date", "2024-02-29"},
        {"time", "13:14:15"},
        {"time 7", "13:14:15.1234567"},
        {"negative offset", "2019-03-04 05:06:07.1234567 -05:30"},
        {"positive offset", "2019-03-04 05:06:07 +01:00"}, // no fraction in, none out
        {"real max", "1.7976931348623157e+308"},
        {"real tenth", "0.1"},
        {"bigint", "9223372036854775807"},
        {"char", "ab   "},
    };
    // Both runs must give the same texts, whether rows are read in place or fetched ahead.
    for (const bool fetching : {false, true}) {
        Fetching = fetching;
        OpenQuery("select * from v order by rowid");
        for (const auto& [key, text] : expected) {
            ASSERT_TRUE(Reader.HasNext()) << key;
            std::string value;
            int column = 0;
            // Column 0 is the key, so the search starts at 1, and the one non-NULL column gives
            // both the value and its index.
            for (int i = 1; i < Reader.GetColumnCount(); ++i) {
                std::string_view view;
                if (Reader.GetValueView(i, view)) {
                    value = view;
                    column = i;
                }
            }
            EXPECT_EQ(value, text) << key << (fetching ? ", fetched ahead" : "");
            // Numbers travel as themselves, with the value of their text.
            EXPECT_EQ(SourceText(Reader.GetSourceValue(column)), KindOf(key) + text) << key;
            Reader.Next();
        }
        // After the 21 expected rows the result must be finished, with no extra row.
        EXPECT_FALSE(Reader.HasNext());
    }
}

TEST_F(UniDBReaderTest, NullStaysNullAndEmptyStaysEmpty) {
    Exec({"CREATE TABLE n (t TEXT, b1 BLOB, b2 BLOB)", "INSERT INTO n VALUES (NULL, NULL, x'FF')",
          "INSERT INTO n VALUES ('', x'00AB', x'')"});
    for (const bool fetching : {false, true}) {
        SCOPED_TRACE(fetching ? "fetched ahead" : "fetched in place");
        Fetching = fetching;
        OpenQuery("select t, b1, b2 from n order by rowid");

        // Row 1: both the text and the first blob are NULL, and each reads as Null with empty
        // text.
        EXPECT_EQ(ValueOf(0), (TValue{true, ""}));
        EXPECT_EQ(ValueOf(1), (TValue{true, ""}));
        std::string text = "stale";
        // GetValue overwrites the old content with empty text even for NULL, so callers cannot
        // tell NULL from "" this way.
        Reader.GetValue(0, text);
        EXPECT_EQ(text, "") << "a NULL still reads as empty text";
        Reader.Next();

        EXPECT_EQ(ValueOf(0), (TValue{false, ""}));
        // Row 2: an empty text and an empty blob are both non-NULL.
        EXPECT_EQ(ValueOf(2), (TValue{false, ""})) << "an empty binary value is not NULL";
        // Views of different columns of one row are valid together.
        std::string_view hex1, hex2;
        // Both views are taken first and checked afterwards, which shows that the second call does
        // not spoil the first.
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
        // GetBytesView also succeeds on a text column, giving its text, which is empty here.
        ASSERT_TRUE(Reader.GetBytesView(0, bytes));
        EXPECT_EQ(bytes, "");
    }
}

TEST_F(UniDBReaderTest, OpenPositionsOnFirstRowAndCloseForgetsTheResult) {
    Exec({"CREATE TABLE t (a INT, b TEXT)", "INSERT INTO t VALUES (1, 'x'), (2, 'y'), (3, 'z')"});
    OpenQuery("select a, b from t order by a");
    // Open already stands on the first row, at index 1; after three rows have been read the index
    // is 4, one past the last row.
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

    // After Close, the counts are zero and there is no row to read.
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
    // The word Declare turns off the one-way cursor even inside a string literal, so the test is
    // on the statement text alone. The words PIVOT and unpivot, in any letter case, turn off
    // record counting, while x_pivot, where the word is not on its own, does not. Every case
    // fetches 50 rows at a time and still reads both rows.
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

TEST_F(UniDBReaderTest, FailingStatementRaisesFromOpenAfterLoggingIt) {
    // Both appenders take every level; one listens on the default logger and one on "cmdline".
    // They are stack objects, so they must be removed from the loggers before the test ends.
    TMemoryLogAppender debug{llDebug, 0}, cmdline{llDebug, 0};
    TLog::GetLogger().AddAppender(&debug);
    TLog::GetLogger("cmdline").AddAppender(&cmdline);
    EXPECT_THROW(OpenQuery("select * from missing_table"), Exception);
    TLog::GetLogger().RemoveAppender(&debug);
    TLog::GetLogger("cmdline").RemoveAppender(&cmdline);

    // The failed Open leaves no row to read.
    EXPECT_FALSE(Reader.HasNext());
    // The default log gets a debug entry and the cmdline log an error entry, each with the
    // statement and a CRLF ending.
    EXPECT_NE(debug.GetText().find("[debug]\tScript Error: select * from missing_table\r\n"),
              std::string::npos)
        << debug.GetText();
    EXPECT_NE(cmdline.GetText().find("[error]\tRun sql error: select * from missing_table\r\n"),
              std::string::npos)
        << cmdline.GetText();
}

TEST_F(UniDBReaderTest, GotoIndexMovesForwardOnlyAndChecksTheCursor) {
    // Before any Open, GotoIndex throws EDataReaderError. The inner catch checks the message and
    // throws again, so EXPECT_THROW still sees the type.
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
    // GotoIndex counts rows from 1 the same way GetRecordIndex does, so 3 is the last row, whose
    // value is 3.
    Reader.GotoIndex(3);
    EXPECT_EQ(ValueOf(0).Text, "3");
    Reader.GotoIndex(2); // never backwards
    EXPECT_EQ(Reader.GetRecordIndex(), 3);
    // A target past the end stops one past the last row, at index 4, without failing.
    Reader.GotoIndex(1000);
    EXPECT_FALSE(Reader.HasNext());
    EXPECT_EQ(Reader.GetRecordIndex(), 4);
    // At the end, GotoIndex throws even for a target that lies behind.
    try {
        Reader.GotoIndex(1);
        ADD_FAILURE() << "GotoIndex(1) at the end must fail";
    } catch (const EDataReaderError& e) {
        EXPECT_STREQ(e.what(), "Query is end");
    }
}

TEST_F(UniDBReaderTest, OpenFirstLimitsATableAndRunsAQueryWhole) {
    Exec({"CREATE TABLE t (a INT)", "INSERT INTO t VALUES (1), (2), (3), (4)"});
    // For a Table source, OpenFirst adds a row limit to Sql in SQLite's form; the SQL Server test
    // shows top in the same place.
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
    // Close comes before the next OpenFirst; the missing table then gives no columns and no
    // exception.
    Reader.Close();
    EXPECT_NO_THROW(Reader.OpenFirst(2));
    EXPECT_EQ(Reader.GetColumnCount(), 0);

    // For a Query source, Sql stays as it is, so all four rows are read, and the reader stands on
    // row 1 as after Open.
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
    // The schema and table are joined with a dot, and GetDesc puts the class name and a CRLF in
    // front of the source description.
    EXPECT_EQ(Reader.GetSourceDesc(), "From Table: dbo.Orders");
    EXPECT_EQ(Reader.GetDesc(), "DataReader class TUniDBReader\r\n Desc: From Table: dbo.Orders");
    Reader.Schema = "";
    EXPECT_EQ(Reader.GetSourceDesc(), "From Table: Orders");

    Reader.SourceKind = "Query";
    Reader.Sql = "select 1";
    EXPECT_EQ(Reader.GetSourceDesc(), "From Query: select 1");
    // 7 + 240 + 21 = 268 characters, which is over 256, so only the first 40 and the last 20 are
    // shown, with the dotted gap between them.
    const std::string longSql = "select " + std::string(240, 'x') + " from the_last_table_20";
    ASSERT_GT(longSql.size(), 256u);
    Reader.Sql = longSql;
    EXPECT_EQ(Reader.GetSourceDesc(),
              "From Query: " + longSql.substr(0, 40) + "   ......   " + longSql.substr(longSql.size() - 20));
    Reader.Sql = std::string(256, 'y');
    EXPECT_EQ(Reader.GetSourceDesc(), "From Query: " + Reader.Sql) << "256 characters are shown whole";
}

TEST_F(UniDBReaderTest, BadFileLivesInTheDocumentsFolder) {
    // The folder is removed first, so GetBadFileName itself must create it.
    const std::string folder = GetDocumentsFolder() + "/Zandolin";
    std::filesystem::remove_all(folder);
    Reader.TableName = "Orders";
    EXPECT_EQ(Reader.GetBadFileName(), folder + "/orders_bad.csv");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    Reader.TableName = "";
    EXPECT_EQ(Reader.GetBadFileName(), folder + "/_bad.csv");
    Reader.TableName = "../Up/Out";
    // The name is lower-cased and each slash becomes an underscore, so "../Up/Out" gives
    // ".._up_out" and stays inside the folder.
    EXPECT_EQ(Reader.GetBadFileName(), folder + "/.._up_out_bad.csv")
        << "a table name never leaves the folder";
}

// The reader against the test SQL Server through the real ODBC driver: every type's text.
class UniDBReaderSqlServerTest : public testing::Test {
protected:
    // One server, set up from types.sql, serves every test of the suite and is deleted once in
    // TearDownTestSuite.
    static void SetUpTestSuite() {
        TRttiUtil::RegisterClass<TMsSqlDBHelper>("UMsSqlDBHelper");
        TDateTimeAsText::Enable();
        Server = new test::TestSqlServer("types.sql");
    }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }

    void SetUp() override {
        // Each test gets a new connection and a Query source; Server must already be set by
        // SetUpTestSuite.
        Connection = test::SqlServerConnection(*Server);
        Connection->Connect();
        Reader.SetConnection(Connection.get());
        Reader.SourceKind = "Query";
    }

    // The Value column of a type table in Id order; "<null>" for NULL.
    std::vector<std::string> Values(const std::string& table) {
        // Each type table has an Id and a Value column, and the Id order fixes the order of the
        // expected texts.
        Reader.Sql = "select Value from dbo." + table + " order by Id";
        Reader.Open();
        if (Fetching)
            Reader.StartFetcher();
        std::vector<std::string> values;
        for (; Reader.HasNext(); Reader.Next()) {
            std::string_view text;
            values.push_back(Reader.GetValueView(0, text) ? std::string(text) : "<null>");
        }
        return values;
    }

    std::vector<std::string> ValueOfRow() {
        std::vector<std::string> values;
        for (int i = 0; i < Reader.GetColumnCount(); ++i) {
            std::string_view text;
            values.push_back(Reader.GetValueView(i, text) ? std::string(text) : "<null>");
        }
        return values;
    }

    static test::TestSqlServer* Server;
    std::unique_ptr<TUniConnection> Connection;
    TUniDBReader Reader;
    bool Fetching = false; // rows fetched ahead on the worker thread
};

test::TestSqlServer* UniDBReaderSqlServerTest::Server = nullptr;

TEST_F(UniDBReaderSqlServerTest, EveryTypeReadsAsItsExactText) {
    // The texts show bit as False and True, decimal at its full scale, money with four places and
    // uppercase hex for binary. float needs up to 17 significant digits and real up to 8. datetime
    // ends in .997 or .003, time(0) and smalldatetime show no fraction, the other time types keep
    // at least one digit, and char and nchar keep their padding.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"TypeTinyint", {"0", "255", "42", "<null>"}},
        {"TypeBigint", {"-9223372036854775808", "9223372036854775807", "0", "9007199254740993", "<null>"}},
        {"TypeBit", {"False", "True", "<null>"}},
        {"TypeDecimal",
         {"9999999999999999999999999999.9999999999", "-9999999999999999999999999999.9999999999",
          "0.0000000000", "-0.0000000001", "1234.5000000000", "<null>"}},
        {"TypeMoney",
         {"922337203685477.5807", "-922337203685477.5808", "0.0000", "-0.0001", "1234.5678", "<null>"}},
        {"TypeFloat",
         {"1.7976931348623157e+308", "-1.7976931348623157e+308", "2.2250738585072014e-308", "0", "0.1",
          "<null>"}},
        {"TypeReal", {"3.4028235e+38", "-3.4028235e+38", "1.1754944e-38", "0", "0.1", "<null>"}},
        {"TypeDate", {"0001-01-01", "9999-12-31", "2024-02-29", "<null>"}},
        {"TypeTime", {"00:00:00.0", "23:59:59.9999999", "13:14:15.1234567", "<null>"}},
        {"TypeTime0", {"23:59:59", "13:14:15", "<null>"}},
        {"TypeDatetime",
         {"1753-01-01 00:00:00.0", "9999-12-31 23:59:59.997", "2024-02-29 13:14:15.997",
          "2019-03-04 05:06:07.003", "<null>"}},
        {"TypeSmalldatetime",
         {"1900-01-01 00:00:00", "2079-06-06 23:59:00", "2024-02-29 13:14:00", "<null>"}},
        {"TypeDatetime2",
         {"0001-01-01 00:00:00.0", "9999-12-31 23:59:59.9999999", "2024-02-29 13:14:15.1234567",
          "2019-03-04 05:06:07.0", "<null>"}},
        {"TypeDatetime2p3", {"2019-03-04 05:06:07.123", "2019-03-04 05:06:07.005", "<null>"}},
        {"TypeDatetimeoffset",
         {"2024-02-29 13:14:15.1234567 -05:30", "9999-12-31 23:59:59.9999999 +14:00",
          "2000-01-01 00:00:00.0 +00:00", "0001-01-01 00:00:00.0 -14:00", "<null>"}},
        {"TypeChar", {"abc       ", "          ", "Café      ", "<null>"}},
        {"TypeVarchar", {"plain text", "", "Grüße, señor", "ab  ", "<null>"}},
        {"TypeVarcharMax", {"long text", "", "<null>"}},
        {"TypeNchar", {"日本        ", "          ", "<null>"}},
        {"TypeNvarchar", {"Grüße 日本語 😀", "", "O'Brien", "<null>"}},
        {"TypeNtext", {"Ωmega", "", "<null>"}},
        {"TypeBinary", {"00AB0000", "DEADBEEF", "<null>"}},
        {"TypeVarbinary", {"00", "00AB10FF", "", "<null>"}},
        {"TypeVarbinaryMax", {"0001020304", "", "<null>"}},
        {"TypeImage", {"89504E47", "<null>"}},
        {"TypeUniqueidentifier",
         {"6F9619FF-8B86-D011-B42D-00C04FC964FF", "00000000-0000-0000-0000-000000000000",
          "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", "<null>"}},
        {"TypeXml", {"<order id=\"1\"><item>Crème</item></order>", "<null>"}},
    };
    for (const bool fetching : {false, true}) {
        Fetching = fetching;
        for (const auto& [table, values] : cases)
            EXPECT_EQ(Values(table), values) << table << (fetching ? ", fetched ahead" : "");
    }
}

TEST_F(UniDBReaderSqlServerTest, TableOfEveryTypeKeepsBlanksAndCountsRows) {
    Reader.SourceKind = "Table";
    Reader.Schema = "dbo";
    Reader.TableName = "AllTypes";
    // A Table source still runs the given Sql; its count is 2, the trailing blanks of char and
    // nchar survive, and c_text reads as empty text.
    Reader.Sql = "select c_char, c_nchar, c_varbinary, c_text from [dbo].[AllTypes] order by Id";
    Reader.Open();
    EXPECT_EQ(Reader.GetRowCount(), 2);
    EXPECT_EQ(ValueOfRow(), (std::vector<std::string>{"ab   ", "日本   ", "00", ""}));
    Reader.Next();
    // The second row is NULL in all four columns.
    EXPECT_EQ(ValueOfRow(), (std::vector<std::string>{"<null>", "<null>", "<null>", "<null>"}));

    Reader.Sql = "select * from [dbo].[AllTypes]";
    // On SQL Server, OpenFirst rewrites the statement with top 1 instead of SQLite's limit.
    Reader.OpenFirst(1);
    EXPECT_EQ(Reader.Sql, "select top 1 * from [dbo].[AllTypes]");
    EXPECT_EQ(Reader.GetColumnCount(), 32);
    EXPECT_EQ(Reader.GetRowCount(), 1);
}

TEST_F(UniDBReaderSqlServerTest, BatchThatDeclaresAVariableRunsOnABidirectionalCursor) {
    // A batch that declares a variable is opened on a bidirectional cursor and still returns the
    // select's row.
    Reader.Sql = "declare @id int\nset @id = 2\nselect Value from dbo.TypeInt where Id = @id";
    Reader.Open();
    EXPECT_FALSE(Reader.GetQuery()->UniDirectional());
    EXPECT_EQ(ValueOfRow(), (std::vector<std::string>{"2147483647"}));
}

TEST_F(UniDBReaderSqlServerTest, TenMegabyteBinaryIsHexTextAndRawBytes) {
    for (const bool fetching : {false, true}) {
        SCOPED_TRACE(fetching ? "fetched ahead" : "fetched in place");
        Reader.Sql = "select BigBytes from dbo.LargeValues order by Id";
        Reader.Open();
        if (fetching)
            Reader.StartFetcher();
        ASSERT_TRUE(Reader.HasNext());
        ASSERT_TRUE(Reader.IsBinaryValue(0));
        std::string_view bytes, hex;
        ASSERT_TRUE(Reader.GetBytesView(0, bytes));
        // 10485760 bytes is 10 × 1024 × 1024; the hex text is twice that length, and its first and
        // last 8 characters are checked.
        ASSERT_EQ(bytes.size(), 10485760u);
        EXPECT_EQ(bytes.substr(0, 4), std::string_view("\x00\xFF\x7F\x80", 4));
        ASSERT_TRUE(Reader.GetValueView(0, hex));
        ASSERT_EQ(hex.size(), 2 * 10485760u);
        EXPECT_EQ(hex.substr(0, 8), "00FF7F80");
        EXPECT_EQ(hex.substr(hex.size() - 8), "00FF7F80");
        // Read to the end: closing in the middle of a stream of large rows waits on the server.
        Reader.Next();
        ASSERT_TRUE(Reader.GetBytesView(0, bytes));
        EXPECT_EQ(bytes.size(), 10485760u);
        // The second Next moves past the second row, so the result is finished before the loop
        // opens the statement again.
        Reader.Next();
        EXPECT_FALSE(Reader.HasNext());
    }
}

} // namespace
} // namespace zandolin
