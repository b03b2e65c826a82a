/*
 * Tests TStringList as a list of lines with name=value access, splitting on line breaks, commas or
 * other delimiters and writing back, sorted insertion with duplicate rules, and index checks that
 * throw EStringListError. Each test builds a list from an initializer list and compares Items(),
 * Text() or CommaText() with the expected result.
 */
#include "base/UStringList.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

TEST(StringList, NameValueAccessIgnoresCaseAndEmptyValueDeletes) {
    TStringList list{"Server=db1", "Port=1433", "plain line"};
    EXPECT_EQ(list.Values("server"), "db1");
    EXPECT_EQ(list.IndexOfName("PORT"), 1);
    // A line without "=" has an empty name and value and never matches a name lookup.
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.Values("missing"), "");

    list.SetValue("port", "1500");
    // SetValue rewrites the whole line, so the stored name takes the case given here.
    EXPECT_EQ(list[1], "port=1500"); // the line takes the name as given
    // The value is everything after the first "=", so it may itself hold "=".
    list.SetValue("Database", "Sales=2024");
    EXPECT_EQ(list.Values("database"), "Sales=2024");
    // An empty value deletes the line, which leaves Port, the plain line and Database.
    list.SetValue("Server", "");
    EXPECT_EQ(list.IndexOfName("Server"), -1);
    EXPECT_EQ(list.Count(), 3);
}

TEST(StringList, IndexOfHonoursCaseSensitive) {
    TStringList list{"Alpha", "beta"};
    // Lookups ignore case until CaseSensitive is set.
    EXPECT_EQ(list.IndexOf("ALPHA"), 0);
    list.CaseSensitive = true;
    EXPECT_EQ(list.IndexOf("ALPHA"), -1);
    EXPECT_EQ(list.IndexOf("beta"), 1);
}

TEST(StringList, TextSplitsOnEveryLineBreakKind) {
    struct Case {
        std::string_view text;
        std::vector<std::string> lines;
    };
    // CRLF, LF and CR each end a line; a final break adds no empty line, and LF followed by CR
    // counts as two breaks, which gives an empty second line.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\r", {"a", ""}},
        {"\r\n", {""}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(list.Items(), c.lines) << c.text;
    }
    TStringList list{"a", "", "b"};
    // Text() ends every line with CRLF, the last one too.
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
    // Items with a blank, a quote or a comma are quoted and their inner quotes doubled; an empty
    // item among others is written as nothing between two commas.
    TStringList list{"plain", "with blank", "say \"hi\"", "", "a,b"};
    EXPECT_EQ(list.CommaText(), "plain,\"with blank\",\"say \"\"hi\"\"\",,\"a,b\"");

    TStringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(back, list);

    TStringList single{""};
    // A lone empty item is quoted so that it reads back as one item rather than as an empty list.
    EXPECT_EQ(single.CommaText(), "\"\"");
}

TEST(StringList, DelimitedTextParsing) {
    struct Case {
        std::string_view text;
        bool strict;
        std::vector<std::string> items;
    };
    // Without StrictDelimiter blanks also split and blanks around items are dropped; a quoted item
    // keeps its delimiters, an unterminated quote runs to the end, and a trailing delimiter gives
    // an empty last item.
    const Case cases[] = {
        {"a b,c", false, {"a", "b", "c"}},
        {"a b,c", true, {"a b", "c"}},
        {"  a , b ", false, {"a", "b"}},
        {"a,", false, {"a", ""}},
        {"a,,b", true, {"a", "", "b"}},
        {"\"x, y\",z", false, {"x, y", "z"}},
        {"\"unterminated", false, {"unterminated"}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.StrictDelimiter = c.strict;
        list.SetDelimitedText(c.text);
        EXPECT_EQ(list.Items(), c.items) << c.text;
    }

    TStringList semi{"a b", "c;d"};
    semi.Delimiter = ';';
    semi.StrictDelimiter = true;
    // With a strict ";" the blank needs no quoting but the ";" does.
    EXPECT_EQ(semi.DelimitedText(), "a b;\"c;d\"");
}

TEST(StringList, SortedListKeepsOrderAndHandlesDuplicates) {
    TStringList list;
    list.SetSorted(true);
    // Add returns the index where the item landed in the sort order, which ignores case.
    EXPECT_EQ(list.Add("delta"), 0);
    EXPECT_EQ(list.Add("Alpha"), 0);
    EXPECT_EQ(list.Add("charlie"), 1);
    // Under the default duplicate rule a case-insensitive match is not added and the index of the
    // existing item is returned.
    EXPECT_EQ(list.Add("ALPHA"), 0); // ignored duplicate
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"Alpha", "charlie", "delta"}));
    EXPECT_EQ(list.IndexOf("CHARLIE"), 1);
    EXPECT_EQ(list.IndexOf("bravo"), -1);
    // Inserting at a chosen position could break the sort order, so a sorted list refuses it.
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);

    list.Duplicates = dupError;
    EXPECT_THROW(list.Add("delta"), EStringListError);
    list.Duplicates = dupAccept;
    list.Add("delta");
    EXPECT_EQ(list.Count(), 4);
}

TEST(StringList, IndexOutOfBoundsRaises) {
    TStringList list{"a"};
    EXPECT_THROW(list[1], EStringListError);
    EXPECT_THROW(list.Delete(-1), EStringListError);
    // Inserting at Count is allowed and appends.
    list.Insert(1, "b");
    list.Delete(0);
    EXPECT_EQ(list.Text(), "b\r\n");
}

} // namespace
} // namespace zandolin
