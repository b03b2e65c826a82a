/*
 * Tests the table source options over a SQLite source table t that has twelve rows and columns a,
 * b and c. The model keeps a table, a schema, a views flag, a mapping flag and a selection:
 * zero-based column numbers in Columns beside their names in SelectedColumnNames. The session file
 * stores the numbers one-based and accepts legacy keys. PrepareConvert reads the table's columns
 * and a sample of rows, reconciles the selection with them and configures one database reader,
 * whose select lists the chosen columns in the chosen order. A last suite runs the same path on
 * SQL Server.
 */
#include "engine/UDBReader.h"
#include "engine/UTableStruct.h"
#include "session/OptionsTestSupport.h"
#include "session/UTableSourceOptions.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

Strings Items(const TStringList& list) {
    return list.Items();
}

// Every row the reader yields from Open on, values joined by "|".
Strings ReadAll(TDataReader& reader) {
    // One string is reused for every value, and Close runs after the last row even when the reader
    // yields none.
    Strings rows;
    std::string text;
    for (reader.Open(); reader.HasNext(); reader.Next()) {
        std::string row;
        for (int i = 0; i < reader.GetColumnCount(); ++i) {
            reader.GetValue(i, text);
            // The separator goes before every value except the first, giving for example "c1|1".
            row += (i ? "|" : "") + text;
        }
        rows.push_back(row);
    }
    reader.Close();
    return rows;
}

class TableSourceOptionsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { test::TOptionsTestClasses::Register(); }

    void SetUp() override {
        Source = test::SqliteSide(Dir.File("source.db"));
        Source->Exec({"create table t (a integer, b text, c text)",
                      "with recursive s(x) as (select 1 union all select x + 1 from s where x < 12) "
                      "insert into t select x, 'b' || x, 'c' || x from s"});
    }

    std::unique_ptr<TTableSourceOptions> NewOptions(std::string_view table = "t") {
        auto options = std::make_unique<TTableSourceOptions>(&Source->Factory, &Source->Convert);
        options->SetItemName(table);
        return options;
    }

    test::TTempDir Dir;
    std::unique_ptr<test::TSide> Source;
    test::TSessionFile File;
};

TEST_F(TableSourceOptionsTest, SessionFileKeysRoundTrip) {
    auto options = NewOptions("Orders");
    options->SetSchema("sales");
    options->SetShowViews(true);
    options->MapColumns = true;
    // AddSelectedColumn pairs a zero-based column number with its name.
    options->AddSelectedColumn(0, "Id");
    options->AddSelectedColumn(2, "Total");
    options->SaveToFile(File.Path, "Load");

    EXPECT_EQ(File.Read("Columns"), "1|3"); // one-based on disk
    EXPECT_EQ(File.Read("SelectedColumnNames"), "Id|Total");
    EXPECT_EQ(File.Read("MapColumns"), "1");
    EXPECT_EQ(File.Read("SourceSchema"), "sales");
    EXPECT_EQ(File.Read("ShowViews"), "1");
    EXPECT_EQ(File.Read("SourceTable"), "Orders");

    auto loaded = NewOptions("");
    loaded->LoadFromFile(File.Path, "Load");
    // Loading subtracts one again, so 1|3 becomes 0 and 2.
    EXPECT_EQ(Items(loaded->Columns), (Strings{"0", "2"}));
    EXPECT_EQ(loaded->GetTable(), "Orders");
    EXPECT_EQ(loaded->GetTableOptions().SourceSchema, "sales") << "the table model keeps a copy";
    // The comparison is checked in both directions.
    EXPECT_TRUE(loaded->IsSame(*options));
    EXPECT_TRUE(options->IsSame(*loaded));
}

TEST_F(TableSourceOptionsTest, LegacyKeysLoadAndSaveUnderTheirNewNames) {
    // Schema and Table are the legacy keys; saving writes them as SourceSchema and SourceTable.
    File.Write("[Load]\r\nSchema=dbo\r\nTable=Customers\r\nColumns=1|3\r\nMapColumns=1\r\n");
    auto options = NewOptions("");
    options->LoadFromFile(File.Path, "Load");
    EXPECT_EQ(options->GetSchema(), "dbo");
    EXPECT_EQ(options->GetTable(), "Customers");
    EXPECT_EQ(Items(options->Columns), (Strings{"0", "2"}));
    EXPECT_TRUE(options->SelectedColumnNames.IsEmpty()) << "a missing key keeps the list as it was";

    options->SaveToFile(File.Path, "Load");
    EXPECT_EQ(File.Read("SourceSchema"), "dbo");
    EXPECT_EQ(File.Read("SourceTable"), "Customers");
    EXPECT_EQ(File.Read("Columns"), "1|3");
}

TEST_F(TableSourceOptionsTest, UnloadSectionsListTheColumnsByName) {
    // In an Unload section, UnloadFields lists quoted names and sets UnloadFieldsByName; the
    // section name "UNLOAD" still matches [Unload].
    File.Write("[Unload]\r\nTable=t\r\nUnloadFields=\"c\",\"a\"\r\n");
    auto options = NewOptions("");
    options->LoadFromFile(File.Path, "UNLOAD");
    EXPECT_TRUE(options->UnloadFieldsByName);
    EXPECT_EQ(Items(options->GetSelectedColumnNames()), (Strings{"c", "a"}));

    // The newer key wins and does not mark the names; a "Load" section never reads either key.
    File.Write("[Unload]\r\nTable=t\r\nSelectedFields=b\r\nUnloadFields=a\r\n");
    auto selected = NewOptions("");
    selected->LoadFromFile(File.Path, "Unload");
    EXPECT_FALSE(selected->UnloadFieldsByName);
    EXPECT_EQ(Items(selected->SelectedColumnNames), (Strings{"b"}));
    File.Write("[Load]\r\nTable=t\r\nUnloadFields=a\r\n");
    auto load = NewOptions("");
    load->LoadFromFile(File.Path, "Load");
    EXPECT_TRUE(load->SelectedColumnNames.IsEmpty());
}

TEST_F(TableSourceOptionsTest, IsSameComparesEveryStoredValue) {
    auto base = NewOptions("Orders");
    base->AddSelectedColumn(1, "b");
    // Each change alters one stored value of an otherwise equal model, some only in letter case,
    // and each one must make IsSame false.
    const std::pair<std::string_view, std::function<void(TTableSourceOptions&)>> changes[] = {
        {"table case", [](TTableSourceOptions& o) { o.SetItemName("orders"); }},
        {"schema", [](TTableSourceOptions& o) { o.SetSchema("other"); }},
        {"views", [](TTableSourceOptions& o) { o.SetShowViews(true); }},
        {"mapping", [](TTableSourceOptions& o) { o.MapColumns = true; }},
        {"columns", [](TTableSourceOptions& o) { o.Columns.SetStrings(0, "2"); }},
        {"names", [](TTableSourceOptions& o) { o.SelectedColumnNames.SetStrings(0, "B"); }},
    };
    for (const auto& [what, change] : changes) {
        auto other = NewOptions("Orders");
        other->AddSelectedColumn(1, "b");
        EXPECT_TRUE(other->IsSame(*base)) << what;
        change(*other);
        EXPECT_FALSE(other->IsSame(*base)) << what;
    }
}

TEST_F(TableSourceOptionsTest, SelectStatementsQuoteTheSqlServerWay) {
    TDBObjectFactory factory("MsSql"); // not connected: statements need only the dialect
    TDBConvertObjectFactory convert;
    // The convert factory gets the unconnected MsSql connection, which gives it the dialect used
    // for quoting.
    convert.SetConnection(factory.GetConnection());
    TTableSourceOptions options(&factory, &convert);
    EXPECT_EQ(options.GetSchema(), "dbo") << "a new model starts on the default schema";
    options.SetItemName("t");
    // OriginColumns is set by hand here, because no sample is read.
    options.OriginColumns = TStringList{"a", "b", "c"};
    options.AddSelectedColumn(2, "c");
    options.AddSelectedColumn(0, "a");

    // The same reader object is configured twice: the data and sample configurations each rewrite
    // its Sql.
    auto& reader = static_cast<TDBReader&>(*options.GetDataReader());
    options.ConfigDataReader();
    // Columns appear in the order they were added, not in table order, and the table is qualified
    // by the default schema dbo.
    EXPECT_EQ(reader.Sql, "select [c],[a] from [dbo].[t]");
    EXPECT_EQ(reader.SourceKind, "Table");
    EXPECT_EQ(reader.TableName, "t");
    options.ConfigSampleReader();
    EXPECT_EQ(reader.Sql, "select * from [dbo].[t]");

    // A blank schema drops the qualifier, and a table name containing a blank is still bracketed
    // as a whole.
    options.SetSchema(" ");
    options.SetItemName("Order Lines");
    EXPECT_EQ(options.GetSelectSql(), "select [c],[a] from [Order Lines]");

    // With no OriginColumns and nothing selected, ConfigDataReader throws instead of building a
    // select with no column.
    TTableSourceOptions unread(&factory, &convert); // its sample gave no columns
    unread.SetItemName("t");
    try {
        unread.ConfigDataReader();
        ADD_FAILURE() << "a select of no column was configured";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "No column of [dbo].[t] to read: the table's columns could not be read, "
                                   "or none is selected.");
    }
}

TEST_F(TableSourceOptionsTest, PrepareReadsSampleAndSelectsColumnsInOrder) {
    auto options = NewOptions();
    // The selection is c, then a.
    options->AddSelectedColumn(2, "c");
    options->AddSelectedColumn(0, "a");
    options->PrepareConvert();

    EXPECT_EQ(Items(options->OriginColumns), (Strings{"a", "b", "c"}));
    ASSERT_EQ(options->SampleRows.size(), 10u) << "12 rows, sample of 10";
    EXPECT_EQ(options->SampleRows[9], (Strings{"10", "b10", "c10"}));
    EXPECT_EQ(Items(options->GetTableStruct()->GetSelectedColumns()), (Strings{"c", "a"}));
    // Selected sample rows keep the selection order, so row one gives c1 before 1.
    EXPECT_EQ(options->GetSelectedSampleRows()[0], (Strings{"c1", "1"}));

    TDataReader* reader = options->GetDataReader();
    EXPECT_EQ(reader, options->GetRawReader()) << "the statement selects; no wrapper";
    // The reader returns all twelve rows, not only the ten of the sample.
    Strings rows = ReadAll(*reader);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0], "c1|1");
    EXPECT_EQ(options->GetSourceDesc(), "DB: " + Dir.File("source.db") + ", Table: t");
}

TEST_F(TableSourceOptionsTest, EmptyTableStillNamesItsColumns) {
    Source->Exec({"create table empty (x integer, y text)"});
    auto options = NewOptions("empty");
    // The column names come from the table even though the sample reads no rows.
    options->PrepareConvert();
    EXPECT_EQ(Items(options->OriginColumns), (Strings{"x", "y"}));
    EXPECT_TRUE(options->SampleRows.empty());
    EXPECT_EQ(Items(options->SelectedColumnNames), (Strings{"x", "y"})) << "nothing selected: all columns";
}

TEST_F(TableSourceOptionsTest, SelectionBeyondTheColumnsIsDroppedForAllColumns) {
    // Columns 1|3 loads as 0 and 2. Dropping c afterwards leaves column 2 beyond the table, and
    // the whole selection is then replaced by every remaining column, a and b.
    File.Write("[Load]\r\nSourceTable=t\r\nColumns=1|3\r\nSelectedColumnNames=a|c\r\nMapColumns=1\r\n");
    auto options = NewOptions("");
    options->LoadFromFile(File.Path, "Load");
    Source->Exec({"alter table t drop column c"});
    options->PrepareConvert();
    EXPECT_EQ(Items(options->Columns), (Strings{"0", "1"}));
    EXPECT_EQ(Items(options->SelectedColumnNames), (Strings{"a", "b"}));
    // The reader follows the new selection, so its first row is 1|b1.
    EXPECT_EQ(ReadAll(*options->GetDataReader())[0], "1|b1");
}

// A hand-edited column number below 1, or no number, stands for no column (-1), also the smallest
// integer, which must not wrap round to the largest; a table source refuses to select no column.
TEST_F(TableSourceOptionsTest, ColumnNumbersBelowOneReadAsNoColumn) {
    // Each list gives a negative number, 2, 0 and a non-number; only 2 names a real column, and it
    // reads as 1.
    for (std::string_view numbers : {"-4|2|0|x", "-2147483648|2|0|x"}) {
        SCOPED_TRACE(numbers);
        File.Write("[Load]\r\nSourceTable=t\r\nColumns=" + std::string(numbers) + "\r\nMapColumns=1\r\n");
        auto options = NewOptions("");
        options->LoadFromFile(File.Path, "Load");
        EXPECT_EQ(Items(options->Columns), (Strings{"-1", "1", "-1", "-1"}));
        EXPECT_THROW(options->PrepareConvert(), Exception);
    }
}

TEST_F(TableSourceOptionsTest, MissingTableFailsWithTheDatabaseError) {
    auto options = NewOptions("nowhere");
    // The database's error for a missing table comes out of PrepareConvert as an Exception.
    EXPECT_THROW(options->PrepareConvert(), Exception);
}

// The source side as it is in production: SQL Server through the real driver.
class TableSourceOptionsSqlServerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { test::TOptionsTestClasses::Register(); }
};

TEST_F(TableSourceOptionsSqlServerTest, PrepareOnSqlServerTable) {
    test::TestSqlServer server;
    auto source = test::SqlServerSide(server);
    TTableSourceOptions options(&source->Factory, &source->Convert);
    // GetSchemaOptions lists the database's tables, and Customers must be among them.
    EXPECT_TRUE(options.GetSchemaOptions().Tables.Contains("Customers"));
    options.SetItemName("Customers");
    // Column numbers are zero-based, so 3 and 1 are the fourth and second columns, and a name
    // containing a blank is used as it stands.
    options.AddSelectedColumn(3, "City");
    options.AddSelectedColumn(1, "Full Name");
    options.PrepareConvert();

    // OriginColumns holds the table's names as read, so position 1 shows that the number matches
    // the name.
    EXPECT_EQ(options.OriginColumns[1], "Full Name");
    EXPECT_EQ(options.SampleRows.size(), 5u);
    // The table struct keeps the server's own type name for each column.
    EXPECT_EQ(options.GetTableStruct()->GetDBType("Credit"), "money");
    auto& reader = static_cast<TDBReader&>(*options.GetDataReader());
    EXPECT_EQ(reader.Sql, "select [City],[Full Name] from [dbo].[Customers]");
    Strings rows = ReadAll(reader);
    ASSERT_EQ(rows.size(), 5u);
    // Accented text arrives intact through the driver.
    EXPECT_EQ(rows[0], "Genève|Zoë Lefèvre");
    // On SQL Server the description names the database and qualifies the table with its schema.
    EXPECT_EQ(options.GetSourceDesc(), "DB: " + server.Database() + ", Table: dbo.Customers");
}

} // namespace
} // namespace zandolin
