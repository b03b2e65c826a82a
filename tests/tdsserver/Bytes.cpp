/*
 * Converts between UTF-8 strings and the wire's UTF-16LE and code page 1252 text, and writes
 * length-prefixed strings. Every encoder walks its input with NextCodePoint, so malformed UTF-8
 * turns into U+FFFD instead of stopping the encoding. The decoders rebuild UTF-8 through
 * AppendUtf8.
 */
#include "Bytes.h"

#include <array>

namespace zandolin::tds {

namespace {

// Decodes one code point from UTF-8; invalid bytes read as U+FFFD so bad input never stops a row.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    auto c = uint8_t(s[i++]);
    if (c < 0x80)
        return c;
    // The lead byte gives the count of continuation bytes; a stray continuation byte (0x80..0xBF)
    // gives -1. A sequence cut off by the end of the input also reads as U+FFFD.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + extra > s.size())
        return 0xFFFD;
    // Keeps only the lead byte's payload bits. For C3 A9, 0xC3 & 0x1F is 0x03, and 0x03 << 6 |
    // 0x29 then gives U+00E9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        auto n = uint8_t(s[i]);
        if ((n & 0xC0) != 0x80)
            return 0xFFFD;
        cp = cp << 6 | (n & 0x3F);
        ++i;
    }
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Code page 1252 bytes 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint8_t ToCp1252(char32_t cp) {
    // Code points 0x00..0x7F and 0xA0..0xFF are the same byte in this code page. All others are
    // looked up in the high-byte table, and any not found there become '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return uint8_t(cp);
    for (size_t k = 0; k < Cp1252High.size(); ++k)
        if (Cp1252High[k] && Cp1252High[k] == cp)
            return uint8_t(0x80 + k);
    return '?';
}

} // namespace

size_t PutUtf16(Bytes& b, std::string_view s) {
    size_t units = 0;
    for (size_t i = 0; i < s.size();) {
        char32_t cp = NextCodePoint(s, i);
        if (cp >= 0x10000) {
            // A code point above the BMP becomes a surrogate pair. For U+1F600, subtracting
            // 0x10000 gives 0xF600, which yields 0xD83D and then 0xDE00.
            cp -= 0x10000;
            PutU16(b, uint16_t(0xD800 + (cp >> 10)));
            PutU16(b, uint16_t(0xDC00 + (cp & 0x3FF)));
            units += 2;
        } else {
            PutU16(b, uint16_t(cp));
            ++units;
        }
    }
    return units;
}

size_t Utf16Length(std::string_view s) {
    size_t units = 0;
    for (size_t i = 0; i < s.size();)
        units += NextCodePoint(s, i) >= 0x10000 ? 2 : 1;
    return units;
}

void PutBVarchar(Bytes& b, std::string_view s) {
    size_t at = b.size();
    PutU8(b, 0);
    size_t n = PutUtf16(b, s);
    // The length byte is filled in after encoding, since the unit count is known only then. Above
    // 255 units it holds 255, and the buffer is cut back to 255 units (510 bytes) after it.
    b[at] = uint8_t(n > 255 ? 255 : n);
    if (n > 255)
        b.resize(at + 1 + 510);
}

void PutUsVarchar(Bytes& b, std::string_view s) {
    size_t at = b.size();
    PutU16(b, 0);
    size_t n = PutUtf16(b, s);
    // The two-byte count is patched in place, low byte first.
    b[at] = uint8_t(n);
    b[at + 1] = uint8_t(n >> 8);
}

void PutCp1252(Bytes& b, std::string_view s) {
    for (size_t i = 0; i < s.size();)
        b.push_back(ToCp1252(NextCodePoint(s, i)));
}

size_t Cp1252Length(std::string_view s) {
    size_t n = 0;
    // Counts code points, since PutCp1252 writes one byte for each.
    for (size_t i = 0; i < s.size(); ++n)
        NextCodePoint(s, i);
    return n;
}

std::string Utf16ToUtf8(const uint8_t* p, size_t units) {
    std::string out;
    out.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        char32_t u = p[2 * i] | p[2 * i + 1] << 8;
        // A high surrogate followed by a low one is joined into a single code point; any other
        // unit is written as it stands.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            char32_t lo = p[2 * i + 2] | p[2 * i + 3] << 8;
            if (lo >= 0xDC00 && lo < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::string Cp1252ToUtf8(const uint8_t* p, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = p[i];
        char32_t cp = c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : c;
        AppendUtf8(out, cp ? cp : 0xFFFD);
    }
    return out;
}

} // namespace zandolin::tds
