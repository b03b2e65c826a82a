/*
 * Tests the SQL Server logon settings: validation messages, reading key=value lists from a command
 * line, applying to and reading from a connection, and round trips through the registry store, an
 * INI session file and generated command-line text. ShellWords turns the generated text back into
 * the word list LoadFromCmdLine takes, so the writer and reader of that text are checked against
 * each other. Tests that use the registry file or a temp folder remove it before and after, since
 * those stores outlive a single test.
 */
#include "base/URegistry.h"
#include "base/UStringList.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

// Splits a command line as the shell does: at blanks outside double quotes, the quotes dropped.
TStringList ShellWords(std::string_view line) {
    TStringList words;
    std::string word;
    bool quoted = false;
    // A double quote only flips the state and is never kept. So mssql_server="a b" becomes the
    // single word mssql_server=a b.
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ' ' && !quoted) {
            // Runs of blanks yield no empty words, because an empty word is skipped.
            if (!word.empty())
                words.Add(word);
            word.clear();
        } else
            word += c;
    }
    // The last word has no blank after it and would be lost without this flush.
    if (!word.empty())
        words.Add(word);
    return words;
}

// Sets every field Validate checks, plus SQL Server authentication credentials. The tests below
// start from this baseline and change one field at a time.
void Fill(TMsSqlDBLogonOption& option) {
    option.Server = "db1";
    option.Port = "1433";
    option.Database = "Sales";
    option.Authentication = "SQL Server Authentication";
    option.UserName = "sa";
    option.Password = "pw";
}

TEST(TMsSqlDBLogonOption, ValidateNamesTheFirstMissingField) {
    struct TCase {
        std::string Server, Database, Authentication, Message;
    };
    // Each case blanks exactly one required field. The message names that field, in the order
    // Server, Database, Authentication.
    const TCase cases[] = {
        {"", "Sales", "x", "Please choose Server."},
        {"db1", "", "x", "Please choose Database."},
        {"db1", "Sales", "", "Please choose Authentication."},
    };
    for (const TCase& c : cases) {
        TMsSqlDBLogonOption option;
        option.Server = c.Server;
        option.Database = c.Database;
        option.Authentication = c.Authentication;
        EXPECT_FALSE(option.Validate());
        EXPECT_EQ(option.ErrorMessage, c.Message);
    }
    TMsSqlDBLogonOption option;
    Fill(option);
    EXPECT_TRUE(option.Validate());
}

TEST(TMsSqlDBLogonOption, CommandLineReadsLongKeysThenShortOnes) {
    struct TCase {
        const char* Params;
        std::string User, Password, Server, Port, Database, Auth;
    };
    // The first case shows blanks around a value dropped. The second reads the short keys alone.
    // In the third, a long key with an empty value gives way to its short form, while a non-empty
    // long key beats the short one.
    const TCase cases[] = {
        {"mssql_username= sa |mssql_password=pw|mssql_server=db1|mssql_port=1434|mssql_database=Sales|"
         "mssql_auth=SQL Server Authentication",
         "sa", "pw", "db1", "1434", "Sales", "sql server authentication"},
        {"username=u|password=p|server=db2|port=1500|database=HR|auth=Server", "u", "p", "db2", "1500", "HR",
         "Server"},
        {"MSSQL_SERVER=|server=db3|mssql_database=x|database=y", "", "", "db3", "", "x", ""},
    };
    for (const TCase& c : cases) {
        TStringList params;
        // Splitting only at '|' keeps values with inner blanks whole, as a shell word list would
        // hold them.
        params.Delimiter = '|';
        params.StrictDelimiter = true;
        params.SetDelimitedText(c.Params);
        TMsSqlDBLogonOption option;
        option.LoadFromCmdLine(params);
        EXPECT_EQ(option.UserName, c.User) << c.Params;
        EXPECT_EQ(option.Password, c.Password) << c.Params;
        EXPECT_EQ(option.Server, c.Server) << c.Params;
        EXPECT_EQ(option.Port, c.Port) << c.Params;
        EXPECT_EQ(option.Database, c.Database) << c.Params;
        EXPECT_EQ(option.Authentication, c.Auth) << c.Params;
    }
}

TEST(TMsSqlDBLogonOption, AuthenticationDecidesWhetherCredentialsReachTheConnection) {
    struct TCase {
        std::string Authentication, Option, User;
    };
    // Any text naming server, in any letter case, selects auServer and passes user and password
    // on. Anything else, empty included, selects auWindows and drops them. The exception is a user
    // with a backslash, which is passed on with its password.
    const TCase cases[] = {
        {"SQL Server Authentication", "auServer", "sa"},
        {"sql server AUTHENTICATION", "auServer", "sa"},
        {"server", "auServer", "sa"},
        {"Windows Authentication", "auWindows", ""},
        {"windows", "auWindows", ""},
        {"", "auWindows", ""},
        {"Windows Authentication", "auWindows", "CORP\\ann"}, // NTLM: the domain user's credentials
    };
    for (const TCase& c : cases) {
        TMsSqlDBLogonOption option;
        Fill(option);
        option.Authentication = c.Authentication;
        // Only the domain-user case replaces Fill's user. An empty expected user therefore also
        // means an empty expected password.
        if (c.User.find('\\') != std::string::npos)
            option.UserName = c.User;
        TUniConnection connection;
        option.ApplyToConnection(connection);
        EXPECT_EQ(connection.SpecificOptions().Value("Authentication"), c.Option) << c.Authentication;
        EXPECT_EQ(connection.Username(), c.User) << c.Authentication;
        EXPECT_EQ(connection.Password(), c.User.empty() ? "" : "pw") << c.Authentication;
        EXPECT_EQ(connection.Server(), "db1");
        EXPECT_EQ(connection.Database(), "Sales");
    }
}

TEST(TMsSqlDBLogonOption, PortThatIsNoNumberIsTheDefault) {
    TMsSqlDBLogonOption option;
    Fill(option);
    // A port that does not parse as a number is applied as 1433.
    option.Port = "abc";
    TUniConnection connection;
    option.ApplyToConnection(connection);
    EXPECT_EQ(connection.Port(), 1433);

    // A port of 0 on the connection reads back as the default text. The authentication applied
    // from Fill reads back under its long name.
    connection.SetPort(0);
    TMsSqlDBLogonOption read;
    read.ReadFromConnection(connection);
    EXPECT_EQ(read.Port, "1433");
    EXPECT_EQ(read.Authentication, "SQL Server Authentication");
}

TEST(TMsSqlDBLogonOption, CommandLineTextReadsBackToTheSameLogon) {
    TMsSqlDBLogonOption option;
    Fill(option);
    // Each key is preceded by a blank and its value is double-quoted, so ShellWords keeps "SQL
    // Server Authentication" as one word.
    EXPECT_EQ(option.GetCmdLineText(), " mssql_username=\"sa\" mssql_password=\"pw\" mssql_server=\"db1\" "
                                       "mssql_port=\"1433\" mssql_database=\"Sales\" "
                                       "mssql_auth=\"SQL Server Authentication\"");
    TMsSqlDBLogonOption read;
    read.LoadFromCmdLine(ShellWords(option.GetCmdLineText()));
    EXPECT_TRUE(read.IsServerAuthentication());
    EXPECT_EQ(read.UserName, "sa");
    EXPECT_EQ(read.Server, "db1");
}

TEST(TMsSqlDBLogonOption, SavedWindowsLogonKeepsNoCredentials) {
    // The registry store is one file shared by all tests. Removing it first stops an earlier entry
    // from being read back.
    std::filesystem::remove(TRegistry::DefaultFileName());
    TMsSqlDBLogonOption option;
    Fill(option);
    option.Authentication = "Windows Authentication";
    option.SavePassword = true;
    // SavePassword is requested, yet the Windows logon comes back with no user, no password and
    // the flag cleared.
    option.SaveToRegistry("db1:1433:Sales");

    TMsSqlDBLogonOption loaded;
    loaded.LoadFromRegistry("db1:1433:Sales");
    EXPECT_EQ(loaded.UserName, "");
    EXPECT_EQ(loaded.Password, "");
    EXPECT_FALSE(loaded.SavePassword);
    EXPECT_EQ(loaded.Server, "db1");
    EXPECT_EQ(loaded.Port, "1433");
    EXPECT_EQ(loaded.Authentication, "Windows Authentication");
    std::filesystem::remove(TRegistry::DefaultFileName());
}

TEST(TMsSqlDBLogonOption, SessionFileSectionRoundTripsWithPortDefault) {
    // mkdtemp replaces the XXXXXX in place with a unique suffix, so it needs the writable buffer
    // of pattern.
    std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-mssql-XXXXXX").string();
    std::filesystem::path folder = mkdtemp(pattern.data());
    std::string file = (folder / "a.uld").string();
    TMsSqlDBLogonOption option;
    Fill(option);
    option.SaveToIni(file, "SourceDB");

    TMsSqlDBLogonOption loaded;
    loaded.LoadFromIni(file, "SourceDB");
    EXPECT_EQ(loaded.Server, "db1");
    EXPECT_EQ(loaded.Database, "Sales");
    EXPECT_EQ(loaded.UserName, "sa");
    EXPECT_EQ(loaded.Password, "pw");
    EXPECT_EQ(loaded.Authentication, "SQL Server Authentication");

    TMsSqlDBLogonOption empty;
    // A section missing from the file still yields the default port.
    empty.LoadFromIni(file, "Missing");
    EXPECT_EQ(empty.Port, "1433");
    std::filesystem::remove_all(folder);
}

// The connection settings: one name in session sections, saved logons and provider options, and a
// command-line key; each store gives back what it was given.
TEST(TMsSqlDBLogonOption, ConnectionSettingsTravelThroughEveryStore) {
    // Member pointers let one table both set each setting and check it in every copy read back.
    const std::pair<std::string TMsSqlDBLogonOption::*, const char*> settings[] = {
        {&TMsSqlDBLogonOption::Driver, "ODBC Driver 18 for SQL Server"},
        {&TMsSqlDBLogonOption::Encrypt, "require"},
        {&TMsSqlDBLogonOption::TrustServerCertificate, "1"},
        {&TMsSqlDBLogonOption::CAFile, "/etc/ssl/our ca.pem"},
        {&TMsSqlDBLogonOption::LoginTimeout, "7"},
        {&TMsSqlDBLogonOption::QueryTimeout, "30"},
        {&TMsSqlDBLogonOption::ApplicationName, "Nightly Copy"},
    };
    TMsSqlDBLogonOption option;
    Fill(option);
    option.Authentication = "Windows Authentication";
    // A Windows logon with a domain user, the NTLM case, so the registry round trip must keep that
    // user.
    option.UserName = "CORP\\ann";
    for (const auto& [field, value] : settings)
        option.*field = value;

    std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-mssql-XXXXXX").string();
    std::filesystem::path folder = mkdtemp(pattern.data());
    option.SaveToIni((folder / "a.uld").string(), "SourceDB");
    // Removed before saving so the load below reads only this entry.
    std::filesystem::remove(TRegistry::DefaultFileName());
    option.SaveToRegistry("db1:1433:Sales");
    TUniConnection connection;
    option.ApplyToConnection(connection);

    TMsSqlDBLogonOption fromIni, fromRegistry, fromCmdLine, fromConnection;
    fromIni.LoadFromIni((folder / "a.uld").string(), "SourceDB");
    fromRegistry.LoadFromRegistry("db1:1433:Sales");
    fromCmdLine.LoadFromCmdLine(ShellWords(option.GetCmdLineText()));
    fromConnection.ReadFromConnection(connection);
    for (const auto& [field, value] : settings) {
        EXPECT_EQ(fromIni.*field, value);
        EXPECT_EQ(fromRegistry.*field, value);
        EXPECT_EQ(fromCmdLine.*field, value);
        EXPECT_EQ(fromConnection.*field, value);
    }
    // These two settings are also passed to the connection as provider options under their own
    // names.
    EXPECT_EQ(connection.SpecificOptions().Value("Encrypt"), "require");
    EXPECT_EQ(connection.SpecificOptions().Value("ApplicationName"), "Nightly Copy");
    // A saved NTLM logon keeps its domain user.
    EXPECT_EQ(fromRegistry.UserName, "CORP\\ann");
    EXPECT_TRUE(fromCmdLine.UsesNtlm());

    // Every setting must also appear among the advertised command-line keys; IndexOf returns a
    // negative value when a key is absent.
    TStringList keys;
    for (const TLogonKey& key : option.GetCmdLineKeys())
        keys.Add(std::string(key.Name));
    for (const char* key : {"mssql_driver", "mssql_encrypt", "mssql_trust_server_certificate",
                            "mssql_ca_file", "mssql_login_timeout", "mssql_query_timeout", "mssql_app_name"})
        EXPECT_GE(keys.IndexOf(key), 0) << key;
    std::filesystem::remove_all(folder);
    std::filesystem::remove(TRegistry::DefaultFileName());
}

} // namespace
} // namespace zandolin
