/*
 * Holds an INI file as a list of lines, each with its own line end, so an edit changes single
 * lines and joining the list gives back the rest of the file unchanged. Reads take a document from
 * Current: the pending copy of an update, else this thread's innermost read scope on the same file
 * name, else a fresh parse. Writes change a copy from Load and pass it to Save, which either keeps
 * it as the pending document or replaces the file and refreshes the matching scope.
 */
#include "base/UMyIniFile.h"

#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "base/UTextFile.h"

#include <algorithm>

namespace zandolin {

namespace {

struct TIniLine {
    std::string Text;
    std::string LineEnd; // "\r\n", "\n" or "" (last line without a line end)
};

bool IsIniBlank(char c) {
    // A few control characters count as blanks along with space and tab, so stray ones at either
    // end do not become part of a name or value.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view TrimIni(std::string_view text) {
    while (!text.empty() && IsIniBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsIniBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// "[name]" (up to the last "]"), blanks around and inside the brackets ignored.
bool ParseSectionLine(std::string_view line, std::string_view& name) {
    line = TrimIni(line);
    if (!line.starts_with('['))
        return false;
    // The last bracket closes the name, so "[a]b]" names "a]b" and "[]" is a header with an empty
    // name, while "[abc" is no header at all.
    const size_t close = line.rfind(']');
    if (close == std::string_view::npos)
        return false;
    name = TrimIni(line.substr(1, close - 1));
    return true;
}

struct TKeyLine {
    std::string_view Name;
    std::string_view Value;
    bool HasValue = false;
};

// "name=value", or a bare name; blank lines and lines without a name are no keys.
bool ParseKeyLine(std::string_view line, TKeyLine& key) {
    line = TrimIni(line);
    // Only the first "=" splits the line, so " a = b = c " gives the name "a" and the value "b =
    // c"; without "=" the whole trimmed line is the name.
    const size_t equals = line.find('=');
    key.HasValue = equals != std::string_view::npos;
    key.Name = TrimIni(line.substr(0, equals));
    key.Value = key.HasValue ? TrimIni(line.substr(equals + 1)) : std::string_view();
    return !key.Name.empty();
}

bool IsComment(std::string_view name) {
    return name.starts_with(';');
}

std::string StripQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// A value is one line: line breaks inside it would turn its rest into keys of their own.
std::string OneLine(std::string_view value) {
    return LineBreaksToBlanks(value);
}

} // namespace

struct TIniDocument {
    std::vector<TIniLine> Lines;
    TTextEncoding Encoding = TTextEncoding::Utf8;

    static TIniDocument Parse(std::string_view text, TTextEncoding encoding) {
        TIniDocument document;
        document.Encoding = encoding;
        size_t start = 0;
        while (start < text.size()) {
            // "a\r\nb" gives the lines ("a", "\r\n") and ("b", ""); a text that ends in "\n" gives
            // no empty last line, and an empty text gives no lines.
            size_t end = text.find('\n', start);
            const bool last = end == std::string_view::npos;
            if (last)
                end = text.size();
            size_t textEnd = end;
            // A "\r" counts as part of the line end only when it comes just before a "\n".
            if (!last && textEnd > start && text[textEnd - 1] == '\r')
                --textEnd;
            document.Lines.push_back({std::string(text.substr(start, textEnd - start)),
                                      std::string(text.substr(textEnd, last ? 0 : end + 1 - textEnd))});
            start = last ? end : end + 1;
        }
        return document;
    }

    std::string Text() const {
        std::string text;
        for (const TIniLine& line : Lines)
            text.append(line.Text).append(line.LineEnd);
        return text;
    }

    // The line end that new lines get: the file's own, "\r\n" for a new file.
    std::string NewLineEnd() const {
        for (const TIniLine& line : Lines)
            if (!line.LineEnd.empty())
                return line.LineEnd;
        return "\r\n";
    }

    // Index of the section's header, or -1.
    int FindSection(std::string_view section) const {
        // The first header with this name is the one found, so key lookups ignore later headers of
        // the same name.
        section = TrimIni(section);
        for (size_t i = 0; i < Lines.size(); ++i) {
            std::string_view name;
            if (ParseSectionLine(Lines[i].Text, name) && SameText(name, section))
                return static_cast<int>(i);
        }
        return -1;
    }

    // One past the section's last line: the next header or the end of the file.
    int SectionEnd(int header) const {
        for (size_t i = header + 1; i < Lines.size(); ++i) {
            std::string_view name;
            if (ParseSectionLine(Lines[i].Text, name))
                return static_cast<int>(i);
        }
        return static_cast<int>(Lines.size());
    }

    // Index of the key's line in the section, or -1.
    int FindKey(std::string_view section, std::string_view ident) const {
        const int header = FindSection(section);
        if (header < 0)
            return -1;
        ident = TrimIni(ident);
        const int end = SectionEnd(header);
        for (int i = header + 1; i < end; ++i) {
            TKeyLine key;
            if (ParseKeyLine(Lines[i].Text, key) && SameText(key.Name, ident))
                return i;
        }
        return -1;
    }

    // Calls visit for each key line of the section, in file order.
    template <typename Visit> void ForEachKey(std::string_view section, Visit visit) const {
        const int header = FindSection(section);
        if (header < 0)
            return;
        const int end = SectionEnd(header);
        for (int i = header + 1; i < end; ++i) {
            TKeyLine key;
            if (ParseKeyLine(Lines[i].Text, key) && !IsComment(key.Name))
                visit(key);
        }
    }

    void Insert(int index, std::string text) {
        // The line before may be the file's last line and have no line end; it gets one first, so
        // the new line does not run onto it.
        if (index > 0 && Lines[index - 1].LineEnd.empty())
            Lines[index - 1].LineEnd = NewLineEnd();
        Lines.insert(Lines.begin() + index, {std::move(text), NewLineEnd()});
    }

    int AddSection(std::string_view section) {
        const int header = FindSection(section);
        if (header >= 0)
            return header;
        Insert(static_cast<int>(Lines.size()), "[" + std::string(TrimIni(section)) + "]");
        return static_cast<int>(Lines.size()) - 1;
    }

    void SetValue(std::string_view section, std::string_view ident, std::string_view value) {
        const int existing = FindKey(section, ident);
        if (existing >= 0) {
            TKeyLine key;
            ParseKeyLine(Lines[existing].Text, key);
            Lines[existing].Text = std::string(key.Name) + "=" + OneLine(value);
            return;
        }
        const int header = AddSection(section);
        // After the section's last non-blank line, so a blank line before the next section stays.
        int at = SectionEnd(header);
        // With "[s]", "a=1", "", "[t]", the new key goes in at index 2, before the blank line. The
        // loop stops just after the header, so a section with no lines gets the key right under
        // its header.
        while (at > header + 1 && TrimIni(Lines[at - 1].Text).empty())
            --at;
        Insert(at, std::string(TrimIni(ident)) + "=" + OneLine(value));
    }
};

TMyIniFile::TMyIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

TMyIniFile::~TMyIniFile() = default;

namespace {

TIniDocument ReadDocument(const std::string& fileName) {
    std::string text;
    TTextEncoding encoding = TTextEncoding::Utf8;
    // A missing file reads as empty text and gives a document with no lines.
    ReadTextFileIfExists(fileName, text, &encoding);
    return TIniDocument::Parse(text, encoding);
}

// The documents of this thread's read scopes, innermost last.
struct TScopedDocument {
    std::string FileName;
    std::shared_ptr<TIniDocument> Document;
};
// Each thread has its own list, so a scope on one thread does not change what another thread
// reads.
thread_local std::vector<TScopedDocument> ScopedDocuments;

TScopedDocument* FindScoped(const std::string& fileName) {
    for (auto it = ScopedDocuments.rbegin(); it != ScopedDocuments.rend(); ++it)
        if (it->FileName == fileName)
            return &*it;
    return nullptr;
}

} // namespace

TIniReadScope::TIniReadScope(std::string fileName) : FFileName(std::move(fileName)) {
    const TScopedDocument* outer = FindScoped(FFileName);
    // A nested scope on a file that is already in scope shares the outer scope's document, so a
    // write through either one is seen by both.
    ScopedDocuments.push_back(
        {FFileName, outer ? outer->Document : std::make_shared<TIniDocument>(ReadDocument(FFileName))});
}

TIniReadScope::~TIniReadScope() {
    // This removes the innermost entry, so scopes must end in the reverse order of their creation,
    // as automatic objects do.
    ScopedDocuments.pop_back();
}

std::shared_ptr<const TIniDocument> TMyIniFile::Current() const {
    // The pending document comes first, so reads during an update see its unsaved writes; outside
    // updates and scopes, every call parses the file again.
    if (FPending)
        return FPending;
    if (const TScopedDocument* scoped = FindScoped(FFileName))
        return scoped->Document;
    return std::make_shared<const TIniDocument>(ReadDocument(FFileName));
}

TIniDocument TMyIniFile::Load() const {
    return *Current();
}

void TMyIniFile::Save(TIniDocument& document) {
    if (FUpdateCount > 0) {
        *FPending = std::move(document);
        FPendingChanged = true;
        return;
    }
    WriteTextFileAtomic(FFileName, document.Text(), document.Encoding, FFileMode);
    // The scope's shared document changes only after the file write has returned, so later reads
    // in the scope see this write.
    if (TScopedDocument* scoped = FindScoped(FFileName))
        *scoped->Document = std::move(document);
}

void TMyIniFile::BeginUpdate() {
    // Only the outermost BeginUpdate takes the copy; nested calls only count, so the file is
    // written at the last EndUpdate.
    if (FUpdateCount == 0) {
        FPending = std::make_shared<TIniDocument>(Load());
        FPendingChanged = false;
    }
    ++FUpdateCount;
}

void TMyIniFile::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate does nothing.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    // Moving the pending document out clears FPending, so Save, with the count back at zero,
    // writes the file; an update without writes saves nothing.
    std::shared_ptr<TIniDocument> pending = std::move(FPending);
    if (FPendingChanged)
        Save(*pending);
}

std::optional<std::string> TMyIniFile::ReadRawValue(std::string_view section, std::string_view ident) const {
    const auto document = Current();
    const int index = document->FindKey(section, ident);
    if (index < 0)
        return std::nullopt;
    TKeyLine key;
    ParseKeyLine(document->Lines[index].Text, key);
    if (!key.HasValue)
        return std::nullopt;
    return std::string(key.Value);
}

std::string TMyIniFile::ReadString(std::string_view section, std::string_view ident,
                                   std::string_view def) const {
    const std::optional<std::string> raw = ReadRawValue(section, ident);
    if (!raw)
        return std::string(def);
    // Quotes are dropped before the value is cut, so a quoted value keeps up to MaxValueLength
    // characters of its content.
    return std::string(Utf8Left(StripQuotes(*raw), MaxValueLength));
}

void TMyIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
    TIniDocument document = Load();
    const std::string before = document.Text();
    document.SetValue(section, ident, value);
    // The file is not replaced when nothing changed, but a line written as "a = 1" that is set to
    // "1" becomes "a=1" and is saved.
    if (document.Text() != before)
        Save(document);
}

int32_t TMyIniFile::ReadInteger(std::string_view section, std::string_view ident, int32_t def) const {
    return StrToIntDef(ReadString(section, ident, ""), def);
}

void TMyIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

int64_t TMyIniFile::ReadInt64(std::string_view section, std::string_view ident, int64_t def) const {
    return StrToInt64Def(ReadString(section, ident, ""), def);
}

void TMyIniFile::WriteInt64(std::string_view section, std::string_view ident, int64_t value) {
    WriteString(section, ident, std::to_string(value));
}

bool TMyIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
    // The default goes in as 1 or 0, so a key that does not hold an integer returns def itself.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TMyIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    WriteString(section, ident, BoolToIntStr(value));
}

void TMyIniFile::ReadSection(std::string_view section, std::vector<std::string>& idents) const {
    idents.clear();
    Current()->ForEachKey(section, [&](const TKeyLine& key) { idents.emplace_back(key.Name); });
}

void TMyIniFile::ReadSections(std::vector<std::string>& sections) const {
    sections = SectionNames();
}

std::vector<std::string> TMyIniFile::SectionNames() const {
    std::vector<std::string> names;
    const auto document = Current();
    for (const TIniLine& line : document->Lines) {
        std::string_view name;
        // A header that appears more than once is listed once, under its first spelling.
        if (ParseSectionLine(line.Text, name) &&
            std::none_of(names.begin(), names.end(),
                         [&](const std::string& seen) { return SameText(seen, name); }))
            names.emplace_back(name);
    }
    return names;
}

void TMyIniFile::ReadSectionValues(std::string_view section, TStringList& values) const {
    values.Clear();
    std::vector<std::string_view> seen;
    // The document is held in a local, so the names in seen, which point into its lines, stay
    // valid during the walk.
    const auto document = Current();
    document->ForEachKey(section, [&](const TKeyLine& key) {
        if (std::any_of(seen.begin(), seen.end(),
                        [&](std::string_view name) { return SameText(name, key.Name); }))
            return; // a repeated key reads as its first occurrence
        seen.push_back(key.Name);
        const std::string value =
            key.HasValue ? std::string(Utf8Left(StripQuotes(key.Value), MaxValueLength)) : "";
        values.Add(std::string(key.Name) + "=" + value);
    });
}

bool TMyIniFile::SectionExists(std::string_view section) const {
    bool found = false;
    // A header with no key lines under it, or with only comment lines, counts as missing.
    Current()->ForEachKey(section, [&](const TKeyLine&) { found = true; });
    return found;
}

bool TMyIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    bool found = false;
    // Unlike ReadRawValue, this also finds a key line without "=", since it compares names only.
    Current()->ForEachKey(section,
                          [&](const TKeyLine& key) { found = found || SameText(key.Name, TrimIni(ident)); });
    return found;
}

void TMyIniFile::EraseSection(std::string_view section) {
    TIniDocument document = Load();
    bool changed = false;
    // The search runs again after each removal because the indices shift, so every header of this
    // name is removed with its lines.
    for (int header = document.FindSection(section); header >= 0; header = document.FindSection(section)) {
        document.Lines.erase(document.Lines.begin() + header,
                             document.Lines.begin() + document.SectionEnd(header));
        changed = true;
    }
    if (changed)
        Save(document);
}

void TMyIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    TIniDocument document = Load();
    const int index = document.FindKey(section, ident);
    if (index < 0)
        return;
    // Only the first matching line is removed; later lines of a repeated key stay, so the key can
    // still read with another value.
    document.Lines.erase(document.Lines.begin() + index);
    Save(document);
}

void TMyIniFile::AddSection(std::string_view section) {
    TIniDocument document = Load();
    if (document.FindSection(section) >= 0)
        return;
    document.AddSection(section);
    Save(document);
}

} // namespace zandolin
