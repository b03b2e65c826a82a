#pragma once
// The tokens of a T-SQL view definition, as its translation reads them: the scanner's tokens without
// blanks and comments, with the pieces the scanner leaves apart joined (1.5, N'text', <=) and the
// quotes taken off names and texts.

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

enum class TViewTokenKind {
    Word,     // a keyword or a plain name
    Name,     // [name] or "name"
    Text,     // 'text' or N'text'
    Number,   // 12, 1.5, 2e3, 0x00AB
    Variable, // @name or @@name
    Symbol,   // an operator or punctuation, two characters for <=, >=, <>, !=, !<, !>
};

struct TViewToken {
    TViewTokenKind Kind;
    std::string Text;  // as written
    std::string Value; // a name or a text without its quotes; else the text as written

    bool Is(std::string_view word) const;         // a Word equal to word in any letter case
    bool IsSymbol(std::string_view symbol) const; // a Symbol equal to symbol
    bool IsName() const { return Kind == TViewTokenKind::Word || Kind == TViewTokenKind::Name; }
};

using TViewTokens = std::vector<TViewToken>;

TViewTokens ReadViewTokens(std::string_view definition);

} // namespace zandolin
