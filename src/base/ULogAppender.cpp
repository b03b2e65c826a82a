/*
 * Gives log lines their level tag and local time stamp, and makes each appender's destructor take
 * it out of the loggers, so no logger calls into a freed object.
 */
#include "base/ULogAppender.h"

#include "base/ULog.h"

#include <chrono>
#include <ctime>
#include <fmt/format.h>

namespace zandolin {

std::string_view LogLevelTag(uint8_t level) {
    static constexpr std::string_view tags[] = {"[debug]\t", "[info]\t", "[warn]\t", "[error]\t",
                                                "[fatal]\t"};
    return level < std::size(tags) ? tags[level] : tags[llDebug];
}

std::string LogTimeStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The epoch milliseconds modulo 1000 give the part of the current second; a count ending in
    // 123 prints as 123.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}:{:03}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
}

TLogAppender::~TLogAppender() {
    // Goes through the registry, which walks every logger under its lock, so the appender leaves
    // loggers it was never added to without harm.
    TLog::RemoveAppenderEverywhere(this);
}

} // namespace zandolin
