#include "Lexer.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace zandolin::tds {

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = char(std::tolower(uint8_t(c)));
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}

bool Tok::Is(std::string_view word) const {
    return Kind == TokKind::Word && EqualsNoCase(Text, word);
}

namespace {

bool WordStart(char c) {
    return std::isalpha(uint8_t(c)) || c == '_' || c == '#' || uint8_t(c) >= 0x80;
}
bool WordChar(char c) {
    return WordStart(c) || std::isdigit(uint8_t(c)) || c == '$' || c == '@';
}

size_t SkipSpaceAndComments(std::string_view s, size_t i) {
    for (;;) {
        while (i < s.size() && std::isspace(uint8_t(s[i])))
            ++i;
        if (s.substr(i, 2) == "--") {
            while (i < s.size() && s[i] != '\n')
                ++i;
        } else if (s.substr(i, 2) == "/*") {
            int depth = 0;
            do {
                if (s.substr(i, 2) == "/*") {
                    ++depth;
                    i += 2;
                } else if (s.substr(i, 2) == "*/") {
                    --depth;
                    i += 2;
                } else if (i < s.size()) {
                    ++i;
                } else {
                    throw SyntaxError("/*");
                }
            } while (depth > 0);
        } else {
            return i;
        }
    }
}

// Reads a delimited run with doubled closing characters as escapes; returns the unescaped text.
std::string Delimited(std::string_view s, size_t& i, char close) {
    std::string value;
    size_t start = i++;
    for (;;) {
        if (i >= s.size())
            throw SyntaxError(std::string(s.substr(start, 20)));
        if (s[i] == close) {
            if (i + 1 < s.size() && s[i + 1] == close) {
                value += close;
                i += 2;
                continue;
            }
            ++i;
            return value;
        }
        value += s[i++];
    }
}

Tok Number(std::string_view s, size_t& i) {
    size_t start = i;
    while (i < s.size() && (std::isdigit(uint8_t(s[i])) || s[i] == '.'))
        ++i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t at = i + 1;
        if (at < s.size() && (s[at] == '+' || s[at] == '-'))
            ++at;
        if (at < s.size() && std::isdigit(uint8_t(s[at]))) {
            i = at;
            while (i < s.size() && std::isdigit(uint8_t(s[i])))
                ++i;
        }
    }
    std::string text(s.substr(start, i - start));
    return {TokKind::Number, text, text, start};
}

constexpr std::array<std::string_view, 14> TwoCharOps = {"<=", ">=", "<>", "!=", "!<", "!>", "||",
                                                         "+=", "-=", "*=", "/=", "%=", "::", "=="};

} // namespace

Toks Lex(std::string_view s) {
    Toks out;
    size_t i = 0;
    for (;;) {
        i = SkipSpaceAndComments(s, i);
        if (i >= s.size())
            return out;
        size_t start = i;
        char c = s[i];
        if ((c == 'N' || c == 'n') && i + 1 < s.size() && s[i + 1] == '\'') {
            ++i;
            std::string v = Delimited(s, i, '\'');
            out.push_back({TokKind::NString, std::string(s.substr(start, i - start)), v, start});
        } else if (c == '\'') {
            std::string v = Delimited(s, i, '\'');
            out.push_back({TokKind::String, std::string(s.substr(start, i - start)), v, start});
        } else if (c == '[') {
            std::string v = Delimited(s, i, ']');
            out.push_back({TokKind::Quoted, std::string(s.substr(start, i - start)), v, start});
        } else if (c == '"') {
            std::string v = Delimited(s, i, '"');
            out.push_back({TokKind::Quoted, std::string(s.substr(start, i - start)), v, start});
        } else if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            i += 2;
            while (i < s.size() && std::isxdigit(uint8_t(s[i])))
                ++i;
            std::string text(s.substr(start, i - start));
            out.push_back({TokKind::Hex, text, text.substr(2), start});
        } else if (std::isdigit(uint8_t(c)) ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(uint8_t(s[i + 1])))) {
            out.push_back(Number(s, i));
        } else if (c == '@') {
            bool system = i + 1 < s.size() && s[i + 1] == '@';
            i += system ? 2 : 1;
            while (i < s.size() && WordChar(s[i]))
                ++i;
            std::string text(s.substr(start, i - start));
            out.push_back({system ? TokKind::SystemVariable : TokKind::Variable, text,
                           text.substr(system ? 2 : 1), start});
        } else if (WordStart(c)) {
            while (i < s.size() && WordChar(s[i]))
                ++i;
            std::string text(s.substr(start, i - start));
            out.push_back({TokKind::Word, text, text, start});
        } else {
            std::string_view two = s.substr(i, 2);
            bool isTwo = std::find(TwoCharOps.begin(), TwoCharOps.end(), two) != TwoCharOps.end();
            i += isTwo ? 2 : 1;
            std::string text(s.substr(start, i - start));
            out.push_back({TokKind::Op, text, text, start});
        }
    }
}

namespace {

bool StartsStatement(const Tok& t) {
    static const char* words[] = {
        "insert", "update",  "delete", "create",   "drop",     "alter",   "declare", "use",      "if",
        "else",   "begin",   "commit", "rollback", "exec",     "execute", "print",   "truncate", "raiserror",
        "throw",  "waitfor", "while",  "return",   "generate", "set",     "save",    "merge",    "select"};
    for (const char* w : words)
        if (t.Is(w))
            return true;
    return false;
}

bool Contains(const Toks& toks, std::string_view word) {
    return std::any_of(toks.begin(), toks.end(), [&](const Tok& t) { return t.Is(word); });
}

// Whether a statement keyword at the outer level continues the current statement instead of
// starting the next one (T-SQL needs no semicolons between statements).
bool Continues(const Toks& current, const Tok& next, const Tok* previous) {
    const Tok& first = current.front();
    // ALTER TABLE ... FOREIGN KEY ... REFERENCES ... ON DELETE SET NULL ON UPDATE CASCADE
    if (first.Is("alter") && previous &&
        ((previous->Is("on") && (next.Is("delete") || next.Is("update"))) ||
         ((previous->Is("delete") || previous->Is("update")) && next.Is("set"))))
        return true;
    if (next.Is("select") || next.Is("with")) {
        if (previous && (previous->Is("union") || previous->Is("all") || previous->Is("except") ||
                         previous->Is("intersect") || previous->Is("as") || previous->IsOp("(")))
            return true;
        if (first.Is("insert"))
            return !Contains(current, "values"); // INSERT ... SELECT
        return first.Is("create") || first.Is("alter") || first.Is("with");
    }
    if (next.Is("set")) // UPDATE t SET, ALTER DATABASE d SET
        return (first.Is("update") && !Contains(Toks(current.begin() + 1, current.end()), "set")) ||
               (first.Is("alter") && current.size() == 3 && current[1].Is("database"));
    if (next.Is("exec") || next.Is("execute"))
        return first.Is("insert");
    if (next.Is("insert") || next.Is("update") || next.Is("delete") || next.Is("merge"))
        return first.Is("with");
    return false;
}

// A WITH that starts a common table expression (not a table hint or an option list).
bool StartsCte(const Toks& batch, size_t i) {
    return i + 1 < batch.size() && batch[i + 1].IsName();
}

} // namespace

std::vector<Toks> SplitStatements(const Toks& batch) {
    std::vector<Toks> out;
    Toks current;
    int depth = 0;
    std::vector<bool> blocks; // open BEGIN (true) and CASE (false) constructs, innermost last
    auto flush = [&] {
        if (!current.empty())
            out.push_back(std::move(current));
        current.clear();
    };
    for (size_t i = 0; i < batch.size(); ++i) {
        const Tok& t = batch[i];
        bool outer = depth == 0 && blocks.empty();
        if (outer && t.IsOp(";")) {
            flush();
            continue;
        }
        bool keyword = t.Is("with") ? StartsCte(batch, i) : StartsStatement(t);
        if (outer && keyword && !current.empty() && !Continues(current, t, i > 0 ? &batch[i - 1] : nullptr))
            flush();
        current.push_back(t);
        if (t.IsOp("("))
            ++depth;
        else if (t.IsOp(")"))
            --depth;
        else if (t.Is("case"))
            blocks.push_back(false);
        else if (t.Is("begin") &&
                 !(i + 1 < batch.size() && (batch[i + 1].Is("tran") || batch[i + 1].Is("transaction"))))
            blocks.push_back(true);
        else if (t.Is("end") && !blocks.empty())
            blocks.pop_back();
    }
    flush();
    return out;
}

std::string JoinTokens(const Toks& toks, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < toks.size(); ++i) {
        if (!out.empty())
            out += ' ';
        out += toks[i].Text;
    }
    return out;
}

} // namespace zandolin::tds
