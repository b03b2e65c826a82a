#pragma once
// Little-endian byte buffers and the text encodings of the wire (UTF-16LE, CP1252).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin::tds {

using Bytes = std::vector<uint8_t>;

// The request could not be understood; the connection is closed.
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline void PutU8(Bytes& b, uint8_t v) {
    b.push_back(v);
}
inline void PutU16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void PutU64(Bytes& b, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void PutUIntN(Bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void PutBytes(Bytes& b, const void* p, size_t n) {
    auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
}

// Appends UTF-8 text as UTF-16LE; returns the number of UTF-16 code units written.
size_t PutUtf16(Bytes& b, std::string_view utf8);
size_t Utf16Length(std::string_view utf8);
// B_VARCHAR (byte length in characters) and US_VARCHAR (two-byte length) strings.
void PutBVarchar(Bytes& b, std::string_view utf8);
void PutUsVarchar(Bytes& b, std::string_view utf8);
// Appends UTF-8 text in code page 1252; characters it cannot hold become '?', as the server's
// default collation does.
void PutCp1252(Bytes& b, std::string_view utf8);
size_t Cp1252Length(std::string_view utf8);

std::string Utf16ToUtf8(const uint8_t* p, size_t units);
std::string Cp1252ToUtf8(const uint8_t* p, size_t n);

// Sequential reader over a received message; throws ProtocolError when it runs out.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : Data(data), Size(size) {}
    explicit Reader(const Bytes& b) : Reader(b.data(), b.size()) {}

    uint8_t U8() { return *Take(1); }
    uint16_t U16() {
        auto* p = Take(2);
        return uint16_t(p[0] | p[1] << 8);
    }
    uint32_t U32() { return uint32_t(UIntN(4)); }
    uint64_t U64() { return UIntN(8); }
    uint64_t UIntN(int n) {
        auto* p = Take(n);
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | p[i];
        return v;
    }
    const uint8_t* Take(size_t n) {
        if (n > Size - Pos)
            throw ProtocolError("truncated message");
        const uint8_t* p = Data + Pos;
        Pos += n;
        return p;
    }
    std::string Utf16(size_t units) { return Utf16ToUtf8(Take(units * 2), units); }
    std::string BVarchar() { return Utf16(U8()); }
    std::string UsVarchar() { return Utf16(U16()); }
    size_t Position() const { return Pos; }
    size_t Remaining() const { return Size - Pos; }
    void Seek(size_t pos) {
        if (pos > Size)
            throw ProtocolError("offset beyond message");
        Pos = pos;
    }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
};

} // namespace zandolin::tds
