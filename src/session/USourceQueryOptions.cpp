/*
 * Stores the query text under one "Sql" key with its line breaks encoded, and treats two query
 * models as the same when their texts match after trimming.
 */
#include "session/USourceQueryOptions.h"

#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"

namespace zandolin {

void TSourceQueryOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TMyIniFile(std::string(fileName)).WriteString(section, "Sql", EncodeLineBreaks(Sql));
}

void TSourceQueryOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    // A missing key reads as empty, so Sql is cleared rather than keeping its earlier text.
    Sql = DecodeLineBreaks(TMyIniFile(std::string(fileName)).ReadString(section, "Sql", ""));
}

bool TSourceQueryOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TSourceQueryOptions*>(&other);
    return same && Trim(Sql) == Trim(same->Sql);
}

} // namespace zandolin
