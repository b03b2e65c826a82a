/*
 * Tests the parts every session is built from: line break escaping that keeps multi-line text on
 * one ini line, finding the session section in a file, type options read from a session file or
 * split from a kind name, and round trips of the type, row selection and misc models through one
 * section, with their defaults for absent or unreadable values. File tests use a fixture whose
 * folder joins the process id and the test's name, so separate runs and tests never share a file.
 */
#include "base/UMyIniFile.h"
#include "base/UTextFile.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDataConvertModel.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

// A session file of its own in a temporary folder, removed with the fixture.
class TSessionFileTest : public testing::Test {
protected:
    void SetUp() override {
        Folder = fs::temp_directory_path() / ("zandolin-session-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Folder);
        File = (Folder / "test.uld").string();
    }
    void TearDown() override { fs::remove_all(Folder); }

    // Binary mode writes CR LF exactly as given instead of translating line ends.
    void Write(std::string_view text) const { std::ofstream(File, std::ios::binary) << text; }

    fs::path Folder;
    std::string File;
};

TEST(LineBreakEscaping, MultiLineTextsTravelOnOneLine) {
    EXPECT_EQ(EncodeLineBreaks("select *\r\nfrom t\r\nwhere x = 1"), "select *{<br>}from t{<br>}where x = 1");
    EXPECT_EQ(DecodeLineBreaks("select *{<br>}from t{<br>}where x = 1"), "select *\r\nfrom t\r\nwhere x = 1");
    // Line ends of Linux editors must not split the value either.
    EXPECT_EQ(EncodeLineBreaks("a\nb\rc\r\n\r\nd"), "a{<br>}b{<br>}c{<br>}{<br>}d");
    // Decoding always yields CR LF, so text encoded from CR LF comes back unchanged.
    EXPECT_EQ(DecodeLineBreaks(EncodeLineBreaks("a\r\nb")), "a\r\nb");
    EXPECT_EQ(DecodeLineBreaks("no markers"), "no markers");
}

TEST_F(TSessionFileTest, QueryWithThreeLinesIsStoredOnOneLineAndReadBack) {
    const std::string query = "select *\r\nfrom [Orders]\r\nwhere Id > 10";
    TMyIniFile(File).WriteString("Load", "SourceSql", EncodeLineBreaks(query));
    std::ifstream file(File);
    std::string line, text;
    int lines = 0;
    // Counting the lines that mention SourceSql shows the three-line query was not split: exactly
    // one.
    while (std::getline(file, line))
        if (line.find("SourceSql") != std::string::npos)
            ++lines, text = line;
    EXPECT_EQ(lines, 1);
    EXPECT_NE(text.find("select *{<br>}from [Orders]{<br>}where Id > 10"), std::string::npos) << text;
    EXPECT_EQ(DecodeLineBreaks(TMyIniFile(File).ReadString("Load", "SourceSql", "")), query);
}

TEST_F(TSessionFileTest, SectionDetectionTakesTheFirstMarkerOfTheFixedOrder) {
    // Load is preferred over Convert, Import over Export and Unload over Convert; a marker counts
    // in any letter case, even inside a value, and comes back in its fixed form.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"[Convert]\r\nX=1\r\n[Load]\r\nY=2\r\n", "Load"},
        {"[Convert]\r\nNote=copy of [LOAD] file\r\n", "Load"},
        {"[EXPORT]\r\n[Import]\r\n", "Import"},
        {"[unload]\r\n[convert]\r\n", "Unload"},
        {"[Convert]\r\n", "Convert"},
        {"[SourceDB]\r\nServer=x\r\n", ""},
        {"", ""},
    };
    for (const auto& [content, section] : cases) {
        Write(content);
        EXPECT_EQ(TConvertTypeOptions::DetectSection(File), section) << content;
    }
    // A missing file gives an empty section rather than an error.
    EXPECT_EQ(TConvertTypeOptions::DetectSection((Folder / "missing.uld").string()), "");
    Write(EncodeText("[Convert]\r\n[Load]\r\n", TTextEncoding::Utf16LE)); // saved by a Windows editor
    EXPECT_EQ(TConvertTypeOptions::DetectSection(File), "Load");
}

TEST_F(TSessionFileTest, SessionFileKindNeedsSectionAndBothItemTypes) {
    Write("[Load]\r\nConvertType=TableSetToTable\r\nSourceType=TableSet\r\nDestType=Table\r\n");
    // The file needs the section and both SourceType and DestType; ConvertType alone is not
    // enough.
    auto options = TConvertTypeOptions::LoadFromSessionFile(File);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetDesc(), "ConvertType: TableSetToTable, SourceType: TableSet, DestType: Table, "
                                  "SourceStoreType: ");
    EXPECT_TRUE(options->IsNToOne());

    Write("[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\n");
    // Without DestType, or without a Load section, or without the file, no options are returned at
    // all.
    EXPECT_EQ(TConvertTypeOptions::LoadFromSessionFile(File), nullptr);
    Write("[Other]\r\nSourceType=Table\r\nDestType=Table\r\n");
    EXPECT_EQ(TConvertTypeOptions::LoadFromSessionFile(File), nullptr);
    EXPECT_EQ(TConvertTypeOptions::LoadFromSessionFile((Folder / "missing.uld").string()), nullptr);
}

TEST(TConvertTypeOptions, KindsSplitAndClassify) {
    const struct {
        std::string_view Kind, Source, Dest;
        bool OneToOne, NToOne, NToN;
    } cases[] = {
        {"TableToTable", "Table", "Table", true, false, false},
        {"QueryToTable", "Query", "Table", true, false, false},
        {"TableSetToTable", "TableSet", "Table", false, true, false},
        {"TableSetToTableSet", "TableSet", "TableSet", false, false, true},
    };
    for (const auto& c : cases) {
        auto options = TConvertTypeOptions::FromConvertType(c.Kind);
        EXPECT_EQ(options->ConvertType, c.Kind);
        EXPECT_EQ(options->SourceType, c.Source);
        EXPECT_EQ(options->DestType, c.Dest);
        EXPECT_EQ(options->SourceStoreType, "");
        EXPECT_EQ(options->IsOneToOne(), c.OneToOne) << c.Kind;
        EXPECT_EQ(options->IsNToOne(), c.NToOne) << c.Kind;
        EXPECT_EQ(options->IsNToN(), c.NToN) << c.Kind;
    }
    // GetBaseType drops a Set suffix and leaves other types as they are.
    EXPECT_EQ(TConvertTypeOptions::GetBaseType("TableSet"), "Table");
    EXPECT_EQ(TConvertTypeOptions::GetBaseType("Query"), "Query");
    EXPECT_EQ(TConvertTypeOptions::GetPluralWord("TableSet"), "tables");
    // The plural takes the last word of the base type in lower case, so ExcelFileSet gives files.
    EXPECT_EQ(TConvertTypeOptions::GetPluralWord("MongoCollectionSet"), "collections");
    EXPECT_EQ(TConvertTypeOptions::GetPluralWord("ExcelFileSet"), "files");
}

TEST_F(TSessionFileTest, ModelsRoundTripThroughOneSection) {
    auto type = TConvertTypeOptions::FromConvertType("QueryToTable");
    TConvertRowsSelectOptions rows;
    rows.LoadRowsType = "Part";
    rows.LoadRows = 5000000000; // beyond 32 bits
    rows.SkipRows = 10;
    TConvertMiscOptions misc;
    misc.ErrorsToAllow = 7;
    misc.LogFile = "/tmp/run log.txt";
    misc.SourceConnections = 2;
    // All three models write into the same Load section of one file and read back independently.
    type->SaveToFile(File, "Load");
    rows.SaveToFile(File, "Load");
    misc.SaveToFile(File, "Load");

    TConvertTypeOptions typeBack;
    TConvertRowsSelectOptions rowsBack;
    TConvertMiscOptions miscBack;
    // The section name matches without regard to case: "load" finds Load.
    typeBack.LoadFromFile(File, "load");
    rowsBack.LoadFromFile(File, "Load");
    miscBack.LoadFromFile(File, "Load");
    EXPECT_TRUE(typeBack.IsSame(*type));
    EXPECT_TRUE(rowsBack.IsSame(rows));
    EXPECT_TRUE(rowsBack.IsPart());
    EXPECT_TRUE(miscBack.IsSame(misc));
    // A misc model does not compare as the same as a rows model.
    EXPECT_FALSE(miscBack.IsSame(rows));
    rowsBack.LoadRowsType = "part";
    EXPECT_FALSE(rowsBack.IsSame(rows)); // texts compare with case
}

TEST_F(TSessionFileTest, AbsentOrUnreadableNumbersTakeTheDefaults) {
    TConvertMiscOptions fresh;
    EXPECT_EQ(fresh.ErrorsToAllow, 50) << "a new session stops where a session file without the key does";
    EXPECT_EQ(fresh.GetDesc(), "DataConvertModel class TConvertMiscOptions");

    // The values are a lowercase "part", a word where LoadRows needs a number, and an empty
    // SkipRows.
    Write("[Load]\r\nLoadRowsType=part\r\nLoadRows=ten\r\nSkipRows=\r\nLogFile=run.log\r\n");
    TConvertMiscOptions misc;
    misc.LoadFromFile(File, "Load");
    EXPECT_EQ(misc.ErrorsToAllow, 50);
    EXPECT_EQ(misc.LogFile, "run.log");
    // SourceConnections is absent from the file, so its default of 4 holds.
    EXPECT_EQ(misc.SourceConnections, 4);
    TConvertRowsSelectOptions rows;
    rows.LoadRows = 3;
    rows.LoadFromFile(File, "Load");
    // An unreadable LoadRows becomes 0 rather than keeping the earlier 3, and an empty SkipRows
    // also becomes 0.
    EXPECT_EQ(rows.LoadRows, 0);
    EXPECT_EQ(rows.SkipRows, 0);

    // A non-numeric ErrorsToAllow falls back to 50, and a SourceConnections of 0 is raised to 1.
    Write("[Load]\r\nErrorsToAllow=x\r\nSourceConnections=0\r\n");
    misc.LoadFromFile(File, "Load");
    EXPECT_EQ(misc.ErrorsToAllow, 50);
    EXPECT_EQ(misc.SourceConnections, 1) << "a batch reads at least one table";
}

} // namespace
} // namespace zandolin
