#pragma once
// Field kinds of the database access layer. Other units store these kinds by name ("ftString"), so the
// names and their order are part of the file formats and must not change.

#include <optional>
#include <string_view>

namespace zandolin {

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle,
};

inline constexpr int FieldTypeCount = ftSingle + 1;

// "ftString" for ftString; "ftUnknown" for a value outside the enumeration.
std::string_view FieldTypeName(TFieldType type);

// The kind named exactly (case-sensitive, as stored) by `name`; nullopt for an unknown name.
std::optional<TFieldType> FieldTypeFromName(std::string_view name);

} // namespace zandolin
