#pragma once
// One value of a source row in the form the source held it. Whole numbers and doubles travel as
// numbers from the reader to the writer, so a destination that takes numbers binds them without
// rendering a text and parsing it again; every other value travels as its text or its bytes.

#include <cstdint>
#include <string_view>

namespace zandolin {

struct TSourceValue {
    enum class TKind : uint8_t {
        Null,
        Text,    // Text holds the value's text
        Bytes,   // Text holds a binary value's raw bytes
        Integer, // a whole number, in Integer
        Real,    // a double, in Real
    };

    TKind Kind = TKind::Null;
    std::string_view Text;
    int64_t Integer = 0;
    double Real = 0;

    static TSourceValue OfText(std::string_view text) { return {TKind::Text, text}; }
    static TSourceValue OfBytes(std::string_view bytes) { return {TKind::Bytes, bytes}; }
    static TSourceValue OfInteger(int64_t value) { return {TKind::Integer, {}, value}; }
    static TSourceValue OfReal(double value) { return {TKind::Real, {}, 0, value}; }
};

} // namespace zandolin
