/*
 * Checks the table choice of the command line. MatchesPattern compares a whole name against a
 * pattern with * and ? in any letter case. ParseTableChoice reads a comma list whose entries must
 * all be of one schema. ChooseTables resolves the choice against the known table names, in the
 * order given, and raises an Exception for a name that matches nothing or that names a view.
 */
#include "base/UException.h"
#include "base/UStringList.h"
#include "cmdline/UTablesSession.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

TEST(TablesSessionTest, PatternsMatchWholeNamesInAnyLetterCase) {
    struct TCase {
        std::string Name, Pattern;
        bool Matches;
    };
    // "?" stands for exactly one character, so "?ders" (five characters) fails on "Orders" (six).
    // "a*b*c" fails on "a_b_" because the match must reach the end, and "*" matches even an empty
    // name.
    for (const TCase& c : std::vector<TCase>{{"Orders", "*", true},
                                             {"Orders", "ord*", true},
                                             {"Order Lines", "Ord*s", true},
                                             {"Orders", "Order", false},
                                             {"Orders", "?rders", true},
                                             {"Orders", "??ders", true},
                                             {"Orders", "?ders", false},
                                             {"a_b_c", "a*b*c", true},
                                             {"a_b_", "a*b*c", false},
                                             {"", "*", true}})
        EXPECT_EQ(MatchesPattern(c.Name, c.Pattern), c.Matches) << c.Name << " " << c.Pattern;
}

TEST(TablesSessionTest, ChoiceIsOfOneSchemaAndEachPatternMustMatch) {
    const TTableChoice choice = ParseTableChoice("Sales.Ord*, sales.Customers2");
    EXPECT_EQ(choice.Schema, "Sales") << "the first entry names the schema; the others may in any case";
    EXPECT_THROW(ParseTableChoice("dbo.a,Lager.b"), Exception);
    // An entry without a schema belongs to the default schema, which is not Lager, so the list
    // mixes two schemas.
    EXPECT_THROW(ParseTableChoice("Lager.a,b"), Exception) << "b is of the default schema";
    EXPECT_THROW(ParseTableChoice(" , "), Exception);

    TStringList tables;
    tables.SetCommaText("Customers,Orders,\"Order Lines\",Products");
    const TTableChoice all = ParseTableChoice("*");
    EXPECT_TRUE(all.Schema.empty());
    EXPECT_EQ(ChooseTables(tables, all, "dbo"),
              (std::vector<std::string>{"Customers", "Orders", "Order Lines", "Products"}));
    // "Ord*" matches both "Orders" and "Order Lines", but "Order Lines" was already taken by the
    // entry before it, so only "Orders" is added.
    EXPECT_EQ(ChooseTables(tables, ParseTableChoice("products,\"Order Lines\",Ord*"), "dbo"),
              (std::vector<std::string>{"Products", "Order Lines", "Orders"}))
        << "in the order given, each table once";
    EXPECT_THROW(ChooseTables(tables, ParseTableChoice("Orders,Nowhere"), "dbo"), Exception);
    TStringList views;
    views.SetCommaText("\"Order Totals\"");
    try {
        // Views are passed as a separate list. A name found there is refused with a message that
        // starts with the key, the name and the schema.
        ChooseTables(tables, ParseTableChoice("Orders,\"Order Totals\""), "dbo", views);
        ADD_FAILURE() << "a view was taken for a table";
    } catch (const Exception& error) {
        EXPECT_TRUE(
            std::string(error.what()).starts_with("tables=: Order Totals of the schema dbo names views"))
            << error.what();
    }
}

} // namespace
} // namespace zandolin
