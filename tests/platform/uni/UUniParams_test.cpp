/*
 * Tests ParseSqlParams and TUniParams::Rebuild. ParseSqlParams turns each :name found outside
 * quotes, comments and brackets into a ? and lists the names in order. Rebuild reshapes a
 * parameter list from such a list of names.
 */
#include "platform/uni/UUniParams.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

struct TParamCase {
    const char* Sql;
    const char* Expected;
    std::vector<std::string> Markers;
};

// "::" in geography::Point is no marker. Names may hold non-ASCII letters, digits and underscores,
// and their case stays as written, so p and P are listed apart. Neither ":1" nor "a:=" counts as a
// marker, and an unterminated quote shields the rest of the text.
TEST(SqlParams, NamedParametersOutsideQuotesCommentsAndBrackets) {
    const TParamCase cases[] = {
        {"insert into t values (:a, :b)", "insert into t values (?, ?)", {"a", "b"}},
        {"select ':a', \":b\", [:c], `:d` from t where x = :e",
         "select ':a', \":b\", [:c], `:d` from t where x = ?",
         {"e"}},
        {"select 'it''s :x' , :y", "select 'it''s :x' , ?", {"y"}},
        {"select 1 -- :a\n, :b /* :c */", "select 1 -- :a\n, ? /* :c */", {"b"}},
        {"select geography::Point(1, 2, 4326), :p", "select geography::Point(1, 2, 4326), ?", {"p"}},
        {"select :p_Größe_0, :p, :P", "select ?, ?, ?", {"p_Größe_0", "p", "P"}},
        {"select '12:30', a:=1, :1", "select '12:30', a:=1, :1", {}},
        {"select 'unterminated :a", "select 'unterminated :a", {}},
    };
    for (const TParamCase& c : cases) {
        TParsedSql parsed = ParseSqlParams(c.Sql);
        EXPECT_EQ(parsed.Sql, c.Expected) << c.Sql;
        EXPECT_EQ(parsed.Markers, c.Markers) << c.Sql;
    }
}

// Rebuild with "c" twice yields two parameters, and lookup ignores case ("A" finds "a"). The
// surviving parameter is the same object with its value kept. For the dropped name b, FindParam
// returns null while ParamByName throws.
TEST(SqlParams, RebuildKeepsValuesOfNamesStillUsedAndListsEachNameOnce) {
    TUniParams params;
    params.Rebuild({"a", "b"});
    params.ParamByName("A").SetText("kept");
    TUniParam* a = params.FindParam("a");
    params.Rebuild({"c", "a", "c"});
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params.FindParam("a"), a);
    EXPECT_EQ(a->View(), "kept");
    EXPECT_EQ(params.FindParam("b"), nullptr);
    EXPECT_THROW(params.ParamByName("b"), std::exception);
}

} // namespace
} // namespace zandolin
