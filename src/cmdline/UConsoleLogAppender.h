#pragma once
// Error lines of a command-line run without a log file: each message goes to standard error as
// "zandolin: error: " + text, so a script or cron mail still learns why a run failed.

#include "app/ULogAppender.h"

#include <string>

namespace zandolin {

class TConsoleLogAppender : public TLogAppender {
public:
    explicit TConsoleLogAppender(std::string programName, uint8_t level = llError);
    void Append(std::string_view text) override;

private:
    std::string ProgramName;
};

} // namespace zandolin
