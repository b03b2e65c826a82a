/*
 * Tests TNItemSourceSetOptions, the list of source tables that a batch session works through. It
 * covers saving and loading names that contain blanks, commas and quotes, and reading the older
 * Tables, Collections, SelectedItems and TableMaps keys. It checks that missing or unreadable
 * lists fail the load, and that SelectItem points the table source at one chosen table at a time.
 * For the many-to-one set type, column keys are read only when the file asks for column mapping.
 * The fixture holds a SQLite source, a session object factory and the path of the session file.
 */
#include "session/SessionTestSupport.h"
#include "session/UItemMapItem.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/USchemaChoiceOptions.h"
#include "session/UTableSourceOptions.h"

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

class NItemSourceSetOptionsTest : public test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        UseSqliteSource({"create table [Order Lines] (a integer, b text)", "create table t2 (x integer)"});
    }

    // Each set is built from the fixture's factory for tables. The set type defaults to
    // many-to-many.
    std::unique_ptr<TNItemSourceSetOptions> NewSet(std::string_view setType = "SetTypeNToN") {
        return std::make_unique<TNItemSourceSetOptions>(Factory, "Table", setType);
    }
    // Both helpers reach the selected names through the set's choice. The reference dynamic_cast
    // throws std::bad_cast if that choice is not a TSchemaChoiceOptions.
    static Strings Selected(const TNItemSourceSetOptions& set) {
        return dynamic_cast<const TSchemaChoiceOptions&>(set.GetChoice()).GetItems().Items();
    }
    TStringList& SelectedItems(TNItemSourceSetOptions& set) {
        return dynamic_cast<TSchemaChoiceOptions&>(set.GetChoice()).GetItemsOptions().SelectedItems;
    }
    // Writes a Load section holding only the given keys, loads it into a fresh set and returns the
    // names it selected.
    Strings LoadNames(std::string_view keys) {
        WriteFile(Path, "[Load]\r\n" + std::string(keys));
        auto set = NewSet();
        set->LoadFromFile(Path, "Load");
        return Selected(*set);
    }

    TDBToDBSessionObjectFactory Factory;
    std::string Path = File("s.ula");
};

TEST_F(NItemSourceSetOptionsTest, NamesWithBlanksCommasAndQuotesRoundTrip) {
    const Strings cases[] = {
        {"Order Lines", "t2"},
        {"Order Lines", "a,b", "Say \"hi\""}, // first and last quoted: the file must keep the outer quotes
        {"Order Lines"},
        {"t2"},
    };
    for (const Strings& names : cases) {
        auto set = NewSet();
        for (const std::string& name : names)
            SelectedItems(*set).Add(name);
        // Emptying the file before each save keeps keys from an earlier case out of this one.
        WriteFile(Path, "");
        set->SaveToFile(Path, "Load");
        auto loaded = NewSet();
        loaded->LoadFromFile(Path, "Load");
        EXPECT_EQ(Selected(*loaded), names);
        // The loaded set must equal the saved one and count one item per name.
        EXPECT_TRUE(loaded->IsSame(*set));
        EXPECT_EQ(loaded->GetItemCount(), static_cast<int>(names.size()));
    }
}

TEST_F(NItemSourceSetOptionsTest, OlderListKeysAndTableMaps) {
    struct TCase {
        std::string_view Keys;
        Strings Names;
    };
    // Among the TableMaps entries, only those whose first part is -1, True or 1 give a name.
    // Entries marked 0 or false are dropped, and "#" is read like ";".
    const TCase cases[] = {
        {"Tables=t1,t2\r\n", {"t1", "t2"}},
        {"SelectedItems=\r\nCollections=c1 c2\r\n", {"c1", "c2"}}, // unquoted blanks separate names
        // Quoted by hand: the quotes keep a name whole, though the settings reader drops a pair.
        {"SelectedItems=\"Order Lines\"\r\n", {"Order Lines"}},
        {"SelectedItems=\"a b\", \"c,d\"\r\n", {"a b", "c,d"}},
        {"SelectedItems=\"say \"\"hi\"\"\"\r\n", {"say \"hi\""}},
        {"TableMaps=-1;a;To Be Created|0;b;b|-1;c;x\r\n", {"a", "c"}},
        {"TableMaps=-1#a#a|True#b#b|false#c#c\r\n", {"a", "b"}},
        {"TableMaps=1;a\r\n", {"a"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LoadNames(c.Keys), c.Names) << c.Keys;
}

TEST_F(NItemSourceSetOptionsTest, UnreadableTableMapsFailTheLoad) {
    // An empty section with no list key, an empty TableMaps, a flag of "yes" and an entry with
    // only a flag each throw.
    for (std::string_view keys : {"", "TableMaps=\r\n", "TableMaps=yes;a;a\r\n", "TableMaps=-1\r\n"})
        EXPECT_THROW(LoadNames(keys), EItemMapError) << keys;
}

TEST_F(NItemSourceSetOptionsTest, SelectItemPointsTheTableSourceAtEachTable) {
    auto set = NewSet();
    // The quotes keep "Order Lines" as one name in the comma text.
    SelectedItems(*set).SetCommaText("\"Order Lines\",t2");
    auto& source = dynamic_cast<TTableSourceOptions&>(set->GetSourceOptions());
    source.AddSelectedColumn(1, "b"); // not mapped: a batch converts every column
    set->SelectItem(0);
    EXPECT_EQ(source.GetTable(), "Order Lines");
    // Selecting an item loads that table's columns and empties Columns, so a column chosen before
    // is dropped.
    EXPECT_EQ(source.OriginColumns.Items(), (Strings{"a", "b"}));
    EXPECT_TRUE(source.Columns.IsEmpty());
    set->SelectItem(1);
    EXPECT_EQ(source.GetTable(), "t2");
    // IndexOfItem ignores letter case and returns -1 for an unknown name. An index past the two
    // items throws.
    EXPECT_EQ(set->IndexOfItem("ORDER LINES"), 0);
    EXPECT_EQ(set->IndexOfItem("t3"), -1);
    EXPECT_THROW(set->SelectItem(2), Exception);
}

TEST_F(NItemSourceSetOptionsTest, ManyToOneReadsColumnKeysOnlyFromAnExplicitMapping) {
    // Without MapColumns=1, the Columns and SelectedColumnNames keys are ignored, and the source
    // points at the first chosen table.
    WriteFile(Path, "[Load]\r\nSelectedItems=t2,\"Order Lines\"\r\nColumns=2\r\nSelectedColumnNames=b\r\n");
    auto set = NewSet("SetTypeNTo1");
    set->LoadFromFile(Path, "Load");
    auto& source = dynamic_cast<TTableSourceOptions&>(set->GetSourceOptions());
    EXPECT_TRUE(source.SelectedColumnNames.IsEmpty());
    EXPECT_EQ(source.GetTable(), "t2") << "the first chosen table";

    WriteFile(Path, "[Load]\r\nSelectedItems=t2,\"Order Lines\"\r\nMapColumns=1\r\nColumns=2\r\n"
                    "SelectedColumnNames=b\r\n");
    set = NewSet("SetTypeNTo1");
    set->LoadFromFile(Path, "Load");
    EXPECT_EQ(set->GetSourceOptions().SelectedColumnNames.Items(), (Strings{"b"}));
}

} // namespace
} // namespace zandolin
