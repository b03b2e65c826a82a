/*
 * Keeps the logon settings of one database kind. It loads them from and saves them to the registry
 * or a session file section, reads them back from a live connection and tunnel, and applies them
 * to both. The shared values come from TLogonOption; this layer adds UseUnicode, UseSSH and, in
 * the file only, DBType. The SSH option is loaded or saved only when UseSSH is set.
 */
#include "db/UDBLogonOption.h"

#include "base/UMyIniFile.h"
#include "base/URegistry.h"
#include "base/UStrUtil.h"
#include "db/UDBUtil.h"
#include "db/USSHConnection.h"
#include "db/USSHConnectionOption.h"
#include "platform/uni/UUniConnection.h"

#include <fmt/format.h>

namespace zandolin {
namespace {

std::string BoolText(bool value) {
    // UseUnicode is held as text, so booleans read in are stored as "True" or "False".
    return value ? "True" : "False";
}

} // namespace

TDBLogonOption::TDBLogonOption() : FSSHOption(std::make_unique<TSSHConnectionOption>()) {}

TDBLogonOption::~TDBLogonOption() = default;

std::string TDBLogonOption::GetRegistryKey() const {
    // For example, a database named "PostgreSQL" gives the key ending "PostgresList", and "SQL
    // Server" gives "SqlServerList".
    std::string kind =
        ReplaceAll(ReplaceAll(GetDBName(), "PostgreSQL", "Postgres"), "SQL Server", "SqlServer");
    return "Software\\Pellucor\\" + kind + "List";
}

std::string TDBLogonOption::GetTitle() const {
    return GetDBName();
}

std::string TDBLogonOption::GetDescription() const {
    return fmt::format("DBType: {}, UseSSH: {}, UseUnicode: {}", GetDBName(), BoolToStr(UseSSH), UseUnicode);
}

void TDBLogonOption::ReadFrom(TUniConnection& connection, TSSHConnection& sshConnection) {
    // Taken from whether the tunnel is connected now, not from any stored flag.
    UseSSH = sshConnection.IsConnected();
    FSSHOption->ReadFrom(sshConnection);
    ReadFromConnection(connection);
}

void TDBLogonOption::ApplyTo(TUniConnection& connection, TSSHConnection& sshConnection) {
    FSSHOption->ApplyTo(sshConnection);
    ApplyToConnection(connection);
}

// Hooks that do nothing in the base; a database kind overrides them to adjust the connection
// before logon or after it opens.
void TDBLogonOption::PrepareConnection(TUniConnection&) {}

void TDBLogonOption::AfterConnect(TUniConnection&) {}

std::string TDBLogonOption::GetLogonName(TUniConnection& connection) const {
    return GetConnectionDescription(connection);
}

void TDBLogonOption::ReadRegistryValues(TRegistry& registry, const std::string& key) {
    TLogonOption::ReadRegistryValues(registry, key);
    // A missing value leaves "0"; a present one gives "True" or "False". On writing, StrToBoolDef
    // turns any unreadable text into false.
    UseUnicode = registry.ValueExists("UseUnicode") ? BoolText(registry.ReadBool("UseUnicode")) : "0";
    UseSSH = registry.ValueExists("UseSSH") && registry.ReadBool("UseSSH");
    if (UseSSH)
        FSSHOption->LoadFromRegistry(key);
}

void TDBLogonOption::WriteRegistryValues(TRegistry& registry, const std::string& key) {
    TLogonOption::WriteRegistryValues(registry, key);
    registry.WriteBool("UseUnicode", StrToBoolDef(UseUnicode, false));
    registry.WriteBool("UseSSH", UseSSH);
    if (UseSSH)
        FSSHOption->SaveToRegistry(key);
}

void TDBLogonOption::ReadIniValues(TMyIniFile& ini, const std::string& fileName, const std::string& section) {
    TLogonOption::ReadIniValues(ini, fileName, section);
    UseUnicode = BoolText(ini.ReadBool(section, "UseUnicode", false));
    // A section without UseSSH means no tunnel, so no SSH settings are read from it.
    UseSSH = ini.ReadBool(section, "UseSSH", false);
    if (UseSSH)
        FSSHOption->LoadFromIni(fileName, section);
}

void TDBLogonOption::WriteIniValues(TMyIniFile& ini, const std::string& fileName,
                                    const std::string& section) {
    TLogonOption::WriteIniValues(ini, fileName, section);
    ini.WriteBool(section, "UseUnicode", StrToBoolDef(UseUnicode, false));
    ini.WriteBool(section, "UseSSH", UseSSH);
    // DBType is written to the session file only; the registry path already depends on the kind.
    ini.WriteString(section, "DBType", GetDBName());
    if (UseSSH)
        FSSHOption->SaveToIni(fileName, section);
}

std::string GetConnectionDescription(const TUniConnection& connection) {
    // This is the default logon name, which GetLogonName returns unless a database kind overrides
    // it.
    return MakeConnectionDescription(connection.Username(), connection.Server(), connection.Port(),
                                     connection.Database());
}

} // namespace zandolin
