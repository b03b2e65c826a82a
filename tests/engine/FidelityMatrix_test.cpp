// The fidelity matrix: every SQL Server type of the test server's types fixture, end to end through
// the real ODBC driver, the table creator, the source and destination models, the convert item and
// the record converter, into a new SQLite file; then each value is read back with the SQLite C API.
//
// The expectations, written from the text rules before the code ran: for every type table, the
// declared type of its Value column in SQLite, and for each row (by its label) the storage class
// and the exact value SQLite holds afterwards.
//
// Values: Integer as decimal digits; Real as a decimal text, compared with the double nearest to
// it; Text as the exact UTF-8 bytes; Blob as upper-case hex of the bytes.
//
// Choices where a user could want something else:
// - Decimal, numeric and money columns whose precision needs more than 15 significant digits are
//   declared "decimal blob(p,s)" (no affinity): a value of more digits than a double holds is kept
//   as its exact text, every other one is a number. A whole number is an INTEGER (0, not 0.0).
// - real (32-bit) values are stored as the double nearest to their shortest text (0.1, not
//   0.100000001490116), which is the value SQL Server's own tools show.
// - Date and time texts keep their exact fraction, without trailing zeros and with at least one
//   digit (".0"); a real date of 1900-01-01 stays a date; a negative offset reads "-05:30".
// - char(n) and nchar(n) keep the blanks SQL Server pads them with; binary(n) its zero bytes.
// - uniqueidentifier is upper-case canonical text; binary values of every kind are BLOBs, an
//   empty one a BLOB of no bytes.

#include "base/UStrUtil.h"
#include "db/UDBObjectFactory.h"
#include "engine/ConverterTestSupport.h"
#include "platform/uni/UniTestSupport.h"
#include "schema/UCreateDestTableCommand.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {
namespace {

enum class TStorage { Null, Integer, Real, Text, Blob };

struct TExpectedValue {
    std::string_view Label;
    TStorage Storage;
    std::string_view Value;
};

struct TTypeExpectation {
    std::string_view Table;
    std::string_view ColumnType; // declared type of the Value column in SQLite
    std::vector<TExpectedValue> Rows;
};

using enum TStorage;

// clang-format off
const std::vector<TTypeExpectation> TypeExpectations = {
    {"TypeTinyint", "integer", {
        {"min", Integer, "0"}, {"max", Integer, "255"}, {"typical", Integer, "42"}, {"null", Null, ""}}},
    {"TypeSmallint", "integer", {
        {"min", Integer, "-32768"}, {"max", Integer, "32767"}, {"zero", Integer, "0"}, {"null", Null, ""}}},
    {"TypeInt", "integer", {
        {"min", Integer, "-2147483648"}, {"max", Integer, "2147483647"}, {"zero", Integer, "0"},
        {"negative", Integer, "-1"}, {"null", Null, ""}}},
    {"TypeBigint", "integer", {
        {"min", Integer, "-9223372036854775808"}, {"max", Integer, "9223372036854775807"},
        {"zero", Integer, "0"}, {"beyond double", Integer, "9007199254740993"}, {"null", Null, ""}}},
    {"TypeBit", "boolean", {
        {"false", Integer, "0"}, {"true", Integer, "1"}, {"null", Null, ""}}},
    {"TypeDecimal", "decimal blob(38,10)", {
        {"max", Text, "9999999999999999999999999999.9999999999"},
        {"min", Text, "-9999999999999999999999999999.9999999999"},
        {"zero", Integer, "0"}, {"smallest", Real, "-0.0000000001"}, {"typical", Real, "1234.5"},
        {"null", Null, ""}}},
    {"TypeNumeric", "decimal blob(18,4)", {
        {"max", Text, "99999999999999.9999"},
        {"negative", Real, "-1.5"}, {"zero", Integer, "0"}, {"null", Null, ""}}},
    {"TypeMoney", "decimal blob(19,4)", {
        {"max", Text, "922337203685477.5807"},
        {"min", Text, "-922337203685477.5808"},
        {"zero", Integer, "0"}, {"smallest", Real, "-0.0001"}, {"typical", Real, "1234.5678"},
        {"null", Null, ""}}},
    {"TypeSmallmoney", "numeric", {
        {"max", Real, "214748.3647"}, {"min", Real, "-214748.3648"}, {"zero", Integer, "0"}, {"null", Null, ""}}},
    {"TypeFloat", "real", {
        {"max", Real, "1.7976931348623157e308"}, {"min", Real, "-1.7976931348623157e308"},
        {"tiny", Real, "2.2250738585072014e-308"}, {"zero", Real, "0"}, {"tenth", Real, "0.1"},
        {"null", Null, ""}}},
    {"TypeReal", "real", {
        {"max", Real, "3.4028235e38"}, {"min", Real, "-3.4028235e38"}, {"tiny", Real, "1.1754944e-38"},
        {"zero", Real, "0"}, {"tenth", Real, "0.1"}, {"null", Null, ""}}},
    {"TypeDate", "date", {
        {"min", Text, "0001-01-01"}, {"max", Text, "9999-12-31"}, {"leap day", Text, "2024-02-29"},
        {"null", Null, ""}}},
    {"TypeTime", "time", {
        {"min", Text, "00:00:00.0"}, {"max", Text, "23:59:59.9999999"}, {"typical", Text, "13:14:15.1234567"},
        {"null", Null, ""}}},
    {"TypeTime0", "time", {
        {"max", Text, "23:59:59"}, {"typical", Text, "13:14:15"}, {"null", Null, ""}}},
    {"TypeDatetime", "datetime", {
        {"min", Text, "1753-01-01 00:00:00.0"}, {"max", Text, "9999-12-31 23:59:59.997"},
        {"typical", Text, "2024-02-29 13:14:15.997"}, {"five ms", Text, "2019-03-04 05:06:07.003"},
        {"null", Null, ""}}},
    {"TypeSmalldatetime", "datetime", {
        {"min", Text, "1900-01-01 00:00:00"}, {"max", Text, "2079-06-06 23:59:00"},
        {"typical", Text, "2024-02-29 13:14:00"}, {"null", Null, ""}}},
    {"TypeDatetime2", "datetime", {
        {"min", Text, "0001-01-01 00:00:00.0"}, {"max", Text, "9999-12-31 23:59:59.9999999"},
        {"typical", Text, "2024-02-29 13:14:15.1234567"}, {"whole second", Text, "2019-03-04 05:06:07.0"},
        {"null", Null, ""}}},
    {"TypeDatetime2p3", "datetime", {
        {"typical", Text, "2019-03-04 05:06:07.123"}, {"five ms", Text, "2019-03-04 05:06:07.005"},
        {"null", Null, ""}}},
    {"TypeDatetimeoffset", "datetimeoffset", {
        {"negative offset", Text, "2024-02-29 13:14:15.1234567 -05:30"},
        {"max offset", Text, "9999-12-31 23:59:59.9999999 +14:00"},
        {"utc", Text, "2000-01-01 00:00:00.0 +00:00"}, {"min offset", Text, "0001-01-01 00:00:00.0 -14:00"},
        {"null", Null, ""}}},
    {"TypeChar", "char(10)", {
        {"padded", Text, "abc       "}, {"empty", Text, "          "}, {"latin1", Text, "Café      "},
        {"null", Null, ""}}},
    {"TypeVarchar", "varchar(50)", {
        {"typical", Text, "plain text"}, {"empty", Text, ""}, {"latin1", Text, "Grüße, señor"},
        {"trailing blanks", Text, "ab  "}, {"null", Null, ""}}},
    {"TypeVarcharMax", "clob", {
        {"typical", Text, "long text"}, {"empty", Text, ""}, {"null", Null, ""}}},
    {"TypeNchar", "nchar(10)", {
        {"padded", Text, "日本        "}, {"empty", Text, "          "}, {"null", Null, ""}}},
    {"TypeNvarchar", "nvarchar(50)", {
        {"unicode", Text, "Grüße 日本語 😀"}, {"empty", Text, ""}, {"quote", Text, "O'Brien"}, {"null", Null, ""}}},
    {"TypeNvarcharMax", "ntext", {
        {"unicode", Text, "Ünïcödé ✓"}, {"empty", Text, ""}, {"null", Null, ""}}},
    {"TypeText", "clob", {
        {"typical", Text, "old text"}, {"empty", Text, ""}, {"null", Null, ""}}},
    {"TypeNtext", "ntext", {
        {"unicode", Text, "Ωmega"}, {"empty", Text, ""}, {"null", Null, ""}}},
    {"TypeBinary", "blob", {
        {"padded", Blob, "00AB0000"}, {"full", Blob, "DEADBEEF"}, {"null", Null, ""}}},
    {"TypeVarbinary", "blob(50)", {
        {"zero byte", Blob, "00"}, {"typical", Blob, "00AB10FF"}, {"empty", Blob, ""}, {"null", Null, ""}}},
    {"TypeVarbinaryMax", "blob", {
        {"typical", Blob, "0001020304"}, {"empty", Blob, ""}, {"null", Null, ""}}},
    {"TypeImage", "blob", {
        {"typical", Blob, "89504E47"}, {"null", Null, ""}}},
    {"TypeUniqueidentifier", "varchar(255)", {
        {"typical", Text, "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"zero", Text, "00000000-0000-0000-0000-000000000000"},
        {"lower case", Text, "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"}, {"null", Null, ""}}},
    {"TypeXml", "xml", {
        {"typical", Text, "<order id=\"1\"><item>Crème</item></order>"}, {"null", Null, ""}}},
};
// clang-format on

// dbo.LargeValues: two rows of 10 MB values, made by repeating these patterns to these sizes.
constexpr std::string_view LargeTextPattern = "Zandolin ✓ 0123456789";
constexpr size_t LargeTextCharacters = 10485760;
constexpr std::string_view LargeBytesPattern{"\x00\xFF\x7F\x80", 4};
constexpr size_t LargeBytesSize = 10485760;

std::string Hex(const void* data, int size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (int i = 0; i < size; ++i) {
        const auto byte = static_cast<const unsigned char*>(data)[i];
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// A value as SQLite holds it, read without the program's own access layer.
struct TStoredValue {
    TStorage Storage = Null;
    int64_t Integer = 0;
    double Real = 0;
    std::string Bytes; // text, or the hex of a blob
};

TStoredValue ReadStored(sqlite3_stmt* statement, int column) {
    TStoredValue value;
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        value.Storage = Integer;
        value.Integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        value.Storage = Real;
        value.Real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_TEXT:
        value.Storage = Text;
        value.Bytes.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                           sqlite3_column_bytes(statement, column));
        break;
    case SQLITE_BLOB:
        value.Storage = Blob;
        value.Bytes = Hex(sqlite3_column_blob(statement, column), sqlite3_column_bytes(statement, column));
        break;
    default:
        break;
    }
    return value;
}

std::string_view StorageName(TStorage storage) {
    static constexpr std::string_view names[] = {"NULL", "INTEGER", "REAL", "TEXT", "BLOB"};
    return names[static_cast<int>(storage)];
}

void ExpectStored(const TStoredValue& stored, const TExpectedValue& expected) {
    ASSERT_EQ(StorageName(stored.Storage), StorageName(expected.Storage)) << "storage class";
    const std::string text(expected.Value);
    switch (expected.Storage) {
    case Integer:
        EXPECT_EQ(stored.Integer, std::strtoll(text.c_str(), nullptr, 10));
        break;
    case Real:
        EXPECT_EQ(stored.Real, std::strtod(text.c_str(), nullptr));
        break;
    case Text:
    case Blob:
        EXPECT_EQ(stored.Bytes, text);
        break;
    case Null:
        break;
    }
}

class TReadOnlyFile {
public:
    explicit TReadOnlyFile(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~TReadOnlyFile() { sqlite3_close(Db); }

    // Runs the query and hands each row to the callback.
    template <class TCallback> void ForEachRow(const std::string& sql, TCallback callback) {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(Db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(Db);
        while (sqlite3_step(statement) == SQLITE_ROW)
            callback(statement);
        sqlite3_finalize(statement);
    }

    std::string DeclaredType(const std::string& table, const std::string& column) {
        std::string type = "<no column>";
        ForEachRow(
            "select type from pragma_table_info('" + table + "') where name = '" + column + "'",
            [&](sqlite3_stmt* row) { type = reinterpret_cast<const char*>(sqlite3_column_text(row, 0)); });
        return type;
    }

private:
    sqlite3* Db = nullptr;
};

class FidelityMatrixTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        test::RegisterConversionClasses();
        Server = new test::TestSqlServer("types.sql");
    }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }

    void SetUp() override {
        Source = test::SqlServerSide(*Server);
        Dest = test::SqliteSide(DestFile);
    }

    // Creates the SQLite table from the SQL Server table and converts every row into it.
    void Convert(const std::string& table) {
        TCreateDestTableCommand command(Dest->Factory, Source->Factory.GetDictionary());
        command.CreateFromSourceTable("MsSql", "dbo", table, "Sqlite", "", table);
        test::TConversion conversion(*Source, *Dest, "TableToTable");
        conversion.FromTable("dbo", table);
        conversion.ToTable(table);
        std::string errors;
        conversion.Status().OnError = [&] { errors += conversion.Status().ErrorText + "\n"; };
        EXPECT_TRUE(conversion.Execute());
        command.CreateIndexes();
        EXPECT_EQ(conversion.Status().FailedRows, 0) << errors;
    }

    static test::TestSqlServer* Server;
    test::TTempDir Dir;
    std::string DestFile = Dir.File("fidelity.db");
    std::unique_ptr<test::TSide> Source, Dest;
};

test::TestSqlServer* FidelityMatrixTest::Server = nullptr;

TEST_F(FidelityMatrixTest, EveryTypeArrivesWithItsExactValueAndStorageClass) {
    for (const TTypeExpectation& type : TypeExpectations) {
        SCOPED_TRACE(std::string(type.Table));
        const std::string table(type.Table);
        Convert(table);
        TReadOnlyFile file(DestFile);
        // SQLite reads type names in any letter case; the creator writes some in upper case.
        EXPECT_TRUE(SameText(file.DeclaredType(table, "Value"), type.ColumnType))
            << file.DeclaredType(table, "Value");
        size_t row = 0;
        file.ForEachRow(
            "select Id, Label, Value from [" + table + "] order by Id", [&](sqlite3_stmt* stored) {
                ASSERT_LT(row, type.Rows.size()) << "more rows than expected";
                const TExpectedValue& expected = type.Rows[row++];
                SCOPED_TRACE(std::string(expected.Label));
                EXPECT_EQ(sqlite3_column_type(stored, 0), SQLITE_INTEGER);
                EXPECT_EQ(sqlite3_column_int64(stored, 0), static_cast<int64_t>(row));
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stored, 1))),
                          expected.Label);
                ExpectStored(ReadStored(stored, 2), expected);
            });
        EXPECT_EQ(row, type.Rows.size()) << "fewer rows than expected";
    }
}

TEST_F(FidelityMatrixTest, TenMegabyteTextAndBytesArriveWhole) {
    std::string text;
    for (size_t characters = 0; characters < LargeTextCharacters;)
        for (auto it = LargeTextPattern.begin();
             it != LargeTextPattern.end() && characters < LargeTextCharacters;) {
            const auto lead = static_cast<unsigned char>(*it);
            const size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            text.append(it, it + size);
            it += size;
            ++characters;
        }
    std::string bytes;
    while (bytes.size() < LargeBytesSize)
        bytes += LargeBytesPattern;
    bytes.resize(LargeBytesSize);

    Convert("LargeValues");
    TReadOnlyFile file(DestFile);
    EXPECT_TRUE(SameText(file.DeclaredType("LargeValues", "BigText"), "ntext"));
    EXPECT_TRUE(SameText(file.DeclaredType("LargeValues", "BigBytes"), "blob"));
    int rows = 0;
    file.ForEachRow("select BigText, BigBytes from LargeValues order by Id", [&](sqlite3_stmt* stored) {
        ++rows;
        ASSERT_EQ(sqlite3_column_type(stored, 0), SQLITE_TEXT);
        ASSERT_EQ(sqlite3_column_type(stored, 1), SQLITE_BLOB);
        const std::string_view storedText(reinterpret_cast<const char*>(sqlite3_column_text(stored, 0)),
                                          sqlite3_column_bytes(stored, 0));
        const std::string_view storedBytes(static_cast<const char*>(sqlite3_column_blob(stored, 1)),
                                           sqlite3_column_bytes(stored, 1));
        EXPECT_TRUE(storedText == text) << "text of " << storedText.size() << " bytes differs";
        EXPECT_TRUE(storedBytes == bytes) << "blob of " << storedBytes.size() << " bytes differs";
    });
    EXPECT_EQ(rows, 2);
}

} // namespace
} // namespace zandolin
