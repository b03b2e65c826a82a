/*
 * Reads and writes the literals inside column defaults: it peels parentheses that enclose a whole
 * default, recognises, unquotes and requotes text literals, and checks hex binary literals and
 * rewrites them in the X'..' form.
 */
#include "schema/UDefaultLiteral.h"

#include "base/UStrUtil.h"

#include <algorithm>

namespace zandolin {

namespace {

// Position of the ")" that closes the "(" at `open`, skipping string literals; npos when unclosed.
size_t MatchingParenthesis(std::string_view text, size_t open) {
    int depth = 0;
    bool inString = false;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        // A doubled quote flips inString twice, so a parenthesis inside 'it''s (x)' is never
        // counted.
        if (c == '\'')
            inString = !inString;
        else if (!inString && c == '(')
            ++depth;
        else if (!inString && c == ')' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

bool IsHexText(std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigitValue(c) >= 0; });
}

} // namespace

std::string StripEnclosingParentheses(std::string_view value) {
    std::string text = Trim(value);
    // Peels one layer per pass only while the first "(" closes at the last character: ((0)) gives
    // (0), then 0; in (1)+(2) the first "(" closes at position 2, so the text stays.
    while (!text.empty() && text.front() == '(' && MatchingParenthesis(text, 0) == text.size() - 1)
        text = Trim(std::string_view(text).substr(1, text.size() - 2));
    return text;
}

bool IsQuotedTextLiteral(std::string_view text) {
    if (text.starts_with("N'") || text.starts_with("n'"))
        text.remove_prefix(1);
    return text.size() >= 2 && text.front() == '\'' && text.back() == '\'';
}

std::string UnquoteTextLiteral(std::string_view literal) {
    std::string result;
    // Starts after the first character, taken as the opening quote; '' becomes one quote and the
    // next lone quote ends the text, so 'it''s' gives it's.
    for (size_t i = 1; i < literal.size(); ++i) {
        if (literal[i] != '\'') {
            result += literal[i];
        } else if (i + 1 < literal.size() && literal[i + 1] == '\'') {
            result += '\'';
            ++i;
        } else {
            break;
        }
    }
    return result;
}

std::string QuoteTextLiteral(std::string_view text) {
    return "'" + ReplaceAll(text, "'", "''") + "'";
}

bool IsBinaryLiteral(std::string_view text) {
    return text.size() >= 2 && StartsText("0x", text) && IsHexText(text.substr(2));
}

std::string BlobLiteral(std::string_view text) {
    // The size includes "0x", so an even size means whole bytes: 0x0a0b gives X'0A0B', 0x123 gives
    // empty, and 0x alone gives X''.
    if (!IsBinaryLiteral(text) || text.size() % 2 != 0)
        return {};
    return "X'" + UpperCase(text.substr(2)) + "'";
}

} // namespace zandolin
