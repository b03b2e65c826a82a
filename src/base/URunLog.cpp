/*
 * Sends run notes to the default and "cmdline" loggers or, while a capture lives on the thread,
 * into its Notes; captures nest, each restoring the one it replaced.
 */
#include "base/URunLog.h"

#include "base/ULog.h"

namespace zandolin {

namespace {

thread_local TRunInfoCapture* Capture = nullptr;

} // namespace

void LogRunInfo(std::string_view text) {
    if (Capture) {
        Capture->Notes.emplace_back(text);
        return;
    }
    TLog::GetLogger().Info(text);
    TLog::GetLogger("cmdline").Info(text);
}

TRunInfoCapture::TRunInfoCapture() : Outer(Capture) {
    Capture = this;
}

TRunInfoCapture::~TRunInfoCapture() {
    Capture = Outer;
}

} // namespace zandolin
