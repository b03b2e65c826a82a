#include "plugins/mssql/UMsSqlDBLogonOption.h"

#include "app/UMyIniFile.h"
#include "app/UStrUtil.h"
#include "app/UStringList.h"
#include "platform/URegistry.h"
#include "platform/uni/UUniConnection.h"

#include <fmt/format.h>

namespace zandolin {
namespace {

constexpr std::string_view ServerAuthentication = "SQL Server Authentication";
constexpr std::string_view WindowsAuthentication = "Windows Authentication";
constexpr int DefaultPort = 1433;

constexpr TLogonKey ServerKey{"mssql_server", "server", "host name or address"};
constexpr TLogonKey PortKey{"mssql_port", "port", "default 1433"};
constexpr TLogonKey DatabaseKey{"mssql_database", "database", "the database to read"};
constexpr TLogonKey AuthKey{"mssql_auth", "auth",
                            "server: SQL Server authentication;\nwindows (the default): integrated logon"};
constexpr TLogonKey UserNameKey{"mssql_username", "username", "with mssql_auth=server"};
constexpr TLogonKey PasswordKey{"mssql_password", "password", "with mssql_auth=server"};

} // namespace

std::string TMsSqlDBLogonOption::GetDBName() const {
    return "SQL Server";
}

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
    return SameText(Authentication, ServerAuthentication) || SameText(Authentication, "server");
}

void TMsSqlDBLogonOption::ReadFromConnection(TUniConnection& connection) {
    UserName = connection.Username();
    Password = connection.Password();
    Server = connection.Server();
    Port = std::to_string(connection.Port() == 0 ? DefaultPort : connection.Port());
    Database = connection.Database();
    bool server = connection.SpecificOptions().Value("Authentication") == "auServer";
    Authentication = server ? ServerAuthentication : WindowsAuthentication;
}

void TMsSqlDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.SetServer(Server);
    connection.SetPort(StrToIntDef(Port, DefaultPort));
    connection.SetDatabase(Database);
    bool server = IsServerAuthentication();
    connection.SpecificOptions().SetValue("Authentication", server ? "auServer" : "auWindows");
    // Integrated logon sends no credentials of its own.
    connection.SetUsername(server ? UserName : "");
    connection.SetPassword(server ? Password : "");
}

std::string TMsSqlDBLogonOption::GetCmdLineText() const {
    return fmt::format(" mssql_username=\"{}\" mssql_password=\"{}\" mssql_server=\"{}\" mssql_port=\"{}\" "
                       "mssql_database=\"{}\" mssql_auth=\"{}\"",
                       UserName, Password, Server, Port, Database, Authentication);
}

TLogonKeys TMsSqlDBLogonOption::GetCmdLineKeys() const {
    return {ServerKey, PortKey, DatabaseKey, AuthKey, UserNameKey, PasswordKey};
}

void TMsSqlDBLogonOption::LoadFromCmdLine(const TStringList& params) {
    UserName = LogonKeyValue(params, UserNameKey);
    Password = LogonKeyValue(params, PasswordKey);
    Server = LogonKeyValue(params, ServerKey);
    Port = LogonKeyValue(params, PortKey);
    Database = LogonKeyValue(params, DatabaseKey);
    std::string auth = Trim(params.Values(AuthKey.Name));
    Authentication = auth.empty() ? Trim(params.Values(AuthKey.ShortName)) : LowerCase(auth);
}

void TMsSqlDBLogonOption::ReadRegistryValues(TRegistry& registry, const std::string& key) {
    TDBLogonOption::ReadRegistryValues(registry, key);
    Server = registry.ReadString("Server");
    Port = registry.ReadString("Port");
    Authentication = registry.ReadString("Authentication");
    UserName = registry.ReadString("Username");
    Database = registry.ReadString("Database");
}

void TMsSqlDBLogonOption::WriteRegistryValues(TRegistry& registry, const std::string& key) {
    TDBLogonOption::WriteRegistryValues(registry, key);
    bool server = IsServerAuthentication();
    registry.WriteString("Server", Server);
    registry.WriteString("Port", Port);
    registry.WriteString("Authentication", Authentication);
    registry.WriteString("Username", server ? UserName : "");
    registry.WriteString("Database", Database);
    // A Windows logon keeps no credentials.
    if (!server) {
        registry.WriteString("Password", "");
        registry.WriteBool("Save Password", false);
    }
}

void TMsSqlDBLogonOption::ReadIniValues(TMyIniFile& ini, const std::string& fileName,
                                        const std::string& section) {
    TDBLogonOption::ReadIniValues(ini, fileName, section);
    Server = ini.ReadString(section, "Server", "");
    Port = ini.ReadString(section, "Port", "1433");
    Authentication = ini.ReadString(section, "Authentication", "");
    UserName = ini.ReadString(section, "Username", "");
    Database = ini.ReadString(section, "Database", "");
}

void TMsSqlDBLogonOption::WriteIniValues(TMyIniFile& ini, const std::string& fileName,
                                         const std::string& section) {
    TDBLogonOption::WriteIniValues(ini, fileName, section);
    ini.WriteString(section, "Server", Server);
    ini.WriteString(section, "Port", Port);
    ini.WriteString(section, "Authentication", Authentication);
    ini.WriteString(section, "Username", UserName);
    ini.WriteString(section, "Database", Database);
}

} // namespace zandolin
