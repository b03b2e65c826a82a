/*
 * Reports how many bytes a file may still grow by, as the smaller of two limits. One is the disk
 * space that statvfs reports for its folder; the other is the room left under the process's
 * RLIMIT_FSIZE soft limit.
 */
#include "base/UDiskSpace.h"

#include "base/UFileUtil.h"

#include <algorithm>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace zandolin {

namespace {

int64_t FileSize(const std::string& fileName) {
    struct stat info {};
    // A missing file counts as size 0, so all of the limit is room.
    return ::stat(fileName.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

// A write past the limit kills the process (SIGXFSZ): the limit is room as real as the disk's.
int64_t RoomUnderFileSizeLimit(const std::string& fileName) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return INT64_MAX;
    // A file already above the limit gives 0 rather than a negative room.
    return std::max<int64_t>(static_cast<int64_t>(limit.rlim_cur) - FileSize(fileName), 0);
}

} // namespace

int64_t RoomToGrow(const std::string& fileName) {
    const std::string path = ExtractFilePath(fileName);
    // A bare file name lives in the current directory.
    const std::string folder = path.empty() ? std::string(".") : path;
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0)
        return -1;
    // f_bavail counts the blocks an unprivileged process may take, in units of f_frsize: 1000
    // blocks of 4096 bytes give 4096000.
    const auto free = static_cast<int64_t>(disk.f_bavail) * static_cast<int64_t>(disk.f_frsize);
    // With no file-size limit the limit side is INT64_MAX, so the disk's free space is the result.
    return std::min(free, RoomUnderFileSizeLimit(fileName));
}

} // namespace zandolin
