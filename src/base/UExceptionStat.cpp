/*
 * Collects error-level log lines in a memory appender of 1024 characters, held in a function-local
 * static pointer. Start registers the appender with the global logger and Stop frees it.
 * ReportErrors passes the caller's text to the installed hook and then clears the collected lines,
 * so the same errors are not reported twice.
 */
#include "base/UExceptionStat.h"

#include "base/ULog.h"
#include "base/UMemoryLogAppender.h"

#include <memory>

namespace zandolin {

namespace {

constexpr int32_t ErrorLogMaxLength = 1024;

std::unique_ptr<TMemoryLogAppender>& ErrorLog() {
    static std::unique_ptr<TMemoryLogAppender> appender;
    return appender;
}

TExceptionStat::TReportHook& ReportHook() {
    static TExceptionStat::TReportHook hook;
    return hook;
}

} // namespace

void TExceptionStat::Start() {
    if (ErrorLog())
        return;
    ErrorLog() = std::make_unique<TMemoryLogAppender>(llError, ErrorLogMaxLength);
    TLog::GetLogger().AddAppender(ErrorLog().get());
}

void TExceptionStat::Stop() {
    ErrorLog().reset(); // the appender leaves the logger as it is freed
}

bool TExceptionStat::HasErrors() {
    // False both before Start and after a Clear.
    return ErrorLog() && !ErrorLog()->Lines.IsEmpty();
}

void TExceptionStat::Clear() {
    if (ErrorLog())
        ErrorLog()->Clear();
}

std::string TExceptionStat::ErrorText() {
    return ErrorLog() ? ErrorLog()->GetText() : std::string();
}

void TExceptionStat::ReportErrors(const std::string& text) {
    // Whether to report depends on the collected lines, not on the text passed in.
    if (!HasErrors())
        return;
    if (ReportHook())
        ReportHook()(text);
    // The lines are cleared even when no hook is set, so those errors are dropped unseen.
    Clear();
}

void TExceptionStat::SetReportHook(TReportHook hook) {
    ReportHook() = std::move(hook);
}

} // namespace zandolin
