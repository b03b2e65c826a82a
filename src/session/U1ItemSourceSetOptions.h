#pragma once
// The source of a session that reads one item: it simply wraps its source options.

#include "session/USourceSetOptions.h"

namespace zandolin {

class T1ItemSourceSetOptions : public TSourceSetOptions {
    ZANDOLIN_CLASS(T1ItemSourceSetOptions)
public:
    T1ItemSourceSetOptions(const TConvertSessionObjectFactory& factory, std::string_view kind);

    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    // The source options' keys, then their sample read.
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;

    void SelectItem(int index) override { (void)index; }
    int GetItemCount() const override { return 1; }
    std::string GetDescription() const override;
};

} // namespace zandolin
