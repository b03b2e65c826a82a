#pragma once
// The destination of a session that writes one item: it simply wraps its destination options.

#include "session/UDestSetOptions.h"

namespace zandolin {

class T1ItemDestSetOptions : public TDestSetOptions {
    ZANDOLIN_CLASS(T1ItemDestSetOptions)
public:
    T1ItemDestSetOptions(const TConvertSessionObjectFactory& factory, std::string_view kind);

    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    // The destination options' keys, then their structure read.
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;

    void ApplyItem(const TReferableItems& item) override { (void)item; }
    std::string GetDescription() const override;
};

} // namespace zandolin
