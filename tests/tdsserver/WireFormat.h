#pragma once
// Constants of the TDS wire format shared by the value encoder and the parameter decoder.

#include <cstdint>

namespace zandolin::tds::wire {

// SQL_Latin1_General_CP1_CI_AS: code page 1252, the default collation of a new server.
constexpr uint8_t Collation[5] = {0x09, 0x04, 0xD0, 0x00, 0x34};
constexpr uint64_t PlpNull = ~0ULL;

enum WireType : uint8_t {
    GuidN = 0x24,
    IntN = 0x26,
    DateN = 0x28,
    TimeN = 0x29,
    DateTime2N = 0x2A,
    DateTimeOffsetN = 0x2B,
    BitN = 0x68,
    DecimalN = 0x6A,
    NumericN = 0x6C,
    FloatN = 0x6D,
    MoneyN = 0x6E,
    DateTimeN = 0x6F,
    Image = 0x22,
    TextType = 0x23,
    NTextType = 0x63,
    BigVarBinary = 0xA5,
    BigVarChar = 0xA7,
    BigBinary = 0xAD,
    BigChar = 0xAF,
    NVarChar = 0xE7,
    NChar = 0xEF,
    Xml = 0xF1,
};

// Bytes of a decimal's magnitude, and of a time with this many fraction digits.
constexpr int DecimalBytes(int precision) {
    return precision <= 9 ? 4 : precision <= 19 ? 8 : precision <= 28 ? 12 : 16;
}
constexpr int TimeBytes(int scale) {
    return scale <= 2 ? 3 : scale <= 4 ? 4 : 5;
}

constexpr int64_t Pow10(int n) {
    int64_t v = 1;
    while (n-- > 0)
        v *= 10;
    return v;
}

constexpr int64_t DaysTo0001 = -719162; // DaysFromCivil(1, 1, 1)
constexpr int64_t DaysTo1900 = -25567;  // DaysFromCivil(1900, 1, 1)

} // namespace zandolin::tds::wire
