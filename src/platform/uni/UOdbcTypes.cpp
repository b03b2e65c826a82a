/*
 * Maps each ODBC column type that SQLDescribeCol reports to a TOdbcColumnPlan: the field kind, the
 * C type to fetch, the bound buffer width and the value representation. Short character and binary
 * columns get a buffer sized from their declared length. Zero or over-limit lengths and the long
 * types become Long plans read in pieces. Dates, time stamps and GUIDs are fetched as ODBC structs
 * that FormatOdbcValue writes as text with the small digit writers, chosen by the plan's Form, and
 * Utf16ToUtf8 turns fetched UTF-16 into UTF-8.
 */
#include "platform/uni/UOdbcTypes.h"

#include "platform/uni/USqlText.h"

#include <algorithm>
#include <cstring>

namespace zandolin {

namespace {

// Beyond these sizes a column holds (MAX) values and is read in pieces.
constexpr SQLULEN MaxShortChars = 8000;
constexpr SQLULEN MaxShortWideChars = 4000;
constexpr SQLULEN MaxShortBytes = 8000;
// UTF-8 needs at most 3 bytes for one character of the server's code page or one UTF-16 unit.
constexpr SQLLEN Utf8BytesPerChar = 3;
// Bound width in bytes for the time and datetimeoffset types, whose text the driver formats
// itself.
constexpr SQLLEN TemporalTextWidth = 48;

// Base builder: sets only kind, C type, width and representation; Long, Size, Precision and Scale
// keep their defaults and Form stays Driver.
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

// Long plans keep Width 0 because no buffer is bound; binary data comes as SQL_C_BINARY bytes,
// anything else as SQL_C_CHAR text.
TOdbcColumnPlan LongValue(TFieldType kind, bool binary) {
    TOdbcColumnPlan plan;
    plan.Kind = kind;
    plan.CType = binary ? SQL_C_BINARY : SQL_C_CHAR;
    plan.Long = true;
    plan.Rep = binary ? TUniValueRep::Bytes : TUniValueRep::Text;
    return plan;
}

// Size 0 counts as no declared length. Example: varchar(100) binds 100 * 3 + 1 = 301 bytes with
// Size 100, while varchar(9000) or varchar(max) becomes a Long plan of `longKind`.
TOdbcColumnPlan CharColumn(TFieldType kind, TFieldType longKind, SQLULEN size, SQLULEN maxShort) {
    if (size == 0 || size > maxShort)
        return LongValue(longKind, false);
    TOdbcColumnPlan plan = Text(kind, static_cast<SQLLEN>(size) * Utf8BytesPerChar + 1);
    plan.Size = static_cast<int>(size);
    return plan;
}

// n(var)char: `size` UTF-16 code units and the terminating zero.
TOdbcColumnPlan WideCharColumn(TFieldType kind, SQLULEN size) {
    if (size == 0 || size > MaxShortWideChars)
        return LongValue(ftWideMemo, false);
    // Two bytes per UTF-16 unit plus the terminator: nvarchar(50) binds (50 + 1) * 2 = 102 bytes,
    // and Form Utf16 routes them through Utf16ToUtf8.
    TOdbcColumnPlan plan = Text(kind, static_cast<SQLLEN>(size + 1) * 2);
    plan.CType = SQL_C_WCHAR;
    plan.Form = TOdbcTextForm::Utf16;
    plan.Size = static_cast<int>(size);
    return plan;
}

// Zero or over 8000 bytes gives a Long ftBlob plan whatever `kind` is.
TOdbcColumnPlan BinaryColumn(TFieldType kind, SQLULEN size) {
    if (size == 0 || size > MaxShortBytes)
        return LongValue(ftBlob, true);
    TOdbcColumnPlan plan = Number(kind, SQL_C_BINARY, static_cast<SQLLEN>(size), TUniValueRep::Bytes);
    plan.Size = static_cast<int>(size);
    return plan;
}

// Fetched as the C struct `cType` and turned into text by the statement.
TOdbcColumnPlan Formatted(TFieldType kind, SQLSMALLINT cType, SQLLEN width, TOdbcTextForm form,
                          int fractionDigits = 0) {
    TOdbcColumnPlan plan = Number(kind, cType, width, TUniValueRep::Text);
    plan.Form = form;
    plan.FractionDigits = fractionDigits;
    return plan;
}

TOdbcColumnPlan DecimalColumn(SQLULEN size, SQLSMALLINT digits, std::string_view typeName) {
    // Both money types become ftCurrency and every other decimal ftBCD; all of them fetch the
    // driver's text.
    bool money = SameText(typeName, "money") || SameText(typeName, "smallmoney");
    // The digits, a sign, the point, the zero before the point of a value that is all fraction
    // (-0.12345 of a decimal(5,5)) and the terminating zero.
    TOdbcColumnPlan plan = Text(money ? ftCurrency : ftBCD, static_cast<SQLLEN>(size) + 4);
    plan.Precision = static_cast<int>(size);
    plan.Scale = digits;
    return plan;
}

// `value` in `width` digits, zeros first (the parts of dates and times).
char* PutDigits(char* out, unsigned value, int width) {
    // Fills from the right, so only the low `width` digits survive: 12345 in width 4 writes 2345,
    // and 7 in width 2 writes 07.
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
    return out + width;
}

// The same right-to-left fill in upper-case hex, one nibble per character: 0xAB in width 4 writes
// 00AB.
char* PutHex(char* out, unsigned value, int width) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (int i = width - 1; i >= 0; --i, value >>= 4)
        out[i] = Digits[value & 0x0F];
    return out + width;
}

char* PutDate(char* out, int year, unsigned month, unsigned day) {
    // The year is clamped to four digits and month and day are cut to two, so the date is always
    // 10 characters.
    out = PutDigits(out, static_cast<unsigned>(std::clamp(year, 0, 9999)), 4);
    *out++ = '-';
    out = PutDigits(out, month % 100, 2);
    *out++ = '-';
    return PutDigits(out, day % 100, 2);
}

char* PutTimeStamp(char* out, const SQL_TIMESTAMP_STRUCT& value, int fractionDigits) {
    out = PutDate(out, value.year, value.month, value.day);
    *out++ = ' ';
    out = PutDigits(out, value.hour % 100, 2);
    *out++ = ':';
    out = PutDigits(out, value.minute % 100, 2);
    *out++ = ':';
    out = PutDigits(out, value.second % 100, 2);
    if (fractionDigits == 0)
        return out;
    // The struct holds nanoseconds; each digit short of nine divides by ten, so 123456700 with 7
    // digits gives 1234567 and with 3 digits gives 123.
    unsigned fraction = value.fraction % 1000000000u;
    for (int i = fractionDigits; i < 9; ++i)
        fraction /= 10;
    *out++ = '.';
    return PutDigits(out, fraction, fractionDigits);
}

char* PutGuid(char* out, const SQLGUID& value) {
    out = PutHex(out, value.Data1, 8);
    *out++ = '-';
    out = PutHex(out, value.Data2, 4);
    *out++ = '-';
    out = PutHex(out, value.Data3, 4);
    *out++ = '-';
    // Data4 holds eight bytes written as 4 + 12 hex digits, with the dash after the second byte,
    // which gives the 8-4-4-4-12 layout.
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            *out++ = '-';
        out = PutHex(out, value.Data4[i], 2);
    }
    return out;
}

// Uses memcpy instead of a pointer cast, so `data` needs no alignment for T.
template <typename T> T ReadStruct(const char* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

} // namespace

std::string_view FormatOdbcValue(const TOdbcColumnPlan& plan, const char* data, char* out) {
    char* end = out;
    switch (plan.Form) {
    case TOdbcTextForm::Date: {
        const auto date = ReadStruct<SQL_DATE_STRUCT>(data);
        end = PutDate(out, date.year, date.month, date.day);
        break;
    }
    case TOdbcTextForm::TimeStamp:
        end = PutTimeStamp(out, ReadStruct<SQL_TIMESTAMP_STRUCT>(data), plan.FractionDigits);
        break;
    case TOdbcTextForm::Guid:
        end = PutGuid(out, ReadStruct<SQLGUID>(data));
        break;
    // These forms are not formatted here: `end` stays at `out` and the result is empty.
    case TOdbcTextForm::Driver:
    case TOdbcTextForm::Utf16:
        break;
    }
    return std::string_view(out, static_cast<size_t>(end - out));
}

std::string_view Utf16ToUtf8(const char* data, size_t bytes, std::string& out) {
    // An odd trailing byte is ignored. `out` only grows, so the returned view, not out.size(),
    // marks the text.
    const size_t units = bytes / 2;
    if (out.size() < units * 3)
        out.resize(units * 3); // a unit gives at most 3 bytes, a surrogate pair 4 for its 2 units
    auto unit = [data](size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(data[2 * i])) |
               static_cast<unsigned>(static_cast<unsigned char>(data[2 * i + 1])) << 8;
    };
    char* o = out.data();
    for (size_t i = 0; i < units; ++i) {
        unsigned c = unit(i);
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000
            // + (0x3D << 10) + 0x200 = 0x1F600 and uses both units. A lone or reversed surrogate,
            // or a high one at the end, becomes U+FFFD.
            const unsigned low = i + 1 < units ? unit(i + 1) : 0;
            if (c <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        }
        // Each branch writes the leading bytes and the shared line below adds the last
        // continuation byte with the low six bits; U+00E9 gives 0xC3 then 0xA9.
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | c >> 6);
        } else if (c < 0x10000) {
            *o++ = static_cast<char>(0xE0 | c >> 12);
            *o++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | c >> 18);
            *o++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
            *o++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        }
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return std::string_view(out.data(), static_cast<size_t>(o - out.data()));
}

TOdbcColumnPlan PlanOdbcColumn(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                               std::string_view typeName) {
    switch (sqlType) {
    case SQL_BIT:
        return Number(ftBoolean, SQL_C_BIT, sizeof(unsigned char), TUniValueRep::Int64);
    case SQL_TINYINT:
        // Every integer width is fetched as a 64-bit value into an 8-byte buffer, so a single
        // Int64 path reads them all.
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
        return Formatted(ftDate, SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT), TOdbcTextForm::Date);
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case SqlSsTime2:
        return Text(ftTime, TemporalTextWidth);
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        // datetime keeps its milliseconds; only a type without a fraction (smalldatetime) is a plain
        // date-time
        return Formatted(digits > 0 ? ftTimeStamp : ftDateTime, SQL_C_TYPE_TIMESTAMP,
                         sizeof(SQL_TIMESTAMP_STRUCT), TOdbcTextForm::TimeStamp,
                         std::clamp<int>(digits, 0, 9));
    case SqlSsTimestampOffset:
        return Text(ftTimeStampOffset, TemporalTextWidth);
    case SQL_GUID:
        return Formatted(ftGuid, SQL_C_GUID, sizeof(SQLGUID), TOdbcTextForm::Guid);
    case SQL_CHAR:
    case SQL_VARCHAR:
        return CharColumn(ftString, ftMemo, size, MaxShortChars);
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        return WideCharColumn(ftWideString, size);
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
        // Any other type is read whole as text of unknown kind.
        return LongValue(ftUnknown, false);
    }
}

} // namespace zandolin
