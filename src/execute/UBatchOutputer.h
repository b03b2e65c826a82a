#pragma once
// Base of the displays that show the state of each source-to-destination pair of a run with many
// pairs (a bar over the pairs, or a status column in the wizard's grid). The executor reports
// each pair's source name, status ("Success", "Partly", "Failed"), records and destination name.

#include "base/UObject.h"

#include <cstdint>
#include <string_view>

namespace zandolin {

class TBatchOutputer : public TObject {
    ZANDOLIN_CLASS(TBatchOutputer)
public:
    virtual void SetSourceItem(std::string_view name) = 0;
    virtual void SetStatus(std::string_view status) = 0;
    virtual void SetRecords(int64_t count) = 0;
    virtual void SetDestItem(std::string_view name) = 0;
    virtual void Clear() = 0;
    virtual void SetItemCount(int count) = 0;
    virtual void Finish(int64_t totalRecords) = 0;
    virtual void ShowMessage(std::string_view text) = 0;
};

} // namespace zandolin
