/*
 * Tests the text form that TFieldsMapStringTranslator writes for the chosen column pairs of a
 * table-to-table session, and how it reads that text back into both the source and destination
 * options. Each entry, split by "|", holds an include flag, the source column, the destination
 * field, a date format and a flag. Entries follow the source's column order, and columns that are
 * not chosen are marked 0. The fixture builds a SQLite source table and a target table, refreshes
 * both, and points the translator at them.
 */
#include "session/SessionTestSupport.h"
#include "session/UFieldsMapStringTranslator.h"
#include "session/UItemMapItem.h"
#include "session/UTableDestOptions.h"
#include "session/UTableSourceOptions.h"

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

class FieldsMapStringTranslatorTest : public test::SessionTest {
protected:
    // Refreshing after the names are set loads the columns. The translator only holds pointers
    // into Source and Dest, which the fixture owns for the whole test.
    void SetUp() override {
        SessionTest::SetUp();
        UseSqliteSource({"create table t (a integer, b text, c text)"});
        UseTarget({"create table d (a2 integer, born date, c2 text)"});
        Source = std::make_unique<TTableSourceOptions>();
        Dest = std::make_unique<TTableDestOptions>();
        SourceOptions().SetItemName("t");
        SourceOptions().Refresh();
        DestOptions().SetTable("d");
        DestOptions().Refresh();
        Translator.SourceOptions = Source.get();
        Translator.DestOptions = Dest.get();
    }

    // Source column and destination field of each selected pair, in write order.
    Strings Pairs() const {
        Strings pairs;
        const TStringList names = SourceOptions().GetSelectedColumnNames();
        for (int i = 0; i < names.Count(); ++i)
            pairs.push_back(names[i] + ">" + DestOptions().GetFieldName(i) + ">" +
                            DestOptions().GetDateFormat(i));
        return pairs;
    }

    // Made once the sides are there.
    std::unique_ptr<TTableSourceOptions> Source;
    std::unique_ptr<TTableDestOptions> Dest;
    TTableSourceOptions& SourceOptions() const { return *Source; }
    TTableDestOptions& DestOptions() const { return *Dest; }
    TFieldsMapStringTranslator Translator;
};

TEST_F(FieldsMapStringTranslatorTest, MapTextRoundTripsTheColumnPairs) {
    // Selected in another order than the source's: c, then b.
    SourceOptions().AddSelectedColumn(2, "c");
    SourceOptions().AddSelectedColumn(1, "b");
    DestOptions().AddDestItem({"c2", "", "", false});
    DestOptions().AddDestItem({"born", "yyyy-mm-dd", "", true});
    // b and c appear in source order even though c was chosen first. born carries its date format,
    // and its true flag is written as a final -1.
    const std::string text = Translator.Write();
    EXPECT_EQ(text, "0;a;;;0|-1;b;born;yyyy-mm-dd;-1|-1;c;c2;;0");

    Translator.Read(text);
    // After reading, the pairs are in source order, b then c, and the flagged entry puts born into
    // FlaggedFields.
    EXPECT_EQ(Pairs(), (Strings{"b>born>yyyy-mm-dd", "c>c2>"}));
    EXPECT_EQ(DestOptions().FlaggedFields.Items(), (Strings{"born"}));
    EXPECT_EQ(Translator.Write(), text);
}

TEST_F(FieldsMapStringTranslatorTest, ShortEntriesAndBadFlagsAreRefused) {
    // "-1;a;a2" has only three parts, "0;b;;;0" is left out, and "True" counts as included. The
    // pairs read are a>a2 and c>c2.
    Translator.Read("-1;a;a2|0;b;;;0|True;c;c2"); // date format and flag may be left out
    EXPECT_EQ(Pairs(), (Strings{"a>a2>", "c>c2>"}));
    // Empty text, an entry with only two parts, a flag of "x" and a last flag of "maybe" each
    // throw EItemMapError.
    for (std::string_view text : {"", "-1;a", "-1;a;a2|x;b;b2", "-1;a;a2;;maybe"})
        EXPECT_THROW(Translator.Read(text), EItemMapError) << text;
}

} // namespace
} // namespace zandolin
