#pragma once
// Base of the progress displays: a bar, a percentage, counts and elapsed and remaining time. The
// window monitors derive from it; the texts they show are built here, so they need no window to
// be checked.

#include "base/UObject.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zandolin {

class TProgressMonitor : public TObject {
    ZANDOLIN_CLASS(TProgressMonitor)
public:
    // -1 for an unknown total.
    virtual void SetTotal(int64_t total) = 0;
    // Shows the position when it is a multiple of Step.
    virtual void Progress(int64_t position) = 0;
    virtual void Finish(int64_t position) = 0;
    virtual void Reset() = 0;
    virtual void SetMessage(std::string_view text) = 0;
    virtual void SetInfo(std::string_view text) = 0;
    virtual std::string GetInfo() const = 0;

    // SetInfo with the current info text + "    " + text.
    void AppendInfo(std::string_view text);

    // How many records pass between two updates: 1 below 100 records, a hundredth of the total
    // (rounded up) up to 10000, 100 above; 1 for an unknown total.
    static int StepForTotal(int64_t total);
    // Whether a position is shown with this step (a step below 1 counts as 1).
    static bool IsStepPosition(int64_t position, int step);
    // "%.0f %%" of position against a known total.
    static std::string PercentText(int64_t position, int64_t total);
    // "<position> <unit> / <total> <unit>    Elapsed: hh:mm:ss    Remaining: hh:mm:ss"; an unknown
    // total reads "> <position>" and leaves nothing remaining.
    static std::string ProgressInfoText(int64_t position, int64_t total, std::string_view unitText,
                                        double elapsedMs);

    double StartTick = 0;
    int Step = 1;
    std::string UnitText;
};

} // namespace zandolin
