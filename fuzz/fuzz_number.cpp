// The number format parser on any source text: classification and both rewrites. The first byte
// picks the regional decimal separator. A plain number that a rewrite gives reads back as itself.
#include "FuzzSupport.h"
#include "base/UStrUtil.h"
#include "formats/UNumberFormatParser.h"

#include <array>

using namespace zandolin;

namespace {

// "-"? digits ("." digits)?: what the SQL form of a number is expected to look like.
bool IsPlainNumber(std::string_view text) {
    size_t i = text.starts_with('-') ? 1 : 0;
    const size_t digitsFrom = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == digitsFrom)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != '.' || ++i == text.size())
        return false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i == text.size();
}

std::string Rewrite(const TNumberFormatParser& parser, std::string_view text, std::string_view target) {
    try {
        return parser.Rewrite(text, parser.Classify(text), target);
    } catch (const EConvertError&) {
        return {}; // a hexadecimal text beyond 64 bits is refused
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const std::array<TNumberFormatParser, 4> parsers = {
        TNumberFormatParser("."), TNumberFormatParser(","), TNumberFormatParser("٫"),
        TNumberFormatParser("")};
    const TNumberFormatParser& parser = parsers[data[0] % parsers.size()];
    const std::string_view text = fuzz::AsText(data + 1, size - 1);

    const TNumberFormat format = parser.Classify(text);
    fuzz::Check(NumberFormatName(format).starts_with("nf"), "a class of the table");
    const std::string sql = Rewrite(parser, text, "SQL");
    Rewrite(parser, text, "DB");
    if (IsPlainNumber(sql)) {
        fuzz::Check(Rewrite(parser, sql, "SQL") == sql, "a plain number rewrites to itself", sql);
        // Handed to the database in the regional notation and read back from there, it is the same.
        if (parser.DecimalSeparator() == "," || parser.DecimalSeparator() == ".") {
            const std::string regional = Rewrite(parser, sql, "DB");
            fuzz::Check(Rewrite(parser, regional, "SQL") == sql, "the regional form reads back", sql);
        }
    }
    return 0;
}
