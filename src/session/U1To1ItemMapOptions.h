#pragma once
// The map of a session of one source and one destination: nothing to pair, nothing stored.

#include "session/UItemMapOptions.h"

namespace zandolin {

class T1To1ItemMapOptions : public TItemMapOptions {
    ZANDOLIN_CLASS(T1To1ItemMapOptions)
public:
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    // Two maps of the same class are always the same.
    bool IsSame(const TDataConvertModel& other) const override { return ClassName() == other.ClassName(); }
    void SelectItem(int index) override { (void)index; }
};

} // namespace zandolin
