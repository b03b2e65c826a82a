/*
 * Maps field kinds to their stored names and back, through one table indexed by the enumeration's
 * value.
 */
#include "platform/uni/UFieldTypes.h"

#include <array>

namespace zandolin {

namespace {

// Index i holds the name of kind i, so the entries must stay in enumeration order; with
// FieldTypeCount as the array size, more names than kinds does not compile.
constexpr std::array<std::string_view, FieldTypeCount> FieldTypeNames = {
    "ftUnknown",      "ftString",      "ftSmallint", "ftInteger",       "ftWord",
    "ftBoolean",      "ftFloat",       "ftCurrency", "ftBCD",           "ftDate",
    "ftTime",         "ftDateTime",    "ftBytes",    "ftVarBytes",      "ftAutoInc",
    "ftBlob",         "ftMemo",        "ftGraphic",  "ftFmtMemo",       "ftParadoxOle",
    "ftDBaseOle",     "ftTypedBinary", "ftCursor",   "ftFixedChar",     "ftWideString",
    "ftLargeint",     "ftADT",         "ftArray",    "ftReference",     "ftDataSet",
    "ftOraBlob",      "ftOraClob",     "ftVariant",  "ftInterface",     "ftIDispatch",
    "ftGuid",         "ftTimeStamp",   "ftFMTBcd",   "ftFixedWideChar", "ftWideMemo",
    "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint",      "ftByte",
    "ftExtended",     "ftConnection",  "ftParams",   "ftStream",        "ftTimeStampOffset",
    "ftObject",       "ftSingle",
};

} // namespace

std::string_view FieldTypeName(TFieldType type) {
    // Guards the array index: a value cast from an out-of-range integer, such as 60 or -1, gives
    // the ftUnknown name instead.
    if (type < 0 || type >= FieldTypeCount)
        return FieldTypeNames[ftUnknown];
    return FieldTypeNames[type];
}

std::optional<TFieldType> FieldTypeFromName(std::string_view name) {
    // Linear search through every name with an exact, case-sensitive comparison, so "ftstring"
    // finds nothing.
    for (int i = 0; i < FieldTypeCount; ++i)
        if (FieldTypeNames[i] == name)
            return static_cast<TFieldType>(i);
    return std::nullopt;
}

} // namespace zandolin
