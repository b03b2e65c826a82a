#pragma once
// Which rows of each source item a session takes: all of them, or a window of LoadRows rows after
// skipping SkipRows.

#include "session/UDataConvertModel.h"

#include <cstdint>
#include <string>

namespace zandolin {

class TConvertRowsSelectOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TConvertRowsSelectOptions)
public:
    // True when LoadRowsType is "part" in any letter case.
    bool IsPart() const;

    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;

    std::string LoadRowsType;
    // 64-bit, so a window over a table of more than 2^31 rows can be given.
    int64_t LoadRows = 0;
    int64_t SkipRows = 0;
};

} // namespace zandolin
