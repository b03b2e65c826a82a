#pragma once
// How much more a file may grow, asked of the system before a long write rather than found out
// when the disk is full.

#include <cstdint>
#include <string>

namespace zandolin {

// The bytes the file (which may not exist yet) can still grow by: the free space of its folder's
// disk that an unprivileged process may take, within this process's file-size limit. -1 when the
// disk cannot be asked.
int64_t RoomToGrow(const std::string& fileName);

} // namespace zandolin
