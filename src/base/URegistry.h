#pragma once
// The per-user registry store: key paths such as "Software\Pellucor\Zandolin" are sections of one
// INI file ($XDG_CONFIG_HOME/zandolin/registry.ini, mode 0600), their values name=value lines.
// Sub-keys are found from the section names. Values come back exactly as written: a value that the
// INI rules would change (blanks at the ends, surrounding quotes, line breaks) is stored quoted and
// escaped.

#include "base/UException.h"
#include "base/UMyIniFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class TRegistry {
public:
    // The user's store.
    TRegistry();
    // A store in another file (tests, tools).
    explicit TRegistry(std::string fileName);

    static std::string DefaultFileName();

    // A path starting with "\" is absolute; otherwise it is relative to the open key, if any.
    bool OpenKey(std::string_view path, bool canCreate);
    bool OpenKeyReadOnly(std::string_view path) { return OpenKey(path, false); }
    void CloseKey() { FCurrentPath.reset(); }
    bool HasOpenKey() const { return FCurrentPath.has_value(); }
    // The open key's path without a leading "\".
    std::string CurrentPath() const { return FCurrentPath.value_or(""); }
    bool KeyExists(std::string_view path) const;
    // Deletes the key with all its sub-keys; false when it did not exist.
    bool DeleteKey(std::string_view path);
    // Direct sub-keys of the open key, in file order.
    void GetKeyNames(std::vector<std::string>& names) const;
    void GetValueNames(std::vector<std::string>& names) const;

    bool ValueExists(std::string_view name) const;
    // A missing value reads as an empty text.
    std::string ReadString(std::string_view name) const;
    void WriteString(std::string_view name, std::string_view value);
    // Raise ERegistryException for a missing value or one that is no integer.
    int32_t ReadInteger(std::string_view name) const;
    void WriteInteger(std::string_view name, int32_t value);
    bool ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }
    void WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }
    bool DeleteValue(std::string_view name);

private:
    std::string Resolve(std::string_view path) const;
    const std::string& OpenPath(std::string_view name) const;

    TMyIniFile FFile;
    std::optional<std::string> FCurrentPath;
};

} // namespace zandolin
