#include "base/UFileLogAppender.h"

#include "base/UException.h"
#include "base/UStrUtil.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <mutex>
#include <unistd.h>

namespace zandolin {

namespace {

std::mutex& FileAppendLock() {
    static std::mutex lock;
    return lock;
}

[[noreturn]] void RaiseWriteError(std::string_view fileName, int error) {
    throw EInOutError(fmt::format("Cannot write log file \"{}\": {}", fileName, std::strerror(error)));
}

} // namespace

void WriteLogLine(std::string_view fileName, std::string_view text) {
    // Linux tools (less, grep, tail) read lines ending in "\n"; messages break theirs with "\r\n".
    const std::string line = "[" + LogTimeStamp() + "] " + ReplaceAll(text, "\r\n", "\n") + "\n";

    const std::string path(fileName);
    std::lock_guard guard(FileAppendLock());
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        RaiseWriteError(fileName, errno);
    // One write per line keeps lines whole even when another process appends to the same file.
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            RaiseWriteError(fileName, error);
        }
        written += static_cast<size_t>(n);
    }
    if (::close(fd) != 0)
        RaiseWriteError(fileName, errno);
}

void TFileLogAppender::Append(std::string_view text) {
    if (!FileName.empty())
        WriteLogLine(FileName, text);
}

} // namespace zandolin
