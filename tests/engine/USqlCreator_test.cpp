/*
 * Tests of the SQL creator, which builds write, truncate and delete statements for a destination
 * table, names their parameters, sorts fields into classes and turns row values into script
 * literals. Each test builds a table through the fixture's Table helper. That helper fills a
 * TDBTableStruct, hands it to the creator and calls Prepare, and only then are statements,
 * parameter names or literals asked for. Case tables pair a database, schema, load type and update
 * key with the exact statement text. The creator learns a column's number class from values it has
 * parsed and forgets it only on Prepare, so tests rebuild the table wherever an earlier value must
 * not carry over.
 */
#include "base/UStrUtil.h"
#include "engine/USqlCreator.h"
#include "engine/WriterTestSupport.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// One destination column: its name, its field kind, and its database type text, which is left
// empty when the column declares none.
struct TColumnDef {
    std::string Name;
    TFieldType Kind;
    std::string DBType;
};

// Struct and Creator live for one test, and every call to Table reuses them, so a single test can
// build several tables in turn.
class SqlCreatorTest : public testing::Test {
protected:
    static void SetUpTestSuite() { test::RegisterWriterTestClasses(); }

    // A destination table of the given database with the columns in write order.
    TSqlCreator& Table(std::string_view provider, std::string_view schema,
                       const std::vector<TColumnDef>& columns, std::string_view loadType = "Append",
                       std::string_view updateKey = "") {
        // Clear drops the previous call's fields and settings; without it, looping cases would
        // pile up columns from earlier iterations.
        Struct.Clear();
        Struct.SetDatabaseType(provider);
        Struct.Schema = schema;
        Struct.TableName = "t";
        Struct.LoadType = loadType;
        Struct.UpdateKey = updateKey;
        TStringList types;
        for (const TColumnDef& column : columns) {
            Struct.AddField(column.Name, column.Kind);
            // Only typed columns go into the "Name=type" list. TypedIdName gives "ID=int" and
            // "Name=nvarchar(50)", which the SQL Server cases show as convert(int,...) and
            // convert(nvarchar(50),...) around the parameters.
            if (!column.DBType.empty())
                types.Add(column.Name + "=" + column.DBType);
        }
        Struct.SetDBTypes(types);
        // The creator keeps a pointer to the fixture's Struct, so the struct must be fully set
        // before Prepare reads it.
        Creator.SetTableStruct(&Struct);
        Creator.Prepare();
        return Creator;
    }

    // Builds a SQLite table of string columns with the given names and returns the creator's
    // parameter names in column order.
    std::vector<std::string> ParamNames(const std::vector<std::string>& fields) {
        std::vector<TColumnDef> columns;
        for (const std::string& field : fields)
            columns.push_back({field, ftString, ""});
        Table("SQLite", "", columns).Prepare();
        std::vector<std::string> names;
        for (int i = 0; i < Creator.GetFieldCount(); ++i)
            names.push_back(Creator.GetParamName(i));
        return names;
    }

    TDBTableStruct Struct;
    TSqlCreator Creator;
};

// IdName declares no database types, so no conversions appear, while TypedIdName declares types
// for SQL Server.
const std::vector<TColumnDef> IdName = {{"ID", ftInteger, ""}, {"Name", ftString, ""}};
const std::vector<TColumnDef> TypedIdName = {{"ID", ftInteger, "int"},
                                             {"Name", ftWideString, "nvarchar(50)"}};

// The expected texts show several rules. SQLite compares the key with IS and SQL Server with =.
// Load types match in any case, and for SQLite an empty or REPLACE load type writes the same
// insert as Append. The key "id" finds the column "ID".
TEST_F(SqlCreatorTest, WriteStatementsPerLoadTypeAndDatabase) {
    struct TCase {
        std::string Provider, Schema;
        std::vector<TColumnDef> Columns;
        std::string LoadType, Key, Expected;
    };
    const std::vector<TCase> cases = {
        {"SQLite", "", IdName, "Append", "",
         "insert into [t] ([ID],[Name]) \r\n  values (:p_ID_0,:p_Name_0) "},
        {"SQLite", "", IdName, "REPLACE", "",
         "insert into [t] ([ID],[Name]) \r\n  values (:p_ID_0,:p_Name_0) "},
        {"SQLite", "", IdName, "", "", "insert into [t] ([ID],[Name]) \r\n  values (:p_ID_0,:p_Name_0) "},
        {"SQLite", "", IdName, "Update", "id", "update [t] set [Name]=:p_Name_0\r\nwhere [ID] IS :p_ID_0 "},
        // Bracketed names are read as already quoted.
        {"SQLite", "", IdName, "Update", " [ID] ",
         "update [t] set [Name]=:p_Name_0\r\nwhere [ID] IS :p_ID_0 "},
        {"SQLite", "", IdName, "Upsert", "ID",
         "UPDATE [t] SET [Name]=:p_Name_0\r\nWHERE [ID] IS :p_ID_0;\r\nINSERT INTO [t] ([ID],[Name])\r\n"
         "SELECT :p_ID_0,:p_Name_0\r\nWHERE NOT EXISTS (SELECT 1 FROM [t] WHERE [ID] IS :p_ID_0)"},
        {"SQL Server", "dbo", TypedIdName, "Append", "",
         "insert into [dbo].[t] ([ID],[Name]) \r\n  values "
         "(convert(int,:p_ID_0),convert(nvarchar(50),:p_Name_0)) "},
        {"SQL Server", "dbo", TypedIdName, "update", "ID",
         "update [dbo].[t] set [Name]=convert(nvarchar(50),:p_Name_0)\r\nwhere [ID]=convert(int,:p_ID_0) "},
        {"SQL Server", "dbo", TypedIdName, "upsert", "ID",
         "if not exists (select 1 from [dbo].[t] where [ID]=convert(int,:p_ID_0))\r\n"
         "\tinsert into [dbo].[t] ([ID],[Name]) values "
         "(convert(int,:p_ID_0),convert(nvarchar(50),:p_Name_0))\r\n"
         "else\r\n"
         "\tupdate [dbo].[t] set [ID]=convert(int,:p_ID_0),[Name]=convert(nvarchar(50),:p_Name_0) where "
         "[ID]=convert(int,:p_ID_0)"},
    };
    // Each case rebuilds the table, so the creator sees only that case's columns, load type and
    // key.
    for (const TCase& c : cases)
        EXPECT_EQ(Table(c.Provider, c.Schema, c.Columns, c.LoadType, c.Key).GetWriteStatement(), c.Expected)
            << c.Provider << " " << c.LoadType;
}

TEST_F(SqlCreatorTest, EmptyingStatementsAndDescription) {
    Table("SQL Server", "sales", TypedIdName);
    EXPECT_EQ(Creator.GetTruncateStatement(), "truncate table [sales].[t]");
    EXPECT_EQ(Creator.GetDeleteStatement(), "delete from [sales].[t]");
}

// A key naming no column raises an Exception whose text names the key and the table, and an empty
// key is refused too. In "[ID], [Code, Part]" the brackets keep "Code, Part" as one name, so ID is
// found and the message names "Code, Part".
TEST_F(SqlCreatorTest, UpdateOrUpsertWithoutKeyColumnIsRefused) {
    for (std::string loadType : {"Update", "Upsert"}) {
        try {
            Table("SQLite", "", IdName, loadType, "Code").GetWriteStatement();
            ADD_FAILURE() << loadType << " was accepted";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find("update key Code"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("[t]"), std::string::npos) << error.what();
        }
        EXPECT_THROW(Table("SQLite", "", IdName, loadType, "").GetWriteStatement(), Exception);
        try {
            Table("SQLite", "", IdName, loadType, "[ID], [Code, Part]").GetWriteStatement();
            ADD_FAILURE() << loadType << " was accepted";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find("update key Code, Part is not"), std::string::npos)
                << "a comma inside brackets is part of the name: " << error.what();
        }
    }
}

// Worked examples: "Price ($)" gives "p_Price_____0", with four underscores for " ($)".
// "Order-Date" cleans to the same name as "Order Date", so it gets the suffix "_001".
TEST_F(SqlCreatorTest, ParameterNames) {
    const std::string forty(40, 'A');
    // Names are cut to 30 characters including the suffix. "p_" plus 26 A's plus "_0" is 30, and
    // for the later duplicates "p_" plus 24 A's plus "_001" is also 30.
    const std::string cut = "p_" + std::string(24, 'A');
    EXPECT_EQ(ParamNames({"a/b c", "Price ($)", "Order Date", "Order-Date"}),
              (std::vector<std::string>{"p_a_0", "p_Price_____0", "p_Order_Date_0", "p_Order_Date_0_001"}));
    EXPECT_EQ(ParamNames({forty, forty + "B", forty + "C"}),
              (std::vector<std::string>{"p_" + std::string(26, 'A') + "_0", cut + "_001", cut + "_002"}));
    EXPECT_EQ(ParamNames({forty})[0].size(), 30u);
}

// Lookups by name ignore case ("born", "QTY"), and both ftWideMemo and ftBlob count as LOB fields.
TEST_F(SqlCreatorTest, FieldClassesFromKinds) {
    Table("SQLite", "",
          {{"Born", ftDateTime, ""}, {"Qty", ftLargeint, ""}, {"Note", ftWideMemo, ""}, {"Pic", ftBlob, ""}})
        .Prepare();
    EXPECT_TRUE(Creator.IsDateField("born"));
    EXPECT_TRUE(Creator.IsNumberField("QTY"));
    EXPECT_TRUE(Creator.IsLobField("Note"));
    EXPECT_TRUE(Creator.IsLobField("Pic"));
    EXPECT_FALSE(Creator.IsNumberField("Born"));
    EXPECT_TRUE(Creator.HasLobFields());
}

// "null" counts as no date but "NULL" does not, and a leading space also stops " 1900-01-01" from
// matching. IsNoDateText is narrower, since "1900-01-01" is a null date but not a no-date text.
TEST_F(SqlCreatorTest, NullDates) {
    for (std::string_view text : {"", "-", "--", "null", "N/A", "n/a", "1899-12-31", "1900-01-01 00:00:00",
                                  "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"})
        EXPECT_TRUE(TSqlCreator::IsNullDate(text)) << text;
    for (std::string_view text : {"NULL", "1900-01-02", " 1900-01-01", "2024-02-29"})
        EXPECT_FALSE(TSqlCreator::IsNullDate(text)) << text;
    EXPECT_FALSE(TSqlCreator::IsNoDateText("1900-01-01"));
    EXPECT_TRUE(TSqlCreator::IsNoDateText("0000-00-00 00:00:00.0"));
}

// A script statement gets each value as a literal in place of its parameter.
TEST_F(SqlCreatorTest, ReplaceParamByLiteral) {
    // Text is quoted with its single quote doubled, "null" in a text column gives the null
    // literal, and "(null)" stays text. "(1,234,567.50)" loses its parentheses and separators to
    // give 1234567.50, a blank or "N/A" number gives null, and "True" gives 1.
    const std::vector<TColumnDef> columns = {
        {"Name", ftString, ""}, {"Amount", ftFloat, ""}, {"Born", ftDate, ""}, {"Flag", ftBoolean, ""}};
    struct TCase {
        int Column;
        std::string Value, Placeholder, Literal;
    };
    const std::vector<TCase> cases = {
        {0, "O'Brien", ":p_Name_0", "'O''Brien'"},
        {0, "null", ":p_Name_0", "null"},
        {0, "(null)", ":p_Name_0", "'(null)'"},
        {0, "line\r\nbreak", ":p_Name_0", "'line\r\nbreak'"},
        {1, "(1,234,567.50)", ":p_Amount_0", "1234567.50"},
        {1, " N/A ", ":p_Amount_0", "null"},
        {1, "", ":p_Amount_0", "null"},
        {2, "1900-01-01", ":p_Born_0", "null"},
        {2, "2024-02-29", ":p_Born_0", "'2024-02-29'"},
        {3, "True", ":p_Flag_0", "1"},
        {3, "", ":p_Flag_0", "null"},
    };
    for (const TCase& c : cases) {
        // The table is rebuilt for every case, so a number class learned from one case's value
        // cannot change how the next case's value is read.
        std::string statement = Table("SQLite", "", columns).GetWriteStatement();
        EXPECT_EQ(Creator.ReplaceParamByLiteral(statement, c.Column, c.Value),
                  ReplaceAll(statement, c.Placeholder, c.Literal))
            << c.Value;
    }
}

// A source that marks NULL: the mark gives null in every kind of column, the text "null" only
// where it cannot be a value (and the column's own null text still does).
TEST_F(SqlCreatorTest, ReplaceParamByLiteralOfAValueWithItsNullMark) {
    // Here the fourth argument marks NULL. An unmarked empty text stays '', while a marked one
    // gives null in every column. For the typed datetime column, null replaces the whole
    // convert(datetime,...) expression, but a date replaces only the parameter.
    std::string statement =
        Table("SQL Server", "dbo",
              {{"Name", ftString, ""}, {"Qty", ftInteger, ""}, {"Born", ftDateTime, "datetime"}})
            .GetWriteStatement();
    struct TCase {
        int Column;
        std::string Value;
        bool IsNull;
        std::string Placeholder, Literal;
    };
    const std::vector<TCase> cases = {
        {0, "null", false, ":p_Name_0", "'null'"},
        {0, "(null)", false, ":p_Name_0", "'(null)'"},
        {0, "", false, ":p_Name_0", "''"},
        {0, "", true, ":p_Name_0", "null"},
        {1, "", true, ":p_Qty_0", "null"},
        {1, "7", false, ":p_Qty_0", "7"},
        {2, "", true, "convert(datetime,:p_Born_0)", "null"},
        {2, "2024-02-29", false, ":p_Born_0", "'2024-02-29'"},
        // Real day-zero dates stay dates, as the database writer keeps them; "-" is still no date.
        {2, "1899-12-31", false, ":p_Born_0", "'1899-12-31'"},
        {2, "1900-01-01 00:00:00", false, ":p_Born_0", "'1900-01-01 00:00:00'"},
        {2, "-", false, "convert(datetime,:p_Born_0)", "null"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Creator.ReplaceParamByLiteral(statement, c.Column, c.Value, c.IsNull),
                  ReplaceAll(statement, c.Placeholder, c.Literal))
            << c.Value << (c.IsNull ? " (NULL)" : "");
}

// Without the NULL mark, the day-zero date 1900-01-01 becomes null and the conversion around its
// parameter goes with it.
TEST_F(SqlCreatorTest, NullDateLiteralReplacesTheWholeConversion) {
    std::string statement =
        Table("SQL Server", "dbo", {{"Born", ftDateTime, "datetime"}}).GetWriteStatement();
    EXPECT_EQ(Creator.ReplaceParamByLiteral(statement, 0, "1900-01-01"),
              "insert into [dbo].[t] ([Born]) \r\n  values (null) ");
}

TEST_F(SqlCreatorTest, FieldNullTextGivesNullLiteral) {
    Table("SQLite", "", IdName);
    // The null text is set after the first Prepare, so Prepare runs again before the creator
    // matches "n/a" against "N/A" regardless of case.
    TStringList nulls{"Name=N/A"};
    Struct.SetNullValues(nulls);
    Creator.Prepare();
    std::string statement = Creator.GetWriteStatement();
    EXPECT_EQ(Creator.ReplaceParamByLiteral(statement, 1, "n/a"), ReplaceAll(statement, ":p_Name_0", "null"));
}

// Literals never change the statement: a number must be one, and a value that looks like a
// parameter, or a parameter name that starts like another, is left alone.
TEST_F(SqlCreatorTest, LiteralsCannotChangeTheStatement) {
    // "Qty/2" cleans to the same parameter name as "Qty", so it takes p_Qty_0_001. Replacing
    // p_Qty_0 must not touch that longer name or the quoted text that contains ":p_Qty_0".
    std::string statement =
        Table("SQLite", "", {{"Note", ftString, ""}, {"Qty", ftInteger, ""}, {"Qty/2", ftInteger, ""}})
            .GetWriteStatement();
    ASSERT_EQ(Creator.GetParamName(2), "p_Qty_0_001");
    // A value in an integer column that is not a number raises EConvertError instead of being
    // placed into the statement.
    EXPECT_THROW(Creator.ReplaceParamByLiteral(statement, 1, "1); drop table t; --"), EConvertError);
    statement = Creator.ReplaceParamByLiteral(statement, 0, "see :p_Qty_0");
    statement = Creator.ReplaceParamByLiteral(statement, 1, "7");
    EXPECT_EQ(statement,
              "insert into [t] ([Note],[Qty],[Qty/2]) \r\n  values ('see :p_Qty_0',7,:p_Qty_0_001) ");
}

// Asking for the statements again keeps what was learned; only Prepare starts afresh.
TEST_F(SqlCreatorTest, NumberClassIsFoundOnceFromTheFirstValue) {
    Table("SQLite", "", {{"Code", ftInteger, ""}}).Prepare();
    // The first value "1F" puts the column in a hexadecimal class, so "10" then reads as 16.
    // GetWriteStatements keeps that class, while Prepare resets it and "10" reads as 10 again.
    EXPECT_EQ(Creator.ParseNumber(0, "1F", "SQL"), "31");
    EXPECT_EQ(Creator.ParseNumber(0, "10", "SQL"), "16");
    Creator.GetWriteStatements();
    EXPECT_EQ(Creator.ParseNumber(0, "10", "SQL"), "16");
    Creator.Prepare();
    EXPECT_EQ(Creator.ParseNumber(0, "10", "SQL"), "10");
}

// Script literals of later rows keep their value when they are written unlike the column's first.
TEST_F(SqlCreatorTest, LaterScriptValuesKeepTheirValueUnderTheFirstValuesClass) {
    std::string statement =
        Table("SQLite", "", {{"Amount", ftFloat, ""}, {"Flag", ftBoolean, ""}}).GetWriteStatement();
    // Each amount is read by its own form: "1,5" has a decimal comma, while "1.234,50" and
    // "(1,234.50)" both give 1234.50.
    const std::pair<std::string_view, std::string_view> amounts[] = {
        {"1,5", "1.5"}, {"(1,234.50)", "1234.50"}, {"1.234,50", "1234.50"}};
    for (auto [value, literal] : amounts)
        EXPECT_EQ(Creator.ReplaceParamByLiteral(statement, 0, value),
                  ReplaceAll(statement, ":p_Amount_0", literal))
            << value;
    // The first "1" makes the column look numeric; the words after it are still booleans.
    const std::pair<std::string_view, std::string_view> flags[] = {
        {"1", "1"}, {"True", "1"}, {"0", "0"}, {"no", "0"}, {" Yes ", "1"}};
    for (auto [value, literal] : flags)
        EXPECT_EQ(Creator.ReplaceParamByLiteral(statement, 1, value),
                  ReplaceAll(statement, ":p_Flag_0", literal))
            << value;
}

// The database type is compared case-sensitively, so "timestamp" matches the declared type and
// "TIMESTAMP" does not.
TEST_F(SqlCreatorTest, FieldOfDatabaseType) {
    Table("SQL Server", "dbo", {{"ID", ftInteger, "int"}, {"Ver", ftBytes, "timestamp"}});
    EXPECT_TRUE(Creator.HasFieldOfDBType("timestamp"));
    EXPECT_FALSE(Creator.HasFieldOfDBType("TIMESTAMP"));
    EXPECT_FALSE(Creator.HasFieldOfDBType("datetime"));
}

} // namespace
} // namespace zandolin
