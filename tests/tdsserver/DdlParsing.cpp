/*
 * Helpers for the DDL parsers that walk a token vector by index, each bounded by `end`. The
 * functions that take `size_t& i` move it past what they consume and leave it alone when nothing
 * matches. Malformed input throws `SyntaxErrorNear` with the current token, or with the last token
 * when `i` has reached `end`. `DefaultText` works on a half-open token range and rebuilds the
 * expression in the bracketed form the catalog reports.
 */
#include "DdlParsing.h"

#include "Errors.h"
#include "ResultSink.h"
#include "Translator.h"

#include <algorithm>

namespace zandolin::tds::ddl {

bool EndsColumnPart(const Tok& t) {
    static const char* words[] = {"not",        "null",   "constraint", "primary", "unique",
                                  "identity",   "check",  "references", "collate", "default",
                                  "rowguidcol", "sparse", "foreign"};
    // True when the token matches any listed option word, so a DEFAULT expression stops where the
    // next column option begins.
    return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return t.Is(w); });
}

std::optional<bool> ClusteredOption(const Toks& s, size_t& i, size_t end) {
    // When neither word is present, `i` stays put and the caller cannot tell absence from
    // NONCLUSTERED except by the nullopt.
    if (i < end && s[i].Is("clustered")) {
        ++i;
        return true;
    }
    if (i < end && s[i].Is("nonclustered")) {
        ++i;
        return false;
    }
    return std::nullopt;
}

std::vector<IndexColumn> IndexColumns(const Toks& s, size_t& i, size_t end) {
    std::vector<IndexColumn> columns;
    if (i >= end || !s[i].IsOp("("))
        throw SyntaxErrorNear(i < end ? s[i].Text : s.back().Text);
    size_t close = MatchingParen(s, i, end);
    // Commas and other non-name tokens are skipped, so "(a, b DESC)" yields a ascending and b
    // descending.
    for (size_t k = i + 1; k < close; ++k) {
        if (!s[k].IsName())
            continue;
        if (s[k].Is("asc") || s[k].Is("desc")) {
            // ASC or DESC applies to the column before it. One that comes before any column is
            // ignored.
            if (!columns.empty())
                columns.back().Descending = s[k].Is("desc");
            continue;
        }
        columns.push_back({s[k].Value});
    }
    i = close + 1;
    return columns;
}

std::vector<std::string> NameList(const Toks& s, size_t& i, size_t end) {
    std::vector<std::string> names;
    // Sort directions are parsed and then dropped.
    for (const auto& column : IndexColumns(s, i, end))
        names.push_back(column.Name);
    return names;
}

ReferentialAction ReferentialActionAt(const Toks& s, size_t& i, size_t end) {
    struct Spelling {
        const char *First, *Second;
        ReferentialAction Action;
    };
    static const Spelling spellings[] = {{"no", "action", ReferentialAction::NoAction},
                                         {"cascade", nullptr, ReferentialAction::Cascade},
                                         {"set", "null", ReferentialAction::SetNull},
                                         {"set", "default", ReferentialAction::SetDefault}};
    // The spellings are tried in order. "SET" followed by neither NULL nor DEFAULT matches nothing
    // and reaches the throw.
    for (const auto& spelling : spellings) {
        if (i >= end || !s[i].Is(spelling.First))
            continue;
        if (!spelling.Second) {
            ++i;
            return spelling.Action;
        }
        if (i + 1 < end && s[i + 1].Is(spelling.Second)) {
            i += 2;
            return spelling.Action;
        }
    }
    throw SyntaxErrorNear(i < end ? s[i].Text : s.back().Text);
}

std::string DefaultText(const Toks& s, size_t a, size_t b) {
    // Strips only brackets that wrap the whole range. "((0))" becomes "0", but "(1)+(2)" stays
    // because the first bracket closes early.
    while (b - a >= 2 && s[a].IsOp("(") && MatchingParen(s, a, b) == b - 1) {
        ++a;
        --b;
    }
    auto quoted = [](const std::string& v, bool unicode) {
        std::string out = unicode ? "N'" : "'";
        for (char c : v)
            out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    };
    // "-5" arrives as two tokens, an operator and a number, and is rebuilt as "((-5))".
    if (b - a == 1 && s[a].Kind == TokKind::Number)
        return "((" + s[a].Text + "))";
    if (b - a == 2 && s[a].IsOp("-") && s[a + 1].Kind == TokKind::Number)
        return "((-" + s[a + 1].Text + "))";
    // The literal is requoted from its value with quotes doubled, so N'it''s' comes back as
    // "(N'it''s')".
    if (b - a == 1 && (s[a].Kind == TokKind::String || s[a].Kind == TokKind::NString))
        return "(" + quoted(s[a].Value, s[a].Kind == TokKind::NString) + ")";
    if (b - a == 1 && s[a].Is("current_timestamp"))
        return "(getdate())";
    if (b - a == 1 && s[a].Kind == TokKind::Hex)
        return "(" + s[a].Text + ")";
    std::string text;
    // Tokens are joined with no spaces. A word directly followed by "(" is lowercased, so "GETDATE
    // ( )" becomes "(getdate())".
    for (size_t k = a; k < b; ++k) {
        bool call = s[k].Kind == TokKind::Word && k + 1 < b && s[k + 1].IsOp("(");
        text += call ? LowerAscii(s[k].Text) : s[k].Text;
    }
    return "(" + text + ")";
}

bool IsCharStorage(const SqlType& t) {
    // Xml counts as character storage alongside the character types.
    return IsCharacterType(t.Id) || t.Id == TypeId::Xml;
}

} // namespace zandolin::tds::ddl
