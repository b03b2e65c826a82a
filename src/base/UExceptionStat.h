#pragma once
// Error statistics of the window run: the last errors of the "Global" logger, reported to the user
// after a session run.

#include <functional>
#include <string>

namespace zandolin {

class TExceptionStat {
public:
    // Shows the exception report; set by the window run. With none set, nothing is shown.
    using TReportHook = std::function<void(const std::string& text)>;

    static void Start();
    static void Stop();
    static bool HasErrors();
    static void Clear();
    // The collected error lines (empty when not started).
    static std::string ErrorText();
    // When there are errors: calls the report hook with text, then clears.
    static void ReportErrors(const std::string& text);

    static void SetReportHook(TReportHook hook);
};

} // namespace zandolin
