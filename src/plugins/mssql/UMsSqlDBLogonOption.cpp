/*
 * Maps a SQL Server logon between its fields and four places: a live connection, the command line,
 * a saved logon in the registry and a session file's ini section. The seven connection settings
 * are kept in one table of member pointers, names and command-line keys, so every reader and
 * writer walks the same list instead of naming each setting. Authentication is stored as written
 * and interpreted through IsServerAuthentication, which accepts the full name or "server" in any
 * case. UsesNtlm adds the case of Windows authentication with a backslash in the user name. Only
 * for those two modes are credentials given to the connection or kept in a saved logon.
 */
#include "plugins/mssql/UMsSqlDBLogonOption.h"

#include "base/UMyIniFile.h"
#include "base/URegistry.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "base/UValueChoice.h"
#include "platform/uni/UUniConnection.h"

#include <fmt/format.h>
#include <utility>

namespace zandolin {
namespace {

// The full mode names that ReadFromConnection writes back into Authentication; the short "server"
// and "windows" are accepted beside them.
constexpr std::string_view ServerAuthentication = "SQL Server Authentication";
constexpr std::string_view WindowsAuthentication = "Windows Authentication";
// Used when the connection reports port 0, and in ApplyToConnection when Port does not convert to
// a number, e.g. an empty Port gives 1433.
constexpr int DefaultPort = 1433;

// Each key has a long mssql_ name and a short one; LoadFromCmdLine looks the authentication key up
// by either name.
constexpr TLogonKey ServerKey{"mssql_server", "server", "host name or address"};
constexpr TLogonKey PortKey{"mssql_port", "port", "default 1433"};
constexpr TLogonKey DatabaseKey{"mssql_database", "database", "the database to read"};
constexpr TLogonKey AuthKey{"mssql_auth", "auth",
                            "server: SQL Server authentication;\nwindows (the default): integrated logon,\n"
                            "or NTLM with a DOMAIN\\user name"};
constexpr TLogonKey UserNameKey{"mssql_username", "username",
                                "with mssql_auth=server, or DOMAIN\\user\nfor NTLM"};
constexpr TLogonKey PasswordKey{"mssql_password", "password", "with mssql_auth=server or NTLM", true};

// The settings of how the connection is made, each under one name in session sections, saved logons
// and provider options, and with a command-line key.
struct TConnectionSetting {
    // A member pointer, so one loop can read or write every setting through this->*Field.
    std::string TMsSqlDBLogonOption::*Field;
    // One name serves the ini section, the registry value and the connection's specific option
    // alike.
    std::string_view Name;
    TLogonKey Key;
};

// Table order is the order in which the settings follow the six fixed keys in GetCmdLineKeys and
// in the command-line text.
const TConnectionSetting ConnectionSettings[] = {
    {&TMsSqlDBLogonOption::Driver,
     "Driver",
     {"mssql_driver", "", "ODBC driver: FreeTDS (the default), or\nODBC Driver 18 for SQL Server"}},
    {&TMsSqlDBLogonOption::Encrypt,
     "Encrypt",
     {"mssql_encrypt", "", "TLS: off, request or require (default:\nthe driver's own)"}},
    {&TMsSqlDBLogonOption::TrustServerCertificate,
     "TrustServerCertificate",
     {"mssql_trust_server_certificate", "", "1: take the server's certificate\nunchecked"}},
    {&TMsSqlDBLogonOption::CAFile,
     "CAFile",
     {"mssql_ca_file", "", "certificate authorities to check it\nwith (default: the system's)"}},
    {&TMsSqlDBLogonOption::LoginTimeout,
     "LoginTimeout",
     {"mssql_login_timeout", "", "seconds to connect and log in\n(default 15)"}},
    {&TMsSqlDBLogonOption::QueryTimeout,
     "QueryTimeout",
     {"mssql_query_timeout", "", "seconds to wait for the server's next\nanswer (default 600, 0: no limit)"}},
    {&TMsSqlDBLogonOption::ApplicationName,
     "ApplicationName",
     {"mssql_app_name", "", "program name the server shows"}},
};

// Any other word would quietly mean Windows authentication: refused, naming the key.
void CheckAuthentication(std::string_view key, const std::string& value) {
    // A blank value is let through, so Validate reports the missing choice instead; anything else
    // must be one of the four words given to ChooseValue.
    if (!Trim(value).empty())
        ChooseValue(key, value, {ServerAuthentication, WindowsAuthentication, "server", "windows"},
                    "SQL Server Authentication, Windows Authentication (or server, windows)");
}

} // namespace

std::string TMsSqlDBLogonOption::GetDBName() const {
    return "SQL Server";
}

// Checks the fields in this order and reports only the first one missing; Port is not checked,
// because ApplyToConnection falls back to 1433.
bool TMsSqlDBLogonOption::Validate() {
    if (Server.empty())
        ErrorMessage = "Please choose Server.";
    else if (Database.empty())
        ErrorMessage = "Please choose Database.";
    else if (Authentication.empty())
        ErrorMessage = "Please choose Authentication.";
    else
        return true;
    return false;
}

bool TMsSqlDBLogonOption::IsServerAuthentication() const {
    // SameText ignores case, so "Server" counts too; any other value, empty included, means
    // Windows authentication.
    return SameText(Authentication, ServerAuthentication) || SameText(Authentication, "server");
}

bool TMsSqlDBLogonOption::UsesNtlm() const {
    // E.g. Windows authentication with UserName "DOMAIN\ann" is NTLM; with "ann" it is the
    // integrated logon.
    return !IsServerAuthentication() && UserName.find('\\') != std::string::npos;
}

void TMsSqlDBLogonOption::ReadFromConnection(TUniConnection& connection) {
    UserName = connection.Username();
    Password = connection.Password();
    Server = connection.Server();
    // A port of 0 from the connection is shown as 1433, so the field is never left at zero.
    Port = std::to_string(connection.Port() == 0 ? DefaultPort : connection.Port());
    Database = connection.Database();
    // Only the provider value auServer maps to SQL Server authentication; any other value, or an
    // unset option, becomes Windows Authentication.
    bool server = connection.SpecificOptions().Value("Authentication") == "auServer";
    Authentication = server ? ServerAuthentication : WindowsAuthentication;
    // Every setting is overwritten, so values from an earlier source do not survive a read from
    // the connection.
    for (const TConnectionSetting& setting : ConnectionSettings)
        this->*setting.Field = connection.SpecificOptions().Value(setting.Name);
}

void TMsSqlDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.SetServer(Server);
    connection.SetPort(StrToIntDef(Port, DefaultPort));
    connection.SetDatabase(Database);
    bool server = IsServerAuthentication();
    // Always set, so switching back to Windows authentication replaces an earlier auServer on the
    // same connection.
    connection.SpecificOptions().SetValue("Authentication", server ? "auServer" : "auWindows");
    // Integrated logon sends no credentials of its own; NTLM sends the domain user's.
    bool credentials = server || UsesNtlm();
    connection.SetUsername(credentials ? UserName : "");
    connection.SetPassword(credentials ? Password : "");
    // Each setting is trimmed on its way to the provider, while the option keeps the text as it
    // was entered.
    for (const TConnectionSetting& setting : ConnectionSettings)
        connection.SpecificOptions().SetValue(setting.Name, Trim(this->*setting.Field));
}

// Windows authentication without a DOMAIN\user name is the integrated logon, which sends neither
// the user name nor the password given beside it: a user who gave them meant the server's own logon.
std::string TMsSqlDBLogonOption::LogonFailureHint() const {
    // No hint when the credentials were sent (server or NTLM) or when none were typed; a blank
    // user name with an empty password counts as none.
    if (IsServerAuthentication() || UsesNtlm() || (Trim(UserName).empty() && Password.empty()))
        return {};
    // Starts with a line break, so it reads as its own line after the text it follows.
    return "\r\nWindows authentication was used (the integrated logon), so the user name and password "
           "were not sent. To log on with them, choose SQL Server authentication: mssql_auth=server on "
           "the command line, Authentication=SQL Server Authentication in a session file's logon section.";
}

std::string TMsSqlDBLogonOption::GetCmdLineText() const {
    // Every fixed key is written even when it is empty; the connection settings follow only where
    // they are set.
    return fmt::format(" mssql_username=\"{}\" mssql_password=\"{}\" mssql_server=\"{}\" mssql_port=\"{}\" "
                       "mssql_database=\"{}\" mssql_auth=\"{}\"",
                       UserName, Password, Server, Port, Database, Authentication) +
           ConnectionSettingsText();
}

// The connection settings that differ from their defaults, as further command-line items.
std::string TMsSqlDBLogonOption::ConnectionSettingsText() const {
    // E.g. Encrypt "require" and LoginTimeout "30" give ' mssql_encrypt="require"
    // mssql_login_timeout="30"'; a blank setting is left out, and a set one is written untrimmed.
    std::string text;
    for (const TConnectionSetting& setting : ConnectionSettings)
        if (!Trim(this->*setting.Field).empty())
            text += fmt::format(" {}=\"{}\"", setting.Key.Name, this->*setting.Field);
    return text;
}

TLogonKeys TMsSqlDBLogonOption::GetCmdLineKeys() const {
    // The six fixed keys come first, then one per connection setting, in table order.
    TLogonKeys keys{ServerKey, PortKey, DatabaseKey, AuthKey, UserNameKey, PasswordKey};
    for (const TConnectionSetting& setting : ConnectionSettings)
        keys.push_back(setting.Key);
    return keys;
}

void TMsSqlDBLogonOption::LoadFromCmdLine(const TStringList& params) {
    UserName = LogonKeyValue(params, UserNameKey);
    Password = LogonKeyValue(params, PasswordKey);
    Server = LogonKeyValue(params, ServerKey);
    Port = LogonKeyValue(params, PortKey);
    Database = LogonKeyValue(params, DatabaseKey);
    // The long key wins and is lower-cased (mssql_auth=Server gives "server"); the short key's
    // value is kept as written. CheckAuthentication is told which key was used, so its message
    // names that key.
    std::string auth = Trim(params.Values(AuthKey.Name));
    Authentication = auth.empty() ? Trim(params.Values(AuthKey.ShortName)) : LowerCase(auth);
    CheckAuthentication(auth.empty() ? AuthKey.ShortName : AuthKey.Name, Authentication);
    for (const TConnectionSetting& setting : ConnectionSettings)
        this->*setting.Field = LogonKeyValue(params, setting.Key);
}

// The base is read first; this override reads no Password of its own.
void TMsSqlDBLogonOption::ReadRegistryValues(TRegistry& registry, const std::string& key) {
    TDBLogonOption::ReadRegistryValues(registry, key);
    Server = registry.ReadString("Server");
    Port = registry.ReadString("Port");
    Authentication = registry.ReadString("Authentication");
    UserName = registry.ReadString("Username");
    Database = registry.ReadString("Database");
    for (const TConnectionSetting& setting : ConnectionSettings)
        this->*setting.Field = registry.ReadString(setting.Name);
}

void TMsSqlDBLogonOption::WriteRegistryValues(TRegistry& registry, const std::string& key) {
    bool credentials = IsServerAuthentication() || UsesNtlm();
    // An integrated Windows logon keeps no credentials.
    const bool savePassword = std::exchange(SavePassword, SavePassword && credentials);
    TDBLogonOption::WriteRegistryValues(registry, key);
    SavePassword = savePassword;
    registry.WriteString("Server", Server);
    registry.WriteString("Port", Port);
    registry.WriteString("Authentication", Authentication);
    // The user name is blanked for an integrated logon, in the same way as the password.
    registry.WriteString("Username", credentials ? UserName : "");
    registry.WriteString("Database", Database);
    for (const TConnectionSetting& setting : ConnectionSettings)
        registry.WriteString(setting.Name, this->*setting.Field);
}

void TMsSqlDBLogonOption::ReadIniValues(TMyIniFile& ini, const std::string& fileName,
                                        const std::string& section) {
    TDBLogonOption::ReadIniValues(ini, fileName, section);
    Server = ini.ReadString(section, "Server", "");
    // Port defaults to 1433 when the section lacks it; Server, Database and Authentication default
    // to empty, which Validate then reports.
    Port = ini.ReadString(section, "Port", "1433");
    Authentication = ini.ReadString(section, "Authentication", "");
    // Checked right after reading, so an unknown mode in a session file is refused here with the
    // key named Authentication.
    CheckAuthentication("Authentication", Authentication);
    UserName = ini.ReadString(section, "Username", "");
    Database = ini.ReadString(section, "Database", "");
    // Trimmed on reading, so a blank entry in a session file counts as unset.
    for (const TConnectionSetting& setting : ConnectionSettings)
        this->*setting.Field = Trim(ini.ReadString(section, setting.Name, ""));
}

void TMsSqlDBLogonOption::WriteIniValues(TMyIniFile& ini, const std::string& fileName,
                                         const std::string& section) {
    TDBLogonOption::WriteIniValues(ini, fileName, section);
    ini.WriteString(section, "Server", Server);
    ini.WriteString(section, "Port", Port);
    ini.WriteString(section, "Authentication", Authentication);
    // The user name is written whatever the mode, unlike in the saved logon.
    ini.WriteString(section, "Username", UserName);
    ini.WriteString(section, "Database", Database);
    // Only the settings in use, so that a session file names what it changes.
    for (const TConnectionSetting& setting : ConnectionSettings)
        if (!Trim(this->*setting.Field).empty())
            ini.WriteString(section, setting.Name, this->*setting.Field);
}

} // namespace zandolin
