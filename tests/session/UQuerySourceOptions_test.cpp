/*
 * Tests TQuerySourceOptions, a source given as SQL text run against a SQLite database. The SQL is
 * saved on one line with its line breaks marked, and it is compared with surrounding blanks
 * trimmed. One final semicolon is removed before running, and long SQL is described by its first
 * 80 characters. PrepareConvert runs the query. With no chosen columns it selects every column and
 * reads through the raw reader. Otherwise a wrapping reader returns the chosen columns in the
 * order they were chosen, and reads empty values for names the query does not return. ReadAll
 * drains any reader into one text per row.
 */
#include "engine/UDBReader.h"
#include "engine/UFilterDataReader.h"
#include "engine/UTableStruct.h"
#include "session/OptionsTestSupport.h"
#include "session/UQuerySourceOptions.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

// Opens the reader, joins each row's values with "|" and closes the reader. For example, a row of
// c1 and 1 becomes "c1|1".
Strings ReadAll(TDataReader& reader) {
    Strings rows;
    std::string text;
    for (reader.Open(); reader.HasNext(); reader.Next()) {
        std::string row;
        for (int i = 0; i < reader.GetColumnCount(); ++i) {
            reader.GetValue(i, text);
            row += (i ? "|" : "") + text;
        }
        rows.push_back(row);
    }
    reader.Close();
    return rows;
}

class QuerySourceOptionsTest : public testing::Test {
protected:
    // The test classes are registered once for the suite, before any fixture is set up.
    static void SetUpTestSuite() { test::TOptionsTestClasses::Register(); }

    void SetUp() override {
        Source = test::SqliteSide(Dir.File("source.db"));
        Source->Exec({"create table t (a integer, b text, c text)",
                      "insert into t values (1, 'b1', 'c1'), (2, 'b2', 'c2'), (3, 'b3', 'c3')"});
        // The options use the source side's factory and convert objects, so every query runs
        // against the source.db file of this test.
        Options = std::make_unique<TQuerySourceOptions>(&Source->Factory, &Source->Convert);
    }

    test::TTempDir Dir;
    std::unique_ptr<test::TSide> Source;
    std::unique_ptr<TQuerySourceOptions> Options;
    test::TSessionFile File;
};

TEST_F(QuerySourceOptionsTest, SqlTravelsOnOneLineAndComparesTrimmed) {
    // A query source is named "Data" by default.
    EXPECT_EQ(Options->GetItemName(), "Data");
    Options->SetSql("select a,\r\n  b\r\nfrom t");
    Options->AddSelectedColumn(1, "b");
    Options->SaveToFile(File.Path, "Load");
    // Each CR LF becomes "{<br>}", and the chosen index 1 is stored in Columns as "2".
    EXPECT_EQ(File.Read("Sql"), "select a,{<br>}  b{<br>}from t");
    EXPECT_EQ(File.Read("Columns"), "2");

    TQuerySourceOptions loaded(&Source->Factory, &Source->Convert);
    loaded.LoadFromFile(File.Path, "Load");
    // Reading the SQL back turns each marker into CR LF again.
    EXPECT_EQ(loaded.GetSql(), "select a,\r\n  b\r\nfrom t");
    EXPECT_TRUE(loaded.IsSame(*Options));
    loaded.SetSql("\r\n select a,\r\n  b\r\nfrom t  ");
    EXPECT_TRUE(loaded.IsSame(*Options)) << "blanks around the text do not count";
    // Letter case counts in the comparison, so "A" differs from "a".
    loaded.SetSql("select A,\r\n  b\r\nfrom t");
    EXPECT_FALSE(loaded.IsSame(*Options));
}

TEST_F(QuerySourceOptionsTest, QueryRunsWithoutItsFinalSemicolon) {
    // The cases show the rules. Leading blanks and what follows the final semicolon are dropped,
    // but a blank before that semicolon stays. Only one of two final semicolons is removed, and a
    // semicolon inside quotes is left alone.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"select * from t;", "select * from t"},
        {"  select * from t ;\r\n", "select * from t "},
        {"select ';' from t;;", "select ';' from t;"},
        {"select * from t", "select * from t"},
    };
    for (const auto& [sql, run] : cases) {
        Options->SetSql(sql);
        EXPECT_EQ(Options->GetRunSql(), run) << sql;
    }
    Options->SetSql("select * from t;");
    Options->PrepareConvert();
    // The raw reader runs the text without its semicolon, and all three rows are read.
    EXPECT_EQ(static_cast<TDBReader*>(Options->GetRawReader())->Sql, "select * from t");
    EXPECT_EQ(ReadAll(*Options->GetDataReader()).size(), 3u);
}

TEST_F(QuerySourceOptionsTest, LongQueriesAreDescribedByTheirStart) {
    // A query of 84 characters is its own description. From 85 characters on, the description is
    // the first 80 characters followed by " ...".
    const std::string shorter(84, 'q');
    Options->SetSql(shorter);
    EXPECT_EQ(Options->GetSourceDesc(), shorter);
    Options->SetSql(shorter + "r");
    EXPECT_EQ(Options->GetSourceDesc(), std::string(80, 'q') + " ...");
    // The é makes 85 characters, so the text is cut the same way as the 85-character case.
    Options->SetSql(std::string(84, 'q') + "é"); // characters, not bytes
    EXPECT_EQ(Options->GetSourceDesc(), std::string(80, 'q') + " ...");
}

TEST_F(QuerySourceOptionsTest, AllColumnsInOrderReadThroughTheRawReader) {
    Options->SetSql("select a, b, c from t");
    Options->PrepareConvert();
    // With no columns chosen, PrepareConvert chooses all of them in query order and hands out the
    // raw reader itself.
    EXPECT_EQ(Options->SelectedColumnNames.Items(), (Strings{"a", "b", "c"}));
    EXPECT_EQ(Options->GetDataReader(), Options->GetRawReader());
    EXPECT_EQ(Options->GetTableStruct()->GetFieldNames().Items(), (Strings{"a", "b", "c"}));
}

TEST_F(QuerySourceOptionsTest, ChosenColumnsReadThroughAWrapperInTheirOrder) {
    Options->SetSql("select a, b, c from t");
    // Choosing c before a makes the wrapper return the value of c first in each row.
    Options->AddSelectedColumn(2, "c");
    Options->AddSelectedColumn(0, "a");
    Options->PrepareConvert();
    TDataReader* reader = Options->GetDataReader();
    ASSERT_NE(reader, Options->GetRawReader());
    EXPECT_EQ(reader->ClassName(), "TPartColumnDataReader");
    EXPECT_EQ(ReadAll(*reader), (Strings{"c1|1", "c2|2", "c3|3"}));
    // The sample rows follow the same chosen order.
    EXPECT_EQ(Options->GetSelectedSampleRows(), (TSampleRows{{"c1", "1"}, {"c2", "2"}, {"c3", "3"}}));
}

TEST_F(QuerySourceOptionsTest, NameTheQueryNoLongerReturnsReadsEmpty) {
    Options->SetSql("select a, b, c from t");
    Options->AddSelectedColumn(0, "a");
    Options->AddSelectedColumn(1, "gone");
    Options->PrepareConvert();
    EXPECT_EQ(ReadAll(*Options->GetDataReader()), (Strings{"1|", "2|", "3|"}));
    // "gone" is stored with the index -1, and its place in each row reads empty.
    EXPECT_EQ(Options->Columns.Items(), (Strings{"0", "-1"}));
}

TEST_F(QuerySourceOptionsTest, SampleOfAQueryWithoutRowCountStillHoldsItsFirstRows) {
    // Nothing can count a pragma's rows: the reader does not know its row count.
    Source->Exec({"create table w (c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12)"});
    Options->SetSql("pragma table_info(w)");
    Options->PrepareConvert();
    EXPECT_EQ(Options->OriginColumns[1], "name");
    ASSERT_EQ(Options->SampleRows.size(), 10u);
    EXPECT_EQ(Options->SampleRows[9][1], "c10");
}

TEST_F(QuerySourceOptionsTest, QueryThatFailsRaisesFromPrepare) {
    Options->SetSql("select nothing from nowhere");
    // A query that cannot run makes PrepareConvert throw.
    EXPECT_THROW(Options->PrepareConvert(), Exception);
}

} // namespace
} // namespace zandolin
