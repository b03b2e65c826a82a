// The SQL Server provider through the real FreeTDS ODBC driver against the test SQL Server.
#include "UniTestSupport.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniQuery.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using test::ReadAll;
using test::SqlServerConnection;
using test::TestSqlServer;
using test::ValueText;

// A single TestSqlServer, loaded from types.sql, serves the whole suite. Each test gets a new
// connection and a query bound to it.
class SqlServerProvider : public testing::Test {
protected:
    // SetUpTestSuite runs once before the first test. The static pointer is deleted and reset to
    // null in TearDownTestSuite after the last test.
    static void SetUpTestSuite() { Server = new TestSqlServer("types.sql"); }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override {
        // A new connection replaces the previous test's one before the query is pointed at it.
        Connection = SqlServerConnection(*Server);
        Query.SetConnection(Connection.get());
    }

    // The Value column of a type table, in Id order, with the kind of the column.
    std::vector<std::string> Values(const std::string& table, TFieldType& kind) {
        // Opens the query and reads the kind from the first field before reading rows. It then
        // turns each row's single value into text and closes the query, so Query is free for the
        // next table.
        Query.SetSQL("select Value from dbo." + table + " order by Id");
        Query.Open();
        kind = Query.Fields()[0].DataType();
        std::vector<std::string> values;
        for (auto& row : ReadAll(Query))
            values.push_back(row[0]);
        Query.Close();
        return values;
    }

    static TestSqlServer* Server;
    std::unique_ptr<TUniConnection> Connection;
    TUniQuery Query;
};

TestSqlServer* SqlServerProvider::Server = nullptr;

struct TTypeCase {
    const char* Table;
    TFieldType Kind;
    std::vector<std::string> Values;
};

TEST_F(SqlServerProvider, EveryTypeReadsWithItsExactValue) {
    // Each case names a table, the field kind its Value column must get and every row's text in Id
    // order. "<null>" marks a NULL row.
    const TTypeCase cases[] = {
        {"TypeTinyint", ftWord, {"0", "255", "42", "<null>"}},
        {"TypeSmallint", ftSmallint, {"-32768", "32767", "0", "<null>"}},
        {"TypeInt", ftInteger, {"-2147483648", "2147483647", "0", "-1", "<null>"}},
        {"TypeBigint",
         ftLargeint,
         {"-9223372036854775808", "9223372036854775807", "0", "9007199254740993", "<null>"}},
        {"TypeBit", ftBoolean, {"False", "True", "<null>"}},
        {"TypeDecimal",
         ftBCD,
         {"9999999999999999999999999999.9999999999", "-9999999999999999999999999999.9999999999",
          "0.0000000000", "-0.0000000001", "1234.5000000000", "<null>"}},
        {"TypeNumeric", ftBCD, {"99999999999999.9999", "-1.5000", "0.0000", "<null>"}},
        {"TypeMoney",
         ftCurrency,
         {"922337203685477.5807", "-922337203685477.5808", "0.0000", "-0.0001", "1234.5678", "<null>"}},
        {"TypeSmallmoney", ftCurrency, {"214748.3647", "-214748.3648", "0.0000", "<null>"}},
        {"TypeFloat",
         ftFloat,
         {"1.7976931348623157e+308", "-1.7976931348623157e+308", "2.2250738585072014e-308", "0", "0.1",
          "<null>"}},
        {"TypeReal", ftFloat, {"3.4028235e+38", "-3.4028235e+38", "1.1754944e-38", "0", "0.1", "<null>"}},
        {"TypeDate", ftDate, {"0001-01-01", "9999-12-31", "2024-02-29", "<null>"}},
        {"TypeTime", ftTime, {"00:00:00.0000000", "23:59:59.9999999", "13:14:15.1234567", "<null>"}},
        {"TypeTime0", ftTime, {"23:59:59", "13:14:15", "<null>"}},
        {"TypeDatetime",
         ftTimeStamp,
         {"1753-01-01 00:00:00.000", "9999-12-31 23:59:59.997", "2024-02-29 13:14:15.997",
          "2019-03-04 05:06:07.003", "<null>"}},
        {"TypeSmalldatetime",
         ftDateTime,
         {"1900-01-01 00:00:00", "2079-06-06 23:59:00", "2024-02-29 13:14:00", "<null>"}},
        {"TypeDatetime2",
         ftTimeStamp,
         {"0001-01-01 00:00:00.0000000", "9999-12-31 23:59:59.9999999", "2024-02-29 13:14:15.1234567",
          "2019-03-04 05:06:07.0000000", "<null>"}},
        {"TypeDatetime2p3", ftTimeStamp, {"2019-03-04 05:06:07.123", "2019-03-04 05:06:07.005", "<null>"}},
        {"TypeDatetimeoffset",
         ftTimeStampOffset,
         {"2024-02-29 13:14:15.1234567 -05:30", "9999-12-31 23:59:59.9999999 +14:00",
          "2000-01-01 00:00:00.0000000 +00:00", "0001-01-01 00:00:00.0000000 -14:00", "<null>"}},
        {"TypeChar", ftString, {"abc       ", "          ", "Café      ", "<null>"}},
        {"TypeVarchar", ftString, {"plain text", "", "Grüße, señor", "ab  ", "<null>"}},
        {"TypeVarcharMax", ftMemo, {"long text", "", "<null>"}},
        {"TypeNchar", ftWideString, {"日本        ", "          ", "<null>"}},
        {"TypeNvarchar", ftWideString, {"Grüße 日本語 😀", "", "O'Brien", "<null>"}},
        {"TypeNvarcharMax", ftWideMemo, {"Ünïcödé ✓", "", "<null>"}},
        {"TypeText", ftMemo, {"old text", "", "<null>"}},
        {"TypeNtext", ftWideMemo, {"Ωmega", "", "<null>"}},
        {"TypeBinary", ftBytes, {"00AB0000", "DEADBEEF", "<null>"}},
        {"TypeVarbinary", ftVarBytes, {"00", "00AB10FF", "", "<null>"}},
        {"TypeVarbinaryMax", ftBlob, {"0001020304", "", "<null>"}},
        {"TypeImage", ftBlob, {"89504E47", "<null>"}},
        {"TypeUniqueidentifier",
         ftGuid,
         {"6F9619FF-8B86-D011-B42D-00C04FC964FF", "00000000-0000-0000-0000-000000000000",
          "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", "<null>"}},
        {"TypeXml", ftWideMemo, {"<order id=\"1\"><item>Crème</item></order>", "<null>"}},
    };
    for (const TTypeCase& c : cases) {
        TFieldType kind = ftUnknown;
        EXPECT_EQ(Values(c.Table, kind), c.Values) << c.Table;
        // Kinds are compared by their names, so a mismatch prints readable names, and both checks
        // carry the table name.
        EXPECT_EQ(FieldTypeName(kind), FieldTypeName(c.Kind)) << c.Table;
    }
}

TEST_F(SqlServerProvider, TimestampPartsKeepFractionAndOffset) {
    Query.SetSQL("select Value from dbo.TypeDatetimeoffset where Id = 1");
    Query.Open();
    // Row 1 holds 2024-02-29 13:14:15.1234567 -05:30, as listed in the cases above.
    TUniTimeStamp value = Query.Fields()[0].AsTimeStamp();
    EXPECT_EQ(value.Year, 2024);
    EXPECT_EQ(value.Second, 15);
    // Seven fraction digits .1234567 give 123456700 nanoseconds, and the -05:30 offset is -(5*60 +
    // 30) = -330 minutes.
    EXPECT_EQ(value.Nanoseconds, 123456700u);
    EXPECT_EQ(value.FractionDigits, 7);
    EXPECT_TRUE(value.HasOffset);
    EXPECT_EQ(value.OffsetMinutes, -330);
}

TEST_F(SqlServerProvider, TenMegabyteValuesArriveWhole) {
    Query.SetSQL("select Id, BigText, BigBytes from dbo.LargeValues order by Id");
    Query.Open();
    int rows = 0;
    // The row counter advances with each Next, so after the loop it equals the number of rows
    // read.
    for (; !Query.Eof(); Query.Next(), ++rows) {
        std::string_view text = Query.FieldByName("BigText").AsStringView();
        std::string_view bytes = Query.FieldByName("BigBytes").AsBytes();
        // 10485760 characters of a 21-character pattern with one 3-byte character.
        size_t patterns = 10485760 / 21, rest = 10485760 % 21;
        // Traced: 10485760 / 21 = 499321 whole patterns with 19 characters left over. Each whole
        // pattern is 23 bytes in UTF-8, because its 3-byte character adds 2. The check mark is the
        // 10th character of a pattern, so any rest over 9 includes it and adds 2 more: 499321 * 23
        // + 19 + 2 = 11484404 bytes.
        EXPECT_EQ(text.size(), patterns * 23 + rest + (rest > 9 ? 2 : 0));
        // 46 bytes are exactly two whole 23-byte patterns.
        EXPECT_EQ(text.substr(0, 46), "Zandolin ✓ 0123456789Zandolin ✓ 0123456789");
        // The 19-character rest closes the text: one pattern cut off after the digit 7.
        EXPECT_TRUE(text.ends_with("0123456789Zandolin ✓ 01234567"));
        // ASSERT ends the test on a wrong size before the two substr calls index into the value.
        ASSERT_EQ(bytes.size(), 10485760u);
        EXPECT_EQ(bytes.substr(0, 8), std::string_view("\x00\xFF\x7F\x80\x00\xFF\x7F\x80", 8));
        EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string_view("\x00\xFF\x7F\x80", 4));
    }
    EXPECT_EQ(rows, 2);
}

// Dates, time stamps and GUIDs come as C structs, Unicode texts as UTF-16, and are made text here;
// after a long column they
// are read with SQLGetData instead of a bound array, and must read the same either way.
TEST_F(SqlServerProvider, DatesAndGuidsReadTheSameAfterALongColumn) {
    const std::string columns =
        "c_date, c_datetime, c_smalldatetime, c_datetime2, c_nchar, c_nvarchar, c_uniqueidentifier";
    const std::vector<std::string> expected = {"2024-02-29",
                                               "2024-02-29 13:14:15.997",
                                               "2024-02-29 13:14:00",
                                               "2024-02-29 13:14:15.1234567",
                                               "日本   ",
                                               "Grüße 😀",
                                               "6F9619FF-8B86-D011-B42D-00C04FC964FF"};
    // The second pass adds c_varcharmax in front of the same columns, and both passes must give
    // the same trailing values.
    for (const std::string& select : {columns, "c_varcharmax, " + columns}) {
        Query.SetSQL("select " + select + " from dbo.AllTypes order by Id");
        Query.Open();
        std::vector<std::vector<std::string>> rows = ReadAll(Query);
        Query.Close();
        ASSERT_EQ(rows.size(), 2u) << select;
        // Takes the last 7 values, so the extra leading column of the second pass does not shift
        // the comparison.
        std::vector<std::string> first(rows[0].end() - 7, rows[0].end());
        EXPECT_EQ(first, expected) << select;
        // In row 2 at least the last column, the GUID, reads as NULL.
        EXPECT_EQ(rows[1].back(), "<null>") << select;
    }
}

TEST_F(SqlServerProvider, RowArraysOfAnySizeGiveTheSameRows) {
    const char* sql = "select top 2345 N, Label, Amount, Stamp from dbo.Numbers";
    std::vector<std::vector<std::string>> expected;
    // With 2345 rows, 50 per fetch gives 46 full arrays and one of 45, and 1000 gives two full
    // arrays and one of 345, so a partial last array is read too. A fetch size of 1 reads one row
    // at a time.
    for (int fetchRows : {1, 50, 1000}) {
        Query.SetSQL(sql);
        Query.SetFetchRows(fetchRows);
        Query.SetQueryRecCount(true);
        Query.Open();
        EXPECT_EQ(Query.RecordCount(), 2345) << fetchRows;
        std::vector<std::vector<std::string>> rows = ReadAll(Query);
        Query.Close();
        ASSERT_EQ(rows.size(), 2345u) << fetchRows;
        // The first pass, one row per fetch, becomes the reference for the others.
        if (expected.empty())
            expected = rows;
        EXPECT_EQ(rows, expected) << fetchRows;
    }
    // Index 1233 is the 1234th row.
    EXPECT_EQ(expected[1233],
              (std::vector<std::string>{"1234", "row 1234", "1234.34", "2024-01-01 10:34:54.0001234"}));
}

TEST_F(SqlServerProvider, ErrorsCarryTheServersMessageAndNumber) {
    Query.SetSQL("select * from dbo.Missing");
    try {
        Query.Open();
        FAIL() << "no error";
    } catch (const EUniError& e) {
        // The message is the server's text alone; the native error number and the SQLSTATE come
        // separately.
        EXPECT_EQ(e.Message(), "Invalid object name 'dbo.Missing'.");
        EXPECT_EQ(e.ErrorCode(), 208);
        EXPECT_EQ(e.SqlState(), "42S02");
    }

    // A second connection to the same server, given a wrong password, so the fixture's own
    // connection is untouched.
    auto wrong = SqlServerConnection(*Server);
    wrong->SetPassword("not the password");
    try {
        wrong->Connect();
        FAIL() << "no error";
    } catch (const EUniError& e) {
        EXPECT_EQ(e.ErrorCode(), 18456);
        // Only a substring is required for the login message, unlike the exact match for the query
        // error above.
        EXPECT_NE(e.Message().find("Login failed for user 'zandolin'."), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(wrong->Connected());
}

TEST_F(SqlServerProvider, ParametersOfEveryKindRoundTrip) {
    Connection->ExecSQL("create table dbo.UniParams (i bigint, f float, t nvarchar(50), b varbinary(10), n "
                        "int, bo bit, e varchar(5))");
    Query.SetSQL("insert into dbo.UniParams values (:i, :f, :t, :b, :n, :bo, :e)");
    // Prepared once before the parameters are set. Execute returns the number of rows inserted.
    Query.Prepare();
    // Each parameter uses a different setter: the smallest 64-bit integer, a float, Unicode text
    // as a wide string, two bytes starting with a zero, a typed NULL, a boolean and an empty text.
    Query.ParamByName("i").SetLargeInt(INT64_MIN);
    Query.ParamByName("f").SetFloat(0.1);
    Query.ParamByName("t").SetText("Grüße 日本 😀", ftWideString);
    Query.ParamByName("b").SetBytes(std::string_view("\x00\xAB", 2), ftVarBytes);
    Query.ParamByName("n").SetNull(ftInteger);
    Query.ParamByName("bo").SetBoolean(true);
    // The empty text must come back as "" and not as NULL, which would read "<null>".
    Query.ParamByName("e").SetText("");
    EXPECT_EQ(Query.Execute(), 1);

    TUniQuery read;
    read.SetConnection(Connection.get());
    read.SetSQL("select i, f, t, b, n, bo, e from dbo.UniParams where t = :t");
    // The read looks the row up by the same Unicode text, so the wide string must match exactly as
    // it was sent.
    read.ParamByName("t").SetText("Grüße 日本 😀", ftWideString);
    read.Open();
    EXPECT_EQ(ReadAll(read),
              (std::vector<std::vector<std::string>>{
                  {"-9223372036854775808", "0.1", "Grüße 日本 😀", "00AB", "<null>", "True", ""}}));
}

// The test server accepts transactions but commits every statement, so only the transaction
// requests and their state are checked here; the SQLite tests check the data of a rollback.
TEST_F(SqlServerProvider, TransactionsStartAndEndThroughTheDriver) {
    Connection->ExecSQL("create table dbo.UniTransactions (a int)");
    Connection->StartTransaction();
    EXPECT_TRUE(Connection->InTransaction());
    // A second StartTransaction while one is open throws, and so does a Commit when none is open.
    EXPECT_THROW(Connection->StartTransaction(), EUniError);
    EXPECT_EQ(Connection->ExecSQL("insert into dbo.UniTransactions values (1)"), 1);
    Connection->Commit();
    EXPECT_FALSE(Connection->InTransaction());
    EXPECT_THROW(Connection->Commit(), EUniError);
    Connection->StartTransaction();
    Connection->Rollback();
    EXPECT_FALSE(Connection->InTransaction());
    // The row inserted before Commit is counted. The later StartTransaction and Rollback touch no
    // rows.
    EXPECT_EQ(test::ScalarText(*Connection, "select count(*) from dbo.UniTransactions"), "1");
    Connection->ExecSQL("drop table dbo.UniTransactions");
}

TEST_F(SqlServerProvider, BatchesSkipRowCountsToTheirResult) {
    // The declare and set steps return no result, yet Open lands on the select's single column.
    Query.SetSQL("declare @x int; set @x = 41; select @x + 1 as v");
    Query.Open();
    EXPECT_EQ(Query.FieldByName("v").AsInteger(), 42);
    EXPECT_FALSE(Connection->ServerVersion().empty());
}

} // namespace
} // namespace zandolin
