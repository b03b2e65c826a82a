#pragma once
// A monitor that shows nothing, for work that needs one where no window is.

#include "execute/UProgressMonitor.h"

namespace zandolin {

class TMockProgressMonitor : public TProgressMonitor {
    ZANDOLIN_CLASS(TMockProgressMonitor)
public:
    void SetTotal(int64_t) override {}
    void Progress(int64_t) override {}
    void Finish(int64_t) override {}
    void Reset() override {}
    void SetMessage(std::string_view) override {}
    void SetInfo(std::string_view) override {}
    std::string GetInfo() const override { return {}; }
};

} // namespace zandolin
