/*
 * Exercises the one-by-one writer against a SQLite table. The fixture loads the table's structure
 * with the Append load type and attaches the writer to the connection. Each case writes one row
 * under its own key in which only the tested column is non-NULL, then reads it back through
 * quote(), which shows both the storage class and the exact value. Other tests check that a number
 * stored as a number matches its text, that bind failures name the column, that commits happen
 * every thousand rows, and that refused rows leave the transaction open.
 */
#include "base/ULog.h"
#include "base/UMemoryLogAppender.h"
#include "engine/UUniDBWriter.h"
#include "engine/WriterTestSupport.h"
#include "platform/uni/UUniFields.h"

#include <gtest/gtest.h>
#include <map>

namespace zandolin {
namespace {

using namespace std::string_literals;

// How a test hands a value to the writer.
enum TFrom { Unmarked, NotNull, Null, Bytes };

struct TBindCase {
    std::string Column;
    TFrom From;
    std::string Value;
    // Within the stored text, integers and reals appear bare, text appears in single quotes, and
    // blobs appear as X'..'.
    std::string Stored; // quote() of the stored value: storage class and exact value
};

class OneByOneExecutorTest : public test::SqliteWriterTest {
protected:
    void OpenWriter(const std::string& table) {
        test::LoadSqliteStruct(*Connection, table, Struct);
        Struct.LoadType = "Append";
        Writer.SetConnection(Connection.get());
        Writer.SetTableStruct(&Struct);
    }

    // Unmarked text goes through SetValue, which carries no null flag. As the cases show, that
    // path turns texts such as "", "N/A" and "(null)" into NULL. The other kinds state nullness
    // explicitly or pass raw bytes.
    void SetFrom(int index, TFrom from, const std::string& value) {
        switch (from) {
        case Unmarked:
            return Writer.SetValue(index, value);
        case NotNull:
            return Writer.SetSourceValue(index, value, false);
        case Null:
            return Writer.SetSourceValue(index, value, true);
        case Bytes:
            return Writer.SetSourceBytes(index, value);
        }
    }

    // One row keyed k whose only non-NULL column is the case's.
    void WriteCase(int k, const TBindCase& c) {
        Writer.BeginRecord();
        for (int i = 0; i < Struct.GetSelectedColumns().Count(); ++i) {
            const std::string& name = Struct.GetSelectedColumns()[i];
            if (name == "k")
                Writer.SetValue(i, std::to_string(k));
            else if (name == c.Column)
                SetFrom(i, c.From, c.Value);
            else
                Writer.SetSourceValue(i, "", true);
        }
        Writer.Write();
    }

    std::string Stored(int k, const std::string& column) {
        return test::ColumnTexts(*Connection,
                                 "select quote(" + column + ") from v where k=" + std::to_string(k))
            .at(0);
    }

    TDBTableStruct Struct;
    TUniDBWriter Writer;
};

const char* CreateValues = "create table v (k INTEGER, i INTEGER, big BIGINT, r REAL, n NUMERIC, b BOOLEAN, "
                           "d DATE, dt DATETIME, s VARCHAR(50), m TEXT, x BLOB, bv bit varying(8))";

// Worked examples from the cases: "(42)" unmarked into an integer stores 42. "1900-01-01" unmarked
// into a date stores NULL, but passed as not-null it is kept. "13/02/2019" under dd/mm/yyyy
// becomes '2019-02-13'. Bytes 01 AB into text become '01AB', and "hello" into a blob becomes its
// bytes.
TEST_F(OneByOneExecutorTest, BindingRules) {
    const std::vector<TBindCase> cases = {
        {"i", Unmarked, "(42)", "42"},
        {"i", Unmarked, "N/A", "NULL"},
        {"i", Unmarked, "", "NULL"},
        {"i", Unmarked, " 7 ", "7"},
        {"i", Unmarked, "98765432101", "98765432101"},
        {"i", Unmarked, "(null)", "NULL"},
        {"i", NotNull, "12.5", "12.5"},
        {"i", Null, "", "NULL"},
        {"big", NotNull, "9223372036854775807", "9223372036854775807"},
        {"big", NotNull, "-9223372036854775808", "-9223372036854775808"},
        {"n", NotNull, "12345678901234567", "12345678901234567"},
        {"n", NotNull, "0.1", "0.1"},
        {"r", NotNull, "1.5", "1.5"},
        {"r", NotNull, "1e3", "1000.0"},
        {"b", Unmarked, "n/a", "NULL"},
        {"b", Unmarked, "1", "1"},
        {"b", Unmarked, "yes", "1"},
        {"b", NotNull, "False", "0"},
        {"d", Unmarked, "1900-01-01", "NULL"},
        {"d", NotNull, "1900-01-01", "'1900-01-01'"},
        {"d", NotNull, "", "NULL"},
        {"dt", NotNull, "13/02/2019", "'2019-02-13'"},
        {"d", NotNull, "2024-02-29 13:14:15.1234567 -05:30", "'2024-02-29 13:14:15.1234567 -05:30'"},
        {"d", NotNull, "2024-02-29 13:14:15.005", "'2024-02-29 13:14:15.005'"},
        {"d", NotNull, "13:14:15.1234567", "'13:14:15.1234567'"},
        {"s", Unmarked, "(null)", "NULL"},
        {"s", Unmarked, "null", "NULL"},
        {"s", NotNull, "(null)", "'(null)'"},
        {"s", NotNull, "Null", "NULL"}, // the field's null text
        {"m", NotNull, "NULL", "'NULL'"},
        {"m", Unmarked, "", "''"},
        {"s", NotNull, "", "''"},
        {"s", NotNull, " keep ", "' keep '"},
        {"s", NotNull, "Zoë ✓", "'Zoë ✓'"},
        {"s", Bytes, "\x01\xAB", "'01AB'"},
        {"x", Unmarked, "00FF10", "X'00FF10'"},
        {"x", Bytes, "\x00\xff"s, "X'00FF'"},
        {"x", NotNull, "hello", "X'68656C6C6F'"},
        {"x", NotNull, "", "X''"},
        {"x", Null, "", "NULL"},
        {"bv", NotNull, "0A0B", "X'0A0B'"},
    };
    Exec({CreateValues});
    OpenWriter("v");
    // The date format and the null text must be set before BeforeWork. "Null" in s matches the
    // null text "NULL" regardless of case, while m has no null text and keeps 'NULL'.
    Struct.SetDateFormat("dt", "dd/mm/yyyy");
    Struct.SetNullValues(TStringList{"s=NULL"});
    Writer.BeforeWork();
    for (size_t k = 0; k < cases.size(); ++k)
        WriteCase(static_cast<int>(k), cases[k]);
    Writer.AfterWork();
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(Stored(static_cast<int>(k), cases[k].Column), cases[k].Stored)
            << cases[k].Column << " <- [" << cases[k].Value << "]";
}

// A number handed on as a number is stored exactly as its text would have been, in every kind of
// column: the same storage class and value, the column's null text still read.
TEST_F(OneByOneExecutorTest, NumbersAreStoredAsTheirTextsWouldBe) {
    const std::vector<TSourceValue> numbers = {
        TSourceValue::OfInteger(0),
        TSourceValue::OfInteger(-1),
        TSourceValue::OfInteger(INT64_MAX),
        TSourceValue::OfInteger(INT64_MIN),
        TSourceValue::OfReal(3.0),
        TSourceValue::OfReal(-0.0),
        TSourceValue::OfReal(0.1),
        TSourceValue::OfReal(1.5),
        TSourceValue::OfReal(1e20),
        TSourceValue::OfReal(1e-7),
        TSourceValue::OfReal(123456789012.0),
        TSourceValue::OfReal(9.2233720368547758e18),
    };
    const std::vector<std::string> columns = {"i", "big", "r", "n", "b", "d", "s", "m", "x"};
    Exec({CreateValues});
    OpenWriter("v");
    // With the null text "0" on i, the integer 0 written to i is NULL both as a number and as
    // text, as the final check confirms.
    Struct.SetNullValues(TStringList{"i=0"});
    Writer.BeforeWork();
    int k = 0;
    for (const std::string& column : columns)
        for (const TSourceValue& number : numbers) {
            // 32 bytes hold the longest text here, INT64_MIN or a real with its exponent.
            char buffer[32];
            const std::string text(number.Kind == TSourceValue::TKind::Integer
                                       ? NumberText(buffer, number.Integer)
                                       : NumberText(buffer, number.Real));
            const int index = Struct.IndexOfSelected(column);
            // Each number is written twice, as a number under key k and as its text under k + 1,
            // and the two stored values must match.
            for (bool asNumber : {true, false}) {
                Writer.BeginRecord();
                for (int i = 0; i < Struct.GetSelectedColumns().Count(); ++i)
                    if (i == index && asNumber)
                        Writer.SetSource(i, number);
                    else if (i == index)
                        Writer.SetSourceValue(i, text, false);
                    else if (Struct.GetSelectedColumns()[i] == "k")
                        Writer.SetSourceInteger(i, k + (asNumber ? 0 : 1));
                    else
                        Writer.SetSourceValue(i, "", true);
                Writer.Write();
            }
            EXPECT_EQ(Stored(k, column), Stored(k + 1, column)) << column << " <- " << text;
            k += 2;
        }
    Writer.AfterWork();
    EXPECT_EQ(Stored(0, "i"), "NULL"); // the null text of i
}

TEST_F(OneByOneExecutorTest, ValuesThatCannotBeBoundNameTheColumn) {
    Exec({CreateValues});
    OpenWriter("v");
    Writer.BeforeWork();
    // "12" binds and serves as the control. The other three must throw with a message starting
    // with the executor's SetValue trace and the column name.
    for (auto [column, value] : {std::pair{"i", "12"}, {"i", "abc"}, {"r", "1.5.6"}, {"b", "maybe"}}) {
        const int index = Struct.IndexOfSelected(column);
        try {
            Writer.BeginRecord();
            Writer.SetSourceValue(index, value, false);
            if (std::string(value) != "12")
                ADD_FAILURE() << value << " was bound";
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()).rfind("TOneByOneExecutor.SetValue "s + column + "\r\n", 0),
                      0u)
                << error.what();
        }
    }
    Writer.AfterWork();
}

TEST_F(OneByOneExecutorTest, CommitsEveryThousandRowsAndAtFinish) {
    Exec({"create table c (id INTEGER)"});
    OpenWriter("c");
    Writer.BeforeWork();
    // A commit lands after each thousandth row and not in between, so rows past the last thousand
    // wait for AfterWork.
    const std::map<int, int> committedAfter = {
        {999, 0}, {1000, 1000}, {1999, 1000}, {2000, 2000}, {2500, 2000}};
    for (int id = 1; id <= 2500; ++id) {
        Writer.BeginRecord();
        Writer.SetSourceValue(0, std::to_string(id), false);
        Writer.Write();
        if (auto expected = committedAfter.find(id); expected != committedAfter.end()) {
            EXPECT_EQ(CommittedRows("c"), expected->second) << "after row " << id;
        }
    }
    Writer.AfterWork();
    EXPECT_EQ(CommittedRows("c"), 2500);
}

// A rejected row is not retried and does not end the transaction; only the early failures log the
// row's date values.
TEST_F(OneByOneExecutorTest, FailedRowsLeaveTheTransactionOpen) {
    // The CHECK refuses IDs 10 and 30, so 28 rows are written. All 30 rows fit below the
    // thousand-row commit, so nothing is committed before AfterWork.
    Exec({"create table f (id INTEGER CHECK (id NOT IN (10, 30)), Born DATE)"});
    OpenWriter("f");
    TMemoryLogAppender log;
    TLog::GetLogger().AddAppender(&log);
    Writer.BeforeWork();
    std::vector<std::string> errors;
    for (int id = 1; id <= 30; ++id) {
        Writer.BeginRecord();
        Writer.SetSourceValue(0, std::to_string(id), false);
        Writer.SetSourceValue(1, fmt::format("2020-01-{:02}", id), false);
        try {
            Writer.Write();
        } catch (const Exception& error) {
            errors.push_back(error.what());
            EXPECT_TRUE(Connection->InTransaction());
        }
    }
    TLog::GetLogger().RemoveAppender(&log);
    EXPECT_EQ(Writer.GetRecordCounter(), 28);
    EXPECT_EQ(CommittedRows("f"), 0);
    Writer.AfterWork();
    EXPECT_EQ(CommittedRows("f"), 28);

    ASSERT_EQ(errors.size(), 2u);
    // The error message starts with the insert statement and its named parameters, followed by a
    // blank line.
    EXPECT_EQ(errors[0].rfind("insert into [f] ([id],[Born]) \r\n  values (:p_id_0,:p_Born_0) \r\n\r\n", 0),
              0u)
        << errors[0];
    EXPECT_NE(errors[0].find("CHECK constraint failed"), std::string::npos) << errors[0];
    // Only the failure of ID 10 logs the row's dates; ID 30 fails without a date line.
    int dateLines = 0;
    for (const std::string& line : log.Lines)
        if (line.find("In TUniDBWriter.Write, All Date: ") != std::string::npos) {
            ++dateLines;
            EXPECT_NE(line.find("[error]\tIn TUniDBWriter.Write, All Date: Born=>\"2020-01-10\"    "),
                      std::string::npos)
                << line;
        }
    EXPECT_EQ(dateLines, 1);
}

} // namespace
} // namespace zandolin
