/*
 * Builds a session's kind record in one of two ways: from a kind name split at "To", or from a
 * session file whose section is found by searching its text for a section marker. In the second
 * case the four keys are read from that section and the kind name is rebuilt from the source and
 * destination types. Static helpers treat any kind containing "Set" as a set, which gives the
 * one-to-one, many-to-one and many-to-many shapes. Saving writes all four keys under one update of
 * the settings file.
 */
#include "session/UConvertTypeOptions.h"

#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"
#include "base/UTextFile.h"

#include <array>
#include <filesystem>
#include <fmt/format.h>
#include <utility>

namespace zandolin {

namespace {

// Searched in this order: a file holding several of them takes the first in this list.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> SectionMarkers = {{
    {"[load]", "Load"},
    {"[unload]", "Unload"},
    {"[import]", "Import"},
    {"[export]", "Export"},
    {"[convert]", "Convert"},
}};

// Compared with the whole kind name, so any kind not listed here, set or not, gets "files" from
// GetPluralWord.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> PluralWords = {{
    {"TableSet", "tables"},
    {"MongoCollectionSet", "collections"},
}};

// When std::filesystem::absolute reports an error, the name is returned as given instead of
// raising, so loading still goes ahead with the relative name.
std::string AbsolutePath(std::string_view fileName) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(fileName), error);
    return error ? std::string(fileName) : path.string();
}

} // namespace

// The kind name is kept exactly as given rather than rebuilt from its two halves, and
// SourceStoreType stays empty.
std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::FromConvertType(std::string_view convertType) {
    auto options = std::make_unique<TConvertTypeOptions>();
    options->ConvertType = convertType;
    options->SourceType = TextBefore(convertType, "To");
    options->DestType = TextAfter(convertType, "To");
    return options;
}

// The section must be known before any key can be read, so a file with no marker is rejected
// before the settings file is opened.
std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::LoadFromSessionFile(std::string_view fileName) {
    std::string section = DetectSection(fileName);
    if (section.empty())
        return nullptr;
    auto options = std::make_unique<TConvertTypeOptions>();
    options->LoadFromFile(AbsolutePath(fileName), section);
    // Both types are required: KindOfTypes is empty without either one, and the shape tests and
    // model creation depend on them.
    if (options->SourceType.empty() || options->DestType.empty())
        return nullptr;
    // The kind is the one the two type keys make: the models are made from those, and a kind name
    // that is missing or says otherwise would give the session the section of no kind, losing every
    // key of the file.
    if (options->ConvertType != options->KindOfTypes())
        options->ConvertType = options->KindOfTypes();
    return options;
}

// The whole text is lowercased, so "[LOAD]" and "[Load]" both match, and a marker counts wherever
// it appears in the file. For example, a file holding both "[Export]" and "[Load]" gives "Load",
// because "[load]" is searched first.
std::string TConvertTypeOptions::DetectSection(std::string_view fileName) {
    std::string text;
    ReadTextFileIfExists(std::string(fileName), text);
    text = LowerCase(text);
    for (const auto& [marker, section] : SectionMarkers)
        if (text.find(marker) != std::string::npos)
            return std::string(section);
    return {};
}

// A substring test: "TableSet" and "MongoCollectionSet" are sets, and so is any kind with "Set"
// anywhere in its name.
bool TConvertTypeOptions::IsSetType(std::string_view kind) {
    return kind.find("Set") != std::string_view::npos;
}

// Everything before "Set": "MongoCollectionSet" gives "MongoCollection", and "Table" is returned
// unchanged.
std::string TConvertTypeOptions::GetBaseType(std::string_view kind) {
    return IsSetType(kind) ? TextBefore(kind, "Set") : std::string(kind);
}

std::string TConvertTypeOptions::GetPluralWord(std::string_view kind) {
    for (const auto& [setKind, word] : PluralWords)
        if (kind == setKind)
            return std::string(word);
    return "files";
}

// For example, "TableSet" and "Table" give "TableSetToTable".
std::string TConvertTypeOptions::KindOfTypes() const {
    return SourceType.empty() || DestType.empty() ? std::string() : SourceType + "To" + DestType;
}

// A single source with a set destination matches none of the three shapes, and the factory raises
// for such a type.
bool TConvertTypeOptions::IsOneToOne() const {
    return !IsSetType(SourceType) && !IsSetType(DestType);
}

bool TConvertTypeOptions::IsNToOne() const {
    return IsSetType(SourceType) && !IsSetType(DestType);
}

bool TConvertTypeOptions::IsNToN() const {
    return IsSetType(SourceType) && IsSetType(DestType);
}

// All four keys are written even when empty, so an empty value replaces one already in the
// section.
void TConvertTypeOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TMyIniFile ini{std::string(fileName)};
    TIniUpdate update(ini); // one file replacement for all keys
    ini.WriteString(section, "ConvertType", ConvertType);
    ini.WriteString(section, "SourceType", SourceType);
    ini.WriteString(section, "DestType", DestType);
    ini.WriteString(section, "SourceStoreType", SourceStoreType);
}

// Absent keys read as empty strings; LoadFromSessionFile relies on this to reject a file that
// lacks either type.
void TConvertTypeOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    ConvertType = ini.ReadString(section, "ConvertType", "");
    SourceType = ini.ReadString(section, "SourceType", "");
    DestType = ini.ReadString(section, "DestType", "");
    SourceStoreType = ini.ReadString(section, "SourceStoreType", "");
}

// A model of another class never counts as the same, and the texts are compared with case.
bool TConvertTypeOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TConvertTypeOptions*>(&other);
    return same && ConvertType == same->ConvertType && SourceType == same->SourceType &&
           DestType == same->DestType && SourceStoreType == same->SourceStoreType;
}

std::string TConvertTypeOptions::GetDesc() const {
    return fmt::format("ConvertType: {}, SourceType: {}, DestType: {}, SourceStoreType: {}", ConvertType,
                       SourceType, DestType, SourceStoreType);
}

} // namespace zandolin
