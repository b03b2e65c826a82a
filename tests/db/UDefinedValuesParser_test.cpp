/*
 * Tests the parser that collects DEFINE name=value lines from script text, blanks them out, and
 * puts each value in place of its && reference. The same parser also lists & and && macros, asks
 * for their values through the Prompt callback, and substitutes what it gets back. Names match
 * only whole, values may be quoted to hold blanks, and DEFINE must be written in capitals.
 */
#include "db/UDefinedValuesParser.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

std::string Resolved(const std::string& text) {
    TDefinedValuesParser parser;
    parser.SetText(text);
    // ReplaceReferences uses the values ParseDefines collected, so ParseDefines has to run first.
    parser.ParseDefines();
    parser.ReplaceReferences();
    return parser.Text();
}

// A definition line is removed but keeps its line break. A "-- " comment prefix in front of it
// stays in the text.
TEST(TDefinedValuesParserTest, DefinitionsReplaceTheirReferences) {
    struct TCase {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"DEFINE tab=t1\nselect * from &&tab", "\nselect * from t1"},
        {"DEFINE a = 1 b=2\nselect &&a, &&b", "\nselect 1, 2"},
        {"DEFINE x=\"a b\"\nselect '&&x'", "\nselect 'a b'"},
        {"DEFINE t=one\nselect &&t, &&tt", "\nselect one, &&tt"},           // undefined stays
        {"DEFINE tab=t\nselect * from &&table", "\nselect * from &&table"}, // a longer name is another name
        {"select * from &&tab", "select * from &&tab"},                     // nothing defined
        {"-- DEFINE n=5\r\nselect &&n", "-- \r\nselect 5"},
        {"define n=5\nselect &&n", "define n=5\nselect &&n"}, // DEFINE is written in capitals
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Resolved(c.Text), c.Expected) << c.Text;
}

TEST(TDefinedValuesParserTest, DefinitionLinesGiveNameValuePairs) {
    TDefinedValuesParser parser;
    // The empty quoted token "" adds no pair, and the quotes around "x y" are dropped while its
    // blank is kept.
    parser.SetText("DEFINE a = 1 b=2 \"\" c=\"x y\"\nselect 1");
    parser.ParseDefines();
    std::map<std::string, std::string> expected{{"a", "1"}, {"b", "2"}, {"c", "x y"}};
    EXPECT_EQ(parser.Values(), expected);
}

TEST(TDefinedValuesParserTest, MacrosOutsideQuotesAreAskedOnceAndReplacedEverywhere) {
    TDefinedValuesParser parser;
    // Each macro is listed once, in order of first use, whether it is written with & or &&. "R&D"
    // inside quotes and the lone & in "a & b" are not macros.
    parser.SetText("select * from &tab where a = &&id and b = 'R&D' and c = &tab.x and d = a & b");
    EXPECT_EQ(parser.Macros(), (std::vector<std::string>{"tab", "id"}));
    std::vector<std::string> asked;
    parser.Prompt = [&](const std::string& name) {
        asked.push_back(name);
        return name == "tab" ? std::string("t1") : std::string();
    };
    for (const std::string& name : parser.Macros())
        parser.SetMacro(name, parser.AskValue(name));
    EXPECT_EQ(asked, (std::vector<std::string>{"tab", "id"}));
    // An empty answer replaces the macro with nothing, which leaves two blanks after "a =".
    // "&tab.x" is replaced only up to the dot.
    EXPECT_EQ(parser.Text(), "select * from t1 where a =  and b = 'R&D' and c = t1.x and d = a & b");
}

TEST(TDefinedValuesParserTest, TokensKeepQuotedBlanksAndDropTheQuotes) {
    EXPECT_EQ(SplitDefinitionTokens("DEFINE a=1  \"\" b=\"x y\""),
              (std::vector<std::string>{"DEFINE", "a=1", "b=x y"}));
}

} // namespace
} // namespace zandolin
