/*
 * Tests TNToNItemMapOptions in "TableSetToTableSet" batch sessions. Each included TableMaps pair
 * sends one source table to one destination table, and each table's field map is kept in
 * FieldsMaps of the destination column options. NewBatch builds a session, selects every pair's
 * source name, sets the pairs and uses the Replace load type. The static helpers cast the
 * session's parts to the types being checked. The tests cover creating tables marked "To Be
 * Created" from a SQL Server source, with indexes made after the rows. They also cover a full run
 * repeated over the created tables, skipping excluded pairs, mapping by names when there is no
 * field map, and field maps that survive the session file.
 */
#include "base/UStrUtil.h"
#include "base/UTextFile.h"
#include "db/UDBDictionary.h"
#include "engine/UConvertItem.h"
#include "execute/UConvertSessionExecutor.h"
#include "execute/ULogConvertOutputer.h"
#include "platform/uni/UUniQuery.h"
#include "schema/UTableInfo.h"
#include "session/SessionTestSupport.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UNItemDestSetOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/UNToNItemMapOptions.h"
#include "session/USchemaChoiceOptions.h"
#include "session/USchemaContainOptions.h"
#include "session/UTableDestOptions.h"
#include "session/UTableItemMapDestColumnOptions.h"
#include "session/UTableSourceOptions.h"

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

// A batch session whose pairs are given as TableMaps entries.
class NToNItemMapOptionsTest : public test::SessionTest {
protected:
    // The source names of excluded pairs are selected too. GetItemCount counts only the included
    // pairs, so three pairs with one excluded give two items.
    std::unique_ptr<TConvertSession> NewBatch(std::string_view schema, const TItemMapItems& items) {
        auto session = Factory.NewSession(*TConvertTypeOptions::FromConvertType("TableSetToTableSet"));
        auto& choice = dynamic_cast<TSchemaChoiceOptions&>(SourceSet(*session).GetChoice());
        choice.GetSchemaOptions().SourceSchema = schema;
        for (const TItemMapItem& item : items)
            choice.GetItemsOptions().SelectedItems.Add(item.SourceName);
        // Replaces the whole list of pairs with the given one.
        Map(*session).GetItems() = items;
        // Replace lets a second run refill the tables without doubling their rows.
        Container(*session).GetBatchOptions().LoadType = "Replace";
        return session;
    }
    static TNItemSourceSetOptions& SourceSet(TConvertSession& session) {
        return dynamic_cast<TNItemSourceSetOptions&>(session.GetSourceSetOptions());
    }
    static TNToNItemMapOptions& Map(TConvertSession& session) {
        return dynamic_cast<TNToNItemMapOptions&>(session.GetItemMapOptions());
    }
    static TTableItemMapDestColumnOptions& DestColumns(TConvertSession& session) {
        return dynamic_cast<TTableItemMapDestColumnOptions&>(Map(session).GetDestColumns());
    }
    static TSchemaContainOptions& Container(TConvertSession& session) {
        return dynamic_cast<TSchemaContainOptions&>(
            dynamic_cast<TNItemDestSetOptions&>(session.GetDestSetOptions()).GetContainer());
    }
    static TTableDestOptions& Dest(TConvertSession& session) {
        return dynamic_cast<TTableDestOptions&>(session.GetDestSetOptions().GetDestOptions());
    }
    static TTableSourceOptions& Source(TConvertSession& session) {
        return dynamic_cast<TTableSourceOptions&>(session.GetSourceSetOptions().GetSourceOptions());
    }
    // Lists the tables found in the target under the empty schema name.
    Strings TargetTables() { return Target->Factory.GetDictionary()->GetTables("")->Items(); }

    TDBToDBSessionObjectFactory Factory;
};

TEST_F(NToNItemMapOptionsTest, CreatesTablesToBeCreatedFromSqlServerTables) {
    test::TestSqlServer server;
    UseSqlServerSource(server);
    // The lower-case "to be created" of the third pair is also taken as a table to create.
    auto session = NewBatch("dbo", {{true, "Customers", "To Be Created"},
                                    {false, "Orders", "To Be Created"},
                                    {true, "Order Lines", "to be created"}});
    ASSERT_EQ(session->GetItemCount(), 2);

    // The first ConfigOne creates Customers in the target, names its fields after the source
    // columns and marks the table as new.
    session->ConfigOne(0);
    EXPECT_TRUE(DestColumns(*session).GetIsNewTable());
    EXPECT_EQ(Dest(*session).GetTable(), "Customers");
    EXPECT_EQ(Dest(*session).DestFieldNames.Items(), (Strings{"CustomerId", "Full Name", "Email", "City",
                                                              "Country", "Credit", "IsActive", "CreatedAt"}));
    // The session's current item uses these destination options and is marked as one of many.
    EXPECT_EQ(session->GetItem().DestOptions, &Dest(*session));
    EXPECT_TRUE(session->GetItem().IsMultiItem);
    EXPECT_EQ(Target->Factory.GetDictionary()->GetTableInfo("", "Customers")->IndexFields.Count(), 0)
        << "indexes come after the rows";
    session->AfterConvertOne(0);
    // The second item is Order Lines, because the Orders pair is excluded.
    session->ConfigOne(1);
    EXPECT_EQ(Source(*session).GetTable(), "Order Lines");
    EXPECT_EQ(Dest(*session).GetTable(), "Order Lines");
    session->AfterConvertOne(1);

    // Orders was never created, since its pair is excluded.
    EXPECT_EQ(TargetTables(), (Strings{"Customers", "Order Lines"}));
    const auto customers = Target->Factory.GetDictionary()->GetTableInfo("", "Customers");
    // By this point AfterConvertOne has run for both items, and the City index of Customers
    // exists.
    EXPECT_GE(customers->IndexFields.IndexOfName("IX_Customers_City_Customers"), 0)
        << customers->IndexFields.Text();

    // Each created table gets a field map of all its columns.
    const TStringList& maps = DestColumns(*session).FieldsMaps;
    ASSERT_EQ(maps.Count(), 2);
    // Each entry of a created table's map is included, uses the same name on both sides, has no
    // date format and carries a flag of 0. There are six entries for the six columns of Order
    // Lines.
    EXPECT_EQ(maps.Values("Order Lines"),
              "-1;OrderId;OrderId;;0|-1;Line No;Line No;;0|-1;ProductId;ProductId;;0|"
              "-1;Quantity;Quantity;;0|-1;Unit Price;Unit Price;;0|"
              "-1;Discount;Discount;;0");
    EXPECT_EQ(SplitText(maps.Values("Customers"), '|').size(), 8u);

    // A second run finds the tables and fills them as the maps say.
    session->ConfigOne(0);
    // The table now exists, so it is not new, and its eight destination items and eight source
    // columns come from its stored map.
    EXPECT_FALSE(DestColumns(*session).GetIsNewTable());
    EXPECT_EQ(Dest(*session).GetDestItemCount(), 8);
    EXPECT_EQ(Source(*session).SelectedColumnCount(), 8);
}

TEST_F(NToNItemMapOptionsTest, ABatchRunFillsNewTablesAndRunsAgainOverThem) {
    test::TestSqlServer server;
    UseSqlServerSource(server);
    auto session = NewBatch("dbo", {{true, "Products", "To Be Created"},
                                    {true, "Order Lines", "to be created"},
                                    {true, "Events", "To Be Created"}});
    // Runs the session through the executor, writes the log to run.log, shows that log when any
    // item fails, and returns the number of rows copied.
    const auto run = [&] {
        TLogConvertOutputer outputer;
        outputer.FileName = File("run.log");
        TConvertSessionExecutor executor;
        executor.SetSession(session.get());
        executor.SetOutputer(&outputer);
        EXPECT_TRUE(executor.Execute());
        EXPECT_TRUE(executor.GetFailedItems().IsEmpty()) << ReadFileBytes(File("run.log"));
        return executor.GetTotalRecords();
    };
    // The 4 + 4 + 1000 rows are summed over the three tables.
    EXPECT_EQ(run(), 4 + 4 + 1000);
    EXPECT_EQ(TargetTables(), (Strings{"Events", "Order Lines", "Products"}));
    EXPECT_EQ(DestColumns(*session).FieldsMaps.Count(), 3);

    // Saved and run again: the tables exist now, are replaced, and are filled through their maps.
    session->Save(File("all.ula"));
    // The lambda captures session by reference, so the second run uses the session loaded from the
    // file.
    session = Factory.LoadSession(File("all.ula"));
    EXPECT_EQ(run(), 4 + 4 + 1000);
    TUniQuery query;
    query.SetConnection(&Target->Connection());
    query.SetSQL("select count(*), sum(Quantity) from [Order Lines]");
    query.Open();
    // Replace left 4 rows summing to 18. A second append would have given 8|36.
    EXPECT_EQ(query.Fields()[0].AsString() + "|" + query.Fields()[1].AsString(), "4|18");
}

TEST_F(NToNItemMapOptionsTest, SkipsExcludedPairsAndReadsStoredFieldMaps) {
    UseSqliteSource({"create table a (x integer, y text, z text)", "create table b (x integer)",
                     "create table c (k integer, v text)"});
    UseTarget({"create table a2 (x2 integer, y2 text)", "create table c (k integer, v text)"});
    // Pair b is excluded, and pair c has an empty destination name.
    auto session = NewBatch("", {{true, "a", "a2"}, {false, "b", "b"}, {true, "c", ""}});
    // x goes to x2, y is left out, and z goes to y2 with its flag set.
    DestColumns(*session).FieldsMaps.SetValue("a", "-1;x;x2;;0|0;y;;;0|-1;z;y2;;-1");
    DestColumns(*session).FieldsMaps.SetValue("c", "-1;k;k;;0|-1;v;v;;0");
    EXPECT_EQ(session->GetItemCount(), 2);

    session->ConfigOne(0);
    // The source columns and destination fields follow the map: x and z go to x2 and y2, and only
    // y2 is flagged.
    EXPECT_EQ(Source(*session).GetSelectedColumnNames().Items(), (Strings{"x", "z"}));
    EXPECT_EQ(Dest(*session).DestFieldNames.Items(), (Strings{"x2", "y2"}));
    EXPECT_EQ(Dest(*session).FlaggedFields.Items(), (Strings{"y2"}));

    session->ConfigOne(1); // an empty destination name is the source's own
    EXPECT_EQ(Source(*session).GetTable(), "c");
    EXPECT_EQ(Dest(*session).GetTable(), "c");
    EXPECT_FALSE(DestColumns(*session).GetIsNewTable());
    // Index 2 lies past the two included pairs and throws.
    EXPECT_THROW(session->ConfigOne(2), Exception);

    // An existing table without a map is mapped by names, then by the order of what is left: x2 and
    // y2 take x and y by position, z finds no column left.
    DestColumns(*session).FieldsMaps.Clear();
    try {
        session->ConfigOne(0);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "The destination table a2 has no column for the source columns z");
    }
    session->ConfigOne(1);
    // Configuring c without a map stores a map for it built from the matching names k and v.
    EXPECT_EQ(DestColumns(*session).FieldsMaps.Values("c"), "-1;k;k;;0|-1;v;v;;0");
}

TEST_F(NToNItemMapOptionsTest, PairsAndFieldMapsRoundTripThroughTheSessionFile) {
    UseSqliteSource({"create table [a b] (x integer)", "create table c (x integer)"});
    // "a b" is to be created, and c goes to d.
    auto session = NewBatch("", {{true, "a b", "To Be Created"}, {true, "c", "d"}});
    DestColumns(*session).FieldsMaps.SetValue("a b", "-1;x;x;;0");
    DestColumns(*session).FieldsMaps.SetValue("c", "-1;x;x;yyyy-mm-dd;-1");
    const std::string path = File("batch.ula");
    session->Save(path);
    TMyIniFile ini{path};
    // TableMaps joins the pairs with ";" and "|". FieldsMaps is a comma list in which the line
    // holding a blank is quoted.
    EXPECT_EQ(ini.ReadString("Load", "TableMaps", ""), "-1;a b;To Be Created|-1;c;d");
    EXPECT_EQ(ini.ReadString("Load", "FieldsMaps", ""), "\"a b=-1;x;x;;0\",c=-1;x;x;yyyy-mm-dd;-1");

    auto loaded = Factory.LoadSession(path);
    EXPECT_EQ(Map(*loaded).GetItems(), Map(*session).GetItems());
    EXPECT_TRUE(loaded->IsSame(*session));
    // Changing one field map makes IsSame false, so IsSame also compares the field maps.
    DestColumns(*loaded).FieldsMaps.SetValue("c", "-1;x;x;;0");
    EXPECT_FALSE(loaded->IsSame(*session));

    // Older files: "#" for ";", excluded entries dropped on reading.
    ini.WriteString("Load", "TableMaps", "-1#a b#To Be Created|0#x#x|-1#c#d");
    loaded = Factory.LoadSession(path);
    EXPECT_EQ(Map(*loaded).GetItems(), Map(*session).GetItems());
}

TEST_F(NToNItemMapOptionsTest, FieldMapsOfAnyColumnNameSurviveTheSessionFile) {
    UseSqliteSource({"create table a (x integer)"});
    auto session = NewBatch("", {{true, "a", "a"}});
    TStringList& maps = DestColumns(*session).FieldsMaps;
    // The column names hold commas, quotes and equals signs, one map key holds a comma, and
    // another key is quoted with an empty map. Each one must come back exactly after saving and
    // loading.
    maps.SetValue("a", "-1;x,y;x, y;;0|-1;say \"hi\";\"q\";yyyy\"-\"mm;-1");
    maps.SetValue("b,c", "-1;=;a=b;;0");
    maps.SetValue("\"d\"", "");
    const std::string path = File("names.ula");
    session->Save(path);
    EXPECT_EQ(DestColumns(*Factory.LoadSession(path)).FieldsMaps.Items(), maps.Items());

    // Stored FieldsMaps texts written by hand, each with the lines it should read as. Both an
    // empty value and a pair of quotes give no lines.
    const struct {
        std::string_view Stored;
        std::vector<std::string> Lines;
    } handWritten[] = {
        {"", {}},
        {"\"\"", {}},
        {"a b=-1;x;x;;0", {"a b=-1;x;x;;0"}},                                // blanks stay in the line
        {"\"t=-1;a;a2;;0|0;b;;;0\"", {"t=-1;a;a2;;0|0;b;;;0"}},              // one quoted line
        {"\"a b=-1#x#x##0\",c=-1#y#y##0", {"a b=-1;x;x;;0", "c=-1;y;y;;0"}}, // "#" for ";"
    };
    for (const auto& c : handWritten) {
        TMyIniFile(path).WriteString("Load", "FieldsMaps", c.Stored);
        EXPECT_EQ(DestColumns(*Factory.LoadSession(path)).FieldsMaps.Items(), c.Lines) << c.Stored;
    }
}

// With its only pair excluded, the session has no included pair at index 0, so GetOriginIndex(0)
// throws a message naming the method and the index.
TEST_F(NToNItemMapOptionsTest, OriginIndexOfAPairBeyondTheIncludedOnes) {
    UseSqliteSource({"create table a (x integer)"});
    auto session = NewBatch("", {{false, "a", "a"}});
    try {
        Map(*session).GetOriginIndex(0);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TNToNItemMapOptions.GetOriginIndex(0)");
    }
}

} // namespace
} // namespace zandolin
