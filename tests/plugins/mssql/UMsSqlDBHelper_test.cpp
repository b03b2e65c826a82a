/*
 * Checks the SQL Server text helper against exact expected strings: bracket quoting of
 * identifiers, schema qualification, list quoting, quote escaping, parameter conversion
 * expressions, row limiting with TOP, and the upsert statement built from parameter expressions.
 * Each test makes its own helper, so no state carries between tests. Table-driven cases stream the
 * input on failure so the failing case is named.
 */
#include "base/UException.h"
#include "base/UStringList.h"
#include "plugins/mssql/UMsSqlDBHelper.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// One table row: the text handed to the helper and the exact text expected back. Both are views of
// string literals, so they stay valid for the whole loop.
struct TTextCase {
    std::string_view input;
    std::string_view expected;
};

TEST(TMsSqlDBHelper, QuotesIdentifiersWithBrackets) {
    TMsSqlDBHelper helper;
    // A name wrapped in a single pair of brackets comes back unchanged, so "[a]]b]" is kept. Any
    // other name is wrapped and each ']' inside it doubled. For example, "[dbo].[t]" has two ']'
    // and becomes "[[dbo]].[t]]]".
    const TTextCase cases[] = {
        {"Orders", "[Orders]"},
        {"Order Details", "[Order Details]"},
        {"[Order Details]", "[Order Details]"},
        {"a[b", "[a[b]"},
        {"x [y", "[x [y]"},
        {"[a]]b]", "[a]]b]"},
        // Only a whole bracketed identifier is taken as quoted already.
        {"[dbo].[t]", "[[dbo]].[t]]]"},
        {"[a]; drop table y; --[b]", "[[a]]; drop table y; --[b]]]"},
        // A closing bracket inside the name is doubled, so the name cannot end
        // the identifier.
        {"x]; drop table y; --", "[x]]; drop table y; --]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(helper.QuoteIdentifier(c.input), c.expected) << c.input;
}

TEST(TMsSqlDBHelper, QualifiesEscapesAndTypesParameters) {
    TMsSqlDBHelper helper;
    EXPECT_EQ(helper.QualifyName("dbo", "Orders"), "[dbo].[Orders]");
    // A blank schema is left out rather than quoted, so only the bracketed table name remains.
    EXPECT_EQ(helper.QualifyName("  ", "t"), "[t]");
    EXPECT_EQ(helper.QuoteList(TStringList{"a", "b c"}), "[a],[b c]");
    EXPECT_EQ(helper.EscapeString("O'Brien"), "O''Brien");
    // Both parameter forms wrap the colon-prefixed parameter name in convert() with the given SQL
    // type, precision included.
    EXPECT_EQ(helper.GetParamExpression("p_a_0", "datetime2(7)"), "convert(datetime2(7),:p_a_0)");
    EXPECT_EQ(helper.GetParamExpression2("p_b_0", "nvarchar(max)"), "convert(nvarchar(max),:p_b_0)");
    EXPECT_EQ(helper.GetConnectionTestSql(), "select getdate()");
    EXPECT_EQ(helper.GetClobTypeNames(), "[N]TEXT, [N]VARCHAR(MAX)");
    EXPECT_FALSE(helper.NeedStringToDateFunction());
}

TEST(TMsSqlDBHelper, LimitRowsPutsTopAfterTheFirstSelect) {
    TMsSqlDBHelper helper;
    // The first select is rewritten in lower case and leading blanks are dropped, as the second
    // and third cases show. A word that only begins with "all" is not taken as the ALL keyword.
    // Text not starting with select passes through unchanged.
    const TTextCase cases[] = {
        {"select a from t", "select top 10 a from t"},
        {"SELECT * FROM t", "select top 10 * FROM t"},
        {"  Select a from (select b from u) x", "select top 10 a from (select b from u) x"},
        // TOP has to follow DISTINCT or ALL.
        {"SELECT DISTINCT a FROM t", "select DISTINCT top 10 a FROM t"},
        {"select all a from t", "select all top 10 a from t"},
        {"select allowed from t", "select top 10 allowed from t"},
        {"exec proc", "exec proc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(helper.LimitRows(c.input, 10), c.expected) << c.input;
}

TEST(TMsSqlDBHelper, UpsertRepeatsTheKeyTestInTheExistenceCheckAndTheUpdate) {
    TMsSqlDBHelper helper;
    TStringList fields{"id", "name", "qty"};
    TStringList values{":p_id_0", ":p_name_0", "convert(int,:p_qty_0)"};
    // Values pair with fields by position. "name" is the second field, so the key test in both the
    // existence check and the update uses ":p_name_0". Lines end in CRLF and both branches are
    // tab-indented.
    EXPECT_EQ(helper.GetUpsertStatements("dbo", "Orders", values, fields, TStringList{"name"})[0],
              "if not exists (select 1 from [dbo].[Orders] where [name]=:p_name_0)\r\n"
              "\tinsert into [dbo].[Orders] ([id],[name],[qty]) values "
              "(:p_id_0,:p_name_0,convert(int,:p_qty_0))\r\n"
              "else\r\n"
              "\tupdate [dbo].[Orders] set "
              "[id]=:p_id_0,[name]=:p_name_0,[qty]=convert(int,:p_qty_0) "
              "where [name]=:p_name_0");
}

// The key "id" is not among the written fields, so there is no value to test it against and the
// call throws.
TEST(TMsSqlDBHelper, UpsertRefusesAKeyThatIsNotWritten) {
    TMsSqlDBHelper helper;
    EXPECT_THROW(
        helper.GetUpsertStatements("dbo", "t", TStringList{":p_a_0"}, TStringList{"a"}, TStringList{"id"}),
        Exception);
}

} // namespace
} // namespace zandolin
