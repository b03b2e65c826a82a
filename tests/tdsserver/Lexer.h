#pragma once
// T-SQL tokens and the split of a batch into statements.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin::tds {

enum class TokKind {
    Word,           // keyword or plain identifier (also #temp names)
    Quoted,         // [name] or "name"
    String,         // 'text'
    NString,        // N'text'
    Number,         // 12, 1.5, 2e3
    Hex,            // 0x00AB
    Variable,       // @name
    SystemVariable, // @@name
    Op,             // punctuation and operators
};

struct Tok {
    TokKind Kind;
    std::string Text;  // as written
    std::string Value; // identifier name, string contents or variable name (without @)
    size_t Pos = 0;

    bool Is(std::string_view word) const; // a Word equal to word, ignoring case
    bool IsOp(std::string_view op) const { return Kind == TokKind::Op && Text == op; }
    bool IsName() const { return Kind == TokKind::Word || Kind == TokKind::Quoted; }
};

using Toks = std::vector<Tok>;

// A statement the server cannot parse: reported as error 102 "Incorrect syntax near '...'.".
class SyntaxError : public std::runtime_error {
public:
    explicit SyntaxError(const std::string& near, bool keyword = false)
        : std::runtime_error(near), Near(near), Keyword(keyword) {}
    std::string Near;
    bool Keyword;
};

Toks Lex(std::string_view sql);

// Splits a batch at semicolons and where a new statement keyword starts at the outer level.
std::vector<Toks> SplitStatements(const Toks& batch);

// Text of a token range, re-joined with single blanks where the source had white space.
std::string JoinTokens(const Toks& toks, size_t from, size_t to);

std::string LowerAscii(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace zandolin::tds
