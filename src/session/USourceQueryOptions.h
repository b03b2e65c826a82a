#pragma once
// The SQL text of a query source. Its line breaks travel through the session file as "{<br>}".

#include "session/UDataConvertModel.h"

#include <string>

namespace zandolin {

class TSourceQueryOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TSourceQueryOptions)
public:
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    // The texts compared without the blanks and line breaks around them.
    bool IsSame(const TDataConvertModel& other) const override;

    std::string Sql;
};

} // namespace zandolin
