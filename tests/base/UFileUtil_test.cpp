/*
 * Tests the file helpers: saving, appending and loading text with CRLF line ends, reading UTF-16,
 * failing by exception or by returned message, creating folders, and splitting paths. Each fixture
 * test works in a fresh temporary folder that is removed afterwards.
 */
#include "base/UException.h"
#include "base/UFileUtil.h"
#include "base/UTextFile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

class FileUtilTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zandolin-fileutil-XXXXXX").string();
        // mkdtemp fills in the X's with a unique suffix in place and creates the folder.
        Folder = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(Folder); }
    std::string PathOf(std::string_view name) const { return Folder + "/" + std::string(name); }
    std::string Folder;
};

TEST_F(FileUtilTest, SaveAppendAndLoadEndEveryTextWithCrLf) {
    const std::string file = PathOf("list.txt");
    // Saving replaces the file and ends the text with CRLF; appending adds one more CRLF-ended
    // line.
    SaveTextToFile("first", file);
    AppendLineToFile("second", file);
    EXPECT_EQ(ReadFileBytes(file), "first\r\nsecond\r\n");
    SaveTextToFile("replaced", file);
    EXPECT_EQ(ReadFileBytes(file), "replaced\r\n");

    // The explicit length keeps the embedded zero bytes that a C string would cut off; loading
    // turns LF into CRLF and adds the missing final line end.
    WriteFileAtomic(file, std::string("\xFF\xFE"
                                      "a\0\n\0b\0",
                                      8)); // UTF-16 LE, no final line end
    EXPECT_EQ(LoadTextFromFile(file), "a\r\nb\r\n");

    // An empty file name raises nothing in either call.
    SaveTextToFile("ignored", "");
    AppendLineToFile("ignored", "");
}

TEST_F(FileUtilTest, FailuresRaiseOrAreReturned) {
    const std::string file = PathOf("missing/folder/out.txt");
    EXPECT_THROW(SaveTextToFile("x", file), EInOutError);
    EXPECT_THROW(LoadTextFromFile(file), EInOutError);
    // TrySaveTextToFile returns a message naming the file instead of throwing, and an empty string
    // on success.
    EXPECT_NE(TrySaveTextToFile("x", file).find(file), std::string::npos);
    EXPECT_EQ(TrySaveTextToFile("x", PathOf("ok.txt")), "");

    ForceFolders(PathOf("missing/folder"));
    EXPECT_TRUE(DirectoryExists(PathOf("missing/folder")));
    EXPECT_FALSE(FileExists(PathOf("missing/folder")));
    // ForceFolders does not throw when a file stands where a folder should be.
    ForceFolders(PathOf("ok.txt/below")); // a file in the way: ignored
}

TEST(FileUtil, PathParts) {
    struct Case {
        std::string_view path, name, folder, ext, bare;
    };
    // Only the part after the last dot counts as the extension, a dot in a folder name is ignored,
    // and a path ending in a delimiter has an empty name.
    const Case cases[] = {
        {"/home/u/Zandolin/orders.uld", "orders.uld", "/home/u/Zandolin/", ".uld", "orders"},
        {"archive.tar.gz", "archive.tar.gz", "", ".gz", "archive.tar"},
        {"/dir.d/noext", "noext", "/dir.d/", "", "noext"},
        {"/home/u/", "", "/home/u/", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(FileNameWithoutExt(c.path), c.bare) << c.path;
    }
    EXPECT_EQ(ChangeFileExt("/a/run.uld", ".sh"), "/a/run.sh");
    EXPECT_EQ(ChangeFileExt("/a.b/run", ".log"), "/a.b/run.log");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
}

} // namespace
} // namespace zandolin
