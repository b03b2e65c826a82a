#pragma once
// The map of several similar sources appended into one destination table: the destination is
// prepared at the first pair and finished after the last, so one writer serves them all. A table
// created for them gets its indexes after the last pair.

#include "session/U1To1ItemMapOptions.h"

namespace zandolin {

class TNTo1ItemMapOptions : public T1To1ItemMapOptions {
    ZANDOLIN_CLASS(TNTo1ItemMapOptions)
public:
    // Selects the source item and tells the destination options whether it is the first or the last;
    // the first also makes the destination ready (a missing table created from the first source).
    void SelectItem(int index) override;
};

} // namespace zandolin
