#pragma once
// Splits SQL text into tokens so that quotes, brackets and comments are never mistaken for code:
// the parameter parser, the script splitter and the count-query builder all walk these tokens.

#include <string_view>
#include <vector>

namespace zandolin {

enum class TSqlTokenKind {
    Word,    // identifier, keyword, number, @variable or #temp name
    Quoted,  // '...', "...", [...] or `...` (an unterminated one runs to the end of the text)
    Comment, // -- to the end of the line (without the line end), or /* ... */
    Space,   // blanks and line ends
    Symbol,  // any other single character
};

struct TSqlToken {
    TSqlTokenKind Kind;
    std::string_view Text;
    size_t Offset; // in the scanned text
};

class TSqlScanner {
public:
    explicit TSqlScanner(std::string_view text) : FText(text) {}

    // The next token; false at the end of the text.
    bool Next(TSqlToken& token);

private:
    size_t QuotedEnd(size_t start, char close) const;
    size_t CommentEnd(size_t start) const;
    size_t WordEnd(size_t start) const;
    size_t SpaceEnd(size_t start) const;

    std::string_view FText;
    size_t FPos = 0;
};

std::vector<TSqlToken> ScanSql(std::string_view text);
bool IsSqlWordChar(char c);

} // namespace zandolin
