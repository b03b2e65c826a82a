/*
 * Sends each report line to up to two log files.
 */
#include "execute/UOutputer.h"

#include "base/UFileLogAppender.h"

#include <filesystem>

namespace zandolin {

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    return std::filesystem::absolute(a).lexically_normal() == std::filesystem::absolute(b).lexically_normal();
}

} // namespace

void TOutputer::Output(std::string_view text) {
    if (!FileName.empty())
        WriteLogLine(FileName, text);
    // Both paths are made absolute and lexically normalised, so "a.log" and "./a.log" count as one
    // file and get the line once.
    if (!SessionLogFile.empty() && (FileName.empty() || !SameFile(FileName, SessionLogFile)))
        WriteLogLine(SessionLogFile, text);
}

} // namespace zandolin
