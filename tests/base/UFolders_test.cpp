/*
 * Tests how the folder helpers build paths from the environment: the config folder under
 * XDG_CONFIG_HOME or HOME/.config, the documents folder through a chain of fallbacks, and the path
 * of the running program. The fixture gives each test a new temporary home and points HOME and
 * XDG_CONFIG_HOME into it, so every folder the functions create lands there. TearDown deletes that
 * home and restores the saved variables. Tests that move a variable elsewhere set it back to the
 * fixture's home before they end.
 */
#include "base/UException.h"
#include "base/UFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

// Points HOME and XDG_CONFIG_HOME at a fresh folder for one test and restores them after.
class FoldersTest : public testing::Test {
protected:
    void SetUp() override {
        OldHome = std::getenv("HOME");
        OldConfig = std::getenv("XDG_CONFIG_HOME");
        std::string pattern = (fs::temp_directory_path() / "zandolin-folders-XXXXXX").string();
        // mkdtemp fills in the trailing XXXXXX of the writable buffer in place and returns it; the
        // resulting unique folder becomes Home.
        Home = mkdtemp(pattern.data());
        setenv("HOME", Home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Home + "/.config").c_str(), 1);
        // XDG_DOCUMENTS_DIR is cleared because it outranks every other source in
        // GetDocumentsFolder, as the last step of the documents test shows.
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    void TearDown() override {
        setenv("HOME", OldHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", OldConfig.c_str(), 1);
        // Removes the whole temporary home, including the folders and files the functions under
        // test created.
        fs::remove_all(Home);
    }
    std::string Home, OldHome, OldConfig;
};

TEST_F(FoldersTest, ConfigFolderIsCreatedUnderTheConfigHome) {
    // The config folder comes back with a trailing slash, and the call also creates it on disk.
    EXPECT_EQ(GetConfigFolder(), Home + "/.config/zandolin/");
    EXPECT_TRUE(fs::is_directory(Home + "/.config/zandolin"));

    // Without XDG_CONFIG_HOME the config home falls back to HOME/.config, which here gives
    // Home/other/.config/zandolin/.
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (Home + "/other").c_str(), 1);
    EXPECT_EQ(GetConfigFolder(), Home + "/other/.config/zandolin/");
    setenv("HOME", Home.c_str(), 1);
}

// It holds saved logons and session dumps: folders the program creates are its owner's alone,
// while a folder the user made keeps the mode the user gave it.
TEST_F(FoldersTest, CreatedConfigFoldersAreOwnerOnly) {
    // Masks out the set-uid, set-gid and sticky bits, so only the nine rwx bits are compared.
    const auto mode = [](const std::string& path) { return fs::status(path).permissions() & fs::perms::all; };
    // Neither /new nor /new/config exists yet, so GetConfigFolder must create the whole chain and
    // give each level it creates mode 0700.
    setenv("XDG_CONFIG_HOME", (Home + "/new/config").c_str(), 1);
    GetConfigFolder();
    for (const char* folder : {"/new", "/new/config", "/new/config/zandolin"})
        EXPECT_EQ(mode(Home + folder), fs::perms::owner_all) << folder;

    // This folder already exists with mode 0750, so it is left as it is; only the zandolin folder
    // created inside it gets 0700.
    fs::create_directories(Home + "/mine");
    fs::permissions(Home + "/mine", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    setenv("XDG_CONFIG_HOME", (Home + "/mine").c_str(), 1);
    GetConfigFolder();
    EXPECT_EQ(mode(Home + "/mine"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(mode(Home + "/mine/zandolin"), fs::perms::owner_all);
}

TEST_F(FoldersTest, UncreatableConfigFolderRaises) {
    // A regular file at the config home makes blocker/zandolin impossible to create; the message
    // quotes the full path with its trailing slash.
    std::ofstream(Home + "/blocker") << "a file where a folder should be";
    setenv("XDG_CONFIG_HOME", (Home + "/blocker").c_str(), 1);
    try {
        GetConfigFolder();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot create \"" + Home + "/blocker/zandolin/\"");
    }
}

TEST_F(FoldersTest, DocumentsFolderFallsBackStepByStep) {
    // With no Documents folder, no user-dirs.dirs and no XDG_DOCUMENTS_DIR, the result is Home
    // itself, with no trailing slash.
    EXPECT_EQ(GetDocumentsFolder(), Home);
    fs::create_directory(Home + "/Documents");
    EXPECT_EQ(GetDocumentsFolder(), Home + "/Documents");

    // The user-dirs.dirs file in the config home outranks Home/Documents; $HOME in its value is
    // expanded and the trailing slash is dropped, giving Home/Dokumente.
    fs::create_directories(Home + "/.config");
    std::ofstream(Home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                    << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                    << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n";
    EXPECT_EQ(GetDocumentsFolder(), Home + "/Dokumente");

    // The environment variable outranks the file.
    setenv("XDG_DOCUMENTS_DIR", "/srv/docs", 1);
    EXPECT_EQ(GetDocumentsFolder(), "/srv/docs");
    unsetenv("XDG_DOCUMENTS_DIR");
}

TEST_F(FoldersTest, DocumentsAppFolderIsTheOwnersOnlyWhenMadeHere) {
    fs::create_directory(Home + "/Documents");
    // The app folder is created inside the documents folder with mode 0700.
    EXPECT_EQ(GetDocumentsAppFolder(), Home + "/Documents/Zandolin/");
    EXPECT_EQ(fs::status(Home + "/Documents/Zandolin").permissions(), fs::perms::owner_all);

    // Calling again on a folder that already exists keeps the 0750 the user gave it.
    fs::permissions(Home + "/Documents/Zandolin",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    GetDocumentsAppFolder();
    EXPECT_EQ(fs::status(Home + "/Documents/Zandolin").permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec)
        << "a folder the user made keeps its mode";
}

TEST(Folders, ExecutablePathIsThisProgram) {
    // Only the file name is compared, so the check holds wherever the test binary is built.
    EXPECT_EQ(fs::path(GetExecutablePath()).filename(), "test_base");
}

} // namespace
} // namespace zandolin
