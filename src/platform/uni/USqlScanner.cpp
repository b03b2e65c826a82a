/*
 * Cuts SQL text into consecutive tokens that together cover every character in order. Each token
 * is a view into the scanned text, so that text must outlive the tokens. Next classifies by the
 * first character (quote opener, comment start, blank, word character, else a one-character
 * symbol) and moves FPos to the end the matching helper finds.
 */
#include "platform/uni/USqlScanner.h"

namespace zandolin {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

char ClosingQuote(char open) {
    switch (open) {
    case '\'':
    case '"':
    case '`':
        return open;
    case '[':
        return ']';
    default:
        return 0;
    }
}

} // namespace

// Bytes from 0x80 up count as word characters, so UTF-8 letters stay inside a word; digits count
// too, so 1.5 scans as 1, ., 5.
bool IsSqlWordChar(char c) {
    auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '@' || c == '#' || c == '$' || u >= 0x80;
}

bool TSqlScanner::Next(TSqlToken& token) {
    if (FPos >= FText.size())
        return false;
    size_t start = FPos;
    char c = FText[start];
    char next = start + 1 < FText.size() ? FText[start + 1] : 0;
    TSqlTokenKind kind;
    if (char close = ClosingQuote(c)) {
        kind = TSqlTokenKind::Quoted;
        FPos = QuotedEnd(start, close);
    } else if ((c == '-' && next == '-') || (c == '/' && next == '*')) {
        kind = TSqlTokenKind::Comment;
        FPos = CommentEnd(start);
    } else if (IsSpace(c)) {
        kind = TSqlTokenKind::Space;
        FPos = SpaceEnd(start);
    } else if (IsSqlWordChar(c)) {
        kind = TSqlTokenKind::Word;
        FPos = WordEnd(start);
    } else {
        kind = TSqlTokenKind::Symbol;
        FPos = start + 1;
    }
    token = {kind, FText.substr(start, FPos - start), start};
    return true;
}

// A doubled closing character inside the quotes stands for itself ('it''s', [a]]b]).
size_t TSqlScanner::QuotedEnd(size_t start, char close) const {
    // For 'it''s' the doubled quote is skipped as a pair and the token ends after the last quote;
    // an unterminated quote ends at the text's end.
    size_t pos = start + 1;
    while (pos < FText.size()) {
        if (FText[pos] == close) {
            if (pos + 1 < FText.size() && FText[pos + 1] == close) {
                pos += 2;
                continue;
            }
            return pos + 1;
        }
        ++pos;
    }
    return FText.size();
}

size_t TSqlScanner::CommentEnd(size_t start) const {
    if (FText[start] == '-') {
        size_t end = FText.find('\n', start);
        if (end == std::string_view::npos)
            return FText.size();
        // A -- comment stops before a carriage return and line feed, which are left to a Space
        // token.
        return (end > start && FText[end - 1] == '\r') ? end - 1 : end;
    }
    size_t end = FText.find("*/", start + 2);
    return end == std::string_view::npos ? FText.size() : end + 2;
}

size_t TSqlScanner::WordEnd(size_t start) const {
    size_t pos = start;
    while (pos < FText.size() && IsSqlWordChar(FText[pos]))
        ++pos;
    return pos;
}

size_t TSqlScanner::SpaceEnd(size_t start) const {
    size_t pos = start;
    while (pos < FText.size() && IsSpace(FText[pos]))
        ++pos;
    return pos;
}

std::vector<TSqlToken> ScanSql(std::string_view text) {
    std::vector<TSqlToken> tokens;
    TSqlScanner scanner(text);
    TSqlToken token;
    while (scanner.Next(token))
        tokens.push_back(token);
    return tokens;
}

} // namespace zandolin
