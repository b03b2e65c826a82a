/*
 * Tests the move of config files from the earlier folders "Zandolin" and "Pellucor" into one
 * "zandolin" folder. The fixture gives each test a fresh temporary directory as XDG_CONFIG_HOME
 * and restores the variable afterwards. Write lays out files, owner-only by default. The tests
 * check the notes that MoveEarlierConfigFiles returns, sorted by level, along with the moved
 * contents, the link left at the old name, and that a conflict or a folder that cannot be made
 * leaves files where they were.
 */
#include "base/UFolders.h"
#include "base/UTextFile.h"
#include "platform/UConfigFolderMove.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

// A config home of its own for each test, laid out as an earlier version left it.
class ConfigFolderMoveTest : public testing::Test {
protected:
    void SetUp() override {
        OldConfig = std::getenv("XDG_CONFIG_HOME");
        std::string pattern = (fs::temp_directory_path() / "zandolin-config-move-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of pattern in place and creates the directory.
        Home = mkdtemp(pattern.data());
        setenv("XDG_CONFIG_HOME", Home.c_str(), 1);
    }
    void TearDown() override {
        setenv("XDG_CONFIG_HOME", OldConfig.c_str(), 1);
        // remove_all deletes the whole temporary home, links included.
        fs::remove_all(Home);
    }

    void Write(const std::string& relative, const std::string& text,
               fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
        fs::create_directories(fs::path(Home + "/" + relative).parent_path());
        std::ofstream(Home + "/" + relative, std::ios::binary) << text;
        // The mode is set after writing; the default owner read/write is what the test checks
        // again after registry.ini has moved.
        fs::permissions(Home + "/" + relative, mode);
    }
    std::string Read(const std::string& relative) const { return ReadFileBytes(Home + "/" + relative); }

    // The notes of one level are kept in their order, so the comparisons also check the order of
    // the notes.
    static std::vector<std::string> Texts(const std::vector<TLogNote>& notes, uint8_t level) {
        std::vector<std::string> texts;
        for (const TLogNote& note : notes)
            if (note.Level == level)
                texts.push_back(note.Text);
        return texts;
    }

    std::string Home, OldConfig;
};

TEST_F(ConfigFolderMoveTest, AnEarlierUsersFilesMoveIntoTheOneFolderAndTheOldNameLeadsThere) {
    Write("Zandolin/config.ini", "[SqliteTableCreator]\r\n");
    Write("Zandolin/recent.uld", "[Load]\r\n");
    Write("Zandolin/ssh_known_hosts", "db1 ssh-ed25519 AAAA\n");
    Write("Zandolin/20261201.log", "[2026-12-01 02:00:00:000] [info]\tStart\r\n");
    Write("Pellucor/registry.ini", "[Software\\Pellucor\\SqlServerList\\sa@db1:1433:Shop]\r\n");
    // A file already in the new folder stays there untouched.
    Write("zandolin/exception.log", "kept where it was\n");

    const std::vector<TLogNote> notes = MoveEarlierConfigFiles();

    const std::string folder = Home + "/zandolin/";
    EXPECT_EQ(Texts(notes, llWarn), std::vector<std::string>{});
    // The files of Zandolin come first, in byte order of their names (digits before letters), then
    // the note on the link, then Pellucor's registry.ini.
    EXPECT_EQ(Texts(notes, llInfo),
              (std::vector<std::string>{
                  "Moved " + Home + "/Zandolin/20261201.log to " + folder + "20261201.log",
                  "Moved " + Home + "/Zandolin/config.ini to " + folder + "config.ini",
                  "Moved " + Home + "/Zandolin/recent.uld to " + folder + "recent.uld",
                  "Moved " + Home + "/Zandolin/ssh_known_hosts to " + folder + "ssh_known_hosts",
                  Home + "/Zandolin is now a link to " + Home + "/zandolin",
                  "Moved " + Home + "/Pellucor/registry.ini to " + folder + "registry.ini",
              }));
    EXPECT_EQ(Read("zandolin/config.ini"), "[SqliteTableCreator]\r\n");
    EXPECT_EQ(Read("zandolin/registry.ini"), "[Software\\Pellucor\\SqlServerList\\sa@db1:1433:Shop]\r\n");
    EXPECT_EQ(Read("zandolin/exception.log"), "kept where it was\n");
    // Masking with perms::all drops any bits that are not permissions before the comparison.
    EXPECT_EQ(fs::status(folder + "registry.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << "saved logons stay readable by their owner only";
    // Pellucor is removed once its only file has moved.
    EXPECT_FALSE(fs::exists(Home + "/Pellucor"));
    // A saved session's log file named under the earlier folder is still written, into the new one.
    ASSERT_TRUE(fs::is_symlink(Home + "/Zandolin"));
    // Reading through the link must give the same bytes as the moved file.
    EXPECT_EQ(Read("Zandolin/20261201.log"), Read("zandolin/20261201.log"));

    // A second call finds nothing to move and returns no notes.
    EXPECT_TRUE(MoveEarlierConfigFiles().empty()) << "moved once; the next start has nothing to say";
}

TEST_F(ConfigFolderMoveTest, ANameTakenInTheOneFolderIsNeverOverwritten) {
    Write("zandolin/config.ini", "newer\n");
    // Both copies of config.ini survive: the move warns and leaves the older one. The other files
    // still move, and the Pellucor file that is not registry.ini stays put.
    Write("Zandolin/config.ini", "older\n");
    Write("Zandolin/recent.ulq", "[Load]\r\n");
    Write("Pellucor/registry.ini", "[Software\\Pellucor\\Zandolin]\r\n");
    Write("Pellucor/other-program.ini", "not ours\n");

    const std::vector<TLogNote> notes = MoveEarlierConfigFiles();

    EXPECT_EQ(Texts(notes, llWarn),
              std::vector<std::string>{"Left " + Home + "/Zandolin/config.ini where it is: " + Home +
                                       "/zandolin/config.ini already exists"});
    EXPECT_EQ(Read("zandolin/config.ini"), "newer\n");
    EXPECT_EQ(Read("Zandolin/config.ini"), "older\n");
    EXPECT_FALSE(fs::is_symlink(Home + "/Zandolin")) << "a folder that still holds a file stays a folder";
    EXPECT_EQ(Read("zandolin/recent.ulq"), "[Load]\r\n");
    EXPECT_EQ(Read("zandolin/registry.ini"), "[Software\\Pellucor\\Zandolin]\r\n");
    EXPECT_EQ(Read("Pellucor/other-program.ini"), "not ours\n");
}

TEST_F(ConfigFolderMoveTest, AConfigFolderThatCannotBeMadeLeavesEverythingInPlace) {
    Write("Pellucor/registry.ini", "[Software\\Pellucor\\Zandolin]\r\n");
    // A plain file named "zandolin" blocks the folder, so the only note is one warning and
    // registry.ini stays where it is.
    Write("zandolin", "a file where the folder should be");

    const std::vector<TLogNote> notes = MoveEarlierConfigFiles();

    EXPECT_EQ(Texts(notes, llWarn),
              std::vector<std::string>{"Cannot move the files of an earlier version: Cannot "
                                       "create \"" +
                                       Home + "/zandolin/\""});
    EXPECT_EQ(Read("Pellucor/registry.ini"), "[Software\\Pellucor\\Zandolin]\r\n");
}

} // namespace
} // namespace zandolin
