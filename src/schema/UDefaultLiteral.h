#pragma once
// The pieces of a column default's text that the catalog reading, the type mapping and the table
// creators share: a database writes a default as it was declared, in parentheses, and each side
// reads the literal inside.

#include <string>
#include <string_view>

namespace zandolin {

// ((0)) -> 0, ('a(b)') -> 'a(b)', (getdate()) -> getdate(); (1)+(2) keeps its parentheses.
std::string StripEnclosingParentheses(std::string_view value);

// 'x' or N'x': a quoted text literal.
bool IsQuotedTextLiteral(std::string_view text);

// The text of a string literal that starts at the first character, up to its closing quote.
std::string UnquoteTextLiteral(std::string_view literal);

// The text as a literal: quotes doubled, enclosed in quotes.
std::string QuoteTextLiteral(std::string_view text);

// 0x0A0B: the bytes of a binary column (0x alone: none).
bool IsBinaryLiteral(std::string_view text);

// "0x0102" as the blob literal X'0102'; empty when the text is no whole bytes in hex.
std::string BlobLiteral(std::string_view text);

} // namespace zandolin
