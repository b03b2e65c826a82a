#pragma once
// Settings files in the classic INI format (session files, config.ini, the registry store).
// Every read and write goes to the file at once: section and key names are compared without case,
// a value is the text after the first "=" with blanks around it removed and one pair of surrounding
// double or single quotes dropped, and a missing file reads as empty. A write changes only the line
// it concerns, keeps the file's encoding and line ends, and replaces the file atomically.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zandolin {

class TStringList;
struct TIniDocument;

class TMyIniFile {
public:
    // Values longer than this many characters are read as their first MaxValueLength characters.
    static constexpr size_t MaxValueLength = 307200;

    explicit TMyIniFile(std::string fileName);
    ~TMyIniFile();
    TMyIniFile(const TMyIniFile&) = delete;
    TMyIniFile& operator=(const TMyIniFile&) = delete;

    const std::string& FileName() const { return FFileName; }
    // A mode that every write gives the file (0600 for files that hold passwords); without one a
    // file keeps its mode and a new file gets the usual one.
    void SetFileMode(std::optional<mode_t> mode) { FFileMode = mode; }

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view def) const;
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    int32_t ReadInteger(std::string_view section, std::string_view ident, int32_t def) const;
    void WriteInteger(std::string_view section, std::string_view ident, int32_t value);
    int64_t ReadInt64(std::string_view section, std::string_view ident, int64_t def) const;
    void WriteInt64(std::string_view section, std::string_view ident, int64_t value);
    // "0" is false, any other integer true; anything else gives def. Written as "1"/"0".
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;
    void WriteBool(std::string_view section, std::string_view ident, bool value);

    // Key names of the section in file order (comment lines starting with ";" left out).
    void ReadSection(std::string_view section, std::vector<std::string>& idents) const;
    void ReadSections(std::vector<std::string>& sections) const;
    // name=value lines of the section, values read as ReadString reads them; one parse of the file.
    void ReadSectionValues(std::string_view section, TStringList& values) const;
    // A section exists when it holds at least one key.
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view ident);

    // The value as stored: blanks trimmed, quotes kept, not cut; nothing for a missing key or a key
    // line without "=".
    std::optional<std::string> ReadRawValue(std::string_view section, std::string_view ident) const;
    // Writes an empty section header when the section is missing.
    void AddSection(std::string_view section);
    // Section headers as written, including sections without keys.
    std::vector<std::string> SectionNames() const;

    // Writes between BeginUpdate and the matching EndUpdate are kept in memory (and seen by reads)
    // and written to the file once at the end: saving many keys costs one file replacement.
    void BeginUpdate();
    void EndUpdate();

private:
    // The document as reads see it, shared rather than copied.
    std::shared_ptr<const TIniDocument> Current() const;
    // A copy of the document for a write to change.
    TIniDocument Load() const;
    void Save(TIniDocument& document);

    std::string FFileName;
    std::optional<mode_t> FFileMode;
    int FUpdateCount = 0;
    std::shared_ptr<TIniDocument> FPending;
    bool FPendingChanged = false;
};

// While one exists, every TMyIniFile of this thread on the same file name reads the one parse of
// the file made when the scope began (and what they write), instead of reading the file again for
// each key: loading a session of many items reads its file once. Writes still go to the file.
class TIniReadScope {
public:
    explicit TIniReadScope(std::string fileName);
    ~TIniReadScope();
    TIniReadScope(const TIniReadScope&) = delete;
    TIniReadScope& operator=(const TIniReadScope&) = delete;

private:
    std::string FFileName;
};

// Keeps a TMyIniFile in update mode for a scope. A write failure at the end is raised, unless the
// scope is already being left by an exception.
class TIniUpdate {
public:
    explicit TIniUpdate(TMyIniFile& file) : FFile(file), FExceptions(std::uncaught_exceptions()) {
        FFile.BeginUpdate();
    }
    ~TIniUpdate() noexcept(false) {
        if (std::uncaught_exceptions() == FExceptions) {
            FFile.EndUpdate();
            return;
        }
        try {
            FFile.EndUpdate();
        } catch (...) {
        }
    }
    TIniUpdate(const TIniUpdate&) = delete;
    TIniUpdate& operator=(const TIniUpdate&) = delete;

private:
    TMyIniFile& FFile;
    int FExceptions;
};

} // namespace zandolin
