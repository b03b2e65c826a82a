/*
 * Keeps a session tied to its file: Save backs up the previous file, lists the file among the
 * recent sessions, writes the models' keys and then limits the file and its backup to the owner
 * when logon sections are present. Load only remembers the file and, when allowed, lists it;
 * IsChanged reads the file again into an empty session of the same kind and compares.
 * DumpToRecentFile writes the models to a separate file in the config folder and logs its text.
 * UsedSectionName fills in the default section the first time it is read.
 */
#include "session/UTaskSession.h"

#include "base/UFileUtil.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"

#include <filesystem>
#include <fmt/format.h>

namespace zandolin {

namespace {

namespace fs = std::filesystem;

// Owner read and write only; used with replace, so group and others lose every permission.
constexpr fs::perms OwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// Falls back to the name as given when no absolute path can be formed; otherwise, from working
// folder /home/u, "a/../s.ini" becomes "/home/u/s.ini".
std::string AbsolutePath(std::string_view fileName) {
    std::error_code error;
    const fs::path path = fs::absolute(fs::path(fileName), error);
    return error ? std::string(fileName) : path.lexically_normal().string();
}

// A missing file is skipped, and any error is kept in the error code rather than thrown.
void RestrictToOwner(const std::string& fileName) {
    std::error_code error;
    if (fs::exists(fileName, error))
        fs::permissions(fileName, OwnerOnly, fs::perm_options::replace, error);
}

// A failed backup never stops the save.
void BackUp(const std::string& fileName) {
    // A file that does not exist yet, as on a first save, has nothing to back up.
    std::error_code error;
    if (!fs::is_regular_file(fileName, error))
        return;
    const std::string backup = fileName + ".bak";
    if (!fs::copy_file(fileName, backup, fs::copy_options::overwrite_existing, error))
        return;
    // An older copy keeps its own mode when it is overwritten; the copy gets the file's mode.
    fs::permissions(backup, fs::status(fileName, error).permissions(), fs::perm_options::replace, error);
}

} // namespace

// Section names compare with SameText, so "sourcedb" counts as well.
bool HasLogonSections(const std::string& fileName) {
    TMyIniFile ini{fileName};
    for (const std::string& section : ini.SectionNames())
        if (SameText(section, "SourceDB") || SameText(section, "TargetDB"))
            return true;
    return false;
}

void TTaskSession::Save(std::string_view fileName) {
    FileName = fileName;
    // Must come before SaveModels, which writes into the existing file: the backup holds the file
    // as it was before this save.
    BackUp(FileName);
    RecentList.Add(AbsolutePath(FileName));
    SaveModels(FileName);
    // Checked after the write, so sections just saved count; the backup is restricted only when
    // the new file holds logon sections.
    if (HasLogonSections(FileName)) {
        RestrictToOwner(FileName);
        RestrictToOwner(FileName + ".bak");
    }
}

void TTaskSession::Load(std::string_view fileName) {
    FileName = fileName;
    // With ListedAsRecent off, the file is remembered but not added to the recent list.
    if (ListedAsRecent)
        RecentList.Add(AbsolutePath(FileName));
}

bool TTaskSession::IsChanged() const {
    // A session that has never been saved or loaded always counts as changed.
    if (FileName.empty())
        return true;
    // The file is read again on every call.
    std::unique_ptr<TTaskSession> stored = NewEmptyCopy();
    stored->Load(FileName);
    return !stored->IsSame(*this);
}

std::string TTaskSession::GetName() const {
    return FileName.empty() ? GetDescription() : FileName;
}

void TTaskSession::ApplyFileSetting(const TSessionFileSetting& setting) {
    RecentList.SetKey(std::string(ProgramKey) + setting.RegistryKey);
    FileFilter = setting.FileFilter;
    FileExt = setting.FileExt;
    SectionName = setting.SectionName;
}

std::string TTaskSession::RecentDumpFileName() const {
    return GetConfigFolder() + "recent." + FileExt;
}

void TTaskSession::DumpToRecentFile() {
    TLogger& log = TLog::GetLogger();
    std::string dumpFile;
    try {
        dumpFile = RecentDumpFileName();
        // Writing empty text first creates or empties the dump, so keys of an earlier dump do not
        // survive, since SaveModels leaves other keys in place; a non-empty result is the failure
        // text.
        const std::string failure = TrySaveTextToFile("", dumpFile);
        if (!failure.empty()) {
            log.Debug(fmt::format("Cannot create template session file \"{}\": {}", dumpFile, failure));
            return;
        }
        SaveModels(dumpFile);
        log.Debug(LoadTextFromFile(dumpFile));
    } catch (const std::exception& e) {
        log.Debug(std::string("Cannot dump session file: ") + e.what());
    }
}

// Writes the default into SectionName itself, so later reads of the field see it as well.
const std::string& TTaskSession::UsedSectionName() {
    if (SectionName.empty())
        SectionName = DefaultSection;
    return SectionName;
}

} // namespace zandolin
