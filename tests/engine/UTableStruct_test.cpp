/*
 * Tests TTableStruct, the column description of one table. It covers the date parser chosen by the
 * database type, case-insensitive lookups of field kinds, database types, null values and date
 * formats, and what Clear keeps. Three sample readers fill in auto-detected date layouts, numeric
 * columns and field kinds from rows of text. The parser classes are registered by name once for
 * the suite, before any test sets a database type. Message turns a thrown Exception into its text,
 * so the tests can compare the exact wording of sample-size errors.
 */
#include "base/URttiUtil.h"
#include "engine/UTableStruct.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

class TableStructTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TRttiUtil::RegisterClass<TSqliteDateFormatParser>("USqliteDateFormatParser");
        TRttiUtil::RegisterClass<TMsSqlDateFormatParser>("UMsSqlDateFormatParser");
    }

    // A structure of the named columns, all of the given kind.
    static void AddColumns(TTableStruct& table, const Strings& names, TFieldType kind = ftString) {
        for (const std::string& name : names)
            table.AddField(name, kind);
    }

    // Returns the text of an Exception thrown by action, or "no error" when nothing is thrown;
    // other exception types are not caught.
    static std::string Message(const std::function<void()>& action) {
        try {
            action();
        } catch (const Exception& e) {
            return e.Message();
        }
        return "no error";
    }

    TTableStruct Table;
};

TEST_F(TableStructTest, DatabaseTypeChoosesTheDateParserAndClearKeepsIt) {
    // Before any database type is set, the base parser is used.
    EXPECT_EQ(Table.GetDateParser().ClassName(), "TDateFormatParser");
    Table.SetDatabaseType("SQLite");
    TDateFormatParser* parser = &Table.GetDateParser();
    EXPECT_EQ(parser->ClassName(), "TSqliteDateFormatParser");
    // Setting the same type again keeps the very same parser object, which is checked by comparing
    // addresses.
    Table.SetDatabaseType("SQLite");
    EXPECT_EQ(&Table.GetDateParser(), parser) << "the same type keeps its parser";

    Table.Schema = "main";
    Table.TableName = "t";
    Table.UpdateKey = "id";
    Table.LoadType = "Append";
    AddColumns(Table, {"id"}, ftInteger);
    Table.SetDateFormat("id", "Auto Detect");
    // Clear empties schema, name, key, fields, selected columns and date formats and resets
    // LoadType to Replace, but it keeps the database type and the parser object.
    Table.Clear();
    EXPECT_EQ(Table.GetDatabaseType(), "SQLite");
    EXPECT_EQ(&Table.GetDateParser(), parser);
    EXPECT_EQ(Table.Schema + Table.TableName + Table.UpdateKey, "");
    EXPECT_EQ(Table.LoadType, "Replace");
    EXPECT_TRUE(Table.GetFieldNames().IsEmpty());
    EXPECT_TRUE(Table.GetSelectedColumns().IsEmpty());
    EXPECT_TRUE(Table.GetDateFormats().IsEmpty());
    // A name that is not in the structure reads as ftUnknown.
    EXPECT_EQ(Table.GetFieldKind("id"), ftUnknown);

    // A different type swaps the parser, and an empty type returns to the base class.
    Table.SetDatabaseType("SQL Server");
    EXPECT_EQ(Table.GetDateParser().ClassName(), "TMsSqlDateFormatParser");
    Table.SetDatabaseType("");
    EXPECT_EQ(Table.GetDateParser().ClassName(), "TDateFormatParser");
}

TEST_F(TableStructTest, LookupsIgnoreLetterCase) {
    AddColumns(Table, {"Id", "Created"}, ftInteger);
    // The lower-case name still reaches the Created column.
    Table.SetFieldKind("created", ftTimeStamp);
    TStringList types{"Id=int", "Created=datetime2(7)"};
    Table.SetDBTypes(types);
    // The key ID matches the column Id.
    Table.SetNullValues(TStringList{"ID=-"});

    EXPECT_EQ(Table.IndexOfSelected("CREATED"), 1);
    EXPECT_EQ(Table.GetDBType("created"), "datetime2(7)");
    EXPECT_EQ(Table.GetNullValue("id"), "-");
    EXPECT_TRUE(Table.IsDateColumn("CREATED"));
    EXPECT_FALSE(Table.IsDateColumn("Id"));
    // The listed names keep the spelling used when they were added, not the spelling of the
    // lookups.
    EXPECT_EQ(Table.FieldKindNames().Items(), (Strings{"Id=ftInteger", "Created=ftTimeStamp"}));

    EXPECT_FALSE(Table.HasAutoDetect());
    // "AUTO detect" counts as auto detect whatever its letter case; replacing it with a fixed
    // layout clears HasAutoDetect.
    Table.SetDateFormat("Created", "AUTO detect");
    EXPECT_TRUE(Table.HasAutoDetect());
    Table.SetDateFormat("Created", "yyyy-mm-dd");
    EXPECT_FALSE(Table.HasAutoDetect());
}

TEST_F(TableStructTest, ReadSourceSampleDetectsAutoLayoutsInTheDatabaseSpelling) {
    const TSampleRows rows = {{"1", "2019-01-02 10:11:12", "x"}};
    // The same sample value gives the hour code in each database's spelling: hh24 for SQLite, hh
    // for SQL Server.
    for (const auto& [provider, layout] :
         {std::pair{"SQLite", "yyyy-mm-dd hh24:mi:ss"}, std::pair{"SQL Server", "yyyy-mm-dd hh:mi:ss"}}) {
        TTableStruct table;
        table.SetDatabaseType(provider);
        AddColumns(table, {"id", "when", "other"});
        table.SetDateFormats(TStringList{"when=Auto Detect", "other=dd.mm.yyyy"});
        table.ReadSourceSample(rows);
        EXPECT_EQ(table.GetDateFormat("when"), layout) << provider;
        // Only the Auto Detect column is rewritten; a column with a fixed layout keeps it.
        EXPECT_EQ(table.GetDateFormat("other"), "dd.mm.yyyy") << provider;
    }

    AddColumns(Table, {"a", "b", "c"});
    Table.SetDateFormat("c", "auto detect");
    // Column c has index 2 but the row has only two values, so reading fails and the message names
    // c, index 2 and count 2.
    EXPECT_EQ(Message([&] {
                  Table.ReadSourceSample({{"1", "2"}});
              }),
              "TTableStruct.ReadSourceSample, FieldName: c FieldIndex: 2 >  Source Column Count: 2 - 1");
    // An empty sample is no error, because there is nothing to read.
    EXPECT_NO_THROW(Table.ReadSourceSample({})) << "nothing to detect from without rows";
}

TEST_F(TableStructTest, ReadSourceSampleForToFileFindsDateLayoutsAndNumericColumns) {
    Table.SetDatabaseType("SQLite");
    AddColumns(Table, {"ymd", "yymmdd", "yyyymm", "mixed", "blank", "text", "neg"});
    // ymd holds only 8-digit dates and comes out as yyyymmdd; yymmdd and yyyymm come out numeric
    // rather than as dates. blank holds only "" and N/A and text holds a letter, so neither is
    // numeric. mixed holds n/a and still counts, and neg shows that signs, exponents and a leading
    // point count as numbers.
    const TSampleRows rows = {
        {"20190102", "190102", "201901", "1", "", "a", "-1e3"},
        {"20190103", "190103", "201902", "2.5", "N/A", "1", "+.5"},
        {"", "", "", "n/a", "", "2", "N/A"},
    };
    // The stale layout of text is dropped: after the read only ymd has a date format.
    Table.SetDateFormat("text", "stale");
    Table.ReadSourceSampleForToFile(rows);

    EXPECT_EQ(Table.GetDateFormats().Items(), (Strings{"ymd=yyyymmdd"}));
    EXPECT_EQ(Table.GetNumericColumns().Items(), (Strings{"yymmdd", "yyyymm", "mixed", "neg"}));

    // ymd at index 0 fits the one-value row, so the first failure is yymmdd at index 1.
    EXPECT_EQ(Message([&] { Table.ReadSourceSampleForToFile({{"1"}}); }),
              "TTableStruct.ReadSourceSampleForToFile, FieldName: yymmdd FieldIndex: 1 >  Source Column "
              "Count: 1 - 1");
}

TEST_F(TableStructTest, ReadSourceSampleForFieldTypesTakesTheFirstRuleThatHolds) {
    Table.SetDatabaseType("SQLite");
    AddColumns(Table, {"memo", "stamp", "datetime", "int", "float", "big", "text", "empty"});
    const std::string longText(300, 'z');
    // memo holds a 300-character text and becomes ftMemo. Only stamp has fractions of a second and
    // becomes ftTimeStamp. big holds 9999999999, which is above 2147483647, and becomes ftFloat.
    // empty holds only "" and N/A and becomes ftString.
    const TSampleRows rows = {
        {"1", "2019-01-02 10:11:12.123", "2019-01-02 10:11:12", "1", "2.5", "9999999999", "a", ""},
        {longText, "2019-01-03 10:11:12.500", "2019-01-03 10:11:12", "-7", "3", "1", "2", "N/A"},
    };
    Table.ReadSourceSampleForFieldTypes(rows);
    EXPECT_EQ(Table.FieldKindNames().Items(),
              (Strings{"memo=ftMemo", "stamp=ftTimeStamp", "datetime=ftDateTime", "int=ftInteger",
                       "float=ftFloat", "big=ftFloat", "text=ftString", "empty=ftString"}));

    // With no rows, every kind is reset to ftString, including memo's earlier ftMemo.
    Table.ReadSourceSampleForFieldTypes({});
    EXPECT_EQ(Table.GetFieldKind("memo"), ftString) << "without rows every column is a string";
    // memo at index 0 fits, so stamp at index 1 is the first column named in the error.
    EXPECT_EQ(Message([&] { Table.ReadSourceSampleForFieldTypes({{"1"}}); }),
              "TTableStruct.ReadSourceSampleForFieldTypes, FieldName: stamp FieldIndex: 1 >  Source Column "
              "Count: 1 "
              "- 1");
}

TEST_F(TableStructTest, TableMatcherDetectsOnlyDateColumns) {
    Table.SetDatabaseType("SQLite");
    Table.AddField("id", ftInteger);
    Table.AddField("born", ftDate);
    const TSampleRows rows = {{"1", "2019-01-02"}};

    // A matcher bound to the table matches only columns of a date kind: born, of kind ftDate, gets
    // a layout, while the integer id gets an empty one.
    TTableDateFormatMatcher matcher(&Table);
    EXPECT_EQ(matcher.MatchColumn("born", 1, rows), "yyyy-mm-dd");
    EXPECT_EQ(matcher.MatchColumn("id", 0, rows), "");
    EXPECT_EQ(matcher.LayoutChoices(), Table.GetDateParser().LayoutChoices());

    // A matcher without a table detects nothing and offers no layouts.
    TDateFormatMatcher disabled;
    EXPECT_EQ(disabled.MatchColumn("born", 1, rows), "");
    EXPECT_TRUE(disabled.LayoutChoices().empty());
}

} // namespace
} // namespace zandolin
