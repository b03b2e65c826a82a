#pragma once
// The process-wide registry of named loggers. Names are compared without regard to case; a logger
// is created on its first request and lives until the end of the process.

#include "base/ULogger.h"

#include <string_view>

namespace zandolin {

class TLog {
public:
    static TLogger& GetLogger(std::string_view name = "Global");
    // Takes the appender out of every logger (used when an appender is freed).
    static void RemoveAppenderEverywhere(TLogAppender* appender);
};

} // namespace zandolin
