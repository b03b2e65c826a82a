/*
 * Keeps each logger's list of appenders that it does not own and passes a message to each appender
 * whose Level it meets, adding the level tag to the text only once for all of them. A per-thread
 * flag mutes every logger for the calling thread. IsEnabled applies the same level test as Log, so
 * the formatting calls skip building text that no appender would take.
 */
#include "base/ULogger.h"

#include <algorithm>

namespace zandolin {

void TLogger::AddAppender(TLogAppender* appender) {
    if (appender)
        FAppenders.push_back(appender);
}

void TLogger::RemoveAppender(TLogAppender* appender) {
    // Removes every copy, so an appender added twice leaves the list fully.
    std::erase(FAppenders, appender);
}

bool TLogger::HasAppender(const TLogAppender* appender) const {
    return std::find(FAppenders.begin(), FAppenders.end(), appender) != FAppenders.end();
}

namespace {

// Each thread has its own flag, so silencing one thread leaves the logging of the others as it
// was.
thread_local bool ThreadSilent = false;

} // namespace

void TLogger::SetThreadSilent(bool silent) {
    ThreadSilent = silent;
}

bool TLogger::IsEnabled(uint8_t level) const {
    if (ThreadSilent)
        return false;
    return std::any_of(FAppenders.begin(), FAppenders.end(),
                       [level](const TLogAppender* appender) { return level >= appender->Level; });
}

void TLogger::Log(uint8_t level, std::string_view text) {
    if (ThreadSilent)
        return;
    std::string message; // built once, for the first appender that wants it
    // Index loop: an appender may leave the list while it appends.
    for (size_t i = 0; i < FAppenders.size(); ++i) {
        TLogAppender* appender = FAppenders[i];
        if (level < appender->Level)
            continue;
        // The tag is never empty, so after the first build the message is not empty either and is
        // not built again, even for an empty text.
        if (message.empty()) {
            message.reserve(LogLevelTag(level).size() + text.size());
            message.append(LogLevelTag(level)).append(text);
        }
        appender->Append(message);
    }
}

void TLogger::Log(const std::vector<TLogNote>& notes) {
    for (const TLogNote& note : notes)
        Log(note.Level, note.Text);
}

} // namespace zandolin
