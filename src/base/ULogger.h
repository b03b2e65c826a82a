#pragma once
// A named logger: an ordered list of appenders that it does not own. Whoever adds an appender frees
// it; an appender leaves every logger when it is destroyed (or earlier through RemoveAppender).

#include "base/ULogAppender.h"

#include <fmt/format.h>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

// A line kept until a log is there to take it (what the program did before the run's log opened).
struct TLogNote {
    uint8_t Level = llInfo;
    std::string Text;
};

class TLogger {
public:
    explicit TLogger(std::string name) : FName(std::move(name)) {}
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    const std::string& Name() const { return FName; }

    void AddAppender(TLogAppender* appender);
    void RemoveAppender(TLogAppender* appender);
    bool HasAppender(const TLogAppender* appender) const;

    // Whether any appender takes messages of this level; lets callers skip building costly texts.
    bool IsEnabled(uint8_t level) const;

    // Nothing the calling thread logs reaches an appender while it is silent: a thread that works
    // ahead of the run (reading the next tables) must not write into the log beside the run's thread,
    // which writes it alone and in its order.
    static void SetThreadSilent(bool silent);

    void Debug(std::string_view text) { Log(llDebug, text); }
    void Info(std::string_view text) { Log(llInfo, text); }
    void Error(std::string_view text) { Log(llError, text); }
    void Log(uint8_t level, std::string_view text);
    void Log(const std::vector<TLogNote>& notes);

    // Formatting variants: the text is only built when an appender takes the level.
    template <typename T, typename... Args>
    void Debug(fmt::format_string<T, Args...> format, T&& arg, Args&&... args) {
        LogFormat(llDebug, format, std::forward<T>(arg), std::forward<Args>(args)...);
    }
    template <typename T, typename... Args>
    void Info(fmt::format_string<T, Args...> format, T&& arg, Args&&... args) {
        LogFormat(llInfo, format, std::forward<T>(arg), std::forward<Args>(args)...);
    }
    template <typename T, typename... Args>
    void Error(fmt::format_string<T, Args...> format, T&& arg, Args&&... args) {
        LogFormat(llError, format, std::forward<T>(arg), std::forward<Args>(args)...);
    }

private:
    template <typename... Args>
    void LogFormat(uint8_t level, fmt::format_string<Args...> format, Args&&... args) {
        if (IsEnabled(level))
            Log(level, fmt::format(format, std::forward<Args>(args)...));
    }

    std::string FName;
    std::vector<TLogAppender*> FAppenders;
};

} // namespace zandolin
