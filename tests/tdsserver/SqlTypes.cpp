/*
 * Parses SQL Server type names and their arguments into SqlType values, prints them back as
 * declarations, and derives each type's catalog attributes and character, octet, numeric and
 * datetime lengths. One table of names, type ids and system type ids serves lookups both ways: by
 * name in MakeSqlType and by id in TypeName and CatalogAttributesOf. MakeSqlType first rewrites
 * aliases to table names, then checks the arguments by type family. NumericPrecision, NumericScale
 * and DatetimePrecision read their values from CatalogAttributesOf, and StorageType picks the
 * storage class name a value's column is declared with.
 */
#include "SqlTypes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <fmt/format.h>

namespace zandolin::tds {

namespace {

// One row of the type table: the lowercase name MakeSqlType matches against, and the system type
// id CatalogAttributesOf reports.
struct TypeEntry {
    const char* Name;
    TypeId Id;
    int SystemTypeId;
};

// The array size must equal the row count. Aliases such as rowversion, integer, dec and sysname
// have no row; MakeSqlType rewrites them first. Each TypeId has one row, so a lookup by id finds
// exactly one.
constexpr std::array<TypeEntry, 30> Types = {{
    {"tinyint", TypeId::TinyInt, 48},
    {"smallint", TypeId::SmallInt, 52},
    {"int", TypeId::Int, 56},
    {"bigint", TypeId::BigInt, 127},
    {"bit", TypeId::Bit, 104},
    {"decimal", TypeId::Decimal, 106},
    {"numeric", TypeId::Numeric, 108},
    {"money", TypeId::Money, 60},
    {"smallmoney", TypeId::SmallMoney, 122},
    {"float", TypeId::Float, 62},
    {"real", TypeId::Real, 59},
    {"date", TypeId::Date, 40},
    {"time", TypeId::Time, 41},
    {"datetime", TypeId::DateTime, 61},
    {"smalldatetime", TypeId::SmallDateTime, 58},
    {"datetime2", TypeId::DateTime2, 42},
    {"datetimeoffset", TypeId::DateTimeOffset, 43},
    {"char", TypeId::Char, 175},
    {"varchar", TypeId::VarChar, 167},
    {"text", TypeId::Text, 35},
    {"nchar", TypeId::NChar, 239},
    {"nvarchar", TypeId::NVarChar, 231},
    {"ntext", TypeId::NText, 99},
    {"binary", TypeId::Binary, 173},
    {"varbinary", TypeId::VarBinary, 165},
    {"image", TypeId::Image, 34},
    {"uniqueidentifier", TypeId::UniqueIdentifier, 36},
    {"xml", TypeId::Xml, 241},
    {"timestamp", TypeId::Timestamp, 189},
    {"sql_variant", TypeId::SqlVariant, 98},
}};

// The search result is dereferenced unchecked, so every TypeId passed here must have a row in
// Types.
const TypeEntry& EntryOf(TypeId id) {
    return *std::find_if(Types.begin(), Types.end(), [id](const TypeEntry& e) { return e.Id == id; });
}

// The byte is cast to uint8_t before tolower so that bytes above 127 are not passed as negative
// values, which tolower does not accept.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = char(std::tolower(uint8_t(c)));
    return out;
}

// Only a whole string of digits, with an optional leading minus, is a number. "12a", " 12", an
// empty string or a value beyond int all give nullopt.
std::optional<int> Number(const std::string& s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// Length argument of a character or binary type: a number in range, or "max" where allowed.
std::optional<int> LengthArg(const std::vector<std::string>& args, int limit, bool maxAllowed) {
    // No argument means length 1, so char alone is char(1).
    if (args.empty())
        return 1;
    if (args.size() != 1)
        return std::nullopt;
    // "max" matches in any case. Where it is not allowed, as in char(max), the type is rejected.
    if (Lower(args[0]) == "max")
        return maxAllowed ? std::optional<int>(MaxLength) : std::nullopt;
    auto n = Number(args[0]);
    // For example, varchar(8001) and char(0) are both rejected.
    if (!n || *n < 1 || *n > limit)
        return std::nullopt;
    return n;
}

std::optional<int> FractionArg(const std::vector<std::string>& args) {
    // No argument gives 7 fraction digits, and only 0 through 7 are accepted.
    if (args.empty())
        return 7;
    auto n = args.size() == 1 ? Number(args[0]) : std::nullopt;
    if (!n || *n < 0 || *n > 7)
        return std::nullopt;
    return n;
}

std::optional<SqlType> DecimalType(TypeId id, const std::vector<std::string>& args) {
    // With no arguments the type is decimal(18,0). The scale is checked against the precision
    // already set, so decimal(5,5) passes and decimal(5,6) fails.
    SqlType t{id, 0, 18, 0};
    if (args.size() > 2)
        return std::nullopt;
    if (!args.empty()) {
        auto p = Number(args[0]);
        if (!p || *p < 1 || *p > 38)
            return std::nullopt;
        t.Precision = *p;
    }
    if (args.size() == 2) {
        auto s = Number(args[1]);
        if (!s || *s < 0 || *s > t.Precision)
            return std::nullopt;
        t.Scale = *s;
    }
    return t;
}

// Bytes a datetime2/time fraction of this many digits takes on disk.
int TimeBytes(int scale) {
    // Scale 0–2 takes 3 bytes, 3–4 takes 4, and 5–7 takes 5.
    return scale <= 2 ? 3 : scale <= 4 ? 4 : 5;
}

} // namespace

std::optional<SqlType> MakeSqlType(std::string_view rawName, const std::vector<std::string>& args) {
    std::string name = Lower(rawName);
    if (name == "sysname")
        return args.empty() ? std::optional<SqlType>(SqlType{TypeId::NVarChar, 128}) : std::nullopt;
    if (name == "rowversion")
        name = "timestamp";
    if (name == "integer")
        name = "int";
    if (name == "dec")
        name = "decimal";
    // The argument chooses the type, so this is handled before the table lookup. float(24) becomes
    // real and float(25) becomes float.
    if (name == "float") {
        if (args.empty())
            return SqlType{TypeId::Float};
        auto n = args.size() == 1 ? Number(args[0]) : std::nullopt;
        if (!n || *n < 1 || *n > 53)
            return std::nullopt;
        return SqlType{*n <= 24 ? TypeId::Real : TypeId::Float};
    }
    auto it = std::find_if(Types.begin(), Types.end(), [&](const TypeEntry& e) { return name == e.Name; });
    if (it == Types.end())
        return std::nullopt;
    switch (it->Id) {
    case TypeId::Decimal:
    case TypeId::Numeric:
        return DecimalType(it->Id, args);
    case TypeId::Char:
    case TypeId::Binary:
        // Single-byte types allow up to 8000; the two-byte nchar and nvarchar allow up to 4000.
        if (auto n = LengthArg(args, 8000, false))
            return SqlType{it->Id, *n};
        return std::nullopt;
    case TypeId::VarChar:
    case TypeId::VarBinary:
        if (auto n = LengthArg(args, 8000, true))
            return SqlType{it->Id, *n};
        return std::nullopt;
    case TypeId::NChar:
        if (auto n = LengthArg(args, 4000, false))
            return SqlType{it->Id, *n};
        return std::nullopt;
    case TypeId::NVarChar:
        if (auto n = LengthArg(args, 4000, true))
            return SqlType{it->Id, *n};
        return std::nullopt;
    case TypeId::Time:
    case TypeId::DateTime2:
    case TypeId::DateTimeOffset:
        if (auto n = FractionArg(args))
            return SqlType{it->Id, 0, 0, *n};
        return std::nullopt;
    // Every other type accepts no argument at all.
    default:
        if (!args.empty())
            return std::nullopt;
        return SqlType{it->Id};
    }
}

std::string TypeName(TypeId id) {
    // Returns the table name, so a type declared as rowversion comes back as timestamp.
    return EntryOf(id).Name;
}

std::string TypeDeclaration(const SqlType& t) {
    std::string name = TypeName(t.Id);
    switch (t.Id) {
    case TypeId::Decimal:
    case TypeId::Numeric:
        // Both parts are always printed, so a plain decimal reads decimal(18,0).
        return fmt::format("{}({},{})", name, t.Precision, t.Scale);
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::NChar:
    case TypeId::NVarChar:
    case TypeId::Binary:
    case TypeId::VarBinary:
        return t.IsMax() ? name + "(max)" : fmt::format("{}({})", name, t.Length);
    case TypeId::Time:
    case TypeId::DateTime2:
    case TypeId::DateTimeOffset:
        return fmt::format("{}({})", name, t.Scale);
    default:
        return name;
    }
}

bool IsCharacterType(TypeId id) {
    return id == TypeId::Char || id == TypeId::VarChar || id == TypeId::Text || IsUnicodeType(id);
}
bool IsUnicodeType(TypeId id) {
    return id == TypeId::NChar || id == TypeId::NVarChar || id == TypeId::NText;
}
bool IsBinaryType(TypeId id) {
    return id == TypeId::Binary || id == TypeId::VarBinary || id == TypeId::Image || id == TypeId::Timestamp;
}
bool IsIntegerType(TypeId id) {
    return id == TypeId::TinyInt || id == TypeId::SmallInt || id == TypeId::Int || id == TypeId::BigInt;
}

// Returns the system type id, byte length, precision and scale. Max-length types report a byte
// length of -1 through sized.
CatalogAttributes CatalogAttributesOf(const SqlType& t) {
    int id = EntryOf(t.Id).SystemTypeId;
    auto sized = [&](int bytes) { return CatalogAttributes{id, t.IsMax() ? -1 : bytes, 0, 0}; };
    switch (t.Id) {
    case TypeId::TinyInt:
        return {id, 1, 3, 0};
    case TypeId::SmallInt:
        return {id, 2, 5, 0};
    case TypeId::Int:
        return {id, 4, 10, 0};
    case TypeId::BigInt:
        return {id, 8, 19, 0};
    case TypeId::Bit:
        return {id, 1, 1, 0};
    case TypeId::Decimal:
    case TypeId::Numeric: {
        // Bytes by precision band: 1–9 takes 5, 10–19 takes 9, 20–28 takes 13, and 29–38 takes 17.
        int bytes = t.Precision <= 9 ? 5 : t.Precision <= 19 ? 9 : t.Precision <= 28 ? 13 : 17;
        return {id, bytes, t.Precision, t.Scale};
    }
    case TypeId::Money:
        return {id, 8, 19, 4};
    case TypeId::SmallMoney:
        return {id, 4, 10, 4};
    case TypeId::Float:
        return {id, 8, 53, 0};
    case TypeId::Real:
        return {id, 4, 24, 0};
    case TypeId::Date:
        return {id, 3, 10, 0};
    case TypeId::Time:
        // Precision counts the characters of the text form: hh:mm:ss is 8, plus a point and the
        // digits when scale is above 0. So time(7) gives 16 and time(0) gives 8. Likewise
        // datetime2(3) has precision 23 and 4+3=7 bytes.
        return {id, TimeBytes(t.Scale), 8 + (t.Scale ? t.Scale + 1 : 0), t.Scale};
    case TypeId::DateTime:
        return {id, 8, 23, 3};
    case TypeId::SmallDateTime:
        return {id, 4, 16, 0};
    case TypeId::DateTime2:
        return {id, TimeBytes(t.Scale) + 3, 19 + (t.Scale ? t.Scale + 1 : 0), t.Scale};
    case TypeId::DateTimeOffset:
        return {id, TimeBytes(t.Scale) + 5, 26 + (t.Scale ? t.Scale + 1 : 0), t.Scale};
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::Binary:
    case TypeId::VarBinary:
        return sized(t.Length);
    case TypeId::NChar:
    case TypeId::NVarChar:
        // Lengths count characters, so bytes are doubled: nvarchar(10) reports 20.
        return sized(t.Length * 2);
    case TypeId::Text:
    case TypeId::NText:
    case TypeId::Image:
        return {id, 16, 0, 0};
    case TypeId::UniqueIdentifier:
        return {id, 16, 0, 0};
    case TypeId::Xml:
        return {id, -1, 0, 0};
    case TypeId::Timestamp:
        return {id, 8, 0, 0};
    case TypeId::SqlVariant:
        return {id, 8016, 0, 0};
    }
    // Reached only when t.Id matches none of the cases above.
    return {id, 0, 0, 0};
}

std::optional<int> CharacterMaximumLength(const SqlType& t) {
    switch (t.Id) {
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::NChar:
    case TypeId::NVarChar:
    case TypeId::Binary:
    case TypeId::VarBinary:
        // For a max form this returns the stored Length unchanged, not -1.
        return t.Length;
    case TypeId::Text:
    case TypeId::Image:
        return 2147483647;
    case TypeId::NText:
        return 1073741823;
    case TypeId::Xml:
        return -1;
    default:
        return std::nullopt;
    }
}

std::optional<int> CharacterOctetLength(const SqlType& t) {
    switch (t.Id) {
    case TypeId::NChar:
    case TypeId::NVarChar:
        // nvarchar(max) reports -1 instead of a doubled Length.
        return t.IsMax() ? -1 : t.Length * 2;
    case TypeId::NText:
        return 2147483646;
    default:
        return CharacterMaximumLength(t);
    }
}

namespace {
// Bit is left out, so it has no numeric precision, radix or scale.
bool IsNumericForCatalog(TypeId id) {
    switch (id) {
    case TypeId::TinyInt:
    case TypeId::SmallInt:
    case TypeId::Int:
    case TypeId::BigInt:
    case TypeId::Decimal:
    case TypeId::Numeric:
    case TypeId::Money:
    case TypeId::SmallMoney:
    case TypeId::Float:
    case TypeId::Real:
        return true;
    default:
        return false;
    }
}
bool IsTemporal(TypeId id) {
    return id == TypeId::Date || id == TypeId::Time || id == TypeId::DateTime ||
           id == TypeId::SmallDateTime || id == TypeId::DateTime2 || id == TypeId::DateTimeOffset;
}
} // namespace

std::optional<int> NumericPrecision(const SqlType& t) {
    if (!IsNumericForCatalog(t.Id))
        return std::nullopt;
    return CatalogAttributesOf(t).Precision;
}

std::optional<int> NumericPrecisionRadix(const SqlType& t) {
    if (!IsNumericForCatalog(t.Id))
        return std::nullopt;
    // Float and real precision counts binary digits; the other numeric types count decimal digits.
    return t.Id == TypeId::Float || t.Id == TypeId::Real ? 2 : 10;
}

std::optional<int> NumericScale(const SqlType& t) {
    if (!IsNumericForCatalog(t.Id) || t.Id == TypeId::Float || t.Id == TypeId::Real)
        return std::nullopt;
    return CatalogAttributesOf(t).Scale;
}

std::optional<int> DatetimePrecision(const SqlType& t) {
    if (!IsTemporal(t.Id))
        return std::nullopt;
    // For temporal types this is the number of fraction digits: 0 for date and smalldatetime, 3
    // for datetime.
    return CatalogAttributesOf(t).Scale;
}

// Bit is stored as INTEGER, and timestamp as BLOB through IsBinaryType. Decimal, money, the dates
// and uniqueidentifier all fall through to TEXT.
const char* StorageType(const SqlType& t) {
    if (IsIntegerType(t.Id) || t.Id == TypeId::Bit)
        return "INTEGER";
    if (t.Id == TypeId::Float || t.Id == TypeId::Real)
        return "REAL";
    if (IsBinaryType(t.Id))
        return "BLOB";
    return "TEXT";
}

} // namespace zandolin::tds
