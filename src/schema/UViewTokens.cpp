/*
 * Turns a T-SQL definition into TViewTokens by running ScanSql once and walking its tokens in
 * order with TTokenReader. Blanks and comments are dropped, and quoted tokens lose their quotes in
 * Value while Text keeps them. Pieces the scanner leaves separate are joined only when they touch
 * with no gap: N'..', 1.5, .5 and the two-character comparison operators. Pos is shared by the Add
 * methods, which move it past any extra token they consume so that Read's loop skips that token.
 */
#include "schema/UViewTokens.h"

#include "base/UStrUtil.h"
#include "platform/uni/USqlScanner.h"

#include <array>
#include <cctype>

namespace zandolin {

namespace {

bool IsDigits(std::string_view text) {
    // Only the first character is checked, so "5e3" and "0x00AB" both count as numbers.
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text.front()));
}

// The quoted text without its quotes, doubled closing characters made single.
std::string Unquote(std::string_view quoted) {
    // A '[' closes with ']', while a quote character closes with itself. For example, 'it''s'
    // gives it's and [a]]b] gives a]b.
    const char close = quoted.front() == '[' ? ']' : quoted.front();
    std::string value;
    for (size_t i = 1; i < quoted.size(); ++i) {
        if (quoted[i] == close) {
            if (i + 1 < quoted.size() && quoted[i + 1] == close)
                ++i;
            else
                break;
        }
        value += quoted[i];
    }
    return value;
}

bool Adjacent(const TSqlToken& a, const TSqlToken& b) {
    // Two tokens touch when the first one's offset plus its length equals the second one's offset,
    // so "N 'x'" written with a blank is not joined.
    return a.Offset + a.Text.size() == b.Offset;
}

constexpr std::array<std::string_view, 6> TwoCharSymbols = {"<=", ">=", "<>", "!=", "!<", "!>"};

class TTokenReader {
public:
    explicit TTokenReader(std::string_view definition) : Scanned(ScanSql(definition)) {}

    TViewTokens Read() {
        for (Pos = 0; Pos < Scanned.size(); ++Pos) {
            const TSqlToken& t = Scanned[Pos];
            if (t.Kind == TSqlTokenKind::Space || t.Kind == TSqlTokenKind::Comment)
                continue;
            if (t.Kind == TSqlTokenKind::Quoted)
                AddQuoted(t);
            else if (t.Kind == TSqlTokenKind::Word)
                AddWord(t);
            else
                AddSymbol(t);
        }
        return std::move(Out);
    }

private:
    void AddQuoted(const TSqlToken& t) {
        const bool text = t.Text.front() == '\'';
        Out.push_back(
            {text ? TViewTokenKind::Text : TViewTokenKind::Name, std::string(t.Text), Unquote(t.Text)});
    }

    void AddWord(const TSqlToken& t) {
        const TSqlToken* next = Pos + 1 < Scanned.size() ? &Scanned[Pos + 1] : nullptr;
        // The N prefix joins its text: Text keeps N'abc' as written, and Value is abc.
        if ((t.Text == "N" || t.Text == "n") && next && next->Kind == TSqlTokenKind::Quoted &&
            next->Text.front() == '\'' && Adjacent(t, *next)) {
            ++Pos;
            Out.push_back(
                {TViewTokenKind::Text, std::string(t.Text) + std::string(next->Text), Unquote(next->Text)});
            return;
        }
        if (t.Text.front() == '@') {
            Out.push_back({TViewTokenKind::Variable, std::string(t.Text), std::string(t.Text)});
            return;
        }
        // A word that starts with a digit is read as a number.
        if (IsDigits(t.Text)) {
            AddNumber(t);
            return;
        }
        Out.push_back({TViewTokenKind::Word, std::string(t.Text), std::string(t.Text)});
    }

    // 12, 1.5, 1.5e3 (the scanner gives "1", ".", "5e3"), 1. and 0x00AB.
    void AddNumber(const TSqlToken& t) {
        std::string text(t.Text);
        // The scanner's "1", "." and "5e3" become "1.5e3". A "1" followed by a lone "." becomes
        // "1.".
        if (Pos + 1 < Scanned.size() && Scanned[Pos + 1].Text == "." && Adjacent(t, Scanned[Pos + 1])) {
            text += '.';
            ++Pos;
            if (Pos + 1 < Scanned.size() && Scanned[Pos + 1].Kind == TSqlTokenKind::Word &&
                IsDigits(Scanned[Pos + 1].Text) && Adjacent(Scanned[Pos], Scanned[Pos + 1]))
                text += Scanned[++Pos].Text;
        }
        Out.push_back({TViewTokenKind::Number, text, text});
    }

    void AddSymbol(const TSqlToken& t) {
        std::string text(t.Text);
        if (Pos + 1 < Scanned.size() && Adjacent(t, Scanned[Pos + 1])) {
            // The candidate is this symbol plus the first character of the next token. It is
            // accepted only if the next token is exactly that one character, so "<" followed by
            // "=" becomes "<=".
            const std::string two = text + std::string(Scanned[Pos + 1].Text.substr(0, 1));
            for (std::string_view symbol : TwoCharSymbols)
                if (two == symbol && Scanned[Pos + 1].Text.size() == 1) {
                    text = two;
                    ++Pos;
                    break;
                }
        }
        // A dot that starts a number is taken only at the start or after a symbol, so "(.5" gives
        // 0.5. After a word, the dot stays a separator between name parts.
        if (text == "." && Pos + 1 < Scanned.size() && IsDigits(Scanned[Pos + 1].Text) &&
            Adjacent(t, Scanned[Pos + 1]) && (Out.empty() || Out.back().Kind == TViewTokenKind::Symbol)) {
            text = "0." + std::string(Scanned[++Pos].Text); // .5
            Out.push_back({TViewTokenKind::Number, text, text});
            return;
        }
        Out.push_back({TViewTokenKind::Symbol, text, text});
    }

    std::vector<TSqlToken> Scanned;
    size_t Pos = 0;
    TViewTokens Out;
};

} // namespace

bool TViewToken::Is(std::string_view word) const {
    // Only Word tokens match, so a bracketed [select] is never taken for the keyword.
    return Kind == TViewTokenKind::Word && SameText(Text, word);
}

bool TViewToken::IsSymbol(std::string_view symbol) const {
    return Kind == TViewTokenKind::Symbol && Text == symbol;
}

TViewTokens ReadViewTokens(std::string_view definition) {
    return TTokenReader(definition).Read();
}

} // namespace zandolin
