/*
 * Tests the command-line checks against the logon key tables: a name that no table and no fixed
 * parameter knows is reported together with the known name at the smallest edit distance, and
 * logon keys are reported as unused when no parameter name selects the command-line logon.
 */
#include "base/UStringList.h"
#include "cmdline/UCmdLineParams.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

// Two databases' key tables as the logon options give them; a key added to a table is known at once.
const std::vector<TLogonKeySet> Logons = {
    {"SQL Server", {{"mssql_server", "server", ""}, {"mssql_new_key", "", ""}}},
    {"SQLite", {{"sqlite_database", "database", ""}, {"sqlite_password", "password", ""}}},
};

TEST(CmdLineParamsTest, NamesInNoTableAreRefusedWithTheClosestKnownName) {
    // Names match without regard to case, both full keys and the second field of a key, and a line
    // without "=" is not checked at all.
    const TStringList known{"logfile=a", "SESSION=b",  "write_script=c", "mssql_new_key=1",
                            "Server=x",  "DATABASE=y", "no equals sign"};
    EXPECT_EQ(UnknownParamErrors(known, Logons), Strings{});
    const TStringList unknown{"logfle=a", "mssql_new_kye=1", "passwd=p", "=v"};
    // Suggestions may come from either field, so "passwd" is closest to "password", the second
    // field of a SQLite key.
    EXPECT_EQ(UnknownParamErrors(unknown, Logons),
              (Strings{"Unknown parameter \"logfle\": did you mean \"logfile\"?",
                       "Unknown parameter \"mssql_new_kye\": did you mean \"mssql_new_key\"?",
                       "Unknown parameter \"passwd\": did you mean \"password\"?",
                       "A parameter has no name before its \"=\": parameters are name=value."}));
}

TEST(CmdLineParamsTest, LogonKeysAreUnusedWithoutANameHoldingServerOrDatabase) {
    EXPECT_EQ(UnusedLogonKeysError(TStringList{"session=s.ula", "logfile=l"}, Logons), "");
    EXPECT_EQ(UnusedLogonKeysError(TStringList{"sqlite_password=p", "my_database_file=x"}, Logons), "")
        << "any name holding \"database\" switches to the command-line logon";
    // Without any name holding "server" or "database", every logon key given is listed, in the
    // order and case given.
    const std::string error =
        UnusedLogonKeysError(TStringList{"session=s", "Password=p", "mssql_new_key=1"}, Logons);
    EXPECT_TRUE(error.starts_with("Logon keys that this run does not use: Password, mssql_new_key. "))
        << error;
}

TEST(CmdLineParamsTest, EditDistance) {
    struct TCase {
        std::string_view A, B;
        size_t Distance;
    };
    // Case is ignored, and swapping two neighbouring letters costs two edits, as "session" and
    // "sessoin" show.
    for (const TCase& c : std::vector<TCase>{{"", "", 0},
                                             {"", "sql", 3},
                                             {"logfle", "logfile", 1},
                                             {"LOGFILE", "logfile", 0},
                                             {"sqlite_databse", "sqlite_database", 1},
                                             {"session", "sessoin", 2},
                                             {"kitten", "sitting", 3}})
        EXPECT_EQ(EditDistance(c.A, c.B), c.Distance) << c.A << " " << c.B;
}

} // namespace
} // namespace zandolin
