/*
 * Gives a model's default description and converts line breaks to and from the single-line marker.
 */
#include "session/UDataConvertModel.h"

#include "base/UStrUtil.h"

namespace zandolin {

namespace {

constexpr std::string_view LineBreakMarker = "{<br>}";

} // namespace

std::string TDataConvertModel::GetDesc() const {
    return "DataConvertModel class " + std::string(ClassName());
}

// A "\r\n" pair skips its '\n' so it yields one marker: "a\r\nb\nc" becomes "a{<br>}b{<br>}c",
// which decodes to "a\r\nb\r\nc".
std::string EncodeLineBreaks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (text[i] == '\r' || text[i] == '\n')
            result += LineBreakMarker;
        else
            result += text[i];
    }
    return result;
}

std::string DecodeLineBreaks(std::string_view text) {
    return ReplaceAll(text, LineBreakMarker, "\r\n");
}

} // namespace zandolin
