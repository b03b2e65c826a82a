/*
 * Encodes SQLite values as TDS column values of a declared SQL Server type, and writes the
 * matching TYPE_INFO and NULL forms. PutValue sends a null cell to PutNull and otherwise
 * dispatches on the type id to one encoder per family. Each encoder writes a length prefix and
 * then the value bytes. The encoders share converters (IntegerOf, DoubleOf, ScaledOf, TimestampOf)
 * that throw ConversionError with SQL Server's error number and message when a cell cannot become
 * the type or does not fit it. CellOfColumn borrows SQLite's text and blob memory, so a Cell must
 * be encoded before the statement steps again.
 */
#include "TypeCodec.h"

#include "Values.h"
#include "WireFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <sqlite3.h>

namespace zandolin::tds {

using namespace wire;

namespace {

// Integers and reals are rendered as decimal text; text and blob bytes are copied as stored. A
// null cell gives an empty string because its view is empty.
std::string TextOf(const Cell& c) {
    switch (c.K) {
    case Cell::Integer:
        return std::to_string(c.I);
    case Cell::Real:
        return fmt::format("{}", c.D);
    default:
        return std::string(c.S);
    }
}

// Error 245 quotes the offending value as text, together with the target type's name.
[[noreturn]] void ConversionFailed(const Cell& c, const SqlType& t) {
    throw ConversionError(245,
                          fmt::format("Conversion failed when converting the value '{}' to data type {}.",
                                      TextOf(c), TypeName(t.Id)));
}

[[noreturn]] void Overflow(const SqlType& t) {
    throw ConversionError(
        8115,
        fmt::format("Arithmetic overflow error converting expression to data type {}.", TypeName(t.Id)));
}

// Integers pass through as they are. Reals pass only when whole and below about 9.2e18 in
// magnitude, so the cast stays inside int64. Text is parsed at scale 0, so "2.5" rounds to 3,
// while a real 2.5 fails. Blobs and any other kind fail.
int64_t IntegerOf(const Cell& c, const SqlType& t) {
    if (c.K == Cell::Integer)
        return c.I;
    if (c.K == Cell::Real && std::nearbyint(c.D) == c.D && std::fabs(c.D) < 9.2e18)
        return int64_t(c.D);
    auto scaled = c.K == Cell::Text ? ParseScaled(c.S, 0) : std::nullopt;
    if (!scaled)
        ConversionFailed(c, t);
    // ParseScaled accepts up to 38 digits, so the int64 range needs its own check and raises error
    // 8115 rather than 245.
    if (*scaled > INT64_MAX || *scaled < INT64_MIN)
        Overflow(t);
    return int64_t(*scaled);
}

// Reals and integers convert directly. Text is parsed with strtod on a copy, because a string_view
// need not end in a NUL; empty text or text with trailing characters fails, as do blobs.
double DoubleOf(const Cell& c, const SqlType& t) {
    if (c.K == Cell::Real)
        return c.D;
    if (c.K == Cell::Integer)
        return double(c.I);
    std::string s(c.S);
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (c.K != Cell::Text || s.empty() || *end)
        ConversionFailed(c, t);
    return d;
}

// Integers and reals go through their decimal text, so a real 0.125 at scale 2 becomes 13, meaning
// 0.13. Blobs and nulls fail before parsing.
Int128 ScaledOf(const Cell& c, const SqlType& t, int scale) {
    if (c.K == Cell::Blob || c.K == Cell::Null)
        ConversionFailed(c, t);
    auto v = ParseScaled(TextOf(c), scale);
    if (!v)
        ConversionFailed(c, t);
    return *v;
}

Timestamp TimestampOf(const Cell& c, const SqlType& t) {
    auto ts = c.K == Cell::Text ? ParseTimestamp(c.S) : std::nullopt;
    if (!ts)
        ConversionFailed(c, t);
    return *ts;
}

// Ticks are 100 ns units divided down to the scale's unit; at scale 3 the divisor is 10^4, so the
// value counts milliseconds in TimeBytes(3) bytes.
void PutTime(Bytes& out, int64_t ticks, int scale) {
    PutUIntN(out, uint64_t(ticks / Pow10(7 - scale)), TimeBytes(scale));
}

// Rounds the 100 ns ticks to the type's fraction digits, carrying a full day into the date.
void RoundToScale(int64_t& days, int64_t& ticks, int scale) {
    int64_t unit = Pow10(7 - scale);
    // Rounds half up to a multiple of the unit; at scale 0, 0.5 s (5,000,000 ticks) becomes 1 s.
    ticks = (ticks + unit / 2) / unit * unit;
    // Ticks start below a full day, so rounding can carry at most one day.
    if (ticks >= TicksPerDay) {
        ticks -= TicksPerDay;
        ++days;
    }
}

// The cell must be text that ParseTimestamp accepts. DaysFromCivil counts days with zero at the
// Unix epoch, and DaysTo0001 or DaysTo1900 moves that count to the base each wire format uses.
void PutTemporal(Bytes& out, const SqlType& t, const Cell& c) {
    Timestamp ts = TimestampOf(c, t);
    int64_t days = DaysFromCivil(ts.Year, ts.Month, ts.Day);
    int64_t ticks = ts.Ticks;
    switch (t.Id) {
    case TypeId::Date:
        PutU8(out, 3);
        PutUIntN(out, uint64_t(days - DaysTo0001), 3);
        return;
    case TypeId::Time:
        RoundToScale(days, ticks, t.Scale);
        PutU8(out, uint8_t(TimeBytes(t.Scale)));
        PutTime(out, ticks, t.Scale);
        return;
    case TypeId::DateTime2:
        RoundToScale(days, ticks, t.Scale);
        PutU8(out, uint8_t(TimeBytes(t.Scale) + 3));
        PutTime(out, ticks, t.Scale);
        PutUIntN(out, uint64_t(days - DaysTo0001), 3);
        return;
    case TypeId::DateTimeOffset: {
        // The wire carries UTC date and time plus the offset.
        RoundToScale(days, ticks, t.Scale);
        // UTC ticks are the local time minus the offset; +02:00 subtracts 120 minutes' worth of
        // ticks.
        int64_t utc = days * TicksPerDay + ticks - int64_t(ts.OffsetMinutes) * 60 * TicksPerSecond;
        // Floor division, so a negative UTC tick count falls on the earlier day with a
        // non-negative time: -1 tick gives day -1 at TicksPerDay - 1.
        int64_t utcDays = utc >= 0 ? utc / TicksPerDay : -((-utc + TicksPerDay - 1) / TicksPerDay);
        PutU8(out, uint8_t(TimeBytes(t.Scale) + 5));
        PutTime(out, utc - utcDays * TicksPerDay, t.Scale);
        PutUIntN(out, uint64_t(utcDays - DaysTo0001), 3);
        // The offset goes out as a signed 16-bit minute count.
        PutU16(out, uint16_t(int16_t(ts.OffsetMinutes)));
        return;
    }
    case TypeId::DateTime: {
        // Datetime counts time in units of 1/300 s: ticks * 3 / 100000 equals ticks * 300 / 10^7,
        // and adding 50000 rounds to the nearest unit. For example, 1 s becomes 300 and 0.005 s
        // becomes 2.
        int64_t ticks300 = (ticks * 3 + 50000) / 100000;
        if (ticks300 >= 300LL * 86400) {
            ticks300 -= 300LL * 86400;
            ++days;
        }
        PutU8(out, 8);
        // A signed 32-bit day count from the 1900 base, followed by the 1/300 s count.
        PutU32(out, uint32_t(int32_t(days - DaysTo1900)));
        PutU32(out, uint32_t(ticks300));
        return;
    }
    case TypeId::SmallDateTime: {
        // Together with the next check this rounds to a minute, going up only when the seconds
        // part exceeds 30 s: a time ending in :30.0000000 keeps its minute, and one tick more
        // moves to the next.
        int64_t minutes = (ticks + 30 * TicksPerSecond - 1) / (60 * TicksPerSecond);
        if (ticks % (60 * TicksPerSecond) < 30 * TicksPerSecond)
            minutes = ticks / (60 * TicksPerSecond);
        if (minutes >= 1440) {
            minutes -= 1440;
            ++days;
        }
        PutU8(out, 4);
        // Both fields are 16 bits: days from the 1900 base and minutes since midnight.
        PutU16(out, uint16_t(days - DaysTo1900));
        PutU16(out, uint16_t(minutes));
        return;
    }
    default:
        return;
    }
}

// The value is an integer scaled by 10^Scale and must stay below 10^Precision in magnitude. For
// decimal(5,2), 999.99 becomes 99999 and passes, while 1000.00 becomes 100000 and overflows.
void PutDecimal(Bytes& out, const SqlType& t, const Cell& c) {
    Int128 v = ScaledOf(c, t, t.Scale);
    Int128 limit = 1;
    for (int i = 0; i < t.Precision; ++i)
        limit *= 10;
    if (v >= limit || v <= -limit)
        Overflow(t);
    int n = DecimalBytes(t.Precision);
    // The length byte counts the sign byte plus the magnitude bytes.
    PutU8(out, uint8_t(n + 1));
    // The sign byte is 1 for zero or positive and 0 for negative, and the magnitude follows least
    // significant byte first.
    PutU8(out, v < 0 ? 0 : 1);
    unsigned __int128 mag = v < 0 ? -(unsigned __int128)v : (unsigned __int128)v;
    for (int i = 0; i < n; ++i)
        PutU8(out, uint8_t(mag >> (8 * i)));
}

// Money is the value in units of 1/10000. Smallmoney must fit 32 bits, and money is sent as its
// high 32 bits and then its low 32 bits.
void PutMoney(Bytes& out, const SqlType& t, const Cell& c) {
    Int128 v = ScaledOf(c, t, 4);
    if (t.Id == TypeId::SmallMoney) {
        if (v > INT32_MAX || v < INT32_MIN)
            Overflow(t);
        PutU8(out, 4);
        PutU32(out, uint32_t(int32_t(v)));
        return;
    }
    if (v > INT64_MAX || v < INT64_MIN)
        Overflow(t);
    auto m = uint64_t(int64_t(v));
    PutU8(out, 8);
    PutU32(out, uint32_t(m >> 32));
    PutU32(out, uint32_t(m));
}

// Tinyint is unsigned 0..255. Bigint needs no range check because IntegerOf already keeps the
// value inside int64. Negative values keep their two's complement bits through the uint64 cast.
void PutInteger(Bytes& out, const SqlType& t, const Cell& c) {
    int64_t v = IntegerOf(c, t);
    int n = t.Id == TypeId::TinyInt ? 1 : t.Id == TypeId::SmallInt ? 2 : t.Id == TypeId::Int ? 4 : 8;
    bool fits = t.Id == TypeId::TinyInt    ? v >= 0 && v <= 255
                : t.Id == TypeId::SmallInt ? v >= INT16_MIN && v <= INT16_MAX
                : t.Id == TypeId::Int      ? v >= INT32_MIN && v <= INT32_MAX
                                           : true;
    if (!fits)
        Overflow(t);
    PutU8(out, uint8_t(n));
    PutUIntN(out, uint64_t(v), n);
}

// Three spellings each of true and false are accepted as text. Anything else goes through
// IntegerOf, so any nonzero number is 1 and text such as "yes" raises a conversion error.
void PutBit(Bytes& out, const SqlType& t, const Cell& c) {
    bool v = false;
    if (c.K == Cell::Text && (c.S == "true" || c.S == "TRUE" || c.S == "True"))
        v = true;
    else if (c.K == Cell::Text && (c.S == "false" || c.S == "FALSE" || c.S == "False"))
        v = false;
    else
        v = IntegerOf(c, t) != 0;
    PutU8(out, 1);
    PutU8(out, v);
}

// Real narrows the double to float; both forms copy the host's bytes of the value.
void PutFloat(Bytes& out, const SqlType& t, const Cell& c) {
    double d = DoubleOf(c, t);
    if (t.Id == TypeId::Real) {
        float f = float(d);
        PutU8(out, 4);
        PutBytes(out, &f, 4);
    } else {
        PutU8(out, 8);
        PutBytes(out, &d, 8);
    }
}

// Bytes of a binary value: blobs as stored, "0x..." texts decoded.
std::string BinaryOf(const Cell& c) {
    if (c.K == Cell::Text && c.S.size() >= 2 && c.S[0] == '0' && (c.S[1] == 'x' || c.S[1] == 'X')) {
        std::string out;
        for (size_t i = 2; i + 1 < c.S.size(); i += 2)
            out += char(HexDigit(c.S[i]) << 4 | HexDigit(c.S[i + 1]));
        return out;
    }
    if (c.K == Cell::Text || c.K == Cell::Blob)
        return std::string(c.S);
    return TextOf(c);
}

// A PLP value has an 8-byte total length, one chunk of n bytes behind a 4-byte chunk length, and a
// zero-length terminator; an empty value has no chunk.
void PutPlp(Bytes& out, const uint8_t* p, size_t n) {
    PutU64(out, n);
    if (n > 0) {
        PutU32(out, uint32_t(n));
        PutBytes(out, p, n);
    }
    PutU32(out, 0);
}

// A 16-byte text pointer, an 8-byte timestamp of zeros, then the 4-byte data length and the data.
void PutTextPointer(Bytes& out, const Bytes& data) {
    PutU8(out, 16);
    static const uint8_t pointer[16] = {0x5A, 0x54, 0x44, 0x53};
    PutBytes(out, pointer, 16);
    PutU64(out, 0); // timestamp
    PutU32(out, uint32_t(data.size()));
    PutBytes(out, data.data(), data.size());
}

// Encodes straight into the row buffer behind a length placeholder: no copy per value.
void PutCharacters(Bytes& out, const SqlType& t, const Cell& c) {
    // Numbers are rendered to text first; owned holds that text while text points into it.
    std::string owned;
    std::string_view text = c.S;
    if (c.K != Cell::Text && c.K != Cell::Blob) {
        owned = TextOf(c);
        text = owned;
    }
    bool unicode = IsUnicodeType(t.Id) || t.Id == TypeId::Xml || t.Id == TypeId::SqlVariant;
    auto encode = [&] { unicode ? void(PutUtf16(out, text)) : PutCp1252(out, text); };
    // Text and ntext encode into their own buffer, because the pointer form writes the data length
    // before the data.
    if (t.Id == TypeId::Text || t.Id == TypeId::NText) {
        Bytes encoded;
        unicode ? void(PutUtf16(encoded, text)) : PutCp1252(encoded, text);
        PutTextPointer(out, encoded);
        return;
    }
    if (IsPlp(t)) {
        // Reserves 12 bytes, 8 for the total length and 4 for the chunk length, encodes in place,
        // then writes the encoded size n into both. For example "abc" as UTF-16 gives 6 in each.
        size_t at = out.size();
        PutU64(out, 0);
        PutU32(out, 0);
        encode();
        size_t n = out.size() - at - 12;
        for (int i = 0; i < 8; ++i)
            out[at + size_t(i)] = uint8_t(uint64_t(n) >> (8 * i));
        for (int i = 0; i < 4; ++i)
            out[at + 8 + size_t(i)] = uint8_t(n >> (8 * i));
        // Truncating to at + 8 keeps only a zero total length, so the terminator follows it
        // directly.
        if (n == 0)
            out.resize(at + 8); // an empty value has no chunk, only the terminator
        PutU32(out, 0);
        return;
    }
    size_t at = out.size();
    PutU16(out, 0);
    encode();
    // The limit is in bytes: Length characters, doubled for UTF-16. Sql_variant is capped at 8000
    // bytes, matching the 8000 its TYPE_INFO declares.
    size_t limit = t.Id == TypeId::SqlVariant ? 8000 : size_t(t.Length) * (unicode ? 2 : 1);
    if (out.size() - at - 2 > limit)
        out.resize(at + 2 + limit);
    // Char and nchar are padded with spaces to the full declared length.
    if (t.Id == TypeId::Char || t.Id == TypeId::NChar)
        while (out.size() - at - 2 < limit)
            unicode ? PutU16(out, ' ') : PutU8(out, ' ');
    // Writes the final byte count into the 2-byte placeholder, low byte first.
    size_t n = out.size() - at - 2;
    out[at] = uint8_t(n);
    out[at + 1] = uint8_t(n >> 8);
}

void PutBinary(Bytes& out, const SqlType& t, const Cell& c) {
    std::string bytes = BinaryOf(c);
    auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    if (t.Id == TypeId::Image) {
        PutTextPointer(out, Bytes(p, p + bytes.size()));
        return;
    }
    if (IsPlp(t)) {
        PutPlp(out, p, bytes.size());
        return;
    }
    // Timestamp is always 8 bytes. Binary is zero-padded to its length, and varbinary is only
    // truncated.
    size_t limit = t.Id == TypeId::Timestamp ? 8 : size_t(t.Length);
    if (bytes.size() > limit)
        bytes.resize(limit);
    if (t.Id == TypeId::Binary || t.Id == TypeId::Timestamp)
        bytes.resize(limit, '\0');
    PutU16(out, uint16_t(bytes.size()));
    PutBytes(out, bytes.data(), bytes.size());
}

void PutGuid(Bytes& out, const SqlType& t, const Cell& c) {
    std::string wire;
    // A 16-byte blob is taken as already in wire order. Text is parsed by ParseGuid, which returns
    // wire order, and anything else raises error 8169.
    if (c.K == Cell::Blob && c.S.size() == 16) {
        wire = std::string(c.S);
    } else {
        auto parsed = c.K == Cell::Text ? ParseGuid(c.S) : std::nullopt;
        if (!parsed)
            throw ConversionError(8169, "Conversion failed when converting from a character string to "
                                        "uniqueidentifier.");
        wire = *parsed;
        (void)t;
    }
    PutU8(out, 16);
    PutBytes(out, wire.data(), 16);
}

} // namespace

// Text and blob views borrow SQLite's buffers and are valid only until the statement steps, resets
// or is finalized. The text pointer is fetched before the byte count.
Cell CellOfColumn(sqlite3_stmt* stmt, int column) {
    Cell c;
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        c.K = Cell::Integer;
        c.I = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT:
        c.K = Cell::Real;
        c.D = sqlite3_column_double(stmt, column);
        break;
    case SQLITE_TEXT: {
        c.K = Cell::Text;
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        c.S = std::string_view(p, size_t(sqlite3_column_bytes(stmt, column)));
        break;
    }
    case SQLITE_BLOB: {
        c.K = Cell::Blob;
        auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        // A zero-length blob comes back as a null pointer, so an empty literal keeps the view
        // non-null.
        c.S = std::string_view(p ? p : "", size_t(sqlite3_column_bytes(stmt, column)));
        break;
    }
    default:
        break;
    }
    return c;
}

bool IsPlp(const SqlType& t) {
    return t.Id == TypeId::Xml ||
           (t.IsMax() && (t.Id == TypeId::VarChar || t.Id == TypeId::NVarChar || t.Id == TypeId::VarBinary));
}

bool HasTableName(const SqlType& t) {
    return t.Id == TypeId::Text || t.Id == TypeId::NText || t.Id == TypeId::Image;
}

uint32_t UserTypeOf(const SqlType& t) {
    return t.Id == TypeId::Timestamp ? 80 : 0;
}

// The fixed form writes a type byte and a 1-byte length. The sized form writes a 2-byte maximum
// length, 0xFFFF for (max), and adds the 5-byte collation for character types. Decimal and numeric
// add precision and scale, while the time types send their scale in place of a length.
void PutTypeInfo(Bytes& out, const SqlType& t) {
    auto fixed = [&](uint8_t type, uint8_t len) {
        PutU8(out, type);
        PutU8(out, len);
    };
    auto sized = [&](uint8_t type, size_t bytes, bool collation) {
        PutU8(out, type);
        PutU16(out, t.IsMax() ? 0xFFFF : uint16_t(bytes));
        if (collation)
            PutBytes(out, Collation, 5);
    };
    switch (t.Id) {
    case TypeId::TinyInt:
        return fixed(IntN, 1);
    case TypeId::SmallInt:
        return fixed(IntN, 2);
    case TypeId::Int:
        return fixed(IntN, 4);
    case TypeId::BigInt:
        return fixed(IntN, 8);
    case TypeId::Bit:
        return fixed(BitN, 1);
    case TypeId::Real:
        return fixed(FloatN, 4);
    case TypeId::Float:
        return fixed(FloatN, 8);
    case TypeId::Money:
        return fixed(MoneyN, 8);
    case TypeId::SmallMoney:
        return fixed(MoneyN, 4);
    case TypeId::DateTime:
        return fixed(DateTimeN, 8);
    case TypeId::SmallDateTime:
        return fixed(DateTimeN, 4);
    case TypeId::UniqueIdentifier:
        return fixed(GuidN, 16);
    case TypeId::Decimal:
    case TypeId::Numeric:
        fixed(t.Id == TypeId::Decimal ? DecimalN : NumericN, uint8_t(DecimalBytes(t.Precision) + 1));
        PutU8(out, uint8_t(t.Precision));
        PutU8(out, uint8_t(t.Scale));
        return;
    case TypeId::Date:
        return PutU8(out, DateN);
    case TypeId::Time:
        return fixed(TimeN, uint8_t(t.Scale));
    case TypeId::DateTime2:
        return fixed(DateTime2N, uint8_t(t.Scale));
    case TypeId::DateTimeOffset:
        return fixed(DateTimeOffsetN, uint8_t(t.Scale));
    case TypeId::Char:
        return sized(BigChar, size_t(t.Length), true);
    case TypeId::VarChar:
        return sized(BigVarChar, size_t(t.Length), true);
    case TypeId::NChar:
        return sized(NChar, size_t(t.Length) * 2, true);
    case TypeId::NVarChar:
        return sized(NVarChar, size_t(t.Length) * 2, true);
    // Sql_variant is described as an nvarchar of 8000 bytes, the form PutCharacters encodes it in.
    case TypeId::SqlVariant:
        PutU8(out, NVarChar);
        PutU16(out, 8000);
        PutBytes(out, Collation, 5);
        return;
    case TypeId::Binary:
        return sized(BigBinary, size_t(t.Length), false);
    case TypeId::VarBinary:
        return sized(BigVarBinary, size_t(t.Length), false);
    case TypeId::Timestamp:
        PutU8(out, BigBinary);
        PutU16(out, 8);
        return;
    case TypeId::Text:
        PutU8(out, TextType);
        PutU32(out, 0x7FFFFFFF);
        PutBytes(out, Collation, 5);
        return;
    case TypeId::NText:
        PutU8(out, NTextType);
        PutU32(out, 0x7FFFFFFE);
        PutBytes(out, Collation, 5);
        return;
    case TypeId::Image:
        PutU8(out, Image);
        PutU32(out, 0x7FFFFFFF);
        return;
    case TypeId::Xml:
        PutU8(out, Xml);
        PutU8(out, 0); // no schema collection
        return;
    }
}

// PLP types send the PLP null marker, the 2-byte-length types send 0xFFFF, and the rest send a
// zero length byte.
void PutNull(Bytes& out, const SqlType& t) {
    if (IsPlp(t))
        return PutU64(out, PlpNull);
    switch (t.Id) {
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::NChar:
    case TypeId::NVarChar:
    case TypeId::Binary:
    case TypeId::VarBinary:
    case TypeId::Timestamp:
    case TypeId::SqlVariant:
        return PutU16(out, 0xFFFF);
    default:
        return PutU8(out, 0); // length 0, or no text pointer for text/ntext/image
    }
}

// A null cell becomes the type's NULL form whatever the type; other cells dispatch by type and may
// throw ConversionError.
void PutValue(Bytes& out, const SqlType& t, const Cell& c) {
    if (c.K == Cell::Null)
        return PutNull(out, t);
    switch (t.Id) {
    case TypeId::TinyInt:
    case TypeId::SmallInt:
    case TypeId::Int:
    case TypeId::BigInt:
        return PutInteger(out, t, c);
    case TypeId::Bit:
        return PutBit(out, t, c);
    case TypeId::Decimal:
    case TypeId::Numeric:
        return PutDecimal(out, t, c);
    case TypeId::Money:
    case TypeId::SmallMoney:
        return PutMoney(out, t, c);
    case TypeId::Float:
    case TypeId::Real:
        return PutFloat(out, t, c);
    case TypeId::Date:
    case TypeId::Time:
    case TypeId::DateTime:
    case TypeId::SmallDateTime:
    case TypeId::DateTime2:
    case TypeId::DateTimeOffset:
        return PutTemporal(out, t, c);
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::Text:
    case TypeId::NChar:
    case TypeId::NVarChar:
    case TypeId::NText:
    case TypeId::Xml:
    case TypeId::SqlVariant:
        return PutCharacters(out, t, c);
    case TypeId::Binary:
    case TypeId::VarBinary:
    case TypeId::Image:
    case TypeId::Timestamp:
        return PutBinary(out, t, c);
    case TypeId::UniqueIdentifier:
        return PutGuid(out, t, c);
    }
}

} // namespace zandolin::tds
