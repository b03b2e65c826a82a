/*
 * Drives the conversion item the way a session does: Prepare builds its reader and writer from the
 * source, destination, row-selection and misc options, and the fixture's Convert then reads that
 * reader as the record loop would. SetUp makes two SQLite files: a source with a ten-row table s,
 * an empty copy of it and a ten-column table w, and a target with the tables t and two. Use points
 * the item at the table or the query source, always with the counting destination. The tests cover
 * how the reader and writer are chosen, date detection, column counts, row windows, the
 * rejected-row file, loading many sources into one table and refusals of Refresh.
 */
#include "base/UFolders.h"
#include "engine/UBadFileCreator.h"
#include "engine/UConvertItem.h"
#include "engine/UDBTableStruct.h"
#include "engine/UDataReader.h"
#include "engine/UDataWriter.h"
#include "session/OptionsTestSupport.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertTypeOptions.h"
#include "session/UQuerySourceOptions.h"
#include "session/UTableDestOptions.h"
#include "session/UTableSourceOptions.h"
#include "support/TestCapture.h"

#include <functional>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

using test::MessageOf;

using Strings = std::vector<std::string>;

// A destination that counts how often its structure is read.
class TCountingDestOptions : public TTableDestOptions {
public:
    using TTableDestOptions::TTableDestOptions;
    // Counted so that a test can prove the destination's structure is read only once when three
    // items are prepared into one table.
    void Refresh() override {
        ++Refreshes;
        TTableDestOptions::Refresh();
    }
    int Refreshes = 0;
};

class ConvertItemTest : public testing::Test {
protected:
    static void SetUpTestSuite() { test::TOptionsTestClasses::Register(); }

    void SetUp() override {
        Source = test::SqliteSide(Dir.File("source.db"));
        Target = test::SqliteSide(Dir.File("target.db"));
        // The rows of s get n 1 to 10, x "x1" to "x10", and a date whose day is i % 9 + 1, so i =
        // 1 gives "2024-03-02" and i = 9 gives "2024-03-01".
        Source->Exec({"create table s (n integer, d text, x text)",
                      "with recursive r(i) as (select 1 union all select i + 1 "
                      "from r where i < 10) "
                      "insert into s select i, '2024-03-0' || (i % 9 + 1) || ' "
                      "10:11:12', 'x' || i from r",
                      "create table empty (n integer, d text, x text)",
                      "create table w (c1, c2, c3, c4, c5, c6, c7, c8, c9, c10)"});
        Target->Exec(
            {"create table t (N integer, D datetime, X text)", "create table two (N integer, D text)"});
        Types = TConvertTypeOptions::FromConvertType("TableToTable");
        TableSource = std::make_unique<TTableSourceOptions>(&Source->Factory, &Source->Convert);
        TableSource->SetItemName("s");
        QuerySource = std::make_unique<TQuerySourceOptions>(&Source->Factory, &Source->Convert);
        Dest = std::make_unique<TCountingDestOptions>(&Target->Factory, &Target->Convert);
        Dest->SetTable("t");
        Dest->SetLoadType("Append");
        Item.ConvertTypeOptions = Types.get();
        Item.RowsSelectOptions = &Rows;
        Item.MiscOptions = &Misc;
        Use(*TableSource);
    }

    // Also resets DestOptions, so a case that switched sources gets the counting destination back.
    void Use(TSourceOptions& source) {
        Item.SourceOptions = &source;
        Item.DestOptions = Dest.get();
    }

    // Reads the item's reader as the record loop does: open, check, position a
    // known window, read.
    Strings Convert() {
        // Prepare comes first because it builds the reader that GetDataReader returns, and the
        // errors the tests expect are raised somewhere between Prepare and DoAfterDataReaderOpen.
        Item.Prepare();
        TDataReader& reader = *Item.GetDataReader();
        reader.Open();
        Item.DoAfterDataReaderOpen();
        if (!reader.IsRowCountUnknown() && reader.GetRowCount() > 0)
            reader.GotoIndex(1);
        Strings values;
        std::string text;
        for (; reader.HasNext(); reader.Next()) {
            reader.GetValue(0, text);
            values.push_back(text);
        }
        reader.Close();
        return values;
    }

    test::TTempDir Dir;
    std::unique_ptr<test::TSide> Source, Target;
    std::unique_ptr<TConvertTypeOptions> Types;
    std::unique_ptr<TTableSourceOptions> TableSource;
    std::unique_ptr<TQuerySourceOptions> QuerySource;
    std::unique_ptr<TCountingDestOptions> Dest;
    TConvertRowsSelectOptions Rows;
    TConvertMiscOptions Misc;
    TConvertItem Item;
};

// With no row window and no column selection, the item passes on the table source's own reader and
// the destination's writer unchanged.
TEST_F(ConvertItemTest, PrepareHandsOutTheModelsReaderAndWriter) {
    Misc.ErrorsToAllow = 7;
    Item.Prepare();
    EXPECT_EQ(Item.GetDataReader(), TableSource->GetRawReader());
    EXPECT_EQ(Item.GetDataWriter(), Dest->GetDBWriter());
    EXPECT_EQ(Item.GetErrorsToAllow(), 7);
    EXPECT_TRUE(Item.LoadsData());
    // LoadsData follows the current load type: no new Prepare is needed for it to turn false.
    Dest->SetLoadType("Struct Only");
    EXPECT_FALSE(Item.LoadsData());
}

TEST_F(ConvertItemTest, DatesAreDetectedFromTheColumnTheFieldReceives) {
    // The destination's first field receives the source's second column: the
    // dates, not the numbers.
    TableSource->AddSelectedColumn(1, "d");
    TableSource->AddSelectedColumn(0, "n");
    Dest->Refresh(); // the field kinds tell which fields take dates
    Dest->AddDestItem({"D", "auto detect", "", false});
    Dest->AddDestItem({"N", "", "", false});
    Item.Prepare();

    TSqliteDateFormatParser parser;
    // The expected layout is taken from the same parser on one value of each column, and the
    // ASSERT_NE makes sure detecting from the wrong column would fail the check.
    const std::string dates = parser.DetectColumnLayout({{"2024-03-02 10:11:12"}}, 0);
    const std::string numbers = parser.DetectColumnLayout({{"1"}}, 0);
    ASSERT_NE(dates, numbers);
    EXPECT_EQ(Dest->GetTableStruct().GetDateFormat("D"), dates);
}

TEST_F(ConvertItemTest, MoreSourceColumnsThanFieldsFail) {
    Use(*QuerySource);
    QuerySource->SetSql("select n, d, x from s");
    Dest->SetTable("two");
    EXPECT_EQ(MessageOf([&] { Convert(); }), "The destination table two has 2 columns for the 3 columns of "
                                             "select n, d, x from s.\r\n"
                                             "ReadColumnCount: 3 > WriteColumnCount: 2, "
                                             "SourceOptions.SelectedColumnCount: 3, "
                                             "SourceOptions.OriginColumnCount: 3. ");
    // Fewer is fine: the extra fields receive nothing.
    QuerySource->SetSql("select n from s");
    QuerySource->ClearColumnSelection();
    // The rows type is not Part, so all 10 rows of s are read.
    EXPECT_EQ(Convert().size(), 10u);
}

TEST_F(ConvertItemTest, RowsWindowOverKnownAndUnknownRowCounts) {
    struct TCase {
        std::string_view Type;
        int64_t Skip, Load;
        Strings Table,
            Pragma; // n of the table; cid (zero-based) of the pragma's rows
    };
    const Strings all = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    const Strings allCids = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // Traced: skip 2, load 3 over n 1..10 gives 3, 4, 5; skip 8, load 5 leaves only 9 and 10; load
    // 0 gives nothing. The rows type is matched whatever its case, and "All" or an empty type
    // ignores skip and load.
    const TCase cases[] = {
        {"Part", 2, 3, {"3", "4", "5"}, {"2", "3", "4"}},
        {"PART", 0, 2, {"1", "2"}, {"0", "1"}},
        {"part", 8, 5, {"9", "10"}, {"8", "9"}},
        {"part", 3, 0, {}, {}},
        {"All", 2, 3, all, allCids},
        {"", 2, 3, all, allCids},
    };
    for (const TCase& c : cases) {
        Rows.LoadRowsType = c.Type;
        Rows.SkipRows = c.Skip;
        Rows.LoadRows = c.Load;
        Use(*TableSource);
        EXPECT_EQ(Convert(), c.Table) << c.Type << " " << c.Skip << " " << c.Load;
        // A row window is built exactly when the selection is a part.
        EXPECT_EQ(Item.GetRowWindow() != nullptr, Rows.IsPart());

        // Nothing can count a pragma's rows: the window still skips and limits.
        Use(*QuerySource);
        // table_info returns one row for each of w's ten columns, so cid runs from 0 to 9 and the
        // same window gives the zero-based values.
        QuerySource->SetSql("pragma table_info(w)");
        QuerySource->ClearColumnSelection();
        QuerySource->AddSelectedColumn(0, "cid");
        Dest->SetTable("two");
        EXPECT_EQ(Convert(), c.Pragma) << c.Type << " " << c.Skip << " " << c.Load << " unknown count";
        // Puts t back for the next case's table-source read.
        Dest->SetTable("t");
    }
}

TEST_F(ConvertItemTest, SkippingEveryRowFailsUnlessTheSourceIsEmpty) {
    Rows.LoadRowsType = "Part";
    Rows.SkipRows = 10;
    Rows.LoadRows = 5;
    // Skipping all 10 rows of s is an error.
    EXPECT_EQ(MessageOf([&] { Convert(); }), "Error: Skip rows (10) >= Total rows (10)");
    TableSource->SetItemName("empty");
    // On the empty table the skip also covers every row (10 >= 0), but the error is not raised
    // there.
    EXPECT_EQ(Convert(), Strings{});
}

// In a folder of the destination database: tables of one name in two databases never share a file.
TEST_F(ConvertItemTest, RejectedRowFileIsNamedAfterTheDestinationTable) {
    // The file name is checked after a run, once the item has prepared its reader and destination.
    Convert();
    const std::string folder = TBadFileCreator::DatabaseFolderName(Dir.File("target.db"));
    // The folder begins with the database's file name and a dash; a file of the same name in
    // another directory gives a different folder.
    EXPECT_TRUE(folder.starts_with("target.db-")) << folder;
    EXPECT_NE(folder, TBadFileCreator::DatabaseFolderName(Dir.File("other/target.db")));
    EXPECT_EQ(Item.GetBadFileCreator().GetFileName(),
              GetDocumentsFolder() + "/Zandolin/" + folder + "/t_bad.csv");
}

TEST_F(ConvertItemTest, SetIntoOneTablePreparesTheDestinationOnce) {
    // Three items load into one table: only the first, with IsFirstItem set, refreshes the
    // destination; the later ones get back the same writer.
    Item.IsMultiItem = true;
    Dest->IsNTo1 = true;
    TDataWriter* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        Dest->IsFirstItem = i == 0;
        Dest->IsLastItem = i == 2;
        Item.Prepare();
        if (i == 0)
            first = Item.GetDataWriter();
        EXPECT_EQ(Item.GetDataWriter(), first);
    }
    EXPECT_EQ(Dest->Refreshes, 1);
}

// A destination that cannot be refreshed is refused before the refresh is planned: planning would
// have read the source and the saved state, and stopped first at the source table's missing key.
TEST_F(ConvertItemTest, RefreshIsRefusedBeforeItIsPlannedWhereItCannotBeMade) {
    const std::string other = Dir.File("other.db");
    // The attached file holds a table t with the same layout in the schema other, so the only
    // thing that differs is that the table is not in the main database.
    Target->Exec(
        {"attach database '" + other + "' as other", "create table other.t (N integer, D datetime, X text)"});
    Dest->SetSchema("other");
    Dest->SetLoadType("Refresh");
    EXPECT_EQ(MessageOf([&] { Item.Prepare(); }),
              "Refresh of other.t: a table of the attached database other cannot be refreshed (the state of "
              "a refresh and its swap of the whole table are kept in the main database only). Refresh it in "
              "a session whose destination is that database's file, or load it with Replace.");

    // The second refusal comes from the writer's kind: a SQL Server destination has no Refresh at
    // all.
    test::TestSqlServer server(
        test::FixtureText{"CREATE TABLE dbo.t (N int NULL, D datetime NULL, X nvarchar(20) NULL)\n"});
    const std::unique_ptr<test::TSide> sqlServer = test::SqlServerSide(server);
    TTableDestOptions dest(&sqlServer->Factory, &sqlServer->Convert);
    dest.SetSchema("dbo");
    dest.SetTable("t");
    dest.SetLoadType("Refresh");
    // The local destination outlives every later use of Item in this test.
    Item.DestOptions = &dest;
    EXPECT_EQ(MessageOf([&] { Item.Prepare(); }),
              "The load type Refresh writes into SQLite tables only, not into TMsSqlWriter.");
}

} // namespace
} // namespace zandolin
