#include "platform/uni/UOdbcTypes.h"

#include "platform/uni/USqlText.h"

namespace zandolin {

namespace {

// Beyond these sizes a column holds (MAX) values and is read in pieces.
constexpr SQLULEN MaxShortChars = 8000;
constexpr SQLULEN MaxShortWideChars = 4000;
constexpr SQLULEN MaxShortBytes = 8000;
// UTF-8 needs at most 3 bytes for one character of the server's code page or one UTF-16 unit.
constexpr SQLLEN Utf8BytesPerChar = 3;
constexpr SQLLEN TemporalTextWidth = 48;

TOdbcColumnPlan Number(TFieldType kind, SQLSMALLINT cType, SQLLEN width, TUniValueRep rep) {
    TOdbcColumnPlan plan;
    plan.Kind = kind;
    plan.CType = cType;
    plan.Width = width;
    plan.Rep = rep;
    return plan;
}

TOdbcColumnPlan Text(TFieldType kind, SQLLEN width) {
    return Number(kind, SQL_C_CHAR, width, TUniValueRep::Text);
}

TOdbcColumnPlan LongValue(TFieldType kind, bool binary) {
    TOdbcColumnPlan plan;
    plan.Kind = kind;
    plan.CType = binary ? SQL_C_BINARY : SQL_C_CHAR;
    plan.Long = true;
    plan.Rep = binary ? TUniValueRep::Bytes : TUniValueRep::Text;
    return plan;
}

TOdbcColumnPlan CharColumn(TFieldType kind, TFieldType longKind, SQLULEN size, SQLULEN maxShort) {
    if (size == 0 || size > maxShort)
        return LongValue(longKind, false);
    TOdbcColumnPlan plan = Text(kind, static_cast<SQLLEN>(size) * Utf8BytesPerChar + 1);
    plan.Size = static_cast<int>(size);
    return plan;
}

TOdbcColumnPlan BinaryColumn(TFieldType kind, SQLULEN size) {
    if (size == 0 || size > MaxShortBytes)
        return LongValue(ftBlob, true);
    TOdbcColumnPlan plan = Number(kind, SQL_C_BINARY, static_cast<SQLLEN>(size), TUniValueRep::Bytes);
    plan.Size = static_cast<int>(size);
    return plan;
}

TOdbcColumnPlan DecimalColumn(SQLULEN size, SQLSMALLINT digits, std::string_view typeName) {
    bool money = SameText(typeName, "money") || SameText(typeName, "smallmoney");
    TOdbcColumnPlan plan =
        Text(money ? ftCurrency : ftBCD, static_cast<SQLLEN>(size) + 3); // sign, point, zero
    plan.Precision = static_cast<int>(size);
    plan.Scale = digits;
    return plan;
}

} // namespace

TOdbcColumnPlan PlanOdbcColumn(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                               std::string_view typeName) {
    switch (sqlType) {
    case SQL_BIT:
        return Number(ftBoolean, SQL_C_BIT, sizeof(unsigned char), TUniValueRep::Int64);
    case SQL_TINYINT:
        return Number(ftWord, SQL_C_SBIGINT, sizeof(int64_t), TUniValueRep::Int64);
    case SQL_SMALLINT:
        return Number(ftSmallint, SQL_C_SBIGINT, sizeof(int64_t), TUniValueRep::Int64);
    case SQL_INTEGER:
        return Number(ftInteger, SQL_C_SBIGINT, sizeof(int64_t), TUniValueRep::Int64);
    case SQL_BIGINT:
        return Number(ftLargeint, SQL_C_SBIGINT, sizeof(int64_t), TUniValueRep::Int64);
    case SQL_REAL:
        return Number(ftFloat, SQL_C_FLOAT, sizeof(float), TUniValueRep::Single);
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return Number(ftFloat, SQL_C_DOUBLE, sizeof(double), TUniValueRep::Double);
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return DecimalColumn(size, digits, typeName);
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return Text(ftDate, TemporalTextWidth);
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case SqlSsTime2:
        return Text(ftTime, TemporalTextWidth);
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        // datetime keeps its milliseconds; only a type without a fraction (smalldatetime) is a plain
        // date-time
        return Text(digits > 0 ? ftTimeStamp : ftDateTime, TemporalTextWidth);
    case SqlSsTimestampOffset:
        return Text(ftTimeStampOffset, TemporalTextWidth);
    case SQL_GUID:
        return Text(ftGuid, TemporalTextWidth);
    case SQL_CHAR:
    case SQL_VARCHAR:
        return CharColumn(ftString, ftMemo, size, MaxShortChars);
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        return CharColumn(ftWideString, ftWideMemo, size, MaxShortWideChars);
    case SQL_LONGVARCHAR:
        return LongValue(ftMemo, false);
    case SQL_WLONGVARCHAR:
    case SqlSsXml:
        return LongValue(ftWideMemo, false);
    case SQL_BINARY:
        return BinaryColumn(ftBytes, size);
    case SQL_VARBINARY:
        return BinaryColumn(ftVarBytes, size);
    case SQL_LONGVARBINARY:
        return LongValue(ftBlob, true);
    case SqlSsVariant:
        return LongValue(ftString, false);
    default:
        return LongValue(ftUnknown, false);
    }
}

} // namespace zandolin
