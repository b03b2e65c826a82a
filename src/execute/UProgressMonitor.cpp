/*
 * Builds the texts and step sizes that the progress displays share, without touching a window.
 */
#include "execute/UProgressMonitor.h"

#include "formats/UValueTexts.h"

#include <cmath>
#include <fmt/format.h>

namespace zandolin {

void TProgressMonitor::AppendInfo(std::string_view text) {
    SetInfo(GetInfo() + "    " + std::string(text));
}

int TProgressMonitor::StepForTotal(int64_t total) {
    if (total < 100)
        return 1;
    if (total <= 10000)
        return static_cast<int>((total + 99) / 100);
    return 100;
}

bool TProgressMonitor::IsStepPosition(int64_t position, int step) {
    // The guard keeps the modulo from dividing by zero.
    return position % (step < 1 ? 1 : step) == 0;
}

std::string TProgressMonitor::PercentText(int64_t position, int64_t total) {
    // A total of 0 would give inf or nan here, so a known total above 0 is expected.
    return fmt::format("{:.0f} %", static_cast<double>(position) * 100.0 / static_cast<double>(total));
}

std::string TProgressMonitor::ProgressInfoText(int64_t position, int64_t total, std::string_view unitText,
                                               double elapsedMs) {
    const bool known = total > 0;
    // Example: total -1 at position 40 with unit "rows" reads "40 rows / > 40 rows", and the
    // remaining time is 0.
    const std::string totalText = known ? std::to_string(total) : "> " + std::to_string(position);
    const int64_t elapsed = std::llround(elapsedMs);
    const int64_t remaining = known ? RemainingTimeMs(elapsed, total, position) : 0;
    return fmt::format("{} {} / {} {}    Elapsed: {}    Remaining: {}", position, unitText, totalText,
                       unitText, FormatElapsedTime(elapsed), FormatElapsedTime(remaining));
}

} // namespace zandolin
