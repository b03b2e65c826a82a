#pragma once
// Base of the log destinations. A logger hands an appender every message at or above its Level,
// already formatted as level tag + text.

#include <cstdint>
#include <string>
#include <string_view>

namespace zandolin {

enum TLogLevel : uint8_t { llDebug = 0, llInfo = 1, llWarn = 2, llError = 3, llFatal = 4 };

// "[debug]\t", "[info]\t", "[warn]\t", "[error]\t", "[fatal]\t"; any other value is debug.
std::string_view LogLevelTag(uint8_t level);

// The current local time as "yyyy-mm-dd hh:mm:ss:zzz", the time stamp of every log line.
std::string LogTimeStamp();

class TLogAppender {
public:
    TLogAppender() = default;
    TLogAppender(const TLogAppender&) = delete;
    TLogAppender& operator=(const TLogAppender&) = delete;
    // Leaves every logger, so no message can reach a freed appender.
    virtual ~TLogAppender();

    virtual void Append(std::string_view text) = 0;

    uint8_t Level = llDebug;
};

} // namespace zandolin
