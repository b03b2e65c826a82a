// The settings-file reader on any file content (session files, config.ini, the registry store are
// all read through it): every read of every section, then writes, which must change only what they
// concern.
#include "FuzzSupport.h"
#include "base/UMyIniFile.h"
#include "base/UStringList.h"

#include <algorithm>
#include <map>

using namespace zandolin;

namespace {

// Enough sections and keys to show each path.
constexpr size_t MaxSections = 8;
constexpr size_t MaxKeys = 8;

using TSnapshot = std::map<std::string, std::vector<std::string>>; // section -> name=value lines

TSnapshot Snapshot(const TMyIniFile& ini, const std::vector<std::string>& sections) {
    const TIniReadScope readOnce(ini.FileName());
    TSnapshot snapshot;
    for (const std::string& section : sections) {
        TStringList values;
        ini.ReadSectionValues(section, values);
        snapshot[section] = values.Items();
    }
    return snapshot;
}

void ReadEverything(const TMyIniFile& ini, const std::string& section) {
    std::vector<std::string> idents;
    ini.ReadSection(section, idents);
    fuzz::Check(idents.empty() != ini.SectionExists(section), "a section exists when it has keys", section);
    if (idents.size() > MaxKeys)
        idents.resize(MaxKeys);
    for (const std::string& ident : idents) {
        fuzz::Check(ini.ValueExists(section, ident), "a listed key exists", ident);
        const std::string value = ini.ReadString(section, ident, "");
        fuzz::Check(value.size() <= TMyIniFile::MaxValueLength * 4, "a value is cut at its limit", ident);
        ini.ReadInteger(section, ident, 7);
        ini.ReadInt64(section, ident, 7);
        ini.ReadBool(section, ident, true);
        ini.ReadRawValue(section, ident);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFile("settings.ini");
    fuzz::WriteBytes(path, fuzz::AsText(data, size));
    TMyIniFile ini(path);

    std::vector<std::string> sections;
    {
        // The reads share one parse of the file, as a session load's do; the writes below go to the
        // file and every read after them reads it again.
        const TIniReadScope readOnce(path);
        sections = ini.SectionNames();
        if (sections.size() > MaxSections)
            sections.resize(MaxSections);
        for (const std::string& section : sections)
            ReadEverything(ini, section);
    }
    if (sections.empty())
        return 0;

    // A new key in the first section: read back as written, the other sections untouched.
    const std::string& first = sections.front();
    if (ini.ValueExists(first, "FuzzWrittenKey"))
        return 0;
    const TSnapshot before = Snapshot(ini, sections);
    ini.WriteString(first, "FuzzWrittenKey", "written value");
    fuzz::Check(ini.ReadString(first, "FuzzWrittenKey", "") == "written value", "a written value reads back",
                first);
    TSnapshot after = Snapshot(ini, sections);
    auto& written = after[first];
    const auto added = std::find(written.begin(), written.end(), "FuzzWrittenKey=written value");
    if (added != written.end())
        written.erase(added);
    fuzz::Check(after == before, "a write changes only its own key", first);

    ini.DeleteKey(first, "FuzzWrittenKey");
    fuzz::Check(!ini.ValueExists(first, "FuzzWrittenKey"), "a deleted key is gone", first);
    ini.EraseSection(sections.back());
    fuzz::Check(!ini.SectionExists(sections.back()), "an erased section is gone", sections.back());
    return 0;
}
