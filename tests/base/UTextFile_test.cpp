/*
 * Tests the file helpers: byte order marks decide the encoding on read and are written again on
 * encode, atomic writes keep or set the file mode and leave no temporary file, AppendTextLine adds
 * CRLF lines, and EInOutError messages carry the path. Each test works in a fresh folder made by
 * the fixture, and FolderEntries shows that a write left nothing beside its target.
 */
#include "base/UException.h"
#include "base/UTextFile.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

class TextFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer;
        // each test gets its own folder, which TearDown removes with its contents.
        std::string pattern = (fs::temp_directory_path() / "zandolin-textfile-XXXXXX").string();
        Folder = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(Folder); }
    std::string PathOf(std::string_view name) const { return (Folder / name).string(); }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path Folder;
};

TEST_F(TextFileTest, ByteOrderMarksDecideTheEncoding) {
    struct Case {
        std::string bytes;
        TTextEncoding encoding;
    };
    // The text uses two-, three- and four-byte UTF-8 sequences and ends in CRLF, so the UTF-16
    // forms must handle a surrogate pair.
    const std::string text = "Größe=€ 𝄞\r\n";
    // The UTF-16 byte strings are built with an explicit length of 26 so that their embedded zero
    // bytes are kept; a plain C string would end at the first one.
    const Case cases[] = {
        {text, TTextEncoding::Utf8},
        {"\xEF\xBB\xBF" + text, TTextEncoding::Utf8Bom},
        {std::string("\xFF\xFE"
                     "G\0r\0\xF6\0\xDF\0"
                     "e\0=\0\xAC\x20 \0\x34\xD8\x1E\xDD\r\0\n\0",
                     26),
         TTextEncoding::Utf16LE},
        {std::string("\xFE\xFF\0G\0r\0\xF6\0\xDF\0e\0=\x20\xAC\0 \xD8\x34\xDD\x1E\0\r\0\n", 26),
         TTextEncoding::Utf16BE},
    };
    for (const Case& c : cases) {
        WriteFileAtomic(PathOf("t.ini"), c.bytes);
        TTextEncoding found{};
        // Every encoding decodes to the same UTF-8 text, and the encoding found is reported
        // through the out parameter.
        EXPECT_EQ(ReadTextFile(PathOf("t.ini"), &found), text);
        EXPECT_EQ(found, c.encoding);
        EXPECT_EQ(EncodeText(text, c.encoding), c.bytes); // written back byte for byte
    }
}

TEST_F(TextFileTest, AtomicWriteReplacesContentAndKeepsOrSetsTheMode) {
    const std::string file = PathOf("session.uld");
    WriteFileAtomic(file, "one");
    EXPECT_EQ(ReadFileBytes(file), "one");
    ::chmod(file.c_str(), 0640);
    WriteFileAtomic(file, "two");
    // Without a mode argument the new file keeps the old file's permissions.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
    WriteFileAtomic(file, "three", 0600);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
    EXPECT_EQ(ReadFileBytes(file), "three");
    // Only the target remains, so the temporary file used for the replace is gone.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"session.uld"});
}

TEST_F(TextFileTest, InterruptedWriteLeavesTheOldFileIntact) {
    const std::string file = PathOf("registry.ini");
    WriteFileAtomic(file, "[Software\\Pellucor]\r\nkept=1\r\n");

    // A file size limit makes the write fail half way, like a full disk.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Going past the size limit raises SIGXFSZ, which would end the process; while it is ignored,
    // the write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // A 4096-byte limit lets the 100000-byte write start but not finish.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(WriteFileAtomic(file, std::string(100000, 'x')), EInOutError);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // The old content survives, and no partial temporary file is left.
    EXPECT_EQ(ReadFileBytes(file), "[Software\\Pellucor]\r\nkept=1\r\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"registry.ini"});
}

TEST_F(TextFileTest, FailuresNameTheFile) {
    const std::string missing = PathOf("no/such/folder/file.txt");
    // The unary plus turns each capture-less lambda into a function pointer, so the braced list
    // has a single element type.
    for (auto action : {+[](const std::string& f) { ReadFileBytes(f); },
                        +[](const std::string& f) { WriteFileAtomic(f, "x"); },
                        +[](const std::string& f) { AppendTextLine(f, "x"); }}) {
        try {
            action(missing);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
        }
    }
    std::string text = "stale";
    // A missing file gives false and clears the output text instead of leaving its old value.
    EXPECT_FALSE(ReadTextFileIfExists(PathOf("absent.ini"), text));
    EXPECT_EQ(text, "");
}

TEST_F(TextFileTest, AppendTextLineCreatesThenAppends) {
    const std::string file = PathOf("out.log");
    AppendTextLine(file, "first");
    AppendTextLine(file, "second");
    // The first call creates the file, and each line ends with CRLF.
    EXPECT_EQ(ReadFileBytes(file), "first\r\nsecond\r\n");
}

TEST_F(TextFileTest, WritingThroughALinkKeepsTheLink) {
    const std::string real = PathOf("real.ini");
    WriteFileAtomic(real, "old");
    fs::create_symlink(real, PathOf("link.ini"));
    WriteFileAtomic(PathOf("link.ini"), "new");
    EXPECT_TRUE(fs::is_symlink(PathOf("link.ini")));
    // The write goes to the link's target, and the link is not replaced by a regular file.
    EXPECT_EQ(ReadFileBytes(real), "new");
}

} // namespace
} // namespace zandolin
