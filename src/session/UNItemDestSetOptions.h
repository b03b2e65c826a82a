#pragma once
// The destination of a batch: a container of destination items and one destination options model
// rebuilt for each item. Only the container is stored; the options are not.

#include "session/UDestSetOptions.h"

#include <memory>

namespace zandolin {

class TDestSetContainOptions;

class TNItemDestSetOptions : public TDestSetOptions {
    ZANDOLIN_CLASS(TNItemDestSetOptions)
public:
    // baseKind is the item kind of the set ("Table" for "TableSet").
    TNItemDestSetOptions(const TConvertSessionObjectFactory& factory, std::string_view baseKind);
    ~TNItemDestSetOptions() override;

    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;
    void Refresh() override;

    // The container names the destination item on the options and reads its structure; the item
    // must exist by then.
    void ApplyItem(const TReferableItems& item) override;
    std::string GetDescription() const override;

    TDestSetContainOptions& GetContainer() const { return *Container; }

private:
    std::unique_ptr<TDestSetContainOptions> Container;
};

} // namespace zandolin
