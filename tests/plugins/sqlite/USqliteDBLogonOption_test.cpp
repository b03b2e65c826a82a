/*
 * Tests the SQLite logon option: file validation, reading command-line parameters, and moving
 * settings to and from a connection. Validate needs a path to an existing file. Command-line long
 * keys win over short ones when they are not empty. Settings written to a connection read back
 * unchanged and turn into quoted long-key command-line text.
 */
#include "base/UStringList.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

TEST(TSqliteDBLogonOption, ValidateWantsAnExistingFile) {
    // mkdtemp fills in the X's to make a folder unique to this run.
    std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-sqlite-XXXXXX").string();
    std::filesystem::path folder = mkdtemp(pattern.data());
    std::string existing = (folder / "a.db").string();
    // Writing one byte creates the file that counts as existing.
    std::ofstream(existing).put('\0');

    TSqliteDBLogonOption option;
    // A fresh option has no database set, so it fails with the choose-a-file message.
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorMessage, "Please choose Sqlite file.");
    option.Database = (folder / "missing.db").string();
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorMessage, "File " + option.Database + " not exists.");
    option.Database = existing;
    EXPECT_TRUE(option.Validate());
    std::filesystem::remove_all(folder);
}

TEST(TSqliteDBLogonOption, CommandLineReadsLongKeysThenShortOnes) {
    struct TCase {
        TStringList Params;
        std::string Database, Password, Unicode;
    };
    // Case one: values are trimmed and the unicode flag is lowercased. Case two: short keys are
    // used when no long ones are given, and unicode defaults to False. Case three: an empty long
    // key falls back to the short one, and an empty unicode value also gives False.
    const TCase cases[] = {
        {{"sqlite_database= /data/a.db ", "sqlite_password=pw", "sqlite_unicode=TRUE"},
         "/data/a.db",
         "pw",
         "true"},
        {{"database=/data/b.db", "password=p2"}, "/data/b.db", "p2", "False"},
        {{"sqlite_database=", "database=/data/c.db", "sqlite_unicode="}, "/data/c.db", "", "False"},
    };
    for (const TCase& c : cases) {
        TSqliteDBLogonOption option;
        option.LoadFromCmdLine(c.Params);
        EXPECT_EQ(option.Database, c.Database);
        EXPECT_EQ(option.Password, c.Password);
        EXPECT_EQ(option.UseUnicode, c.Unicode);
    }
}

TEST(TSqliteDBLogonOption, MovesFileKeyAndUnicodeBetweenOptionAndConnection) {
    TSqliteDBLogonOption option;
    option.Database = "/data/a.db";
    option.Password = "pw";
    option.UseUnicode = "True";
    TUniConnection connection;
    // PrepareConnection runs before ApplyToConnection. Together they set the file, the password,
    // UseUnicode, and fixed Direct=True and NativeDate=False options.
    option.PrepareConnection(connection);
    option.ApplyToConnection(connection);
    EXPECT_EQ(connection.Database(), "/data/a.db");
    EXPECT_EQ(connection.Password(), "pw");
    EXPECT_EQ(connection.SpecificOptions().Value("UseUnicode"), "True");
    EXPECT_EQ(connection.SpecificOptions().Value("Direct"), "True");
    EXPECT_EQ(connection.SpecificOptions().Value("NativeDate"), "False");

    TSqliteDBLogonOption read;
    // A fresh option reads the same three values back from the connection.
    read.ReadFromConnection(connection);
    EXPECT_EQ(read.Database, "/data/a.db");
    EXPECT_EQ(read.Password, "pw");
    EXPECT_EQ(read.UseUnicode, "True");
    // Each value is double-quoted under its long key, with a leading space before each pair.
    EXPECT_EQ(option.GetCmdLineText(),
              " sqlite_database=\"/data/a.db\" sqlite_password=\"pw\" sqlite_unicode=\"True\"");
}

} // namespace
} // namespace zandolin
