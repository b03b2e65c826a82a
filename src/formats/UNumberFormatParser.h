#pragma once
// Recognises how a source text writes a number (decimal comma, boolean word, hexadecimal, dollar
// amount, wrapped integer, plain) and rewrites it either as a plain SQL number or in the user's
// regional notation for values handed to the database layer as parameters.

#include "base/UException.h"
#include "base/UStrUtil.h" // GetRegionalDecimalSeparator, for the callers of the parser

#include <string>
#include <string_view>

namespace zandolin {

// Number classes, in the order the classification tries them.
enum class TNumberFormat {
    nfUndefined,
    nfNethedland,
    nfBoolean,
    nfHex,
    nfDollar,
    nfNumberInt,
    nfNumberLong,
    nfNormal
};

// The enumeration name of a class ("nfHex"), as the debug log shows it.
std::string_view NumberFormatName(TNumberFormat format);

class TNumberFormatParser {
public:
    // Reads the regional decimal separator once.
    TNumberFormatParser();
    // A parser for the given regional decimal separator.
    explicit TNumberFormatParser(std::string decimalSeparator);

    const std::string& DecimalSeparator() const { return FDecimalSeparator; }

    TNumberFormat Classify(std::string_view text) const;

    // Target "DB" asks for the regional notation, any other target for the SQL notation.
    // Raises EConvertError for a hexadecimal text beyond 64 bits.
    std::string Rewrite(std::string_view text, TNumberFormat format, std::string_view target) const;

private:
    bool IsDecimalComma(std::string_view text) const;
    std::string RewriteSql(std::string_view text, TNumberFormat format) const;
    std::string RewriteRegional(std::string_view text, TNumberFormat format) const;

    std::string FDecimalSeparator;
};

} // namespace zandolin
