/*
 * Tests the table destination options against a SQLite target whose table t holds one row. The
 * tests cover reading and writing the session-file section, including legacy key names and several
 * spellings of the field list. They also cover how Refresh and PrepareConvert read the table's
 * columns and choose the fields to write, and which writer PrepareConvert picks: the database
 * writer, or the SQL file writer when a script file is set. The Update and Upsert load types
 * require the update key among the written fields.
 */
#include "engine/UDBTableStruct.h"
#include "engine/UDBWriter.h"
#include "engine/USqlWriter.h"
#include "session/OptionsTestSupport.h"
#include "session/UTableDestOptions.h"
#include "support/TestCapture.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace zandolin {
namespace {

using test::MessageOf;

using Strings = std::vector<std::string>;

class TableDestOptionsTest : public testing::Test {
protected:
    // Registers the option classes once for the suite, before any options object is built.
    static void SetUpTestSuite() { test::TOptionsTestClasses::Register(); }

    void SetUp() override {
        Target = test::SqliteSide(Dir.File("target.db"));
        Target->Exec({"create table t (ID integer primary key, Name text, Born "
                      "date, Amount numeric)",
                      "insert into t values (1, 'Ann', '1990-01-02', 5)"});
    }

    std::unique_ptr<TTableDestOptions> NewOptions(std::string_view table = "t") {
        auto options = std::make_unique<TTableDestOptions>(&Target->Factory, &Target->Convert);
        options->SetTable(table);
        return options;
    }

    std::string RowsOfT() {
        return test::ScalarText(Target->Connection(), "select group_concat(ID || ':' || Name, ',') from t");
    }

    test::TTempDir Dir;
    std::unique_ptr<test::TSide> Target;
    test::TSessionFile File;
};

TEST_F(TableDestOptionsTest, SessionFileKeysAndLegacyNames) {
    // The old keys Schema and Table load into the new fields, and the numeric load type 2 reads as
    // Update. Saving writes DestSchema and DestTable but keeps LoadType as its number.
    File.Write("[Load]\r\nSchema=main\r\nTable=People\r\nLoadType=2\r\nUpdateKey=ID\r\n"
               "SaveToSqlFile=/tmp/out.sql\r\nSqlToSqlEncoding=UTF-8\r\n");
    auto options = NewOptions("");
    options->LoadFromFile(File.Path, "Load");
    EXPECT_EQ(options->GetSchema(), "main");
    EXPECT_EQ(options->GetTableOptions().DestSchema, "main");
    EXPECT_EQ(options->GetTable(), "People");
    EXPECT_EQ(options->GetLoadType(), "Update");
    EXPECT_EQ(options->GetUpdateKey(), "ID");
    EXPECT_EQ(options->GetSaveToSqlFile(), "/tmp/out.sql");
    EXPECT_EQ(options->GetSqlToSqlEncoding(), "UTF-8");

    options->SaveToFile(File.Path, "Load");
    EXPECT_EQ(File.Read("DestSchema"), "main");
    EXPECT_EQ(File.Read("DestTable"), "People");
    EXPECT_EQ(File.Read("LoadType"), "2");
    EXPECT_EQ(File.Read("UpdateKey"), "ID");
}

TEST_F(TableDestOptionsTest, FieldListsOfEverySpelling) {
    struct TCase {
        std::string_view Line;
        Strings Fields, DateFormats, NullValues;
    };
    // Entries are separated by | and their pieces by ;, a comma, # or *. Four pieces give name,
    // type, date format and null value, and three give name, type and null value. Empty formats
    // and nulls add nothing, and an empty DestFields line gives way to Fields.
    const TCase cases[] = {
        {"DestFields=ID;int;;|Born;date;yyyy-mm-dd;0000-00-00",
         {"ID", "Born"},
         {"Born=yyyy-mm-dd"},
         {"Born=0000-00-00"}},
        {"Fields=ID,int,none", {"ID"}, {}, {"ID=none"}},
        {"Fields=ID#int#|Name#text#-", {"ID", "Name"}, {}, {"Name=-"}},
        {"DestFields=\r\nFields=A*x*d/m/y*n|B*y**", {"A", "B"}, {"A=d/m/y"}, {"A=n"}},
    };
    for (const TCase& c : cases) {
        File.Write("[Load]\r\nDestTable=t\r\n" + std::string(c.Line) + "\r\n");
        auto options = NewOptions("");
        options->LoadFromFile(File.Path, "Load");
        EXPECT_EQ(options->DestFieldNames.Items(), c.Fields) << c.Line;
        EXPECT_EQ(options->DateFormats.Items(), c.DateFormats) << c.Line;
        EXPECT_EQ(options->NullValues.Items(), c.NullValues) << c.Line;
    }
}

// The second entry has only two pieces, so loading throws that message, and the entry parsed
// before it stays in the list.
TEST_F(TableDestOptionsTest, FieldEntryOfTwoPiecesStopsLoading) {
    File.Write("[Load]\r\nDestTable=t\r\nDestFields=ID;int;;|Name;text|Born;date;;\r\n");
    auto options = NewOptions("");
    EXPECT_EQ(MessageOf([&] { options->LoadFromFile(File.Path, "Load"); }),
              "TTableDestOptions.LoadFromFile, Parse Fields Error.");
    EXPECT_EQ(options->DestFieldNames.Items(), (Strings{"ID"}));
}

TEST_F(TableDestOptionsTest, SavedFieldsCarryTheirDatabaseTypes) {
    auto options = NewOptions();
    // The items are name, date format, null value and flag; the type that is saved comes from the
    // table's columns once Refresh has read them.
    options->AddDestItemFromFile({"Name", "", "", false});
    options->AddDestItemFromFile({"Born", "yyyy-mm-dd", "0000-00-00", false});
    options->Refresh();
    options->SaveToFile(File.Path, "Load");
    EXPECT_EQ(File.Read("DestFields"), "Name;text;;|Born;date;yyyy-mm-dd;0000-00-00");

    auto loaded = NewOptions("");
    loaded->LoadFromFile(File.Path, "Load");
    EXPECT_TRUE(loaded->IsSame(*options));
    // IsSame also compares the per-field null values, so one changed value makes the two models
    // differ.
    loaded->NullValues.SetValue("Born", "none");
    EXPECT_FALSE(loaded->IsSame(*options));
}

TEST_F(TableDestOptionsTest, RefreshReadsTheTableAndTheChosenFields) {
    auto options = NewOptions();
    // With no chosen fields PrepareConvert selects every column and records each column's database
    // type.
    options->PrepareConvert();
    EXPECT_EQ(options->GetTableStruct().GetSelectedColumns().Items(),
              (Strings{"ID", "Name", "Born", "Amount"}))
        << "without chosen fields every column is written, in table order";
    EXPECT_EQ(options->GetTableFieldTypes().Values("Born"), "date");
    EXPECT_EQ(options->GetDestDesc(), "DB: " + Dir.File("target.db") + ", Table: t");

    // InitDestItems fills the field list from the table's columns.
    options->InitDestItems();
    EXPECT_EQ(options->DestFieldNames.Items(), (Strings{"ID", "Name", "Born", "Amount"}));
    EXPECT_EQ(options->DateFormats.Items(), (Strings{"Born=auto detect"})) << "only date fields keep it";

    options->ClearDestItems();
    // Fields are written in the order added, not in table order, and the true flag of the fourth
    // piece puts ID in FlaggedFields.
    options->AddDestItem({"Name", "", "-", false});
    options->AddDestItem({"ID", "", "", true});
    options->PrepareConvert();
    const TDBTableStruct& tableStruct = options->GetTableStruct();
    EXPECT_EQ(tableStruct.GetSelectedColumns().Items(), (Strings{"Name", "ID"}));
    EXPECT_EQ(tableStruct.GetNullValue("Name"), "-");
    EXPECT_EQ(options->FlaggedFields.Items(), (Strings{"ID"}));
    // With no script file set, the data writer is the database writer.
    ASSERT_EQ(options->GetDataWriter(), options->GetDBWriter());
    EXPECT_EQ(options->GetDataWriter()->GetFieldNames().Items(), (Strings{"Name", "ID"}));
}

TEST_F(TableDestOptionsTest, ScriptFileTakesTheStatementsInsteadOfTheDatabase) {
    auto options = NewOptions();
    // A script file in the table options makes PrepareConvert pick the SQL file writer, and the
    // Replace load type makes the script start by deleting the table's rows.
    options->GetTableOptions().SaveToSqlFile = Dir.File("out.sql");
    options->GetTableOptions().SqlToSqlEncoding = "UTF-8";
    options->SetLoadType("Replace");
    options->PrepareConvert();
    TDataWriter* writer = options->GetDataWriter();
    ASSERT_EQ(writer, options->GetSqlFileWriter());
    writer->BeforeWork();
    writer->BeginRecord();
    const Strings row = {"7", "Bob", "2001-02-03", "4.5"};
    for (int i = 0; i < 4; ++i)
        writer->SetValue(i, row[i]);
    writer->Write();
    writer->AfterWork();
    // The row goes only to the file, so t still holds its one original row.
    EXPECT_EQ(RowsOfT(), "1:Ann") << "the database is not touched";
    std::ifstream file(Dir.File("out.sql"), std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // rfind from position 0 checks that the script begins with the delete followed by the insert
    // and its full column list.
    EXPECT_EQ(script.rfind("delete from [t];\ninsert into [t] ([ID],[Name],[Born],[Amount])", 0), 0u)
        << script;
    EXPECT_NE(script.find("'Bob'"), std::string::npos) << script;
}

TEST_F(TableDestOptionsTest, UpdateWithoutItsKeyAmongTheFieldsIsRefused) {
    // Both keyed load types refuse a field list that lacks the key: PrepareConvert throws, leaves
    // no writer and writes no row.
    for (std::string_view loadType : {"Update", "Upsert"}) {
        auto options = NewOptions();
        options->SetLoadType(loadType);
        options->SetUpdateKey("ID");
        options->AddDestItem({"Name", "", "", false});
        const std::string message = MessageOf([&] { options->PrepareConvert(); });
        EXPECT_NE(message.find("update key ID"), std::string::npos) << loadType << ": " << message;
        EXPECT_EQ(options->GetDataWriter(), nullptr) << loadType;
        EXPECT_EQ(RowsOfT(), "1:Ann");

        options->SetUpdateKey("id"); // named in any letter case once it is written
        options->AddDestItem({"ID", "", "", false});
        EXPECT_NO_THROW(options->PrepareConvert()) << loadType;
    }
}

TEST_F(TableDestOptionsTest, StructOnlyLoadsNoData) {
    auto options = NewOptions();
    EXPECT_TRUE(options->LoadsData());
    // The Struct Only load type turns LoadsData off, while the default load type loads data.
    options->SetLoadType("Struct Only");
    EXPECT_FALSE(options->LoadsData());
}

// A table that does not exist yet (a run creates it) reads as no columns; writing into it is refused.
TEST_F(TableDestOptionsTest, MissingTableHasNoColumnsAndTakesNoRows) {
    // Refresh on a missing table does not throw and leaves an empty column list; PrepareConvert
    // then fails with the database's own error text.
    auto options = NewOptions("nowhere");
    EXPECT_NO_THROW(options->Refresh());
    EXPECT_FALSE(options->TableExists());
    EXPECT_TRUE(options->GetTableFieldNames().IsEmpty());
    try {
        options->PrepareConvert();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "no such table: nowhere");
    }
    auto blank = NewOptions(" ");
    EXPECT_NO_THROW(blank->Refresh()) << "no table, nothing to read";
}

} // namespace
} // namespace zandolin
