/*
 * Creates a folder under the temporary directory with mkdtemp, holds an exclusive flock on its
 * descriptor while the object lives, and deletes the folder and closes the descriptor on
 * destruction. Before creating one, the constructor sweeps the folders of the same prefix that
 * this user owns, takes each one's lock without waiting, and deletes it when IsAbandoned says so.
 */
#include "cmdline/UTempRunFolder.h"

#include "base/UException.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zandolin {

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::minutes EmptyFolderAge{10};

// The folder's descriptor with its lock taken, or -1 when another run holds it (or it is no folder).
int LockFolder(const std::string& folder, bool wait) {
    // O_NOFOLLOW and O_DIRECTORY make a symlink or a plain file fail to open, so it is never
    // locked or removed.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

bool IsOwnFolder(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

bool IsAbandoned(const fs::path& folder) {
    std::error_code ec;
    // A folder with entries counts as abandoned at once; when the check itself fails, ec is set
    // and the folder is kept.
    if (!fs::is_empty(folder, ec))
        return !ec;
    const auto age = fs::file_time_type::clock::now() - fs::last_write_time(folder, ec);
    // With EmptyFolderAge at 10 minutes, an empty folder last written 11 minutes ago is removed,
    // and one written 9 minutes ago is kept.
    return !ec && age > EmptyFolderAge;
}

} // namespace

TTempRunFolder::TTempRunFolder(std::string_view prefix) {
    const fs::path temp = fs::temp_directory_path();
    RemoveAbandoned(temp.string(), prefix);
    std::string pattern = (temp / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw Exception("Cannot create a temporary folder in " + temp.string());
    Folder = pattern;
    LockFd = LockFolder(Folder, true);
}

TTempRunFolder::~TTempRunFolder() {
    std::error_code ignored; // a folder left behind is no reason to fail a run that worked
    fs::remove_all(Folder, ignored);
    if (LockFd >= 0)
        ::close(LockFd);
}

void TTempRunFolder::RemoveAbandoned(const std::string& tempFolder, std::string_view prefix) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(tempFolder, ec)) {
        const fs::path path = entry.path();
        if (!path.filename().string().starts_with(prefix) || !IsOwnFolder(path))
            continue;
        // The lock is tried without waiting, so a folder that a live run holds is skipped.
        const int fd = LockFolder(path.string(), false);
        if (fd < 0)
            continue;
        if (IsAbandoned(path))
            fs::remove_all(path, ec);
        ::close(fd);
    }
}

} // namespace zandolin
