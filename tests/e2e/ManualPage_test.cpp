// The manual page and --help name the same parameters and logon keys, so a key added to the program
// (its --help comes from the logon options' tables) cannot be missing from the page, and the page
// keeps no key the program no longer reads.
#include "e2e/E2ETestSupport.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace zandolin {
namespace {

using TNames = std::set<std::string>;

void AddMatch(TNames& names, const std::smatch& match) {
    for (size_t i = 1; i < match.size(); ++i)
        if (match[i].matched)
            names.insert(match[i].str());
}

// "  name=FILE" lines, and the keys of the logon key block: a name at the column after the
// database's caption, with its short name in brackets.
TNames NamesOfHelp(const std::string& help) {
    static const std::regex param(R"(^  ([a-z_]+)=[A-Z]+\b)");
    static const std::regex key(R"(^  .{12}([a-z_]+)(?: \(([a-z_]+)\))?(?: |$))");
    TNames names;
    bool inKeys = false;
    for (const std::string& line : SplitText(help, '\n')) {
        std::smatch match;
        if (line.starts_with("A command-line logon"))
            inKeys = false;
        if (inKeys ? std::regex_search(line, match, key) : std::regex_search(line, match, param))
            AddMatch(names, match);
        if (line.ends_with("serve both databases):"))
            inKeys = true;
    }
    return names;
}

// The entries (".TP" and the line after it) of the PARAMETERS and LOGON KEYS sections.
TNames NamesOfPage(const std::string& page) {
    static const std::regex entry(R"(^\.BR? ([a-z_]+)(?:[=\s].*?\(([a-z_]+)\))?)");
    TNames names;
    bool inSection = false;
    bool afterTP = false;
    for (const std::string& line : SplitText(page, '\n')) {
        if (line.starts_with(".SH "))
            inSection = line == ".SH PARAMETERS" || line == ".SH LOGON KEYS";
        std::smatch match;
        if (inSection && afterTP && std::regex_search(line, match, entry))
            AddMatch(names, match);
        afterTP = line == ".TP";
    }
    return names;
}

TEST(ManualPageTest, NamesEveryParameterAndLogonKeyOfHelpAndNoOther) {
    const test::TRunResult help = test::RunZandolin({"--help"});
    ASSERT_EQ(help.ExitCode, 0);
    const TNames inHelp = NamesOfHelp(help.Out);
    const TNames inPage = NamesOfPage(ReadFileBytes(std::string(ZANDOLIN_SOURCE_DIR) + "/docs/zandolin.1"));
    for (const char* name : {"logfile", "write_script", "mssql_server", "server", "sqlite_unicode"}) {
        EXPECT_TRUE(inHelp.contains(name)) << name << ": not found in --help (has its layout changed?)";
        EXPECT_TRUE(inPage.contains(name))
            << name << ": not found in docs/zandolin.1 (has its layout changed?)";
    }
    for (const std::string& name : inHelp)
        EXPECT_TRUE(inPage.contains(name))
            << name
            << ": listed by --help, missing from docs/zandolin.1 (add a .TP entry under PARAMETERS or "
            << "LOGON KEYS)";
    for (const std::string& name : inPage)
        EXPECT_TRUE(inHelp.contains(name)) << name << ": in docs/zandolin.1, not listed by --help";
}

} // namespace
} // namespace zandolin
