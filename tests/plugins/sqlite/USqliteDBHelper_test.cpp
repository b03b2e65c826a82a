#include "base/UException.h"
#include "base/UStringList.h"
#include "plugins/sqlite/USqliteDBHelper.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

struct TTextCase {
    std::string_view input;
    std::string_view expected;
};

TEST(TSqliteDBHelper, QuotesIdentifiers) {
    TSqliteDBHelper helper;
    const TTextCase cases[] = {
        {"Orders", "[Orders]"},
        {"Order Details", "[Order Details]"},
        {"[Order Details]", "[Order Details]"},
        {"a[b", "[a[b]"},
        {"x [y", "[x [y]"},
        // SQLite has no escape inside brackets: such a name goes into double
        // quotes, also when it merely starts and ends like a bracketed name.
        {"x]; drop table y; --", "\"x]; drop table y; --\""},
        {"a]\"b", "\"a]\"\"b\""},
        {"[a]; drop table y; --[b]", "\"[a]; drop table y; --[b]\""},
        {"[a]]b]", "\"[a]]b]\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(helper.QuoteIdentifier(c.input), c.expected) << c.input;
}

TEST(TSqliteDBHelper, DialectAnswers) {
    TSqliteDBHelper helper;
    EXPECT_EQ(helper.QualifyName("", "Orders"), "[Orders]");
    EXPECT_EQ(helper.QualifyName("   ", "t"), "[t]");
    EXPECT_EQ(helper.EscapeString("O'Brien"), "O''Brien");
    EXPECT_EQ(helper.GetParamExpression("p_a_0", "INTEGER"), ":p_a_0");
    EXPECT_EQ(helper.GetConnectionTestSql(), "");
    EXPECT_EQ(helper.GetClobTypeNames(), "CLOB");
}

TEST(TSqliteDBHelper, LimitRowsAppendsALimit) {
    TSqliteDBHelper helper;
    const TTextCase cases[] = {
        {"select a from t", "select a from t limit 7"},
        {"select a from t;\n", "select a from t limit 7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(helper.LimitRows(c.input, 7), c.expected) << c.input;
}

// Rows are found by the key columns alone, as an update finds them: no unique index is needed, and a
// NULL in the key finds the row that holds NULL (IS).
TEST(TSqliteDBHelper, UpsertUpdatesByTheKeyThenInsertsWhenNoRowHasIt) {
    TSqliteDBHelper helper;
    TStringList fields{"id", "name", "qty"};
    TStringList values{":p_id_0", ":p_name_0", ":p_qty_0"};
    EXPECT_EQ(
        helper.GetUpsertStatements("", "Orders", values, fields, TStringList{"id", "name"}),
        (TStringList{
            "UPDATE [Orders] SET [qty]=:p_qty_0\r\nWHERE [id] IS :p_id_0 and [name] IS :p_name_0",
            "INSERT INTO [Orders] ([id],[name],[qty])\r\nSELECT :p_id_0,:p_name_0,:p_qty_0\r\n"
            "WHERE NOT EXISTS (SELECT 1 FROM [Orders] WHERE [id] IS :p_id_0 and [name] IS :p_name_0)"}));
    // Only key columns written: nothing to update.
    EXPECT_EQ(helper.GetUpsertStatements("", "t", TStringList{":p_k_0"}, TStringList{"k"}, TStringList{"k"})
                  .Count(),
              1);
    EXPECT_THROW(
        helper.GetUpsertStatements("", "t", TStringList{":p_a_0"}, TStringList{"a"}, TStringList{"id"}),
        Exception);
}

} // namespace
} // namespace zandolin
