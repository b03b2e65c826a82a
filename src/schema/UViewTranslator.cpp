/*
 * Translates a T-SQL CREATE VIEW definition, or a single table-column expression, into SQLite
 * text. TranslateView tokenizes the definition, uses BodyOf to find the body after AS, and hands
 * that token range to TViewBodyTranslator::Range. Range dispatches to Select, TableName and
 * Element, and these recurse back into Range for sub-ranges. Object names are resolved in the
 * TViewCatalog, written as their DestName and recorded in Reads. The SQL Server types of the
 * columns feed KindOf, which decides how + and casts are written. Any construct without a
 * translation throws EViewNotTranslated with a description.
 */
#include "schema/UViewTranslator.h"

#include "base/UStrUtil.h"
#include "platform/uni/USqlText.h"
#include "schema/UViewDateFunctions.h"
#include "schema/UViewTokens.h"
#include "schema/UViewValueKind.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <functional>
#include <map>

namespace zandolin {

namespace {

using TKind = TViewValueKind;

// Keywords are upper-cased on output. IsCallAt also uses this list, so except for LEFT and RIGHT
// these words never start a function call. The array size of 38 must equal the number of entries.
constexpr std::array<std::string_view, 38> Keywords = {
    "select", "distinct", "all",   "from", "where", "group", "by",     "having",   "order", "asc",
    "desc",   "join",     "inner", "left", "right", "full",  "outer",  "cross",    "on",    "as",
    "and",    "or",       "not",   "null", "is",    "in",    "exists", "between",  "like",  "escape",
    "case",   "when",     "then",  "else", "end",   "union", "except", "intersect"};

// Words that start a construct SQLite has no equal for, with the name the report gives it.
const std::map<std::string, std::string, std::less<>>& RefusedWords() {
    // The map is built once, on first call. Its keys are lower case and are looked up with the
    // token's LowerCase text; std::less<> allows find without building a key string.
    static const std::map<std::string, std::string, std::less<>> words = {
        {"top", "TOP outside a select list's start"},
        {"offset", "OFFSET ... FETCH"},
        {"fetch", "OFFSET ... FETCH"},
        {"over", "a window function (OVER)"},
        {"apply", "CROSS/OUTER APPLY"},
        {"pivot", "PIVOT"},
        {"unpivot", "UNPIVOT"},
        {"for", "FOR XML / FOR JSON"},
        {"collate", "COLLATE"},
        {"into", "SELECT ... INTO"},
        {"option", "OPTION (query hints)"},
        {"tablesample", "TABLESAMPLE"},
        {"with", "a common table expression (WITH)"},
        {"contains", "full-text search (CONTAINS)"},
        {"freetext", "full-text search (FREETEXT)"},
    };
    return words;
}

bool IsKeyword(const TViewToken& t) {
    // The match ignores letter case and applies only to Word tokens.
    return std::any_of(Keywords.begin(), Keywords.end(), [&](std::string_view k) { return t.Is(k); });
}

bool IsTableHint(const TViewToken& t) {
    static constexpr std::array<std::string_view, 12> hints = {
        "nolock",  "readuncommitted", "readcommitted", "updlock", "rowlock",        "holdlock",
        "tablock", "tablockx",        "readpast",      "paglock", "repeatableread", "noexpand"};
    return std::any_of(hints.begin(), hints.end(), [&](std::string_view h) { return t.Is(h); });
}

bool EndsSelectPart(const TViewToken& t) {
    return t.Is("union") || t.Is("except") || t.Is("intersect");
}

bool EndsFromList(const TViewToken& t) {
    // After any of these words, a comma no longer introduces a table name.
    return t.Is("where") || t.Is("group") || t.Is("having") || t.Is("order") || t.Is("on") ||
           EndsSelectPart(t);
}

// Pieces of SQL joined by single blanks.
class TSqlPieces {
public:
    void Add(std::string_view piece) {
        // A blank is added only between pieces, never before the first one.
        if (!Text.empty())
            Text += ' ';
        Text += piece;
    }
    std::string Text;
};

using TRange = std::pair<size_t, size_t>;

// Holds references to the tokens and the catalog, so both must outlive the translator.
class TViewBodyTranslator {
public:
    // Collects each distinct catalog object whose name appears anywhere in the tokens, even in a
    // column position. ColumnKind looks for column types only in these objects.
    TViewBodyTranslator(const TViewTokens& tokens, const TViewCatalog& catalog)
        : T(tokens), Catalog(catalog) {
        for (const TViewToken& t : T)
            if (const TViewSourceObject* object = t.IsName() ? Catalog.Find(t.Value) : nullptr)
                if (std::find(Named.begin(), Named.end(), object) == Named.end())
                    Named.push_back(object);
    }

    // An expression over the columns of one table, kept in the table itself: SQLite computes it for
    // every row, so it may neither read the clock nor hold a query.
    TViewBodyTranslator(const TViewTokens& tokens, const TViewSourceObject& table)
        : T(tokens), Catalog(NoCatalog), Named{&table}, InTable(true) {}

    // Translates the tokens in [from, to). Each branch returns the index just past what it
    // consumed, and Range continues from there.
    std::string Range(size_t from, size_t to) {
        TSqlPieces out;
        bool inFrom = false;
        for (size_t i = from; i < to;) {
            const TViewToken& t = T[i];
            // A name right after FROM or JOIN, or after a comma while a FROM list is open, is a
            // table. In "FROM a, b", both a and b go to TableName.
            const bool tableAt = i > from && (T[i - 1].Is("from") || T[i - 1].Is("join") ||
                                              (inFrom && T[i - 1].IsSymbol(",")));
            if (t.Is("from"))
                inFrom = true;
            else if (EndsFromList(t))
                inFrom = false;
            // An expression stored in a table cannot hold a query, so any SELECT is refused there.
            if (t.Is("select") && InTable)
                throw EViewNotTranslated("a subquery");
            if (t.Is("select"))
                i = Select(i, to, out);
            else if (tableAt && t.IsName())
                i = TableName(i, to, out);
            else if (IsHintAt(i, to))
                i = Matching(i + (t.Is("with") ? 1 : 0), to) + 1;
            else
                i = Element(i, to, out);
        }
        return out.Text;
    }

    std::vector<std::string> Reads;

private:
    // WITH (NOLOCK) or (NOLOCK) after a table: a locking hint changes no row of the result.
    bool IsHintAt(size_t i, size_t to) const {
        // A name must come right before the hint, so "WITH (NOLOCK)" or "(NOLOCK)" is seen as a
        // hint only after a table name or alias.
        const size_t open = T[i].Is("with") ? i + 1 : i;
        return open + 1 < to && T[open].IsSymbol("(") && IsTableHint(T[open + 1]) && i > 0 &&
               T[i - 1].IsName();
    }

    // A function's name and its bracket; LEFT and RIGHT are functions there, not joins.
    bool IsCallAt(size_t i, size_t to) const {
        const TViewToken& t = T[i];
        // The bracket requirement keeps "LEFT JOIN" a join while LEFT(x, 2) is a call.
        return t.Kind == TViewTokenKind::Word && i + 1 < to && T[i + 1].IsSymbol("(") &&
               (!IsKeyword(t) || t.Is("left") || t.Is("right"));
    }

    // open must index an "(". The result is the index of its matching ")". A bracket still open at
    // to throws.
    size_t Matching(size_t open, size_t to) const {
        int depth = 0;
        for (size_t k = open; k < to; ++k) {
            if (T[k].IsSymbol("("))
                ++depth;
            else if (T[k].IsSymbol(")") && --depth == 0)
                return k;
        }
        throw EViewNotTranslated("an unbalanced bracket");
    }

    // The end of the select that starts at i: a bracket closing around it, a UNION, or the end.
    size_t SelectEnd(size_t i, size_t to) const {
        // A ")" met at depth 0 closes the bracket around the subquery, so "(SELECT a FROM t)"
        // returns that ")" index and leaves the bracket for the caller's Range.
        int depth = 0;
        for (size_t k = i + 1; k < to; ++k) {
            if (T[k].IsSymbol("("))
                ++depth;
            else if (T[k].IsSymbol(")") && depth-- == 0)
                return k;
            else if (depth == 0 && EndsSelectPart(T[k]))
                return k;
        }
        return to;
    }

    // Matches only outside brackets, so a FROM inside a subquery in the select list is passed
    // over.
    size_t FindAtDepth0(size_t from, size_t to, std::string_view word) const {
        int depth = 0;
        for (size_t k = from; k < to; ++k) {
            if (T[k].IsSymbol("("))
                ++depth;
            else if (T[k].IsSymbol(")"))
                --depth;
            else if (depth == 0 && T[k].Is(word))
                return k;
        }
        return to;
    }

    // Splits only at top-level commas, so commas inside function calls are kept. An empty range
    // gives no parts, and nothing after a final comma adds no empty part.
    std::vector<TRange> SplitAtCommas(size_t from, size_t to) const {
        std::vector<TRange> parts;
        int depth = 0;
        size_t start = from;
        for (size_t k = from; k < to; ++k) {
            if (T[k].IsSymbol("("))
                ++depth;
            else if (T[k].IsSymbol(")"))
                --depth;
            else if (depth == 0 && T[k].IsSymbol(",")) {
                parts.emplace_back(start, k);
                start = k + 1;
            }
        }
        if (start < to)
            parts.emplace_back(start, to);
        return parts;
    }

    // SELECT [DISTINCT] [TOP n] list FROM ...: the TOP becomes a LIMIT at the end of this select.
    size_t Select(size_t i, size_t to, TSqlPieces& out) {
        // Returning end lets Range resume at the UNION, at the closing bracket, or at the end.
        const size_t end = SelectEnd(i, to);
        size_t k = i + 1;
        out.Add("SELECT");
        if (k < end && (T[k].Is("distinct") || T[k].Is("all")))
            out.Add(UpperCase(T[k++].Text));
        std::string limit;
        if (k < end && T[k].Is("top"))
            k = Top(i, k + 1, end, to, limit);
        const size_t fromAt = FindAtDepth0(k, end, "from");
        // The select list is [k, fromAt). Range translates FROM through end, so WHERE, GROUP BY
        // and ORDER BY pass through Element.
        out.Add(SelectList(k, fromAt));
        out.Add(Range(fromAt, end));
        if (!limit.empty())
            out.Add("LIMIT " + limit);
        return end;
    }

    // Sets limit to "(expression)" or to the number as written, and returns the index after TOP's
    // argument.
    size_t Top(size_t select, size_t k, size_t end, size_t to, std::string& limit) {
        if (k < end && T[k].IsSymbol("(")) {
            const size_t close = Matching(k, end);
            limit = "(" + Range(k + 1, close) + ")";
            k = close + 1;
        } else if (k < end && T[k].Kind == TViewTokenKind::Number) {
            limit = T[k++].Text;
        } else {
            throw EViewNotTranslated("TOP without a number");
        }
        if (k < end && T[k].Is("percent"))
            throw EViewNotTranslated("TOP ... PERCENT");
        if (k < end && T[k].Is("with"))
            throw EViewNotTranslated("TOP ... WITH TIES");
        // SQLite's LIMIT would apply to the whole UNION, SQL Server's TOP to its part.
        if ((end < to && EndsSelectPart(T[end])) ||
            (select > 0 && (EndsSelectPart(T[select - 1]) || T[select - 1].Is("all"))))
            throw EViewNotTranslated("TOP in a part of a UNION");
        return k;
    }

    // Items "name = expression" become "expression AS name".
    std::string SelectList(size_t from, size_t to) {
        std::string list;
        for (const auto& [a, b] : SplitAtCommas(from, to)) {
            std::string item;
            // "total = a + b", with at least three tokens, becomes "a + b AS" followed by the
            // quoted name total. A text token such as 'total' may also stand before the "=".
            if (b - a >= 3 && (T[a].IsName() || T[a].Kind == TViewTokenKind::Text) && T[a + 1].IsSymbol("="))
                item = Range(a + 2, b) + " AS " + QuoteSqlIdentifier(T[a].Value);
            else
                item = Range(a, b);
            list += (list.empty() ? "" : ", ") + item;
        }
        return list;
    }

    // Follows name.name chains and accepts "*" after a dot, so t.* gives {"t", "*"}. next receives
    // the index after the last part.
    std::vector<std::string> NameParts(size_t i, size_t to, size_t& next) const {
        std::vector<std::string> parts{T[i].Value};
        size_t j = i;
        while (j + 2 < to && T[j + 1].IsSymbol(".") && (T[j + 2].IsName() || T[j + 2].IsSymbol("*"))) {
            parts.push_back(T[j + 2].Value);
            j += 2;
        }
        next = j + 1;
        return parts;
    }

    // Never returns; each caller relies on this when it goes on to dereference the object it could
    // not find.
    [[noreturn]] void ReadsMissing(std::string_view schema, std::string_view name) const {
        throw EViewNotTranslated(fmt::format("it reads {}.{}, which this run does not copy", schema, name));
    }

    std::string ObjectName(const TViewSourceObject& object) {
        AddRead(object);
        return QuoteSqlIdentifier(object.DestName);
    }

    // Keeps each source name once, in the order first read.
    void AddRead(const TViewSourceObject& object) {
        if (std::find(Reads.begin(), Reads.end(), object.Name) == Reads.end())
            Reads.push_back(object.Name);
    }

    // A table or view after FROM or JOIN: [[database.]schema.]name of the view's own schema.
    size_t TableName(size_t i, size_t to, TSqlPieces& out) {
        // A three-part name drops its database when that matches the catalog's database. A
        // two-part name must then use the view's own schema. For example, dbo.Orders with Schema
        // dbo looks up Orders.
        size_t next = i;
        std::vector<std::string> parts = NameParts(i, to, next);
        if (parts.size() == 3 && SameText(parts[0], Catalog.Database))
            parts.erase(parts.begin());
        if (parts.size() > 2)
            throw EViewNotTranslated(fmt::format("a name of another database ({})", JoinParts(parts)));
        if (parts.size() == 2 && !SameText(parts[0], Catalog.Schema))
            ReadsMissing(parts[0], parts[1]);
        // Only the last part is looked up. A missing object throws through ReadsMissing.
        const TViewSourceObject* object = Catalog.Find(parts.back());
        if (!object)
            ReadsMissing(Catalog.Schema, parts.back());
        out.Add(ObjectName(*object));
        return next;
    }

    static std::string JoinParts(const std::vector<std::string>& parts) {
        std::string joined;
        for (const std::string& p : parts)
            joined += (joined.empty() ? "" : ".") + p;
        return joined;
    }

    // "*" passes unquoted so that t.* stays a wildcard.
    static std::string Part(const std::string& name) { return name == "*" ? name : QuoteSqlIdentifier(name); }

    // A column or a table elsewhere: schema.table, table.column, alias.column or a plain name.
    size_t NameChain(size_t i, size_t to, TSqlPieces& out) {
        size_t next = i;
        std::vector<std::string> parts = NameParts(i, to, next);
        if (parts.size() >= 3 && SameText(parts[0], Catalog.Database))
            parts.erase(parts.begin());
        // A name that starts with the view's schema, as in dbo.Orders.Id, becomes the object's
        // DestName followed by Id. Any other chain, such as alias.column, passes through quoted
        // part by part.
        if (parts.size() >= 2 && SameText(parts[0], Catalog.Schema)) {
            const TViewSourceObject* object = Catalog.Find(parts[1]);
            if (!object)
                ReadsMissing(parts[0], parts[1]);
            parts.erase(parts.begin());
            parts[0] = object->DestName;
            AddRead(*object);
        }
        // After the schema is removed, more than table.column is refused.
        if (parts.size() > 2)
            throw EViewNotTranslated(fmt::format("the name {}", JoinParts(parts)));
        std::string joined;
        for (const std::string& p : parts)
            joined += (joined.empty() ? "" : ".") + Part(p);
        out.Add(joined);
        return next;
    }

    size_t Element(size_t i, size_t to, TSqlPieces& out) {
        const TViewToken& t = T[i];
        switch (t.Kind) {
        case TViewTokenKind::Text:
            out.Add(QuoteSqlString(t.Value));
            return i + 1;
        case TViewTokenKind::Number:
            // A 0x or 0X prefix marks a binary literal.
            if (t.Text.size() > 1 && (t.Text[1] == 'x' || t.Text[1] == 'X'))
                throw EViewNotTranslated("a binary literal (" + t.Text + ")");
            out.Add(t.Text);
            return i + 1;
        case TViewTokenKind::Variable:
            throw EViewNotTranslated("the variable " + t.Text);
        case TViewTokenKind::Symbol:
            return Symbol(i, to, out);
        case TViewTokenKind::Name:
            return NameChain(i, to, out);
        case TViewTokenKind::Word:
            break;
        }
        // Refused words are checked before calls, so OVER or COLLATE is refused even when a
        // bracket follows.
        const auto refused = RefusedWords().find(LowerCase(t.Text));
        if (refused != RefusedWords().end())
            throw EViewNotTranslated(refused->second);
        if (IsCallAt(i, to))
            return Function(i, to, out);
        // CURRENT_TIMESTAMP is written without brackets, so IsCallAt does not catch it.
        if (t.Is("current_timestamp")) {
            out.Add(Now());
            return i + 1;
        }
        if (IsKeyword(t)) {
            // In SQL Server, [ ] in a LIKE pattern is a character class, which SQLite's LIKE does
            // not read that way. A literal pattern containing "[" is therefore refused.
            if (t.Is("like") && i + 1 < to && T[i + 1].Kind == TViewTokenKind::Text &&
                T[i + 1].Value.find('[') != std::string::npos)
                throw EViewNotTranslated("LIKE with a [ ] pattern");
            out.Add(UpperCase(t.Text));
            return i + 1;
        }
        // Any word left over here is a column or object name.
        return NameChain(i, to, out);
    }

    size_t Symbol(size_t i, size_t to, TSqlPieces& out) {
        const TViewToken& t = T[i];
        // A unary plus is written as it stands. A binary plus depends on the kinds of its
        // operands.
        if (t.IsSymbol("+") && !IsUnary(i))
            out.Add(PlusOperator(i, to));
        else if (t.IsSymbol("!<"))
            out.Add(">=");
        else if (t.IsSymbol("!>"))
            out.Add("<=");
        else if (t.IsSymbol("^") || t.IsSymbol("{") || t.IsSymbol(";") || t.IsSymbol(":"))
            throw EViewNotTranslated("the symbol " + t.Text);
        else
            out.Add(t.Text);
        return i + 1;
    }

    bool IsUnary(size_t i) const {
        // A plus is unary at the start, after any symbol but ")", or after a keyword other than
        // END and NULL, since those two end a value. So "SELECT +1" is unary, while "CASE ... END
        // + 1" and "a + 1" are binary.
        if (i == 0)
            return true;
        const TViewToken& before = T[i - 1];
        return (before.Kind == TViewTokenKind::Symbol && !before.IsSymbol(")")) ||
               (IsKeyword(before) && !before.Is("end") && !before.Is("null"));
    }

    // "+" joins texts and adds numbers; which one follows from the kinds of the values beside it.
    std::string PlusOperator(size_t i, size_t to) const {
        // The left operand is found by walking back from the plus, and the right one by walking
        // forward. Text on either side with no number on either side gives "||", so 'a' + name
        // gives ||. 'a' + 1 keeps "+", and NULL + NULL also keeps "+".
        const TKind left = KindOf(PrimaryStartBefore(i), i);
        const TKind right = KindOf(i + 1, PrimaryEndAfter(i + 1, to));
        const auto is = [&](TKind kind) { return left == kind || right == kind; };
        const auto known = [](TKind k) { return k == TKind::Null || k == TKind::Text || IsNumberKind(k); };
        if (!known(left) || !known(right))
            throw EViewNotTranslated("+ beside a value whose type is not known or is a date");
        if (is(TKind::Text) && !IsNumberKind(left) && !IsNumberKind(right))
            return "||";
        return "+";
    }

    // Walks back over a bracket group together with its function name, over CASE ... END, or over
    // a dotted name. For LEN(x) + 1, it goes from ")" back to "(" and then to LEN.
    size_t PrimaryStartBefore(size_t end) const {
        size_t k = end - 1;
        if (T[k].IsSymbol(")")) {
            int depth = 0;
            for (;; --k) {
                if (T[k].IsSymbol(")"))
                    ++depth;
                else if (T[k].IsSymbol("(") && --depth == 0)
                    break;
                // Stops at index 0 so that the unsigned index never wraps when no opening bracket
                // is found.
                if (k == 0)
                    return 0;
            }
            return k > 0 && IsCallAt(k - 1, end) ? k - 1 : k;
        }
        if (T[k].Is("end")) {
            int depth = 0;
            for (;; --k) {
                if (T[k].Is("end"))
                    ++depth;
                else if (T[k].Is("case") && --depth == 0)
                    return k;
                if (k == 0)
                    return 0;
            }
        }
        // For "t.a", the start moves back to t.
        while (k >= 2 && T[k - 1].IsSymbol(".") && T[k - 2].IsName())
            k -= 2;
        return k;
    }

    // Returns one past the operand that starts at start. Leading signs are skipped by recursion,
    // so "- -x" still ends after x.
    size_t PrimaryEndAfter(size_t start, size_t to) const {
        if (start >= to)
            throw EViewNotTranslated("+ without a value after it");
        const TViewToken& t = T[start];
        if (t.IsSymbol("-") || t.IsSymbol("+"))
            return PrimaryEndAfter(start + 1, to);
        if (t.IsSymbol("("))
            return Matching(start, to) + 1;
        if (t.Is("case")) {
            int depth = 0;
            for (size_t k = start; k < to; ++k)
                if (T[k].Is("case"))
                    ++depth;
                else if (T[k].Is("end") && --depth == 0)
                    return k + 1;
            throw EViewNotTranslated("CASE without END");
        }
        if (IsCallAt(start, to))
            return Matching(start + 1, to) + 1;
        size_t next = start;
        if (t.IsName())
            NameParts(start, to, next);
        // Returns at least one token, which covers numbers, texts and keywords such as NULL.
        return std::max(next, start + 1);
    }

    // Judges a value by its first token and what that token leads, not by the whole range.
    TKind KindOf(size_t a, size_t b) const {
        const TViewToken& t = T[a];
        if (t.Kind == TViewTokenKind::Text)
            return TKind::Text;
        if (t.Kind == TViewTokenKind::Number)
            return t.Text.find_first_of("eE") != std::string::npos ? TKind::Float
                   : t.Text.find('.') != std::string::npos         ? TKind::Decimal
                                                                   : TKind::Integer;
        if (t.Is("null"))
            return TKind::Null;
        if ((t.IsSymbol("-") || t.IsSymbol("+")) && a + 1 < b)
            return KindOf(a + 1, b);
        if (t.IsSymbol("("))
            return a + 1 < b && !T[a + 1].Is("select") ? KindOf(a + 1, PrimaryEndAfter(a + 1, b))
                                                       : TKind::Unknown;
        if (t.Is("case"))
            return CaseKind(a, b);
        if (IsCallAt(a, b))
            return FunctionKind(a, b);
        if (t.IsName()) {
            size_t next = a;
            // Only the last part of a name is used, so t.a looks up column a in every named
            // object.
            return ColumnKind(NameParts(a, b, next).back());
        }
        return TKind::Unknown;
    }

    // The first branch's kind that is not NULL.
    TKind CaseKind(size_t a, size_t b) const {
        int depth = 0;
        for (size_t k = a; k < b; ++k) {
            if (T[k].Is("case"))
                ++depth;
            else if (T[k].Is("end"))
                --depth;
            else if (depth == 1 && (T[k].Is("then") || T[k].Is("else"))) {
                const TKind kind = KindOf(k + 1, PrimaryEndAfter(k + 1, b));
                if (kind != TKind::Null)
                    return kind;
            }
        }
        return TKind::Null;
    }

    // A column of a table the view names; unknown when the tables disagree about it.
    TKind ColumnKind(const std::string& column) const {
        // A column found in several named objects with differing kinds, or found in none, gives
        // Unknown.
        std::optional<TKind> kind;
        for (const TViewSourceObject* object : Named)
            for (const auto& [name, type] : object->Columns)
                if (SameText(name, column)) {
                    const TKind k = KindOfSqlServerType(type);
                    if (kind && *kind != k)
                        return TKind::Unknown;
                    kind = k;
                }
        return kind.value_or(TKind::Unknown);
    }

    TKind FunctionKind(size_t a, size_t b) const {
        const std::string name = LowerCase(T[a].Text);
        // IsCallAt has already found "(" at a + 1. The check close > a + 2 below means at least
        // one token lies inside the brackets.
        const size_t close = Matching(a + 1, b);
        static const std::vector<std::string_view> texts = {"upper",     "lower", "ltrim", "rtrim",
                                                            "substring", "left",  "right"};
        static const std::vector<std::string_view> integers = {"len", "charindex", "year",     "month",
                                                               "day", "datepart",  "datediff", "count"};
        static const std::vector<std::string_view> sameAsFirst = {"isnull", "coalesce", "nullif", "min",
                                                                  "max",    "sum",      "abs",    "avg"};
        const auto in = [&](const std::vector<std::string_view>& names) {
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        if (in(texts))
            return TKind::Text;
        if (in(integers))
            return TKind::Integer;
        if (name == "getdate" || name == "sysdatetime" || name == "dateadd")
            return TKind::Date;
        if ((name == "cast" || name == "convert") && close > a + 2)
            return KindOfSqlServerType(CastTypeText(a, close));
        if (in(sameAsFirst) && close > a + 2)
            return KindOf(a + 2, PrimaryEndAfter(a + 2, close));
        return TKind::Unknown;
    }

    // The target type of CAST(x AS type) or CONVERT(type, x) as written: "decimal(10,2)".
    std::string CastTypeText(size_t name, size_t close) const {
        // CONVERT's type starts right after "(", and CAST's type after its top-level AS. Values
        // are joined without blanks and stop at a top-level comma, so "decimal ( 10 , 2 )" becomes
        // "decimal(10,2)".
        size_t k = name + 2;
        if (T[name].Is("cast")) {
            k = FindAtDepth0(name + 2, close, "as");
            if (k == close)
                throw EViewNotTranslated("CAST without AS");
            ++k;
        }
        std::string type;
        for (int depth = 0; k < close && !(depth == 0 && T[k].IsSymbol(",")); ++k) {
            depth += T[k].IsSymbol("(") ? 1 : T[k].IsSymbol(")") ? -1 : 0;
            type += T[k].Value;
        }
        return type;
    }

    std::vector<std::string> Arguments(size_t open, size_t close) {
        std::vector<std::string> args;
        // Each argument is translated on its own through Range.
        for (const auto& [a, b] : SplitAtCommas(open + 1, close))
            args.push_back(Range(a, b));
        return args;
    }

    size_t Function(size_t i, size_t to, TSqlPieces& out) {
        const size_t close = Matching(i + 1, to);
        out.Add(FunctionSql(i, close));
        return close + 1;
    }

    [[noreturn]] static void RefuseFunction(const TViewToken& name, std::string_view how = {}) {
        throw EViewNotTranslated(fmt::format("the function {}{}", UpperCase(name.Text), how));
    }

    std::string FunctionSql(size_t i, size_t close) {
        const std::string name = LowerCase(T[i].Text);
        if (name == "cast" || name == "convert")
            return CastSql(i, close);
        if (name == "datepart" || name == "dateadd" || name == "datediff")
            return DateFunctionSql(i, close);
        const std::vector<std::string> args = Arguments(i + 1, close);
        // Throws when the argument count differs, as in "the function LEFT with 1 arguments".
        const auto need = [&](size_t count) {
            if (args.size() != count)
                RefuseFunction(T[i], fmt::format(" with {} arguments", args.size()));
        };
        static const std::map<std::string_view, size_t> counts = {
            {"isnull", 2}, {"len", 1},       {"substring", 3},   {"left", 2},
            {"right", 2},  {"charindex", 2}, {"year", 1},        {"month", 1},
            {"day", 1},    {"getdate", 0},   {"sysdatetime", 0}, {"avg", 1}};
        if (const auto count = counts.find(name); count != counts.end())
            need(count->second);
        static const std::vector<std::string_view> same = {
            "upper", "lower", "ltrim", "rtrim", "abs", "coalesce", "nullif", "count", "sum", "min", "max"};
        // These functions keep their name and arguments.
        if (std::find(same.begin(), same.end(), name) != same.end())
            return UpperCase(name) + "(" + Join(args) + ")";
        if (name == "isnull")
            return "IFNULL(" + Join(args) + ")";
        // rtrim comes first, so 'ab  ' has length 2.
        if (name == "len") // LEN leaves trailing blanks out
            return "length(rtrim(" + args[0] + "))";
        if (name == "substring")
            return SubstringSql(args[0], args[1], args[2]);
        // A negative count becomes 0, which gives an empty text.
        if (name == "left")
            return fmt::format("substr({}, 1, max({}, 0))", args[0], args[1]);
        // RIGHT('hello', 2) starts at 5 - 2 + 1 = 4 and gives 'lo'. A count above the length is
        // clamped to start 1.
        if (name == "right")
            return fmt::format("substr({0}, max(length({0}) - ({1}) + 1, 1))", args[0], args[1]);
        if (name == "charindex")
            return fmt::format("instr({}, {})", args[1], args[0]);
        if (name == "year" || name == "month" || name == "day")
            return DatePartSql(name, args[0]);
        if (name == "getdate" || name == "sysdatetime")
            return Now();
        if (name == "avg")
            return AvgSql(i, close, args[0]);
        // Names that match none of the cases above are refused.
        RefuseFunction(T[i]);
    }

    std::string Now() const {
        if (InTable)
            throw EViewNotTranslated("the current time, which SQLite computes for no stored row");
        return NowSql();
    }

    static std::string Join(const std::vector<std::string>& args) {
        std::string joined;
        for (const std::string& a : args)
            joined += (joined.empty() ? "" : ", ") + a;
        return joined;
    }

    // SUBSTRING counts a start before the first character against the length; SQLite's substr
    // would count a negative start from the end.
    static std::string SubstringSql(const std::string& text, const std::string& start,
                                    const std::string& length) {
        // SUBSTRING('abcdef', 0, 3) starts at max(0, 1) = 1 with length 3 + 0 - 1 = 2, giving
        // 'ab'. A start of 2 with length 3 keeps length 3 + 1 - 1 = 3, giving 'bcd'.
        return fmt::format("substr({0}, max({1}, 1), max(({2}) + min({1}, 1) - 1, 0))", text, start, length);
    }

    // AVG of whole numbers is a whole number in SQL Server, cut toward zero.
    std::string AvgSql(size_t i, size_t close, const std::string& arg) const {
        // The first argument's kind decides. Integer input truncates, so an average of 1 and 2
        // gives CAST(1.5) = 1.
        const TKind kind = KindOf(i + 2, PrimaryEndAfter(i + 2, close));
        if (kind == TKind::Integer)
            return "CAST(avg(" + arg + ") AS INTEGER)";
        if (kind == TKind::Decimal || kind == TKind::Float)
            return "avg(" + arg + ")";
        // Other kinds, including Unknown, Text and Date, are refused.
        RefuseFunction(T[i], " of a value whose type is not known");
    }

    std::string DateFunctionSql(size_t i, size_t close) {
        // Splitting starts after "(", so DATEADD(day, 1, d) gives the ranges [day], [1] and [d].
        const std::vector<TRange> parts = SplitAtCommas(i + 2, close);
        const std::string name = LowerCase(T[i].Text);
        const size_t count = name == "datepart" ? 2 : 3;
        // The date part must be exactly one name token, plain or bracketed.
        if (parts.size() != count || parts[0].second != parts[0].first + 1 || !T[parts[0].first].IsName())
            RefuseFunction(T[i], " without a date part and its arguments");
        const std::string part = T[parts[0].first].Value;
        // Any later argument whose leading value is a datetimeoffset is refused.
        for (size_t p = 1; p < parts.size(); ++p)
            if (KindOf(parts[p].first, PrimaryEndAfter(parts[p].first, parts[p].second)) ==
                TKind::DateTimeOffset)
                RefuseFunction(T[i], " of a datetimeoffset");
        // a is the date for DATEPART, the count for DATEADD, and the start for DATEDIFF.
        const std::string a = Range(parts[1].first, parts[1].second);
        if (name == "datepart")
            return DatePartSql(part, a);
        const std::string b = Range(parts[2].first, parts[2].second);
        return name == "dateadd" ? DateAddSql(part, a, b) : DateDiffSql(part, a, b);
    }

    std::string CastSql(size_t i, size_t close) {
        const bool isCast = T[i].Is("cast");
        // For CAST, the value lies between "(" and the top-level AS. For CONVERT, it is the second
        // comma-separated part.
        size_t valueFrom = i + 2, valueTo = close;
        if (isCast) {
            valueTo = FindAtDepth0(i + 2, close, "as");
        } else {
            const std::vector<TRange> parts = SplitAtCommas(i + 2, close);
            if (parts.size() == 3 && IsDefaultStyle(parts[2]))
                ; // SQL Server keeps a CAST as CONVERT(type, value, 0) in its catalog
            else if (parts.size() != 2)
                RefuseFunction(T[i], parts.size() > 2 ? " with a style" : "");
            std::tie(valueFrom, valueTo) = parts[1];
        }
        // Refuses an empty value, as in CAST(AS int).
        if (valueFrom >= valueTo)
            RefuseFunction(T[i]);
        const std::string type = CastTypeText(i, close);
        const TKind from = KindOf(valueFrom, PrimaryEndAfter(valueFrom, valueTo));
        return CastTo(type, from, Range(valueFrom, valueTo));
    }

    // 0 or (0): the style every conversion has when none is given.
    bool IsDefaultStyle(TRange range) const {
        auto [a, b] = range;
        // Strips outer brackets only while the first and last tokens are brackets, so "((0))"
        // becomes "0".
        while (b - a >= 3 && T[a].IsSymbol("(") && T[b - 1].IsSymbol(")"))
            ++a, --b;
        return b - a == 1 && T[a].Kind == TViewTokenKind::Number && T[a].Text == "0";
    }

    static std::string CastTo(const std::string& type, TKind from, const std::string& value) {
        // base is the type name before "(", and size is the text between the first "(" and the
        // first ")". For example, "decimal(10,2)" gives base "decimal" and size "10,2".
        const std::string base = LowerCase(type.substr(0, type.find('(')));
        const std::string size = type.find('(') == std::string::npos
                                     ? std::string()
                                     : type.substr(type.find('(') + 1, type.find(')') - type.find('(') - 1);
        const TKind to = KindOfSqlServerType(type);
        // A number target from a date value is refused, and so is any target of kind Other or
        // DateTimeOffset.
        if ((IsNumberKind(to) && (from == TKind::Date || from == TKind::DateTimeOffset)) ||
            to == TKind::Other || to == TKind::DateTimeOffset)
            RefuseCast(type);
        switch (to) {
        case TKind::Integer:
            // NULL stays NULL, any non-zero value gives 1, and zero gives 0.
            if (base == "bit")
                return fmt::format("(CASE WHEN {0} IS NULL THEN NULL WHEN {0} <> 0 THEN 1 ELSE 0 END)",
                                   value);
            return "CAST(" + value + " AS INTEGER)";
        case TKind::Decimal: {
            const size_t comma = size.find(',');
            // Money types keep 4 decimals, and a size without a comma keeps 0. Otherwise the
            // digits after the comma are used, so "decimal(10,2)" rounds to 2 places.
            const std::string scale = base.find("money") != std::string::npos ? "4"
                                      : comma == std::string::npos            ? "0"
                                                                              : Trim(size.substr(comma + 1));
            return fmt::format("round(CAST({} AS REAL), {})", value, scale);
        }
        case TKind::Float:
            return "CAST(" + value + " AS REAL)";
        case TKind::Text:
            // Numbers with decimals and dates read differently as SQL Server's text; fixed widths pad.
            if ((from != TKind::Text && from != TKind::Integer && from != TKind::Null) || base == "char" ||
                base == "nchar" || base == "text" || base == "ntext")
                throw EViewNotTranslated("CAST or CONVERT to " + type +
                                         " of a value that is not a text or a whole number");
            // "max" or no size gives a plain cast. varchar(5) cuts the text to its first five
            // characters.
            if (size.empty() || SameText(size, "max"))
                return "CAST(" + value + " AS TEXT)";
            return fmt::format("substr(CAST({} AS TEXT), 1, {})", value, size);
        case TKind::Date:
            if (from != TKind::Text && from != TKind::Date && from != TKind::Null)
                RefuseCast(type);
            // Only date and datetime are written out. Other date types are refused below.
            if (base == "date")
                return "date(" + value + ")";
            if (base == "datetime")
                return "strftime('%Y-%m-%d %H:%M:%f', " + value + ")";
            RefuseCast(type);
        default:
            RefuseCast(type);
        }
    }

    [[noreturn]] static void RefuseCast(const std::string& type) {
        throw EViewNotTranslated("CAST or CONVERT to " + type);
    }

    // Gives the Catalog reference something to bind to in the single-table constructor.
    static inline const TViewCatalog NoCatalog{};

    const TViewTokens& T;
    const TViewCatalog& Catalog;
    std::vector<const TViewSourceObject*> Named; // the catalog's objects the definition names
    bool InTable = false;
};

// CREATE [OR ALTER] VIEW name [(columns)] [WITH attributes] AS body [WITH CHECK OPTION] [;]
TRange BodyOf(const TViewTokens& t) {
    // Returns the range after the first AS, which skips the view name, any column list and any
    // attributes. The range ends before a final ";" and any trailing WITH CHECK OPTION. The step k
    // += 2 skips OR ALTER.
    size_t k = 0;
    if (t.size() < 4 || !t[k++].Is("create"))
        throw EViewNotTranslated("a definition that is not CREATE VIEW");
    if (t[k].Is("or"))
        k += 2;
    if (k >= t.size() || !t[k].Is("view"))
        throw EViewNotTranslated("a definition that is not CREATE VIEW");
    while (k < t.size() && !t[k].Is("as"))
        ++k;
    if (k == t.size())
        throw EViewNotTranslated("a definition without AS");
    size_t end = t.size();
    if (end > 0 && t[end - 1].IsSymbol(";"))
        --end;
    // A CHECK OPTION only guards writes through the view; SQLite's views take none.
    if (end >= 3 && t[end - 3].Is("with") && t[end - 2].Is("check") && t[end - 1].Is("option"))
        end -= 3;
    return {k + 1, end};
}

} // namespace

// Compares names in any letter case, and the first match wins. The pointer refers into Objects, so
// it stays valid only while the catalog does.
const TViewSourceObject* TViewCatalog::Find(std::string_view name) const {
    for (const TViewSourceObject& object : Objects)
        if (SameText(object.Name, name))
            return &object;
    return nullptr;
}

TTranslatedView TranslateView(std::string_view definition, std::string_view destName,
                              const std::vector<std::string>& columns, const TViewCatalog& catalog) {
    const TViewTokens tokens = ReadViewTokens(definition);
    const auto [from, to] = BodyOf(tokens);
    // A body that opens with WITH is a common table expression.
    if (from < to && tokens[from].Is("with"))
        throw EViewNotTranslated("a common table expression (WITH)");
    TViewBodyTranslator translator(tokens, catalog);
    const std::string body = translator.Range(from, to);
    std::string columnList;
    // The given destination column names are quoted and listed after the view's name.
    for (const std::string& c : columns)
        columnList += (columnList.empty() ? "" : ", ") + QuoteSqlIdentifier(c);
    TTranslatedView view;
    view.Sql = fmt::format("CREATE VIEW {} ({}) AS {}", QuoteSqlIdentifier(destName), columnList, body);
    // Reads lists the source names the body reads, in the order they were first met.
    view.Reads = std::move(translator.Reads);
    return view;
}

std::string TranslateExpression(std::string_view expression, const TViewSourceObject& table) {
    const TViewTokens tokens = ReadViewTokens(expression);
    // A blank or comment-only expression leaves no tokens and is refused.
    if (tokens.empty())
        throw EViewNotTranslated("an empty expression");
    TViewBodyTranslator translator(tokens, table);
    return translator.Range(0, tokens.size());
}

} // namespace zandolin
