#include "cmdline/UBatchOptions.h"

#include "base/UException.h"
#include "base/UFolders.h"
#include "base/UStrUtil.h"
#include "base/UTextFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace zandolin {

namespace {

// The script runs a session whose logons only its owner may use, so only its owner may read, change
// or run it (the passwords themselves stay in the session file).
constexpr mode_t ScriptMode = 0700;

// Cron starts the script in the home folder, a user from anywhere: names typed relative to the
// program's folder are written as full paths.
std::string AbsolutePath(const std::string& path) {
    return path.empty() ? path : std::filesystem::absolute(path).lexically_normal().string();
}

} // namespace

TBatchOptions::TBatchOptions() : ExecutablePath(GetExecutablePath()) {}

bool TBatchOptions::Validate() {
    if (SessionFile.empty())
        ErrorMessage = "Please enter sessoin file name.";
    else if (LogFile.empty())
        ErrorMessage = "Please enter log file name.";
    else if (BatchFile.empty())
        ErrorMessage = "Please enter batch file name.";
    else
        return true;
    return false;
}

void TBatchOptions::WriteBatchFile() {
    WriteFileAtomic(BatchFile, GetBatchText(), ScriptMode);
    // The atomic write honours the umask; the script must be runnable whatever it is.
    if (chmod(BatchFile.c_str(), ScriptMode) != 0)
        throw EInOutError("Cannot set the mode of " + BatchFile + ": " + std::strerror(errno));
}

std::string TBatchOptions::GetBatchText() const {
    return "#!/bin/sh\nexec " + ShellQuote(AbsolutePath(ExecutablePath)) + "  " + SessionKey + "=" +
           ShellQuote(AbsolutePath(SessionFile)) + " logfile=" + ShellQuote(AbsolutePath(LogFile)) + "\n";
}

} // namespace zandolin
