/*
 * Tests TMyIniFile against exact file bytes. It covers how section and key names are matched and
 * trimmed, what reads return for a missing file or key, and how a write edits one line in place
 * while keeping comments, line ends and text encoding. It also checks batch updates and read
 * scopes. The fixture gives each test its own temporary folder, and WriteRaw and ReadRaw bypass
 * the ini class to set up and inspect raw bytes. TIniUpdate holds writes until it ends, and while
 * a TIniReadScope lives, every TMyIniFile on that file name shares one parse of the file.
 */
#include "base/UMyIniFile.h"
#include "base/UStringList.h"
#include "base/UTextFile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zandolin-ini-XXXXXX").string();
        Folder = mkdtemp(pattern.data());
        FileName = (fs::path(Folder) / "session.uld").string();
    }
    void TearDown() override { fs::remove_all(Folder); }
    void WriteRaw(std::string_view bytes) { WriteFileAtomic(FileName, bytes); }
    std::string ReadRaw() const { return ReadFileBytes(FileName); }

    std::string Folder;
    std::string FileName;
};

// Covers the read cases: padded key and value, double and single quotes, mismatched and unclosed
// quotes, an = inside a value, an empty value, a line with no =, a commented key, and a section
// name with blanks inside its brackets.
constexpr std::string_view Fixture = "; written by hand\r\n"
                                     "[Load]\r\n"
                                     "  Key1 =  value with blanks  \r\n"
                                     "Quoted=\"abc\"\r\n"
                                     "Single='x y'\r\n"
                                     "Mismatched=\"abc'\r\n"
                                     "Half=\"abc\r\n"
                                     "Eq=a=b\r\n"
                                     "Empty=\r\n"
                                     "NoValue\r\n"
                                     ";Commented=1\r\n"
                                     "\r\n"
                                     "[ other ]\r\n"
                                     "key1=other\r\n";

TEST_F(IniFileTest, ReadingFollowsTheProfileRules) {
    WriteRaw(Fixture);
    TMyIniFile ini(FileName);
    struct Case {
        std::string_view section, ident, expected;
    };
    // Names ignore case and surrounding blanks, and a matching pair of quotes is stripped while a
    // mismatched or lone quote stays; a line with no = counts as a key but reads as the default.
    const Case cases[] = {
        {"load", "KEY1", "value with blanks"},
        {"Load", "Quoted", "abc"},
        {"Load", "Single", "x y"},
        {"Load", "Mismatched", "\"abc'"},
        {"Load", "Half", "\"abc"},
        {"Load", "Eq", "a=b"},
        {"Load", "Empty", ""},
        {"Load", "NoValue", "DEF"},
        {"Load", "Missing", "DEF"},
        {"Other", "key1", "other"},
        {" Load ", " key1 ", "value with blanks"},
        {"Missing", "key1", "DEF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.ident, "DEF"), c.expected) << c.section << "/" << c.ident;

    std::vector<std::string> names;
    // Key names come back as written in the file; NoValue is included and the commented line is
    // not.
    ini.ReadSection("LOAD", names);
    EXPECT_EQ(names, (std::vector<std::string>{"Key1", "Quoted", "Single", "Mismatched", "Half", "Eq",
                                               "Empty", "NoValue"}));
    ini.ReadSections(names);
    // Section names come back trimmed but in the case they were written with.
    EXPECT_EQ(names, (std::vector<std::string>{"Load", "other"}));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_TRUE(ini.ValueExists("load", "novalue"));
    EXPECT_FALSE(ini.ValueExists("load", "missing"));

    TStringList values;
    ini.ReadSectionValues("load", values);
    EXPECT_EQ(values.Values("Quoted"), "abc");
    EXPECT_EQ(values.Values("Key1"), "value with blanks");
    // Eight entries, one for each key name listed above.
    EXPECT_EQ(values.Count(), 8);
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndIsNotCreatedByReadsOrDeletes) {
    TMyIniFile ini(FileName);
    EXPECT_EQ(ini.ReadString("Load", "Kind", "none"), "none");
    EXPECT_EQ(ini.ReadInteger("Load", "Rows", 7), 7);
    EXPECT_FALSE(ini.SectionExists("Load"));
    // Deleting from a missing file must not create it.
    ini.DeleteKey("Load", "Kind");
    ini.EraseSection("Load");
    EXPECT_FALSE(fs::exists(FileName));
}

TEST_F(IniFileTest, LongValuesAreCutAt307200Characters) {
    TMyIniFile ini(FileName);
    ini.WriteString("Load", "Sql", std::string(400000, 'x'));
    // ReadString returns at most 307200 characters, however long the written value was.
    EXPECT_EQ(ini.ReadString("Load", "Sql", ""), std::string(307200, 'x'));

    std::string wide;
    // Each é is two bytes in UTF-8, so a cut at 307200 characters falls at byte 614400.
    for (int i = 0; i < 310000; ++i)
        wide += "é";
    ini.WriteString("Load", "Wide", wide);
    EXPECT_EQ(ini.ReadString("Load", "Wide", ""), wide.substr(0, 2 * 307200)); // characters, not bytes
}

TEST_F(IniFileTest, WritesChangeOnlyTheirLine) {
    WriteRaw(Fixture);
    TMyIniFile ini(FileName);
    // Writing an existing key rewrites its line as Key=new, keeping the key's case as written and
    // dropping the blanks.
    ini.WriteString("LOAD", "key1", "new");
    // A new key in an existing section goes after that section's last line, here the commented
    // line, and before the blank line.
    ini.WriteString("Load", "Added", "1");
    // A new section is added at the end of the file.
    ini.WriteString("Third", "A", "b");
    ini.DeleteKey("load", "eq");
    EXPECT_EQ(ReadRaw(), "; written by hand\r\n"
                         "[Load]\r\n"
                         "Key1=new\r\n"
                         "Quoted=\"abc\"\r\n"
                         "Single='x y'\r\n"
                         "Mismatched=\"abc'\r\n"
                         "Half=\"abc\r\n"
                         "Empty=\r\n"
                         "NoValue\r\n"
                         ";Commented=1\r\n"
                         "Added=1\r\n"
                         "\r\n"
                         "[ other ]\r\n"
                         "key1=other\r\n"
                         "[Third]\r\n"
                         "A=b\r\n");
    ini.EraseSection("load");
    // Erasing a section removes its header and every line up to the next section, including the
    // comment and blank line inside it, but keeps the comment above it.
    EXPECT_EQ(ReadRaw(), "; written by hand\r\n[ other ]\r\nkey1=other\r\n[Third]\r\nA=b\r\n");
}

TEST_F(IniFileTest, NewFilesUseCrLfAndLfFilesStayLf) {
    TMyIniFile ini(FileName);
    // A new file uses CRLF; booleans are written as 1 and integers in decimal.
    ini.WriteString("Load", "Kind", "TableToTable");
    ini.WriteBool("Load", "Flag", true);
    ini.WriteInteger("SourceDB", "Port", 1433);
    EXPECT_EQ(ReadRaw(), "[Load]\r\nKind=TableToTable\r\nFlag=1\r\n[SourceDB]\r\nPort=1433\r\n");

    // An LF file with no final line end stays LF, and a line end is added after x=1 before the new
    // line.
    WriteRaw("[a]\nx=1"); // no line end after the last line
    ini.WriteString("a", "y", "2");
    EXPECT_EQ(ReadRaw(), "[a]\nx=1\ny=2\n");
}

TEST_F(IniFileTest, Utf16FileIsReadAndWrittenBackInUtf16) {
    // A UTF-16LE file is decoded for reading and encoded as UTF-16LE again when written.
    WriteRaw(EncodeText("[Load]\r\nTable=Größe\r\n", TTextEncoding::Utf16LE));
    TMyIniFile ini(FileName);
    EXPECT_EQ(ini.ReadString("load", "table", ""), "Größe");
    ini.WriteString("Load", "Rows", "5");
    EXPECT_EQ(ReadRaw(), EncodeText("[Load]\r\nTable=Größe\r\nRows=5\r\n", TTextEncoding::Utf16LE));

    // A UTF-8 byte order mark is skipped, and ini sees the new bytes, so outside a read scope each
    // read goes back to the file.
    WriteRaw("\xEF\xBB\xBF[Load]\r\nA=ä\r\n");
    EXPECT_EQ(ini.ReadString("Load", "A", ""), "ä");
}

TEST_F(IniFileTest, IntegersAndBooleans) {
    WriteRaw("[n]\r\nhex=0x10\r\ntext=abc\r\nzero=0\r\nminus=-1\r\nfive=5\r\nyes=yes\r\nbig=9000000000\r\n");
    TMyIniFile ini(FileName);
    EXPECT_EQ(ini.ReadInteger("n", "hex", 0), 16);
    EXPECT_EQ(ini.ReadInteger("n", "text", 50), 50);
    // 9000000000 does not fit in a 32-bit int, so ReadInteger returns the default while ReadInt64
    // reads the value.
    EXPECT_EQ(ini.ReadInteger("n", "big", 50), 50);
    EXPECT_EQ(ini.ReadInt64("n", "big", 0), 9000000000);
    EXPECT_FALSE(ini.ReadBool("n", "zero", true));
    // ReadBool treats any nonzero integer as true.
    EXPECT_TRUE(ini.ReadBool("n", "minus", false));
    EXPECT_TRUE(ini.ReadBool("n", "five", false));
    EXPECT_FALSE(ini.ReadBool("n", "yes", false)); // not an integer: the default
}

TEST_F(IniFileTest, ValuesStayOnTheirLine) {
    TMyIniFile ini(FileName);
    ini.WriteString("Load", "Sql", "select 1\r\n[Injected]\r\nx=1");
    ini.WriteString("Load", "After", "kept");
    // Each CR and LF in a value is written as a blank, so a value cannot start a new line or
    // section; CRLF becomes two blanks.
    EXPECT_EQ(ini.ReadString("Load", "Sql", ""), "select 1  [Injected]  x=1");
    EXPECT_FALSE(ini.SectionExists("Injected"));
}

TEST_F(IniFileTest, UpdateBatchWritesOnceAtTheEnd) {
    WriteRaw("[Load]\r\nold=1\r\n");
    TMyIniFile ini(FileName);
    {
        // TIniUpdate keeps the writes in memory, so the file stays as it was until the block ends.
        TIniUpdate update(ini);
        for (int i = 0; i < 300; ++i)
            ini.WriteInteger("Map", "Key" + std::to_string(i), i);
        EXPECT_EQ(ini.ReadInteger("map", "key299", -1), 299); // reads see the pending writes
        EXPECT_EQ(ReadRaw(), "[Load]\r\nold=1\r\n");
    }
    // A new object reads from disk, which shows the held writes were saved when the scope ended.
    EXPECT_EQ(TMyIniFile(FileName).ReadInteger("Map", "Key150", -1), 150);
}

TEST_F(IniFileTest, ReadScopeReadsTheFileOnceAndSeesItsOwnWrites) {
    WriteRaw("[Load]\r\nA=1\r\n");
    {
        const TIniReadScope scope(FileName);
        // A change made outside the ini class is not seen while the scope is open.
        WriteRaw("[Load]\r\nA=changed outside\r\n");
        EXPECT_EQ(TMyIniFile(FileName).ReadString("Load", "A", ""), "1"); // the parse of the scope's start
        TMyIniFile(FileName).WriteString("Load", "B", "2");
        EXPECT_EQ(TMyIniFile(FileName).ReadString("Load", "B", ""), "2");
        EXPECT_EQ(ReadRaw(), "[Load]\r\nA=1\r\nB=2\r\n"); // writes still reach the file
        {
            // A nested scope on the same file sees the same state, and ending it leaves the outer
            // parse in use.
            const TIniReadScope inner(FileName);
            EXPECT_EQ(TMyIniFile(FileName).ReadString("Load", "B", ""), "2");
        }
        EXPECT_EQ(TMyIniFile(FileName).ReadString("Load", "A", ""), "1");
        WriteRaw("[Load]\r\nA=3\r\n");
    }
    // Once the scope ends, reads go to the file again and see the outside change.
    EXPECT_EQ(TMyIniFile(FileName).ReadString("Load", "A", ""), "3");
}

TEST_F(IniFileTest, FileModeAppliesToWrites) {
    TMyIniFile ini(FileName);
    // Gives the written file mode 0600, which matters here because the entry is a password.
    ini.SetFileMode(0600);
    ini.WriteString("SourceDB", "Password", "secret");
    EXPECT_EQ(fs::status(FileName).permissions(), fs::perms(0600));
}

} // namespace
} // namespace zandolin
