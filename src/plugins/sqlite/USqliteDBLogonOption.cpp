/*
 * Holds the SQLite logon settings and moves them between the connection, the command line, the
 * registry and INI files. Database, Password and UseUnicode travel with the connection and the
 * command line; the registry and INI overrides add only Database to what the base class stores.
 * PrepareConnection turns on Direct mode and turns NativeDate off, and AllowNewDatabase lets
 * connecting create a file that is missing.
 */
#include "plugins/sqlite/USqliteDBLogonOption.h"

#include "base/UMyIniFile.h"
#include "base/URegistry.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "platform/uni/UUniConnection.h"

#include <filesystem>
#include <fmt/format.h>

namespace zandolin {
namespace {

constexpr TLogonKey DatabaseKey{"sqlite_database", "database", "the SQLite file to write"};
constexpr TLogonKey PasswordKey{"sqlite_password", "password", "the key of an encrypted file", true};
constexpr TLogonKey UnicodeKey{"sqlite_unicode", "", "True or False"};

} // namespace

std::string TSqliteDBLogonOption::GetDBName() const {
    return "Sqlite";
}

// The error_code overload of exists returns false instead of throwing, so a path that cannot be
// checked is reported as not existing.
bool TSqliteDBLogonOption::Validate() {
    std::error_code error;
    if (Database.empty())
        ErrorMessage = "Please choose Sqlite file.";
    else if (!std::filesystem::exists(Database, error))
        ErrorMessage = "File " + Database + " not exists.";
    else
        return true;
    return false;
}

void TSqliteDBLogonOption::ReadFromConnection(TUniConnection& connection) {
    Database = connection.Database();
    Password = connection.Password();
    UseUnicode = connection.SpecificOptions().Value("UseUnicode");
}

void TSqliteDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.SetDatabase(Database);
    connection.SetPassword(Password);
    connection.SpecificOptions().SetValue("UseUnicode", UseUnicode);
}

void TSqliteDBLogonOption::PrepareConnection(TUniConnection& connection) {
    connection.SpecificOptions().SetValue("Direct", "True");
    connection.SpecificOptions().SetValue("NativeDate", "False");
}

// The same option CreateSqliteFile sets, letting Connect create a file that does not exist yet.
void TSqliteDBLogonOption::AllowNewDatabase(TUniConnection& connection) {
    connection.SpecificOptions().SetValue("ForceCreateDatabase", "True");
}

// Builds the three key="value" pairs, each led by a space, under the same key names
// LoadFromCmdLine reads back.
std::string TSqliteDBLogonOption::GetCmdLineText() const {
    return fmt::format(" sqlite_database=\"{}\" sqlite_password=\"{}\" sqlite_unicode=\"{}\"", Database,
                       Password, UseUnicode);
}

TLogonKeys TSqliteDBLogonOption::GetCmdLineKeys() const {
    return {DatabaseKey, PasswordKey, UnicodeKey};
}

void TSqliteDBLogonOption::LoadFromCmdLine(const TStringList& params) {
    Database = LogonKeyValue(params, DatabaseKey);
    Password = LogonKeyValue(params, PasswordKey);
    // Lower-cased, so TRUE becomes true; an absent or empty key gives False, which GetCmdLineText
    // and ApplyToConnection pass on as it is.
    std::string unicode = LowerCase(LogonKeyValue(params, UnicodeKey));
    UseUnicode = unicode.empty() ? "False" : unicode;
}

void TSqliteDBLogonOption::ReadRegistryValues(TRegistry& registry, const std::string& key) {
    TDBLogonOption::ReadRegistryValues(registry, key);
    // Only Database is read on top of the base class's values; Password and UseUnicode are not
    // read here.
    Database = registry.ReadString("Database");
}

void TSqliteDBLogonOption::WriteRegistryValues(TRegistry& registry, const std::string& key) {
    TDBLogonOption::WriteRegistryValues(registry, key);
    registry.WriteString("Database", Database);
}

void TSqliteDBLogonOption::ReadIniValues(TMyIniFile& ini, const std::string& fileName,
                                         const std::string& section) {
    TDBLogonOption::ReadIniValues(ini, fileName, section);
    Database = ini.ReadString(section, "Database", "");
}

void TSqliteDBLogonOption::WriteIniValues(TMyIniFile& ini, const std::string& fileName,
                                          const std::string& section) {
    TDBLogonOption::WriteIniValues(ini, fileName, section);
    ini.WriteString(section, "Database", Database);
}

} // namespace zandolin
