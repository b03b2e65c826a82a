// Passwords of the command line from their other sources: the order they count in, the file that
// others may read, the environment variable that leaves the environment, and the terminal's prompt.
#include "base/UStringList.h"
#include "cmdline/UPasswordSources.h"
#include "platform/uni/UniTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zandolin {
namespace {

// Both long keys share the short key "password", so a single short value can stand for either
// database while each long key keeps its own sources.
const std::vector<TPasswordKey> Keys = {{"mssql_password", "password", "SQL Server password"},
                                        {"sqlite_password", "password", "SQLite password"}};

class PasswordSourcesTest : public testing::Test {
protected:
    // Each test's variables are unset afterwards so that a value set by one case or test cannot
    // reach the next. The first test also expects ResolvePasswords itself to remove the variable.
    void TearDown() override {
        unsetenv("ZANDOLIN_MSSQL_PASSWORD");
        unsetenv("ZANDOLIN_SQLITE_PASSWORD");
    }
    // Writes the text into a new file in the test's temporary folder, then sets the mode. With the
    // default 0600, only the owner may read the file. The counter gives each call its own name:
    // "password 1", then "password 2", and so on.
    std::string PasswordFile(const std::string& text, mode_t mode = 0600) const {
        const std::string file = Dir.File("password " + std::to_string(++Files));
        std::ofstream(file) << text;
        chmod(file.c_str(), mode);
        return file;
    }
    // The prompt of a test: answers "typed-<key>" and counts the questions.
    TPasswordPrompt Typing() {
        // Records the prompt text and answers from the key alone, so "mssql_password=-" resolves
        // to "typed-mssql_password" and Prompts.size() counts how often the user was asked.
        return [this](const std::string& prompt, std::string_view key) {
            Prompts.push_back(prompt);
            return "typed-" + std::string(key);
        };
    }

    test::TTempDir Dir;
    // Mutable so that the const PasswordFile can still number its files.
    mutable int Files = 0;
    std::vector<std::string> Prompts;
};

TEST_F(PasswordSourcesTest, FirstGivenSourceCountsForEachDatabase) {
    struct TCase {
        std::string Name;
        std::vector<std::string> Params;
        std::string Environment; // ZANDOLIN_MSSQL_PASSWORD, when not empty
        std::string Mssql, Sqlite, Short;
    };
    // Only the first line of the file counts, so the file resolves to "from-file". The CR LF file
    // checks that a trailing "\r" is cut as well.
    const std::string file = PasswordFile("from-file\nsecond line ignored\n");
    const std::string crLfFile = PasswordFile("crlf-file\r\n");
    // The environment feeds mssql_password only. For example, "environment before short key" gives
    // mssql_password "env" while sqlite_password stays empty and "password" keeps "short": the
    // short key is left in place, not copied into the long keys.
    const std::vector<TCase> cases = {
        {"value before file",
         {"mssql_password=given", "mssql_password_file=" + file},
         "env",
         "given",
         "",
         ""},
        {"file before environment", {"mssql_password_file=" + file}, "env", "from-file", "", ""},
        {"a file's CR LF line end", {"mssql_password_file=" + crLfFile}, "", "crlf-file", "", ""},
        {"environment before short key", {"password=short"}, "env", "env", "", "short"},
        {"short key alone", {"password=short"}, "", "", "", "short"},
        {"nothing given", {}, "", "", "", ""},
        {"each database its own", {"sqlite_password_file=" + file}, "env", "env", "from-file", ""},
        {"- asks", {"mssql_password=-"}, "env", "typed-mssql_password", "", ""},
        {"short - asks once", {"password=-"}, "", "", "", "typed-password"},
    };
    for (const TCase& c : cases) {
        TStringList params;
        for (const std::string& param : c.Params)
            params.Add(param);
        if (!c.Environment.empty())
            setenv("ZANDOLIN_MSSQL_PASSWORD", c.Environment.c_str(), 1);
        Prompts.clear();
        ResolvePasswords(params, Keys, Typing());
        EXPECT_EQ(params.Values("mssql_password"), c.Mssql) << c.Name;
        EXPECT_EQ(params.Values("sqlite_password"), c.Sqlite) << c.Name;
        EXPECT_EQ(params.Values("password"), c.Short) << c.Name;
        // There is at most one question per case. This holds even for "password=-", where one
        // answer serves both databases.
        EXPECT_LE(Prompts.size(), 1u) << c.Name;
        // Checked in every case, including those where a given value or a file outranks the
        // variable and those that never set it.
        EXPECT_EQ(std::getenv("ZANDOLIN_MSSQL_PASSWORD"), nullptr)
            << c.Name << ": read, used or not, and removed";
    }
}

TEST_F(PasswordSourcesTest, PasswordFileOthersMayReadIsRefusedNamingTheFix) {
    // Each mode lets the group or others read the file. The refusal must name the chmod command
    // for that file and must never echo the file's content.
    for (const mode_t mode : {0644, 0640, 0604}) {
        const std::string file = PasswordFile("secret", mode);
        TStringList params{"mssql_password_file=" + file};
        try {
            ResolvePasswords(params, Keys, Typing());
            ADD_FAILURE() << "mode " << std::oct << mode << " was taken";
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr("chmod 600 " + file)) << std::oct << mode;
            EXPECT_THAT(e.what(), testing::Not(testing::HasSubstr("secret")));
        }
    }
    // A missing file is an error; the resolver does not fall through to the next source.
    TStringList missing{"sqlite_password_file=" + Dir.File("absent")};
    EXPECT_THROW(ResolvePasswords(missing, Keys, Typing()), std::exception);
}

TEST_F(PasswordSourcesTest, DashWithoutATerminalSaysWhatToGiveInstead) {
    // When standard input is a terminal, the call would really prompt and wait, so the test only
    // runs without one.
    if (isatty(STDIN_FILENO))
        GTEST_SKIP() << "the test's standard input is a terminal, which would be asked";
    try {
        AskPasswordOnTerminal("SQL Server password: ", "mssql_password");
        ADD_FAILURE() << "asked without a terminal";
    } catch (const std::exception& e) {
        // The message names both alternatives to "-": the file key and the environment variable.
        EXPECT_THAT(e.what(), testing::HasSubstr("mssql_password_file="));
        EXPECT_THAT(e.what(), testing::HasSubstr("ZANDOLIN_MSSQL_PASSWORD"));
    }
}

// A password counts whether it sits under Password or SSHPassword. An empty Password, or a file
// only its owner may read, yields an empty warning.
TEST_F(PasswordSourcesTest, ReadableSessionFileWithAPasswordIsNamedWithTheFix) {
    const std::string withPassword = PasswordFile("[SourceDB]\nPassword=abc\n", 0644);
    const std::string withSshPassword = PasswordFile("[TargetDB]\nSSHPassword=abc\n", 0640);
    const std::string without = PasswordFile("[SourceDB]\nPassword=\n", 0644);
    const std::string privateOne = PasswordFile("[SourceDB]\nPassword=abc\n", 0600);
    EXPECT_THAT(ReadableSessionPasswordWarning(withPassword),
                testing::HasSubstr("chmod 600 " + withPassword));
    EXPECT_THAT(ReadableSessionPasswordWarning(withSshPassword), testing::HasSubstr(withSshPassword));
    EXPECT_EQ(ReadableSessionPasswordWarning(without), "");
    EXPECT_EQ(ReadableSessionPasswordWarning(privateOne), "");
}

} // namespace
} // namespace zandolin
