// The help pages as written and as installed, and how the windows open them.
#include "ToolsTest.h"
#include "ui/UHelp.h"
#include "ui/UIcons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTextBrowser>
#include <cstdlib>
#include <regex>
#include <set>
#include <unistd.h>

namespace zandolin::test {
namespace {

namespace fs = std::filesystem;

// The help folder in the source tree comes from a path fixed at build time.
const fs::path SourceHelp = fs::path(ZANDOLIN_SOURCE_DIR) / "docs/help";

// The pages the windows open by name.
const char* const WindowPages[] = {
    "index.html",        "main_window.html",       "start_dialog.html",
    "logon.html",        "logon/mssql_logon.html", "logon/sqlite_logon.html",
    "ssh_host_key.html", "create_batch_file.html", "log.html",
    "about.html",        "exception_report.html",
};

std::vector<fs::path> HtmlPages(const fs::path& folder) {
    std::vector<fs::path> pages;
    // The iteration is recursive, so pages in subfolders such as logon/ are included. The order
    // follows the directory iteration, not the alphabet.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".html")
            pages.push_back(entry.path());
    return pages;
}

// Every href and src of a page that is not an address on the network.
std::vector<std::string> LocalLinks(const std::string& html) {
    // This captures the value of href="…" or src="…". Only double-quoted attributes match.
    static const std::regex link(R"re((?:href|src)="([^"]*)")re");
    std::vector<std::string> links;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1];
        // Targets that begin with lowercase letters and a colon, such as "http:" or "mailto:", are
        // dropped. "#keys" and "logon/x.html" are kept.
        if (!std::regex_search(target, std::regex("^[a-z]+:")))
            links.push_back(target);
    }
    return links;
}

TEST(HelpPagesTest, EveryWindowHasItsPage) {
    for (const char* page : WindowPages)
        EXPECT_TRUE(fs::is_regular_file(SourceHelp / page)) << page;
}

// A link to a missing page or to an anchor a page does not have is a dead end for the reader.
TEST(HelpPagesTest, EveryLocalLinkAndAnchorResolves) {
    for (const fs::path& page : HtmlPages(SourceHelp)) {
        const std::string html = ReadFile(page);
        EXPECT_NE(html.find("<title>"), std::string::npos) << page;
        for (const std::string& link : LocalLinks(html)) {
            // A link is split at '#': "logon.html#keys" gives the file "logon.html" and the anchor
            // "keys". "#keys" gives an empty file, meaning the page itself. When there is no '#',
            // find returns npos and substr keeps the whole link.
            const size_t hash = link.find('#');
            const std::string file = link.substr(0, hash);
            const fs::path target = file.empty() ? page : page.parent_path() / file;
            // ASSERT ends the test here, so a missing target is never read for its anchor.
            ASSERT_TRUE(fs::is_regular_file(target)) << page << " links to " << link;
            if (hash != std::string::npos) {
                // An anchor counts as present only as the exact text id="anchor" in double quotes.
                EXPECT_NE(ReadFile(target).find("id=\"" + link.substr(hash + 1) + "\""), std::string::npos)
                    << page << " links to " << link;
            }
        }
    }
}

// Installed, the pages find every file they link to and every picture they show (the pictures are
// kept outside the help folder in the source tree).
TEST(HelpPagesTest, InstalledPagesFindTheirLinksAndPictures) {
    const fs::path prefix = fs::temp_directory_path() / ("zandolin-install-" + std::to_string(getpid()));
    const std::string install =
        "cmake --install \"" ZANDOLIN_BINARY_DIR "\" --prefix \"" + prefix.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    const fs::path installedHelp = prefix / "share/zandolin/help";
    for (const fs::path& page : HtmlPages(SourceHelp)) {
        // The installed copy keeps the page's path relative to the help folder, so each relative
        // link is resolved from where the installed page sits. Links that point only to an anchor
        // are skipped below.
        const fs::path installedPage = installedHelp / fs::relative(page, SourceHelp);
        for (const std::string& link : LocalLinks(ReadFile(page))) {
            const std::string file = link.substr(0, link.find('#'));
            if (file.empty())
                continue;
            EXPECT_TRUE(fs::is_regular_file(installedPage.parent_path() / file)) << page << ": " << link;
        }
    }
    fs::remove_all(prefix);
}

// Every key the command line reads for a logon is documented.
TEST(HelpPagesTest, LogonPagesDescribeEveryCommandLineKey) {
    // Each page is paired with the keys it must mention, and every key has to appear wrapped in
    // <code>.
    const std::pair<const char*, std::vector<std::string>> pages[] = {
        {"logon/mssql_logon.html",
         {"mssql_server", "mssql_port", "mssql_database", "mssql_auth", "mssql_username", "mssql_password"}},
        {"logon/sqlite_logon.html", {"sqlite_database", "sqlite_password", "sqlite_unicode"}},
    };
    for (const auto& [page, keys] : pages) {
        const std::string html = ReadFile(SourceHelp / page);
        for (const std::string& key : keys)
            EXPECT_NE(html.find("<code>" + key + "</code>"), std::string::npos) << page << ": " << key;
    }
}

class HelpTest : public ToolsTest {};

// The page shows inside the program, links between pages are followed there, and the desktop's
// browser is a choice.
TEST_F(HelpTest, TopicShowsThePageInTheProgramAndTheBrowserIsAChoice) {
    // canonical resolves symlinks and "..", so two spellings of the same folder compare equal. It
    // throws if either path does not exist.
    EXPECT_EQ(fs::canonical(HelpFolder().toStdString()), fs::canonical(SourceHelp));
    ShowHelpTopic(nullptr, "logon/sqlite_logon.html");
    // The fixture records every desktop open, so an empty list shows the page was not handed to
    // the desktop.
    EXPECT_TRUE(Opened.empty());
    QWidget* window = nullptr;
    // This finds a visible top-level widget named HelpWindow. If there are several, the last one
    // found wins.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "HelpWindow" && top->isVisible())
            window = top;
    ASSERT_NE(window, nullptr);
    auto* browser = window->findChild<QTextBrowser*>("txtHelp");
    EXPECT_EQ(fs::canonical(browser->source().toLocalFile().toStdString()),
              fs::canonical(SourceHelp / "logon/sqlite_logon.html"));
    EXPECT_TRUE(browser->toPlainText().contains("sqlite_database"));

    // The browser pointer from the first topic is reused here, so the check also shows that the
    // window is reused.
    ShowHelpTopic(nullptr, "index.html"); // the same window, another page
    EXPECT_EQ(fs::canonical(browser->source().toLocalFile().toStdString()),
              fs::canonical(SourceHelp / "index.html"));
    // The button hands the current page to the desktop opener, which the fixture records instead
    // of launching a program.
    window->findChild<QPushButton*>("btnOpenInBrowser")->click();
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(fs::canonical(Opened[0].toLocalFile().toStdString()), fs::canonical(SourceHelp / "index.html"));
    window->close();
}

TEST_F(HelpTest, MissingTopicIsReportedAndNothingIsOpened) {
    // The answer is registered before the call because the message box is modal and would block.
    // Its text is kept in MessageTexts.
    AnswerNextMessageBox();
    ShowHelpTopic(nullptr, "no_such_page.html");
    ASSERT_EQ(MessageTexts.size(), 1u);
    EXPECT_TRUE(MessageTexts[0].endsWith("no_such_page.html is not installed."))
        << MessageTexts[0].toStdString();
    EXPECT_TRUE(Opened.empty());
}

TEST_F(HelpTest, SupportAndUpdateInfoPointToThePackageManagerWithoutOpeningAnything) {
    // Each message box needs its own answer, registered just before the call that shows it.
    // MessageTexts then holds the texts in call order.
    AnswerNextMessageBox();
    ShowUpdateInfo(nullptr);
    AnswerNextMessageBox();
    ShowSupportInfo(nullptr);
    ASSERT_EQ(MessageTexts.size(), 2u);
    EXPECT_TRUE(MessageTexts[0].contains("package manager")) << MessageTexts[0].toStdString();
    EXPECT_TRUE(MessageTexts[0].contains(ZANDOLIN_VERSION));
    EXPECT_TRUE(MessageTexts[1].contains("index.html")) << MessageTexts[1].toStdString();
    EXPECT_TRUE(Opened.empty());
}

TEST(IconsTest, EveryToolBarAndTreeIconHasABundledFallback) {
    for (const char* name :
         {"network-connect", "network-disconnect", "document-import", "utilities-terminal", "document-open",
          "view-list-details", "server-database", "folder", "x-office-spreadsheet", "view-list-text"}) {
        EXPECT_FALSE(BundledIcon(name).isNull()) << name;
        EXPECT_FALSE(ThemeIcon(name).isNull()) << name;
    }
    // A name with no bundled file gives a null icon, which shows the checks above are not
    // trivially true.
    EXPECT_TRUE(BundledIcon("no-such-icon").isNull());
    EXPECT_FALSE(AppIcon().pixmap(256, 256).isNull());
}

// cmake --install into a fresh prefix: what a package or a user's own installation gets.
TEST_F(HelpTest, InstallPlacesTheProgramHelpDesktopEntryAndIcons) {
    const fs::path prefix = Folder / "prefix";
    // The installer's output goes to install.log inside the fixture's folder, which TearDown
    // removes. The log is printed if the install fails.
    const std::string command = "cmake --install '" + std::string(ZANDOLIN_BINARY_DIR) + "' --prefix '" +
                                prefix.string() + "' > '" + File("install.log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(File("install.log"));

    EXPECT_TRUE(fs::is_regular_file(prefix / "bin/zandolin"));
    // The help folder is derived from the binary's path: prefix/bin/zandolin gives
    // prefix/share/zandolin/help.
    const QString help = InstalledHelpFolder(QString::fromStdString((prefix / "bin/zandolin").string()));
    EXPECT_EQ(help.toStdString(), (prefix / "share/zandolin/help").string());
    for (const char* page : WindowPages)
        EXPECT_TRUE(fs::is_regular_file(prefix / "share/zandolin/help" / page)) << page;
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/zandolin/help/style.css"));

    const std::string entry = ReadFile(prefix / "share/applications/zandolin.desktop");
    // The surrounding newlines make each key match a whole line. For example, "\nExec=zandolin\n"
    // would not match a line "Exec=zandolin %f".
    for (const char* line :
         {"[Desktop Entry]", "\nType=Application\n", "\nExec=zandolin\n", "\nIcon=zandolin\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps/zandolin.svg"));
    // Each hicolor size folder must hold a PNG whose pixel size equals the folder name. A missing
    // file loads as a null image of size 0x0 and fails the check.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const fs::path png = prefix / "share/icons/hicolor" /
                             (std::to_string(size) + "x" + std::to_string(size)) / "apps/zandolin.png";
        EXPECT_EQ(QImage(QString::fromStdString(png.string())).size(), QSize(size, size)) << png;
    }
}

} // namespace
} // namespace zandolin::test
