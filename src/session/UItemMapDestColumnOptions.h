#pragma once
// The destination column of a batch's item map: the destination of each pair, prepared before the
// pair is converted. It works on the pairs list of the item map.

#include "session/UDataConvertModel.h"
#include "session/UItemMapItem.h"

#include <string>
#include <string_view>

namespace zandolin {

class TDestSetOptions;
class TSourceSetOptions;

class TItemMapDestColumnOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TItemMapDestColumnOptions)
public:
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;

    // After both sets point at the pair of sourceName.
    virtual void AfterSelect(std::string_view sourceName) { (void)sourceName; }
    // Makes the destination item ready (creates it when it is new); returns its name.
    virtual std::string PrepareDestItem(std::string_view name) { return std::string(name); }
    // After the rows of the pair are in.
    virtual void CreateIndexes() {}
    // The destination name of the pair at a position of the pairs list.
    virtual std::string GetDestName(int index) const = 0;

    // The item map's pairs (not owned).
    void SetItems(TItemMapItems* items) { Items = items; }
    void SetSourceSet(TSourceSetOptions* set) { SourceSet = set; }
    void SetDestSet(TDestSetOptions* set) { DestSet = set; }

protected:
    TItemMapItems* Items = nullptr;         // not owned
    TSourceSetOptions* SourceSet = nullptr; // not owned
    TDestSetOptions* DestSet = nullptr;     // not owned
};

} // namespace zandolin
