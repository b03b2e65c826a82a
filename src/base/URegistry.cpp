/*
 * Maps registry keys onto sections of one INI file: each path is resolved against the open key,
 * normalized and used as a section name. Sub-keys have no entries of their own and are inferred by
 * case-insensitive prefix matching over section names. Values are escaped on write and unescaped
 * on read so they come back as written. Value reads and writes need a key opened by OpenKey first.
 */
#include "base/URegistry.h"

#include "base/UFolders.h"
#include "base/UStrUtil.h"

#include <algorithm>

namespace zandolin {

namespace {

constexpr mode_t StoreMode = 0600; // the store holds saved logons with their passwords

// "\a\\b\" -> "a\b": no empty parts, no leading or trailing separators.
std::string NormalizePath(std::string_view path) {
    std::string result;
    for (const std::string& part : SplitText(path, '\\')) {
        const std::string_view name = TrimView(part);
        if (name.empty())
            continue;
        if (!result.empty())
            result += '\\';
        result += name;
    }
    return result;
}

// Strict descendant test, case-insensitive; the empty key is the root and lies above every
// section. Key "a\b" matches "A\B\c" but not "a\bc", because the next character must be a
// separator.
bool IsBelow(std::string_view section, std::string_view key) {
    return key.empty() || (section.size() > key.size() && section[key.size()] == '\\' &&
                           SameText(section.substr(0, key.size()), key));
}

// Quotes only values that would change if read back plain: matching outer quotes, a byte up to the
// blank at either end, or a line break.
bool NeedsProtection(std::string_view value) {
    if (value.empty())
        return false;
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    return quoted || blank(value.front()) || blank(value.back()) ||
           value.find_first_of("\r\n") != std::string_view::npos;
}

std::string Protect(std::string_view value) {
    std::string result = "\"";
    for (char c : value) {
        if (c == '\\')
            result += "\\\\";
        else if (c == '\r')
            result += "\\r";
        else if (c == '\n')
            result += "\\n";
        else
            result += c;
    }
    return result + "\"";
}

// Text not wrapped in double quotes is returned unchanged; inside, a backslash escapes the next
// character, r and n stand for CR and LF, and a lone final backslash is kept.
std::string Unprotect(std::string_view stored) {
    if (stored.size() < 2 || stored.front() != '"' || stored.back() != '"')
        return std::string(stored);
    std::string result;
    const std::string_view inner = stored.substr(1, stored.size() - 2);
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\\' || i + 1 == inner.size()) {
            result += inner[i];
            continue;
        }
        const char next = inner[++i];
        result += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    }
    return result;
}

} // namespace

TRegistry::TRegistry() : TRegistry(DefaultFileName()) {}

TRegistry::TRegistry(std::string fileName) : FFile(std::move(fileName)) {
    FFile.SetFileMode(StoreMode);
}

std::string TRegistry::DefaultFileName() {
    return GetConfigFolder() + "registry.ini";
}

// Relative only when a non-root key is open: with "a" open, "b\c" resolves to "a\b\c", while "\x"
// gives "x" because NormalizePath drops the leading separator.
std::string TRegistry::Resolve(std::string_view path) const {
    const bool relative = !path.starts_with('\\') && FCurrentPath && !FCurrentPath->empty();
    return NormalizePath(relative ? *FCurrentPath + "\\" + std::string(path) : std::string(path));
}

const std::string& TRegistry::OpenPath(std::string_view name) const {
    if (!FCurrentPath)
        throw ERegistryException("No key open for value '" + std::string(name) + "'");
    return *FCurrentPath;
}

bool TRegistry::KeyExists(std::string_view path) const {
    const std::string key = Resolve(path);
    // The root always exists; "a" also exists when only "a\b" has a section.
    if (key.empty())
        return true;
    const std::vector<std::string> sections = FFile.SectionNames();
    return std::any_of(sections.begin(), sections.end(), [&](const std::string& section) {
        return SameText(section, key) || IsBelow(section, key);
    });
}

bool TRegistry::OpenKey(std::string_view path, bool canCreate) {
    const std::string key = Resolve(path);
    // Prefixed with a separator so the already resolved key is not resolved against the open key a
    // second time.
    if (!KeyExists("\\" + key)) {
        if (!canCreate)
            return false;
        FFile.AddSection(key);
    }
    FCurrentPath = key;
    return true;
}

bool TRegistry::DeleteKey(std::string_view path) {
    const std::string key = Resolve(path);
    // Refused for the root, which IsBelow places above every section, so deleting it would erase
    // the whole file.
    if (key.empty())
        return false;
    bool found = false;
    TIniUpdate update(FFile);
    for (const std::string& section : FFile.SectionNames()) {
        if (SameText(section, key) || IsBelow(section, key)) {
            FFile.EraseSection(section);
            found = true;
        }
    }
    return found;
}

// Takes the first path part after the open key from each section below it, keeping the first
// spelling: with "a" open, "a\b\c" and "A\B" give the single name "b".
void TRegistry::GetKeyNames(std::vector<std::string>& names) const {
    names.clear();
    const std::string current = CurrentPath();
    for (const std::string& section : FFile.SectionNames()) {
        if (!IsBelow(section, current))
            continue;
        const std::string_view rest =
            std::string_view(section).substr(current.empty() ? 0 : current.size() + 1);
        const std::string child(rest.substr(0, rest.find('\\')));
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& name) { return SameText(name, child); }))
            names.push_back(child);
    }
}

void TRegistry::GetValueNames(std::vector<std::string>& names) const {
    names.clear();
    if (FCurrentPath)
        FFile.ReadSection(*FCurrentPath, names);
}

bool TRegistry::ValueExists(std::string_view name) const {
    // Returns false without an open key instead of throwing, which DeleteValue relies on before it
    // dereferences FCurrentPath.
    return FCurrentPath && FFile.ReadRawValue(*FCurrentPath, name).has_value();
}

std::string TRegistry::ReadString(std::string_view name) const {
    const std::optional<std::string> stored = FFile.ReadRawValue(OpenPath(name), name);
    return stored ? Unprotect(*stored) : std::string();
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
    FFile.WriteString(OpenPath(name), name, NeedsProtection(value) ? Protect(value) : std::string(value));
}

int32_t TRegistry::ReadInteger(std::string_view name) const {
    const std::optional<std::string> stored = FFile.ReadRawValue(OpenPath(name), name);
    if (!stored)
        throw ERegistryException("Failed to get data for '" + std::string(name) + "'");
    // Unprotect first so a quoted value still parses; TryStrToInt accepts "$1F" and "0x1F" as 31
    // and rejects anything outside int32.
    const std::optional<int32_t> value = TryStrToInt(Unprotect(*stored));
    if (!value)
        throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
    return *value;
}

void TRegistry::WriteInteger(std::string_view name, int32_t value) {
    WriteString(name, std::to_string(value));
}

bool TRegistry::DeleteValue(std::string_view name) {
    if (!ValueExists(name))
        return false;
    FFile.DeleteKey(*FCurrentPath, name);
    return true;
}

} // namespace zandolin
