#pragma once
// The container of a many-item destination: where the destination items of a batch go, which of
// them already exist, and how the destination options are pointed at one of them.

#include "session/UDataConvertModel.h"

#include <string>
#include <string_view>

namespace zandolin {

class TDestOptions;

// The destination item handed to a container.
struct TReferableItems {
    std::string Name;
};

class TDestSetContainOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TDestSetContainOptions)
public:
    virtual void ApplyItem(TDestOptions& destOptions, const TReferableItems& item) = 0;
    // Whether the item must be created before it can receive rows.
    virtual bool IsNewItem(std::string_view name) const {
        (void)name;
        return false;
    }
    virtual std::string GetDescription() const = 0;
    // A name usable as a destination item: "\" and "/" become "_".
    virtual std::string MakeDestName(std::string_view name) const;
};

} // namespace zandolin
