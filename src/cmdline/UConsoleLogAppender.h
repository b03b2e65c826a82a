#pragma once
// Error lines of a command-line run without a log file: each message goes to standard error as
// "zandolin: error: " + text, so a script or cron mail still learns why a run failed; a message
// that the one just written holds with more context is not written again.

#include "base/ULogAppender.h"

#include <mutex>
#include <string>

namespace zandolin {

class TConsoleLogAppender : public TLogAppender {
public:
    explicit TConsoleLogAppender(std::string programName, uint8_t level = llError);
    void Append(std::string_view text) override;

private:
    bool WasShown(std::string_view text);

    std::string ProgramName;
    std::mutex LastLock;
    std::string Last; // the message written last
};

} // namespace zandolin
