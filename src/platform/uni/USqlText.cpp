/*
 * Builds SQL literals by doubling each quote character inside the text and wrapping it in that
 * quote: it's becomes 'it''s', or N'it''s' when national.
 */
#include "platform/uni/USqlText.h"

namespace zandolin {

namespace {

std::string Enclose(std::string_view text, char quote) {
    std::string result(1, quote);
    for (char c : text) {
        result += c;
        if (c == quote)
            result += c;
    }
    result += quote;
    return result;
}

} // namespace

std::string QuoteSqlString(std::string_view text, bool national) {
    return (national ? "N" : "") + Enclose(text, '\'');
}

std::string QuoteSqlIdentifier(std::string_view name) {
    return Enclose(name, '"');
}

} // namespace zandolin
