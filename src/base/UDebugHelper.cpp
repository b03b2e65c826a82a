/*
 * Owns at most one debug-level memory appender through a function-local static pointer and
 * registers it with the global logger. After Stop frees it, GetLogText returns empty text and
 * Clear does nothing.
 */
#include "base/UDebugHelper.h"

#include "base/ULog.h"
#include "base/UMemoryLogAppender.h"

#include <memory>

namespace zandolin {

namespace {

// 0x80000 is 524288, the 512 K characters the debug log keeps.
constexpr int32_t DebugLogMaxLength = 0x80000;

std::unique_ptr<TMemoryLogAppender>& DebugLog() {
    static std::unique_ptr<TMemoryLogAppender> appender;
    return appender;
}

} // namespace

void TDebugHelper::Start() {
    // Without this guard, a second Start would add another appender and every message would be
    // logged twice.
    if (DebugLog())
        return;
    DebugLog() = std::make_unique<TMemoryLogAppender>(llDebug, DebugLogMaxLength);
    TLog::GetLogger().AddAppender(DebugLog().get());
}

void TDebugHelper::Stop() {
    DebugLog().reset(); // the appender leaves the logger as it is freed
}

std::string TDebugHelper::GetLogText() {
    return DebugLog() ? DebugLog()->GetText() : std::string();
}

void TDebugHelper::Clear() {
    if (DebugLog())
        DebugLog()->Clear();
}

} // namespace zandolin
