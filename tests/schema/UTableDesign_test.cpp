/*
 * Tests TTableDesign, the editable model of a table's columns, indexes and foreign keys. A design
 * is filled from a column list or from a TTableInfo, edited row by row, validated, and gathered
 * back into a TTableInfo. The fixture binds each design to a SQLite table creator in SetUp, and
 * name length limits follow the creator, as the test that swaps in the SQL Server one shows. The
 * last test hands a gathered table to that creator and checks the SQL it builds.
 */
#include "plugins/mssql/UMsSqlTableCreator.h"
#include "plugins/sqlite/USqliteTableCreator.h"
#include "schema/TableCreatorTestSupport.h"
#include "schema/UTableDesign.h"
#include "schema/UTableInfo.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

// Sets only name and type; every other flag keeps TColumnDesign's defaults, so tests set keys and
// defaults explicitly.
TColumnDesign Column(std::string name, std::string type) {
    TColumnDesign column;
    column.Name = std::move(name);
    column.FieldType = std::move(type);
    return column;
}

// Projects the names in column order so a whole fill can be checked with one comparison.
Strings Names(const TTableDesign& design) {
    Strings names;
    for (const TColumnDesign& column : design.Columns)
        names.push_back(column.Name);
    return names;
}

Strings Types(const TTableDesign& design) {
    Strings types;
    for (const TColumnDesign& column : design.Columns)
        types.push_back(column.FieldType);
    return types;
}

class TableDesignTest : public testing::Test {
protected:
    // Every test starts with the SQLite creator bound; a test needing another creator's limits
    // rebinds it.
    void SetUp() override { Design.SetTableCreator(&Creator); }

    // The returned reference points into Columns and stays valid only until the vector next grows,
    // so callers use it at once.
    TColumnDesign& AddColumn(std::string name, std::string type) {
        Design.Columns.push_back(Column(std::move(name), std::move(type)));
        return Design.Columns.back();
    }

    // Declared before Design, so it is destroyed after it and the pointer the design holds never
    // outlives it.
    TSqliteTableCreator Creator;
    TTableDesign Design;
};

TEST_F(TableDesignTest, FillingCleansNamesMakesThemUniqueAndTypesTheUntyped) {
    // "Order Id" and "Order-Id" both clean to Order_Id, so the later one gets _001; brackets and
    // the dotted prefix are stripped, and the untyped [Name] receives NVARCHAR(255).
    Design.FillFromColumns(TStringList{"Order Id=INTEGER", "[Name]", "Order-Id=TEXT", "a.b.Note=CLOB"});
    EXPECT_EQ(Names(Design), (Strings{"Order_Id", "Name", "Order_Id_001", "Note"}));
    EXPECT_EQ(Types(Design), (Strings{"INTEGER", "NVARCHAR(255)", "TEXT", "CLOB"}));
}

// With a 128-character limit, the first 130-character name is cut to 128, and its duplicates are
// cut to 124 so that the four characters of _001 still fit. The second "c" becomes c_001, so the
// given c_001 clashes and becomes c_001_001.
TEST_F(TableDesignTest, UniqueNamesCutToTheLimitAndCountOnFromTheCutOffNumber) {
    TMsSqlTableCreator server; // names of at most 128 characters
    Design.SetTableCreator(&server);
    const std::string longName(130, 'x');
    Design.FillFromColumns(TStringList{longName, longName, longName, "c", "c", "c_001=int"});
    const std::string stem(124, 'x');
    EXPECT_EQ(Names(Design),
              (Strings{std::string(128, 'x'), stem + "_001", stem + "_002", "c", "c_001", "c_001_001"}));
}

// Forcing a mode overwrites every type, but the filled types are kept aside, so AutoDetect
// restores them, including the default given to the untyped c.
TEST_F(TableDesignTest, FieldTypeModeSetsEveryTypeAndAutoDetectRestoresTheFilledOnes) {
    Design.FillFromColumns(TStringList{"a=INTEGER", "b=DATE", "c"});
    Design.ApplyFieldTypeMode("clob");
    EXPECT_EQ(Types(Design), (Strings{"clob", "clob", "clob"}));
    Design.ApplyFieldTypeMode(TTableDesign::AutoDetect);
    EXPECT_EQ(Types(Design), (Strings{"INTEGER", "DATE", "NVARCHAR(255)"}));
}

TEST_F(TableDesignTest, ClearingNotNullClearsKeyAndAutoIncrement) {
    TColumnDesign& id = AddColumn("Id", "INTEGER");
    id.NotNull = id.PrimaryKey = id.Identity = true;
    // Turning NotNull off also drops PrimaryKey and Identity; turning it back on is checked only
    // for NotNull itself.
    Design.SetNotNull(0, false);
    EXPECT_FALSE(Design.Columns[0].PrimaryKey);
    EXPECT_FALSE(Design.Columns[0].Identity);
    Design.SetNotNull(0, true);
    EXPECT_TRUE(Design.Columns[0].NotNull);
}

TEST_F(TableDesignTest, InsertGoesAfterTheRowOrAtTheTopAndDeleteIgnoresRowsThatAreNotThere) {
    // On an empty design any row inserts at index 0; afterwards a column goes right after the
    // given row, and a row past the end counts as the last.
    EXPECT_EQ(Design.InsertColumn(5), 0);
    Design.Columns[0].Name = "a";
    EXPECT_EQ(Design.InsertColumn(0), 1);
    EXPECT_EQ(Design.InsertColumn(99), 2) << "beyond the last counts as the last";
    // Row 7 does not exist, so nothing is removed and the size stays 3.
    Design.DeleteColumn(7);
    EXPECT_EQ(Design.Columns.size(), 3u);
    // Removing row 0 takes out "a" and leaves the two unnamed inserted columns.
    Design.DeleteColumn(0);
    EXPECT_EQ(Names(Design), (Strings{"", ""}));
}

TEST_F(TableDesignTest, ValidationReportsTheFirstProblemWithItsPlace) {
    struct Case {
        const char* Table;
        std::vector<TColumnDesign> Columns;
        std::vector<TIndexDesign> Indexes;
        TDesignProblem::TPlace Place;
        // Zero-based row of the offending entry, or -1 when the table as a whole is at fault; the
        // messages count rows from 1, so Row 1 reads "Row: 2".
        int Row;
        TDesignProblem::TCell Cell;
        std::string Message;
    };
    const TColumnDesign id = Column("ID", "INTEGER");
    const std::vector<Case> cases = {
        {"  ", {id}, {}, TDesignProblem::dpTableName, -1, TDesignProblem::dcName, "Please input Table Name"},
        {"a(b)",
         {id},
         {},
         TDesignProblem::dpTableName,
         -1,
         TDesignProblem::dcName,
         "Table Name can not contain char \" ( )  \"."},
        {"T", {}, {}, TDesignProblem::dpColumns, -1, TDesignProblem::dcName, "No Field, Please add"},
        {"T",
         {id, Column(" ", "TEXT")},
         {},
         TDesignProblem::dpColumns,
         1,
         TDesignProblem::dcName,
         "Please input Field Name, Row: 2"},
        {"T",
         {Column("a b", "TEXT")},
         {},
         TDesignProblem::dpColumns,
         0,
         TDesignProblem::dcName,
         "Field Name can not contain char \"    \". Row: 1"},
        {"T",
         {Column("a", " ")},
         {},
         TDesignProblem::dpColumns,
         0,
         TDesignProblem::dcType,
         "Please select Data Type, Row: 1"},
        {"T",
         {id, Column("id", "TEXT")},
         {{"i x", "id"}},
         TDesignProblem::dpIndexes,
         0,
         TDesignProblem::dcName,
         "Index Name can not contain char \"    \". Row: 1"},
        {"T",
         {id, Column(" ID ", "TEXT")},
         {},
         TDesignProblem::dpColumns,
         1,
         TDesignProblem::dcName,
         "Duplicate column name \"ID\" at row 1 and row 2"},
        {"T",
         {id},
         {{"", "ID"}},
         TDesignProblem::dpIndexes,
         0,
         TDesignProblem::dcName,
         "Please input Index Name, Row: 1"},
        {"T",
         {id},
         {{"ix", " "}},
         TDesignProblem::dpIndexes,
         0,
         TDesignProblem::dcType,
         "Please input Columns, Row: 1"},
        {"T",
         {id},
         {{"ix", "ID"}, {"ix ", "ID"}},
         TDesignProblem::dpIndexes,
         1,
         TDesignProblem::dcName,
         "Duplicate index name \"ix\" at row 1 and row 2"},
    };
    // Each case overwrites both Columns and Indexes so nothing carries over from the previous case
    // in the shared fixture.
    for (const Case& c : cases) {
        Design.Columns = c.Columns;
        Design.Indexes = c.Indexes;
        std::optional<TDesignProblem> problem = Design.Validate(c.Table);
        ASSERT_TRUE(problem.has_value()) << c.Message;
        EXPECT_EQ(problem->Message, c.Message);
        EXPECT_EQ(problem->Place, c.Place) << c.Message;
        EXPECT_EQ(problem->Row, c.Row) << c.Message;
        EXPECT_EQ(problem->Cell, c.Cell) << c.Message;
    }
    // Duplicate checks trim names but keep case, so " ID " clashed with ID above while ID and id
    // here are distinct.
    Design.Columns = {id, Column("id", "TEXT")};
    Design.Indexes = {{"ix", "id"}};
    EXPECT_FALSE(Design.Validate("T").has_value()) << "ID and id are two names";
}

// Validate both reports and edits: it clears the key it rejects, so a second call on the same
// design finds nothing.
TEST_F(TableDesignTest, AKeyOnAnUnkeyableTypeIsReportedAndTakenOff) {
    AddColumn("Body", "blob").PrimaryKey = true;
    std::optional<TDesignProblem> problem = Design.Validate("T");
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->Message, "can not set primary key to data type blob");
    EXPECT_FALSE(Design.Columns[0].PrimaryKey);
    EXPECT_FALSE(Design.Validate("T").has_value());
}

TEST_F(TableDesignTest, TableInfoRoundTripsThroughTheDesign) {
    auto source =
        test::MakeTable("Orders", {{"Id", "INTEGER", "", true, true},
                                   {"Stamp", "DATETIME", "(datetime('now','localtime'))", false, false, true},
                                   {"Note", "", "n/a"}});
    // Flags are stored as -1 for true and 0 for false, the same encoding the gathered NotNulls are
    // expected to use.
    source->NotNulls.SetValue("Id", "-1");
    test::AddIndex(*source, "ix_note", "Note,Stamp", "NON_UNIQUE");
    test::AddIndex(*source, "ux_stamp", "Stamp", "UNIQUE");
    Design.FillFromTableInfo(*source);
    ASSERT_EQ(Design.Indexes.size(), 2u);
    EXPECT_EQ(Design.Indexes[0].Kind, "NON_UNIQUE");
    EXPECT_EQ(Design.Indexes[1].Kind, "UNIQUE");
    // Spaces are edited in around the comma to show that Gather writes the list back as
    // Note,Stamp.
    Design.Indexes[0].Columns = "Note , Stamp";

    // The padded name shows that Gather trims the table name.
    std::unique_ptr<TTableInfo> info = Design.Gather("", "  Orders ");
    EXPECT_EQ(info->TableName, "Orders");
    EXPECT_EQ(info->FieldNames.Items(), (Strings{"Id", "Stamp", "Note"}));
    // Note had no type in the source, so it comes back with the design's default NVARCHAR(255).
    EXPECT_EQ(info->FieldTypes.Items(), (Strings{"Id=INTEGER", "Stamp=DATETIME", "Note=NVARCHAR(255)"}));
    EXPECT_EQ(info->NotNulls.Items(), (Strings{"Id=-1", "Stamp=0", "Note=0"}));
    EXPECT_TRUE(info->IsPrimaryKey("Id") && info->IsIdentity("Id"));
    EXPECT_TRUE(info->IsDefaultExpression("Stamp")) << "a function default stays a function";
    EXPECT_FALSE(info->IsDefaultExpression("Note"));
    EXPECT_EQ(info->IndexFields.Items(), (Strings{"ix_note=Note,Stamp", "ux_stamp=Stamp"}));
    EXPECT_EQ(info->IndexKinds.Items(), (Strings{"ix_note=NON_UNIQUE", "ux_stamp=UNIQUE"}));

    // Once the user types the default, it is taken as a value even though it reads like a function
    // name.
    Design.Columns[1].DefaultValue = "now";
    EXPECT_FALSE(Design.Gather("", "Orders")->IsDefaultExpression("Stamp")) << "the user's text is a value";
}

// The keys are shown over the columns as the design names them, and created with the table as long
// as the design still has their columns.
TEST_F(TableDesignTest, ForeignKeysFollowTheColumnsOfTheDesign) {
    // The space in "Order Id" lets the test tell the design's cleaned local name from the
    // referenced table's column, which keeps its own spelling.
    auto source = test::MakeTable("Lines", {{"Id", "INTEGER", "", true}, {"Order Id", "INTEGER"}});
    source->ForeignKeys = {
        {"fk order", {"Order Id"}, "", "Order Heads", {"Order Id"}, TReferentialAction::Cascade}};
    Design.FillFromTableInfo(*source);
    ASSERT_EQ(Design.ForeignKeys.size(), 1u);
    EXPECT_EQ(Design.ForeignKeys[0].Columns, Strings{"Order_Id"});
    EXPECT_EQ(Design.ForeignKeys[0].ReferencedColumns, Strings{"Order Id"}) << "the other table's own names";

    std::unique_ptr<TTableInfo> info = Design.Gather("", "Lines");
    Creator.SetTableInfo(info.get());
    // Build renders the gathered info as CREATE TABLE SQL, including the key's referential action.
    Creator.Build();
    EXPECT_NE(Creator.GetSql().find("CONSTRAINT [fk order] FOREIGN KEY ([Order_Id]) REFERENCES [Order Heads] "
                                    "([Order Id]) ON DELETE CASCADE"),
              std::string::npos)
        << Creator.GetSql();

    // Deleting Order_Id leaves the key without its column, so it is not gathered and no FOREIGN
    // KEY clause is built.
    Design.DeleteColumn(1);
    info = Design.Gather("", "Lines");
    Creator.SetTableInfo(info.get());
    Creator.Build();
    EXPECT_EQ(Creator.GetSql().find("FOREIGN KEY"), std::string::npos) << Creator.GetSql();

    // A new fill from a column list replaces the whole design, foreign keys included.
    Design.FillFromColumns(TStringList{"a=INTEGER"});
    EXPECT_TRUE(Design.ForeignKeys.empty());
}

} // namespace
} // namespace zandolin
