#include "platform/UConfigFolderMove.h"

#include "base/UFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>

namespace zandolin {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view EarlierSettingsFolder = "Zandolin";
constexpr std::string_view EarlierRegistryFolder = "Pellucor";
constexpr std::string_view RegistryFileName = "registry.ini";

bool IsRealFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// 0, or the errno of the failure; EEXIST when the name is taken. Never replaces what is there, also
// when another start of the program moves the same files at the same time.
int MoveWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot refuse to replace (some network file systems).
    if (Exists(to))
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

class TConfigMover {
public:
    explicit TConfigMover(fs::path folder) : Folder(std::move(folder)) {}

    void MoveEntry(const fs::path& from) {
        const fs::path to = Folder / from.filename();
        const int error = MoveWithoutReplacing(from, to);
        if (error == 0)
            Note(llInfo, fmt::format("Moved {} to {}", from.string(), to.string()));
        else if (error == EEXIST || error == ENOTEMPTY)
            Note(llWarn, fmt::format("Left {} where it is: {} already exists", from.string(), to.string()));
        else if (error != ENOENT) // gone: moved by another start of the program meanwhile
            Note(llWarn,
                 fmt::format("Cannot move {} to {}: {}", from.string(), to.string(), std::strerror(error)));
    }

    void MoveFolderContents(const fs::path& earlier) {
        std::vector<fs::path> entries;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(earlier, ec))
            entries.push_back(entry.path());
        if (ec)
            Note(llWarn, fmt::format("Cannot read {}: {}", earlier.string(), ec.message()));
        std::sort(entries.begin(), entries.end());
        for (const fs::path& entry : entries)
            MoveEntry(entry);
    }

    // Saved sessions and scripts may name files in the earlier folder (the wizard proposed its log
    // files there): the name goes on as a link to the configuration folder.
    void ReplaceByLink(const fs::path& earlier) {
        std::error_code ec;
        fs::remove(earlier, ec);
        if (ec == std::errc::directory_not_empty || ec == std::errc::file_exists)
            return; // what stayed behind was noted
        if (ec) {
            Note(llWarn,
                 fmt::format("Cannot remove the empty folder {}: {}", earlier.string(), ec.message()));
            return;
        }
        fs::create_directory_symlink(std::string(ConfigFolderName), earlier, ec);
        if (ec)
            Note(llWarn, fmt::format("Removed {}; cannot make it a link to {}: {}", earlier.string(),
                                     Folder.string(), ec.message()));
        else
            Note(llInfo, fmt::format("{} is now a link to {}", earlier.string(), Folder.string()));
    }

    std::vector<TLogNote> Notes;

private:
    void Note(TLogLevel level, std::string text) { Notes.push_back({level, std::move(text)}); }

    fs::path Folder;
};

// The configuration folder; empty, with a note, when it cannot be created.
fs::path ConfigFolderOrNote(std::vector<TLogNote>& notes) {
    try {
        return fs::path(GetConfigFolder()).parent_path();
    } catch (const std::exception& e) {
        notes.push_back({llWarn, std::string("Cannot move the files of an earlier version: ") + e.what()});
        return {};
    }
}

} // namespace

std::vector<TLogNote> MoveEarlierConfigFiles() {
    const fs::path home = GetConfigHome();
    const fs::path settings = home / EarlierSettingsFolder;
    const fs::path registry = home / EarlierRegistryFolder / RegistryFileName;
    std::error_code ec;
    const bool moveSettings = IsRealFolder(settings) && !fs::equivalent(settings, home / ConfigFolderName,
                                                                        ec); // a case-blind file system
    const bool moveRegistry = Exists(registry);
    if (!moveSettings && !moveRegistry)
        return {};

    std::vector<TLogNote> notes;
    const fs::path folder = ConfigFolderOrNote(notes);
    if (folder.empty())
        return notes;
    TConfigMover mover(folder);
    if (moveSettings) {
        mover.MoveFolderContents(settings);
        mover.ReplaceByLink(settings);
    }
    if (moveRegistry) {
        mover.MoveEntry(registry);
        fs::remove(registry.parent_path(), ec); // only when nothing else is left in it
    }
    notes.insert(notes.end(), mover.Notes.begin(), mover.Notes.end());
    return notes;
}

} // namespace zandolin
