#pragma once
// The source column of a batch's item map: the source names of the pairs. It works on the pairs
// list of the item map.

#include "base/UStringList.h"
#include "session/UDataConvertModel.h"
#include "session/UItemMapItem.h"

namespace zandolin {

class TSourceSetOptions;

class TItemMapSourceColumnOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TItemMapSourceColumnOptions)
public:
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;

    // The item map's pairs (not owned).
    void SetItems(TItemMapItems* items) { Items = items; }
    void SetSourceSet(TSourceSetOptions* set) { SourceSet = set; }

    // The source name of every pair, in order.
    TStringList GetSourceNames() const;
    // One included pair per name, without a destination name yet.
    void SetSourceNames(const TStringList& names);

protected:
    TItemMapItems* Items = nullptr;         // not owned
    TSourceSetOptions* SourceSet = nullptr; // not owned
};

} // namespace zandolin
