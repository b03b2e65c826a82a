#pragma once
// The choice of a many-item source: which items of the source take part, and how the source
// options are pointed at one of them.

#include "base/UStringList.h"
#include "session/UDataConvertModel.h"

#include <string>
#include <string_view>

namespace zandolin {

class TSourceOptions;

class TSourceSetChoiceOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TSourceSetChoiceOptions)
public:
    virtual std::string GetFirstItem() const = 0;
    virtual int GetItemCount() const = 0;
    // Points the source options at the item of the index; an index outside the items raises.
    virtual void ApplyItem(TSourceOptions& sourceOptions, int index) = 0;
    // Position of the name among the items (without regard to case), -1 when absent.
    virtual int IndexOfItem(std::string_view name) const = 0;
    virtual const TStringList& GetItems() const = 0;
    virtual std::string GetDescription() const = 0;
    // The destination item named after a source item.
    virtual std::string MakeDestName(std::string_view sourceName) const { return std::string(sourceName); }
    virtual void SetSucceeded(const TStringList& names) { (void)names; }
};

} // namespace zandolin
