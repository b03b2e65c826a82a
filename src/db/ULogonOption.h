#pragma once
// Base of every logon option: the password with its protection, the saved logons of one database
// kind in the registry store (one sub-key per logon, "\" in names written as "//"), and the logon
// section of a session file.

#include "base/UObject.h"
#include "db/ULogonKey.h"

#include <string>
#include <string_view>

namespace zandolin {

class TMyIniFile;
class TRegistry;
class TStringList;

class TLogonOption : public TObject {
    ZANDOLIN_CLASS(TLogonOption)
public:
    std::string Password; // plain text while in memory
    bool SavePassword = false;
    bool PasswordEncrypted = false; // whether the loaded password text was protected
    std::string ErrorMessage;       // left by a failing Validate

    // The registry key that holds the saved logons of this kind.
    virtual std::string GetRegistryKey() const = 0;
    virtual bool Validate() = 0;
    virtual void LoadFromRegistry(std::string_view name);
    virtual void SaveToRegistry(std::string_view name);
    virtual void LoadFromIni(std::string_view fileName, std::string_view section);
    virtual void SaveToIni(std::string_view fileName, std::string_view section);
    virtual std::string GetTitle() const = 0;
    // Reads the logon from the command line's name=value parameters, through GetCmdLineKeys.
    virtual void LoadFromCmdLine(const TStringList& params) = 0;
    // Every command-line key the logon reads, in the order --help lists them.
    virtual TLogonKeys GetCmdLineKeys() const { return {}; }
    virtual std::string GetCmdLineText() const = 0;
    virtual std::string GetDescription() const;

    std::string GetItemKey(std::string_view name) const;
    static std::string EscapeName(std::string_view name);
    // Also reads the "_$slash$_" form that older data holds.
    static std::string UnescapeName(std::string_view name);
    // The names of all saved logons of this kind.
    void GetSavedNames(TStringList& list) const;
    // The last used logon of a side ("Source", "Dest" or "" when there is one side only).
    std::string GetLastName(std::string_view side) const;
    void SetLastName(std::string_view name, std::string_view side) const;

protected:
    // The values of one saved logon, read from and written to its opened sub-key. Subclasses call
    // the inherited operation first, then add their own values.
    virtual void ReadRegistryValues(TRegistry& registry, const std::string& key);
    virtual void WriteRegistryValues(TRegistry& registry, const std::string& key);
    // The keys of one session-file section.
    virtual void ReadIniValues(TMyIniFile& ini, const std::string& fileName, const std::string& section);
    virtual void WriteIniValues(TMyIniFile& ini, const std::string& fileName, const std::string& section);
};

} // namespace zandolin
