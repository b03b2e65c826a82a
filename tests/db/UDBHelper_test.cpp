/*
 * Checks the default answers of the dialect base TDBHelper through a helper that overrides only
 * GetUpsertStatements and NeedStringToDateFunction. Identifiers stay unquoted, single quotes are
 * doubled, parameters take the ":name" form, row limits are not applied and commits run in batches
 * of 1000. A helper that declares it needs a string-to-date function without supplying one gets an
 * Exception naming its class.
 */
#include "base/UException.h"
#include "base/UStringList.h"
#include "db/UDBHelper.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// The base answers, seen through the smallest concrete helper.
class TPlainHelper : public TDBHelper {
    ZANDOLIN_CLASS(TPlainHelper)
public:
    // A public flag so that a test can switch the declared need on.
    bool NeedsDateFunction = false;
    TStringList GetUpsertStatements(std::string_view, std::string_view, const TStringList&,
                                    const TStringList&, const TStringList&) const override {
        return {};
    }
    bool NeedStringToDateFunction() const override { return NeedsDateFunction; }
};

TEST(TDBHelper, BaseDialectAnswers) {
    TPlainHelper helper;
    EXPECT_EQ(helper.QuoteIdentifier("Order Details"), "Order Details");
    EXPECT_EQ(helper.EscapeString("O'Brien's"), "O''Brien''s");
    // Both parts are trimmed before they are joined with a dot.
    EXPECT_EQ(helper.QualifyName(" dbo ", " t "), "dbo.t");
    EXPECT_EQ(helper.QuoteList(TStringList{"a", "b c"}), "a,b c");
    EXPECT_EQ(helper.GetParamExpression("p_a_0", "int"), ":p_a_0");
    EXPECT_EQ(helper.GetParamExpression2("p_a_0", "text"), ":p_a_0");
    EXPECT_EQ(helper.LimitRows("select 1", 5), "select 1");
    EXPECT_EQ(helper.GetClobTypeNames(), "CLOB");
    EXPECT_EQ(helper.GetConnectionTestSql(), "");
    EXPECT_EQ(helper.GetDateKeyword(), "");
    EXPECT_TRUE(helper.UseCommitBatches());
    EXPECT_EQ(helper.GetCommitCount(), 1000);
    EXPECT_TRUE(helper.CanCountRecords(nullptr, "select 1"));
    EXPECT_EQ(helper.GetStringToDateFunction(ftDateTime), "");
}

TEST(TDBHelper, DeclaringTheDateFunctionNeedWithoutTheFunctionFails) {
    TPlainHelper helper;
    helper.NeedsDateFunction = true;
    try {
        helper.GetStringToDateFunction(ftDate);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Class: TPlainHelper Should implement GetStringToDateFunction");
    }
}

} // namespace
} // namespace zandolin
