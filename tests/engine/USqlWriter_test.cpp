/*
 * Tests the SQL script writer on a SQLite database. The fixture creates table t with ID, Name and
 * Data columns, loads its structure into Struct and points the writer at out.sql in a temporary
 * folder. WriteRows drives the writer in the order it needs: set the structure, BeforeWork, then
 * BeginRecord, the three values and Write for each row, then AfterWork. The tests compare the
 * script text byte for byte. They also run the script back through TUniSqlExecutor to compare the
 * stored values, check the byte order mark written for each encoding name, and check date
 * placeholders in the file name and failures raised by BeforeWork.
 */
#include "base/UException.h"
#include "base/UTextFile.h"
#include "db/UUniSqlExecutor.h"
#include "engine/USqlWriter.h"
#include "engine/WriterTestSupport.h"

#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

class SqlWriterTest : public test::SqliteWriterTest {
protected:
    void SetUp() override {
        // The base SetUp runs first because Exec, Connection and Dir come from it.
        test::SqliteWriterTest::SetUp();
        Exec({"create table t (ID integer, Name text, Data blob)"});
        // Struct gets t's columns in table order, which is why the script names [ID],[Name],[Data]
        // in that order.
        test::LoadSqliteStruct(*Connection, "t", Struct);
        Writer.FileName = Dir.File("out.sql");
        // The encoding test overwrites this for each of its cases.
        Writer.Encoding = "UTF-8";
    }

    // Writes the rows; a value given as std::nullopt is NULL, Data is given as raw bytes.
    struct TRow {
        std::string_view Id;
        std::optional<std::string_view> Name;
        std::optional<std::string_view> Data;
    };
    // Each call is one whole run of the writer and writes a new script; the file name test calls
    // it twice to see the earlier script kept.
    void WriteRows(std::initializer_list<TRow> rows) {
        Writer.SetTableStruct(&Struct);
        Writer.BeforeWork();
        for (const TRow& row : rows) {
            Writer.BeginRecord();
            Writer.SetSourceValue(0, row.Id, false);
            // An empty optional becomes an empty text with the null flag set, so only the flag
            // tells NULL apart from an empty name.
            Writer.SetSourceValue(1, row.Name.value_or(""), !row.Name);
            // Data goes in as raw bytes and comes out as an X'..' literal; an empty view gives X''
            // and not null.
            if (row.Data)
                Writer.SetSourceBytes(2, *row.Data);
            else
                Writer.SetSourceValue(2, "", true);
            Writer.Write();
        }
        Writer.AfterWork();
    }

    TDBTableStruct Struct;
    TSqlWriter Writer;
};

// The script runs on the destination and gives the same values a database write would: NULL stays
// NULL, bytes stay bytes.
TEST_F(SqlWriterTest, ScriptOfAReplaceRunsAndGivesTheRows) {
    // Row 9 must be gone after the script runs, since a Replace script starts with delete from
    // [t].
    Exec({"insert into t values (9, 'old', null)"});
    Struct.LoadType = "Replace";
    using namespace std::string_view_literals;
    // The sv literals are needed because "\x00\xFF" starts with a zero byte, which would end a
    // plain C string at once.
    WriteRows({{"1", "Ann", "\x00\xFF"sv}, {"2", std::nullopt, std::nullopt}, {"3", "it's", ""}});

    // The apostrophe in it's is doubled, and NULL values are written as the bare word null.
    EXPECT_EQ(ReadTextFile(Writer.ExpandedFileName), "delete from [t];\n"
                                                     "insert into [t] ([ID],[Name],[Data]) \n"
                                                     "  values (1,'Ann',X'00FF') ;\n"
                                                     "insert into [t] ([ID],[Name],[Data]) \n"
                                                     "  values (2,null,null) ;\n"
                                                     "insert into [t] ([ID],[Name],[Data]) \n"
                                                     "  values (3,'it''s',X'') ;\n");
    TUniSqlExecutor executor;
    executor.SetConnection(Connection.get());
    executor.Execute(ReadTextFile(Writer.ExpandedFileName));
    // typeof shows Data came back as a blob and hex shows its bytes; row 3 gives "blob " because
    // its blob is empty but not NULL.
    EXPECT_EQ(
        test::ColumnTexts(*Connection,
                          "select ID || ':' || ifnull(Name, '<null>') || ':' || "
                          "iif(Data is null, '<null>', typeof(Data) || ' ' || hex(Data)) from t order by ID"),
        (std::vector<std::string>{"1:Ann:blob 00FF", "2:<null>:<null>", "3:it's:blob "}));
}

// A database value that is the text "null" is no NULL: only the source's own mark is.
TEST_F(SqlWriterTest, TheTextNullOfADatabaseStaysText) {
    // Row 1's Name is the four-letter text null, and only row 2 carries the null flag.
    WriteRows({{"1", "null", std::nullopt}, {"2", std::nullopt, std::nullopt}});
    TUniSqlExecutor executor;
    executor.SetConnection(Connection.get());
    executor.Execute(ReadTextFile(Writer.ExpandedFileName));
    EXPECT_EQ(test::ColumnTexts(*Connection, "select ID || ':' || ifnull(Name, '<null>') from t order by ID"),
              (std::vector<std::string>{"1:null", "2:<null>"}));
}

TEST_F(SqlWriterTest, EncodingsAndByteOrderMarks) {
    struct TCase {
        std::string_view Encoding, Bom;
        TTextEncoding Text;
    };
    // Each case gives the encoding name set on the writer, the mark bytes expected at the start of
    // the file, and the encoding used to build the expected text; "ANSI" is written as UTF-8,
    // while an empty name and the lower-case "utf-8" both give UTF-16LE with no mark.
    const TCase cases[] = {
        {"UTF-8 + BOM", "\xEF\xBB\xBF", TTextEncoding::Utf8},
        {"UTF-8", "", TTextEncoding::Utf8},
        {"ANSI", "", TTextEncoding::Utf8},
        {"Unicode", "\xFF\xFE", TTextEncoding::Utf16LE},
        {"Unicode Big Endian", "\xFE\xFF", TTextEncoding::Utf16BE},
        {"", "", TTextEncoding::Utf16LE},
        {"utf-8", "", TTextEncoding::Utf16LE}, // names are compared exactly
    };
    Struct.LoadType = "Append";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Encoding);
        Writer.Encoding = c.Encoding;
        // The name has non-ASCII letters, so each encoding produces different bytes for it.
        WriteRows({{"1", "Grüße", std::nullopt}});
        const std::string bytes = ReadFileBytes(Writer.ExpandedFileName);
        // EncodeText puts a mark in front of UTF-16 text; the file has one only where the name says.
        const std::string statement = EncodeText("insert into [t]", c.Text);
        const std::string value = EncodeText("'Grüße'", c.Text);
        // For the UTF-16 cases EncodeText adds a 2-byte mark: "insert into [t]" is 15 characters,
        // 30 bytes plus 2, so the first 2 + 32 - 2 = 32 file bytes must be the expected mark
        // followed by the 30 text bytes.
        const size_t mark = c.Text == TTextEncoding::Utf8 ? 0 : 2;
        EXPECT_EQ(bytes.substr(0, c.Bom.size() + statement.size() - mark),
                  std::string(c.Bom) + statement.substr(mark));
        // The value can be anywhere later in the file, so only its presence is checked, with
        // EncodeText's mark stripped.
        EXPECT_NE(bytes.find(value.substr(mark)), std::string::npos);
    }
}

TEST_F(SqlWriterTest, FileNameWithDatePlaceholdersAndTheEarlierScriptKept) {
    // Formats the local date as yyyymmdd, the same form the placeholders expand to.
    const auto today = [] {
        std::time_t now = std::time(nullptr);
        char text[16];
        std::strftime(text, sizeof text, "%Y%m%d", std::localtime(&now));
        return std::string(text);
    };
    const std::string before = today();
    // The #yyyy#, #MM# and #dd# placeholders expand into ExpandedFileName, while FileName keeps
    // them.
    Writer.FileName = Dir.File("out_#yyyy##MM##dd#.sql");
    Struct.LoadType = "Append";
    WriteRows({{"1", "a", std::nullopt}});
    // The second run expands to the same name, so the first script must end up at that name with
    // .bak appended.
    WriteRows({{"2", "b", std::nullopt}});

    const std::string expected = Dir.File("out_" + before + ".sql");
    // Either reading of the clock is accepted, in case the day changes while the test runs.
    ASSERT_TRUE(Writer.ExpandedFileName == expected ||
                Writer.ExpandedFileName == Dir.File("out_" + today() + ".sql"))
        << Writer.ExpandedFileName;
    EXPECT_NE(ReadTextFile(Writer.ExpandedFileName).find("(2,'b',null)"), std::string::npos);
    EXPECT_NE(ReadTextFile(Writer.ExpandedFileName + ".bak").find("(1,'a',null)"), std::string::npos);
    std::string desc;
    Writer.GetDestDesc(desc);
    // The description names the expanded file, not the name with placeholders.
    EXPECT_EQ(desc, "To File: " + Writer.ExpandedFileName);
}

TEST_F(SqlWriterTest, RefusedStatementLeavesNoFile) {
    // An Update whose key column is not in t's structure makes BeforeWork throw before any file is
    // created.
    Struct.LoadType = "Update";
    Struct.UpdateKey = "Missing";
    Writer.SetTableStruct(&Struct);
    EXPECT_THROW(Writer.BeforeWork(), Exception);
    EXPECT_FALSE(fs::exists(Writer.FileName));

    Struct.LoadType = "Append";
    // A path in a folder that cannot exist under /proc makes BeforeWork throw EInOutError.
    Writer.FileName = "/proc/no-such-folder/out.sql";
    EXPECT_THROW(Writer.BeforeWork(), EInOutError);
}

} // namespace
} // namespace zandolin
