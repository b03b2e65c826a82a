#pragma once
// The map of several similar sources appended into one destination table: the destination is
// prepared at the first pair and finished after the last, so one writer serves them all.

#include "session/U1To1ItemMapOptions.h"

namespace zandolin {

class TNTo1ItemMapOptions : public T1To1ItemMapOptions {
    ZANDOLIN_CLASS(TNTo1ItemMapOptions)
public:
    // Selects the source item and tells the destination options whether it is the first or the last.
    void SelectItem(int index) override;
};

} // namespace zandolin
