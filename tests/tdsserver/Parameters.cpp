/*
 * Decodes one parameter of an RPC request in wire order: its name, a status byte whose bit 0 marks
 * an output parameter, its TYPE_INFO, then its value. ReadTypeInfo maps the type code to an
 * SqlType and also hands back the raw code. The code is needed because the value's length prefix
 * depends on it: fixed types have none, text/ntext/image have a 32-bit one, the big character and
 * binary types a 16-bit one, and the rest a single byte. The decoding itself depends on the type.
 * Values become integers, reals or blobs, or else text: strings are converted to UTF-8, and money,
 * decimals, GUIDs and dates are formatted as strings. Every step reads from the same Reader, so
 * each must consume exactly its own bytes.
 */
#include "Parameters.h"

#include "Values.h"
#include "WireFormat.h"

#include <cstring>
#include <fmt/format.h>

namespace zandolin::tds {

using namespace wire;

namespace {

// Codes such as 0x30 are fixed-length types with no length byte; their N variants carry a length
// byte that picks the size.
SqlType ReadTypeInfo(Reader& r, uint8_t& code) {
    code = r.U8();
    // The 5-byte collation is skipped; character data is decoded as code page 1252 or UTF-16
    // whatever it says.
    auto collation = [&] { r.Take(5); };
    switch (code) {
    case 0x30:
        return {TypeId::TinyInt};
    case 0x34:
        return {TypeId::SmallInt};
    case 0x38:
        return {TypeId::Int};
    case 0x7F:
        return {TypeId::BigInt};
    case 0x32:
        return {TypeId::Bit};
    case 0x3B:
        return {TypeId::Real};
    case 0x3E:
        return {TypeId::Float};
    case 0x3C:
        return {TypeId::Money};
    case 0x7A:
        return {TypeId::SmallMoney};
    case 0x3D:
        return {TypeId::DateTime};
    case 0x3A:
        return {TypeId::SmallDateTime};
    case IntN: {
        int n = r.U8();
        // IntN with length 2 gives SmallInt; any length other than 1, 2 or 4 gives BigInt.
        return {n == 1 ? TypeId::TinyInt : n == 2 ? TypeId::SmallInt : n == 4 ? TypeId::Int : TypeId::BigInt};
    }
    case BitN:
        r.U8();
        return {TypeId::Bit};
    case FloatN:
        return {r.U8() == 4 ? TypeId::Real : TypeId::Float};
    case MoneyN:
        return {r.U8() == 4 ? TypeId::SmallMoney : TypeId::Money};
    case DateTimeN:
        return {r.U8() == 4 ? TypeId::SmallDateTime : TypeId::DateTime};
    case GuidN:
        r.U8();
        return {TypeId::UniqueIdentifier};
    case DecimalN:
    case NumericN: {
        // The length byte is skipped; precision and scale follow it.
        r.U8();
        SqlType t{code == DecimalN ? TypeId::Decimal : TypeId::Numeric};
        t.Precision = r.U8();
        t.Scale = r.U8();
        return t;
    }
    case DateN:
        return {TypeId::Date};
    case TimeN:
        // Time types carry their fractional-second scale in the fourth field; the other fields
        // stay zero.
        return {TypeId::Time, 0, 0, r.U8()};
    case DateTime2N:
        return {TypeId::DateTime2, 0, 0, r.U8()};
    case DateTimeOffsetN:
        return {TypeId::DateTimeOffset, 0, 0, r.U8()};
    case BigVarChar:
    case BigChar:
    case NVarChar:
    case NChar: {
        uint16_t len = r.U16();
        collation();
        bool unicode = code == NVarChar || code == NChar;
        TypeId id = code == BigVarChar ? TypeId::VarChar
                    : code == BigChar  ? TypeId::Char
                    : code == NVarChar ? TypeId::NVarChar
                                       : TypeId::NChar;
        // 0xFFFF marks a max type. Otherwise the byte length is kept, halved for the Unicode
        // types: an nvarchar declared with 200 bytes holds 100 characters.
        return {id, len == 0xFFFF ? MaxLength : unicode ? len / 2 : len};
    }
    case BigVarBinary:
    case BigBinary: {
        uint16_t len = r.U16();
        return {code == BigVarBinary ? TypeId::VarBinary : TypeId::Binary, len == 0xFFFF ? MaxLength : len};
    }
    case TextType:
    case NTextType:
        r.U32();
        collation();
        return {code == TextType ? TypeId::Text : TypeId::NText};
    case Image:
        r.U32();
        return {TypeId::Image};
    case Xml:
        // A nonzero byte announces a schema collection, which is refused.
        if (r.U8())
            throw ProtocolError("xml schema collections are not supported");
        return {TypeId::Xml};
    default:
        // Unknown codes end the request, because the length of the value that follows cannot be
        // found.
        throw ProtocolError(fmt::format("unsupported parameter type 0x{:02X}", code));
    }
}

// PLP data is an 8-byte total (PlpNull for null), then chunks that each start with a 32-bit
// length, ended by a chunk of length zero; the total is not compared with the chunks.
std::string ReadPlp(Reader& r, bool& isNull) {
    uint64_t total = r.U64();
    isNull = total == PlpNull;
    std::string data;
    if (isNull)
        return data;
    for (uint32_t n = r.U32(); n != 0; n = r.U32())
        data.append(reinterpret_cast<const char*>(r.Take(n)), n);
    return data;
}

Value TextValue(std::string s) {
    return Value{Cell::Text, 0, 0, std::move(s)};
}

Value DecodeTemporal(const SqlType& t, Reader& r, size_t len) {
    Timestamp ts;
    // Times count units of 10^-scale seconds and are widened to seven-digit ticks: at scale 3, a
    // value of 12345 becomes 123450000 ticks.
    auto readTime = [&](int scale) {
        int n = TimeBytes(scale);
        ts.Ticks = int64_t(r.UIntN(n)) * Pow10(7 - scale);
        ts.HasTime = true;
    };
    auto readDate = [&] {
        // Dates are 3-byte day counts, shifted by DaysTo0001 into the day numbering that
        // CivilFromDays uses.
        CivilFromDays(int64_t(r.UIntN(3)) + DaysTo0001, ts.Year, ts.Month, ts.Day);
        ts.HasDate = true;
    };
    (void)len;
    switch (t.Id) {
    case TypeId::Date:
        readDate();
        return TextValue(FormatTimestamp(ts, 0, true, false, false));
    case TypeId::Time:
        readTime(t.Scale);
        return TextValue(FormatTimestamp(ts, t.Scale, false, true, false));
    case TypeId::DateTime2:
        readTime(t.Scale);
        readDate();
        return TextValue(FormatTimestamp(ts, t.Scale, true, true, false));
    case TypeId::DateTimeOffset: {
        readTime(t.Scale);
        readDate();
        // The offset is sign-extended minutes.
        int offset = int16_t(r.U16());
        // The wire date and time are moved by the offset to the local clock: 23:00 with an offset
        // of +120 becomes 01:00 of the next day.
        int64_t local = DaysFromCivil(ts.Year, ts.Month, ts.Day) * TicksPerDay + ts.Ticks +
                        int64_t(offset) * 60 * TicksPerSecond;
        int64_t days = local / TicksPerDay;
        CivilFromDays(days, ts.Year, ts.Month, ts.Day);
        ts.Ticks = local - days * TicksPerDay;
        ts.OffsetMinutes = offset;
        return TextValue(FormatTimestamp(ts, t.Scale, true, true, true));
    }
    case TypeId::DateTime: {
        int32_t days = int32_t(r.U32());
        uint32_t ticks300 = r.U32();
        CivilFromDays(days + DaysTo1900, ts.Year, ts.Month, ts.Day);
        // 1/300 s ticks shown as the nearest millisecond: 299 ticks is .997.
        int64_t ms = (int64_t(ticks300) * 10 + 1) / 3;
        ts.Ticks = ms * 10000;
        return TextValue(FormatTimestamp(ts, 3, true, true, false));
    }
    case TypeId::SmallDateTime: {
        uint16_t days = r.U16();
        uint16_t minutes = r.U16();
        CivilFromDays(days + DaysTo1900, ts.Year, ts.Month, ts.Day);
        // For smalldatetime, the second field counts minutes since midnight, shown without
        // fractional seconds.
        ts.Ticks = int64_t(minutes) * 60 * TicksPerSecond;
        return TextValue(FormatTimestamp(ts, 0, true, true, false));
    }
    default:
        return {};
    }
}

Value ReadValue(Reader& r, const SqlType& t, uint8_t code) {
    // Max types arrive as PLP whatever their code: varbinary(max) stays bytes, varchar(max) is
    // decoded as code page 1252, and the rest as UTF-16.
    if (IsPlp(t)) {
        bool isNull = false;
        std::string data = ReadPlp(r, isNull);
        if (isNull)
            return {};
        if (t.Id == TypeId::VarBinary)
            return Value{Cell::Blob, 0, 0, std::move(data)};
        if (t.Id == TypeId::VarChar)
            return TextValue(Cp1252ToUtf8(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
        return TextValue(Utf16ToUtf8(reinterpret_cast<const uint8_t*>(data.data()), data.size() / 2));
    }
    // These codes have no length prefix; their size comes from the type's catalog byte length.
    bool fixedWire = code == 0x30 || code == 0x34 || code == 0x38 || code == 0x7F || code == 0x32 ||
                     code == 0x3B || code == 0x3E || code == 0x3C || code == 0x7A || code == 0x3D ||
                     code == 0x3A;
    size_t len = 0;
    if (fixedWire) {
        len = CatalogAttributesOf(t).MaxLengthBytes;
    } else if (code == TextType || code == NTextType || code == Image) {
        // Request parameters carry no text pointer, only the length.
        len = r.U32();
        if (len == 0xFFFFFFFF)
            return {};
    } else if (code == BigVarChar || code == BigChar || code == NVarChar || code == NChar ||
               code == BigVarBinary || code == BigBinary) {
        len = r.U16();
        if (len == 0xFFFF)
            return {};
    } else {
        // The nullable fixed types (IntN, DecimalN, the date types and so on) have a one-byte
        // length, where 0 means null.
        len = r.U8();
        if (len == 0)
            return {};
    }
    switch (t.Id) {
    case TypeId::TinyInt:
    case TypeId::SmallInt:
    case TypeId::Int:
    case TypeId::BigInt: {
        uint64_t raw = r.UIntN(int(len));
        // A one-byte integer is tinyint and is read unsigned; wider ones are sign-extended, so
        // 0xFFFF in two bytes is -1.
        int64_t v = len == 1   ? int64_t(uint8_t(raw))
                    : len == 2 ? int64_t(int16_t(raw))
                    : len == 4 ? int64_t(int32_t(raw))
                               : int64_t(raw);
        return Value{Cell::Integer, v};
    }
    case TypeId::Bit:
        return Value{Cell::Integer, r.U8() ? 1 : 0};
    case TypeId::Real: {
        float f;
        std::memcpy(&f, r.Take(4), 4);
        return Value{Cell::Real, 0, double(f)};
    }
    case TypeId::Float: {
        double d;
        std::memcpy(&d, r.Take(8), 8);
        return Value{Cell::Real, 0, d};
    }
    case TypeId::Money:
    case TypeId::SmallMoney: {
        int64_t v = 0;
        // Money has 8 bytes, high 32 bits first, and smallmoney has 4; both have four decimal
        // places, so 12345 shows as 1.2345.
        if (len == 4) {
            v = int32_t(r.U32());
        } else {
            uint64_t hi = r.U32();
            v = int64_t(hi << 32 | r.U32());
        }
        return TextValue(FormatScaled(v, 4));
    }
    case TypeId::Decimal:
    case TypeId::Numeric: {
        // A sign byte of 1 means positive; it is followed by len-1 magnitude bytes, lowest first.
        bool positive = r.U8() == 1;
        unsigned __int128 mag = 0;
        for (size_t i = 0; i + 1 < len; ++i)
            mag |= (unsigned __int128)r.U8() << (8 * i);
        Int128 v = Int128(mag);
        return TextValue(FormatScaled(positive ? v : -v, t.Scale));
    }
    case TypeId::UniqueIdentifier:
        return TextValue(FormatGuid(r.Take(16)));
    case TypeId::Date:
    case TypeId::Time:
    case TypeId::DateTime:
    case TypeId::SmallDateTime:
    case TypeId::DateTime2:
    case TypeId::DateTimeOffset:
        return DecodeTemporal(t, r, len);
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::Text:
        return TextValue(Cp1252ToUtf8(r.Take(len), len));
    case TypeId::NChar:
    case TypeId::NVarChar:
    case TypeId::NText:
        // len counts bytes, so the UTF-16 unit count is half of it.
        return TextValue(Utf16ToUtf8(r.Take(len), len / 2));
    default: {
        // Binary, varbinary, image and any other remaining type are kept as raw bytes.
        auto* p = reinterpret_cast<const char*>(r.Take(len));
        return Value{Cell::Blob, 0, 0, std::string(p, len)};
    }
    }
}

} // namespace

Parameter ReadParameter(Reader& r) {
    Parameter p;
    p.Name = r.BVarchar();
    p.Output = r.U8() & 0x01;
    uint8_t code = 0;
    p.Type = ReadTypeInfo(r, code);
    p.Val = ReadValue(r, p.Type, code);
    return p;
}

} // namespace zandolin::tds
