#pragma once
// Base of sessions: the file a session lives in, the kind's file settings and its list of recent
// session files. Saving keeps a ".bak" copy of the previous file.

#include "base/UMruList.h"
#include "base/UObject.h"

#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

// The file settings of a session kind.
struct TSessionFileSetting {
    std::string RegistryKey; // sub-key of the recent-session list under the program's key
    std::string FileFilter;  // "Caption(*.ext)|*.ext"
    std::string FileExt;     // default extension, without the dot
    std::string SectionName; // section of the models' keys

    bool operator==(const TSessionFileSetting&) const = default;
};

class TTaskSession : public TObject {
    ZANDOLIN_CLASS(TTaskSession)
public:
    // Key of the program in the registry store; the kinds' recent lists are its sub-keys.
    static constexpr std::string_view ProgramKey = "Software\\Pellucor\\Zandolin\\";
    // Section used when a kind names none.
    static constexpr std::string_view DefaultSection = "Convert";

    // Backs the existing file up as fileName + ".bak", lists the file among the recent sessions and
    // writes the models' keys into it (other keys and sections stay).
    virtual void Save(std::string_view fileName);
    // Remembers the file and lists it among the recent sessions (unless ListedAsRecent is off);
    // sessions read their models here.
    virtual void Load(std::string_view fileName);
    virtual bool IsSame(const TTaskSession& other) const = 0;
    // Writes the models' keys only: no backup, no recent-list entry.
    virtual void SaveModels(std::string_view fileName) = 0;
    virtual bool IsBlank() const = 0;
    virtual std::unique_ptr<TTaskSession> NewEmptyCopy() const = 0;
    virtual std::string GetDescription() const = 0;

    // True for a session that has no file yet, or that differs from what its file holds.
    bool IsChanged() const;
    // FileName when set, else the description.
    std::string GetName() const;
    // The kind's recent list key, filter, default extension and section.
    void ApplyFileSetting(const TSessionFileSetting& setting);

    // Path of the dump of the session last run in the window: "recent." + FileExt in the program's
    // data folder.
    std::string RecentDumpFileName() const;
    // Writes the models into the dump file and logs the file's text at debug level. Failures are
    // logged at debug level and never raised: the dump must not stop a run.
    void DumpToRecentFile();

    TMruList RecentList;
    // Whether Load puts the file on the window's recent list: a command line's temporary session
    // file is gone after its run.
    bool ListedAsRecent = true;
    std::string FileFilter;
    std::string FileExt;
    std::string SectionName;
    std::string FileName;

protected:
    // SectionName, which becomes "Convert" when the kind gave none.
    const std::string& UsedSectionName();
};

// Files holding logon sections carry passwords, so they are kept readable by their owner only.
bool HasLogonSections(const std::string& fileName);

} // namespace zandolin
