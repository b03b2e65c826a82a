/*
 * Rewrites a range of T-SQL tokens as SQLite SQL. Translate runs an Emitter that walks the tokens
 * left to right, tracking bracket depth: TOP turns into a LIMIT placed when its select's bracket
 * level closes, CAST and CONVERT turn into storage casts, some functions are renamed, literals are
 * re-quoted, variables are collected into the Translation, and catalog view names are replaced by
 * temp tables. Catalog tables of the outer query are remembered so Translate can append an ORDER
 * BY on their rowids when the query fixes no order of its own.
 */
#include "Translator.h"

#include "Bytes.h"
#include "CatalogViews.h"
#include "SelectItems.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fmt/format.h>
#include <map>

namespace zandolin::tds {

// Doubles each embedded double quote: a"b becomes "a""b".
std::string QuoteSqliteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Doubles each embedded single quote: O'Brien becomes 'O''Brien'.
std::string QuoteSqliteString(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'";
}

// A literal without N is text of the server's code page, as on a server of the default collation:
// characters that code page 1252 cannot hold become '?'. A client that sends such a name in a
// catalog query without N finds nothing, as it would on SQL Server.
std::string CodePageText(const std::string& utf8) {
    Bytes bytes;
    PutCp1252(bytes, utf8);
    return Cp1252ToUtf8(bytes.data(), bytes.size());
}

// Expects t[open] to be "("; returns the index of the bracket that closes it, or end when it is
// never closed.
size_t MatchingParen(const Toks& t, size_t open, size_t end) {
    int depth = 0;
    for (size_t i = open; i < end; ++i) {
        if (t[i].IsOp("("))
            ++depth;
        else if (t[i].IsOp(")") && --depth == 0)
            return i;
    }
    return end;
}

// Reads a type name and any bracketed arguments, leaving i after them. For decimal(18, 2) the
// arguments are "18" and "2", since comma tokens are skipped. i is advanced even when MakeSqlType
// rejects the result.
std::optional<SqlType> TypeFromTokens(const Toks& t, size_t& i, size_t end) {
    if (i >= end || !t[i].IsName())
        return std::nullopt;
    std::string name = t[i++].Value;
    std::vector<std::string> args;
    if (i < end && t[i].IsOp("(")) {
        size_t close = MatchingParen(t, i, end);
        for (size_t k = i + 1; k < close; ++k)
            if (!t[k].IsOp(","))
                args.push_back(t[k].Text);
        i = close + 1;
    }
    return MakeSqlType(name, args);
}

namespace {

const std::map<std::string, std::string>& RenamedFunctions() {
    // Keys are lower case because lookups lower the token first; the zt_ names are functions the
    // SQLite side must provide.
    static const std::map<std::string, std::string> names = {
        {"isnull", "ifnull"},
        {"len", "zt_len"},
        {"left", "zt_left"},
        {"right", "zt_right"},
        {"substring", "substr"},
        {"charindex", "zt_charindex"},
        {"datalength", "zt_datalength"},
        {"concat", "zt_concat"},
        {"ceiling", "zt_ceiling"},
        {"floor", "zt_floor"},
        {"year", "zt_year"},
        {"month", "zt_month"},
        {"day", "zt_day"},
        {"str", "zt_str"},
        {"space", "zt_space"},
        {"replicate", "zt_replicate"},
        {"reverse", "zt_reverse"},
        {"dateadd", "zt_dateadd"},
        {"datediff", "zt_datediff"},
        {"datepart", "zt_datepart"},
        {"square", "zt_square"},
        {"power", "zt_power"},
        {"sqrt", "zt_sqrt"},
        {"avg", "zt_avg"},
    };
    return names;
}

bool IsClauseWord(const Tok& t) {
    // Words that may follow a catalog table name without being its alias.
    static const char* words[] = {"join",  "inner",  "left",   "right",    "full",  "cross",
                                  "outer", "on",     "where",  "group",    "order", "union",
                                  "with",  "having", "except", "intersect"};
    return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return t.Is(w); });
}

bool IsTableHint(const Tok& t) {
    // Hints are recognised both inside WITH (...) and in a bare bracket after a table name; either
    // way the whole bracket is dropped.
    static const char* hints[] = {"nolock",         "readuncommitted", "readcommitted", "updlock",
                                  "rowlock",        "holdlock",        "tablock",       "tablockx",
                                  "readpast",       "paglock",         "xlock",         "serializable",
                                  "repeatableread", "index",           "forceseek",     "noexpand"};
    return std::any_of(std::begin(hints), std::end(hints), [&](const char* h) { return t.Is(h); });
}

// Literals that SQLite would turn into a rounded double travel as text; the column type makes
// them exact again on the way out.
bool IsNumericLiteralTooLong(const std::string& text) {
    // Examples: 1.2345678901234567 has 17 digits, more than 15, so it becomes text;
    // 9223372036854775808 has 19 digits, and for a plain 19-digit literal both strings are the
    // same length, so the string comparison orders them numerically and finds it above the limit;
    // -9223372036854775808 stays a number. Exponent forms are never turned into text.
    size_t digits = std::count_if(text.begin(), text.end(), [](char c) { return std::isdigit(uint8_t(c)); });
    if (text.find_first_of("eE") != std::string::npos)
        return false;
    if (text.find('.') != std::string::npos)
        return digits > 15;
    if (digits < 19)
        return false;
    std::string magnitude = text.substr(text[0] == '-' ? 1 : 0);
    std::string limit = text[0] == '-' ? "9223372036854775808" : "9223372036854775807";
    return digits > 19 || magnitude > limit;
}

// A minus sign that belongs to the number after it (after an operator, a bracket or a comma).
bool IsUnaryMinus(const Toks& t, size_t i, size_t from) {
    // Example: in "select -5" and "= -5" the minus is unary; in "a - 5" and ") - 5" it is a
    // subtraction.
    if (!t[i].IsOp("-") || i + 1 >= t.size() || t[i + 1].Kind != TokKind::Number)
        return false;
    return i == from || (t[i - 1].Kind == TokKind::Op && !t[i - 1].IsOp(")")) || t[i - 1].Is("select") ||
           t[i - 1].Is("values") || t[i - 1].Is("then") || t[i - 1].Is("else") || t[i - 1].Is("when");
}

// Writes translated tokens into S. Casts, bracketed TOP expressions and CHANGETABLE arguments are
// translated by fresh Emitters on the same Translation, so their variables land in the same list.
class Emitter {
public:
    Emitter(const Toks& toks, const TranslationContext& context, Translation& out)
        : T(toks), Ctx(context), Out(out) {}

    std::string Run(size_t from, size_t to) {
        From = from;
        // S is saved and restored, so Run returns only this range's text and leaves earlier output
        // untouched.
        std::string saved = std::move(S);
        S.clear();
        int depth = 0;
        // Each pending TOP pairs the bracket depth of its select with the LIMIT expression.
        std::vector<std::pair<int, std::string>> limits; // pending LIMIT per select nesting level
        for (size_t i = from; i < to;) {
            const Tok& t = T[i];
            if (t.IsOp("(")) {
                ++depth;
                ++Nesting;
                Append("(");
                ++i;
            } else if (t.IsOp(")")) {
                // A TOP registered at this depth or deeper gets its LIMIT inside the closing
                // bracket. Example: in (SELECT TOP 1 a FROM t) the select registers (1, "1") at
                // depth 1, so "LIMIT 1" comes just before ")".
                CloseLimits(limits, depth);
                --depth;
                --Nesting;
                Append(")");
                ++i;
            } else if (t.Is("select")) {
                i = Select(i, to, depth, limits);
            } else {
                i = Token(i, to);
            }
        }
        // Limits of top-level selects go at the very end of the range.
        CloseLimits(limits, 0);
        std::string result = std::move(S);
        S = std::move(saved);
        return result;
    }

private:
    void Append(std::string_view text) {
        // Every fragment is separated by one space.
        if (!S.empty())
            S += ' ';
        S += text;
    }

    void CloseLimits(std::vector<std::pair<int, std::string>>& limits, int depth) {
        // The innermost select's limit is popped first.
        while (!limits.empty() && limits.back().first >= depth) {
            Append("LIMIT " + limits.back().second);
            limits.pop_back();
        }
    }

    // SELECT [DISTINCT|ALL] [TOP n [PERCENT] [WITH TIES]]: TOP becomes a LIMIT at the end of this select.
    size_t Select(size_t i, size_t to, int depth, std::vector<std::pair<int, std::string>>& limits) {
        // PERCENT and WITH TIES are consumed and dropped, so TOP 10 PERCENT becomes LIMIT 10; TOP
        // (@n) becomes LIMIT (@n).
        Append("SELECT");
        ++i;
        if (i < to && (T[i].Is("distinct") || T[i].Is("all")))
            Append(T[i++].Text);
        if (i < to && T[i].Is("top")) {
            ++i;
            std::string limit;
            if (i < to && T[i].IsOp("(")) {
                size_t close = MatchingParen(T, i, to);
                limit = "(" + Emitter(T, Ctx, Out).Run(i + 1, close) + ")";
                i = close + 1;
            } else if (i < to) {
                limit = T[i].Kind == TokKind::Variable ? Variable(T[i]) : T[i].Text;
                ++i;
            }
            if (i < to && T[i].Is("percent"))
                ++i;
            if (i + 1 < to && T[i].Is("with") && T[i + 1].Is("ties"))
                i += 2;
            limits.emplace_back(depth, limit);
        }
        return i;
    }

    std::string Variable(const Tok& t) {
        // Names are lower-cased and recorded once, in order of first use: @Id and @ID both become
        // @id.
        std::string name = LowerAscii(t.Value);
        if (std::find(Out.Variables.begin(), Out.Variables.end(), name) == Out.Variables.end())
            Out.Variables.push_back(name);
        return "@" + name;
    }

    size_t Token(size_t i, size_t to) {
        const Tok& t = T[i];
        // The order of the checks matters: literal and operator kinds come first, then keyword
        // forms, then function calls, then names.
        bool call = i + 1 < to && T[i + 1].IsOp("(");
        switch (t.Kind) {
        case TokKind::String:
            // A string without N goes through code page text before quoting; an N string keeps its
            // characters.
            Append(QuoteSqliteString(CodePageText(t.Value)));
            return i + 1;
        case TokKind::NString:
            Append(QuoteSqliteString(t.Value));
            return i + 1;
        case TokKind::Hex:
            // An odd count of hex digits gets a leading 0: a Value of ABC becomes X'0ABC'.
            Append("X'" + std::string(t.Value.size() % 2 ? "0" : "") + t.Value + "'");
            return i + 1;
        case TokKind::Number:
            Append(IsNumericLiteralTooLong(t.Text) ? QuoteSqliteString(t.Text) : t.Text);
            return i + 1;
        case TokKind::Variable:
            Append(Variable(t));
            return i + 1;
        case TokKind::SystemVariable: {
            // An unknown system variable raises SyntaxError naming it.
            auto value = Ctx.SystemVariable(LowerAscii(t.Value));
            if (!value)
                throw SyntaxError("@@" + t.Value);
            Append(*value);
            return i + 1;
        }
        case TokKind::Op:
            return Operator(i, to);
        default:
            break;
        }
        // WITH (NOLOCK) and similar are dropped together with their brackets.
        if (t.Is("with") && i + 2 < to && T[i + 1].IsOp("(") && IsTableHint(T[i + 2]))
            return MatchingParen(T, i + 1, to) + 1;
        // COLLATE and the collation name after it are dropped.
        if (t.Is("collate"))
            return i + 2;
        if (t.Is("current_timestamp")) {
            Append("getdate()");
            return i + 1;
        }
        if (call && t.Is("changetable"))
            return ChangeTable(i, to);
        if (call && (t.Is("cast") || t.Is("try_cast")))
            return Cast(i, to);
        if (call && (t.Is("convert") || t.Is("try_convert")))
            return Convert(i, to);
        if (call && t.Kind == TokKind::Word) {
            auto it = RenamedFunctions().find(LowerAscii(t.Text));
            if (it != RenamedFunctions().end()) {
                Append(it->second);
                // DatePartArgument writes the "(" itself: dateadd(day, 1, d) becomes zt_dateadd (
                // 'day' , 1 , d ).
                if (t.Is("dateadd") || t.Is("datediff") || t.Is("datepart"))
                    return DatePartArgument(i + 1, to);
                return i + 1;
            }
            // Calls not found in the map keep the name as written.
            Append(t.Text);
            return i + 1;
        }
        if (t.IsName())
            return Name(i, to);
        Append(t.Text);
        return i + 1;
    }

    size_t Operator(size_t i, size_t to) {
        const Tok& t = T[i];
        // The minus and its number are judged as one literal, so -9223372036854775808 stays a
        // number.
        if (i + 1 < to && IsUnaryMinus(T, i, From)) {
            std::string literal = "-" + T[i + 1].Text;
            Append(IsNumericLiteralTooLong(literal) ? QuoteSqliteString(literal) : literal);
            return i + 2;
        }
        auto isString = [&](size_t k) {
            return k < to && (T[k].Kind == TokKind::String || T[k].Kind == TokKind::NString);
        };
        if (t.IsOp("(") && i + 1 < to && IsTableHint(T[i + 1]) && i > 0 && T[i - 1].IsName())
            return MatchingParen(T, i, to) + 1; // a bare (NOLOCK) hint
        // "+" becomes "||" only next to a string literal; between two columns it stays "+".
        if (t.IsOp("+") && (isString(i + 1) || (i > 0 && isString(i - 1))))
            Append("||");
        else if (t.IsOp("!<"))
            Append(">=");
        else if (t.IsOp("!>"))
            Append("<=");
        else
            Append(t.Text);
        return i + 1;
    }

    // dateadd(day, ...): the date part is a keyword in T-SQL and a text for the SQLite function.
    size_t DatePartArgument(size_t open, size_t to) {
        Append("(");
        if (open + 1 < to && T[open + 1].Kind == TokKind::Word) {
            Append(QuoteSqliteString(LowerAscii(T[open + 1].Text)));
            return open + 2;
        }
        return open + 1;
    }

    // Example: decimal(10,2) gives zt_decimal(expr, 2), money always rounds to 4 digits,
    // TEXT-stored types go through zt_text, and any other type is cast to its storage type.
    std::string StorageCast(const std::string& expr, const SqlType& type) {
        // A cast to a decimal type rounds to its scale, as SQL Server's does.
        if (type.Id == TypeId::Decimal || type.Id == TypeId::Numeric)
            return fmt::format("zt_decimal({}, {})", expr, type.Scale);
        if (type.Id == TypeId::Money || type.Id == TypeId::SmallMoney)
            return fmt::format("zt_decimal({}, 4)", expr);
        std::string storage = StorageType(type);
        if (storage == "TEXT")
            return "zt_text(" + expr + ")"; // keeps blobs and numbers readable as text
        return "CAST(" + expr + " AS " + storage + ")";
    }

    size_t Cast(size_t i, size_t to) {
        // Takes the last AS at bracket depth zero, so an AS nested in the expression's own
        // brackets is ignored; the type tokens run from after it to the closing bracket. A missing
        // AS or an unknown type raises SyntaxError naming the function.
        size_t close = MatchingParen(T, i + 1, to);
        size_t as = close;
        int depth = 0;
        for (size_t k = i + 2; k < close; ++k) {
            if (T[k].IsOp("("))
                ++depth;
            else if (T[k].IsOp(")"))
                --depth;
            else if (depth == 0 && T[k].Is("as"))
                as = k;
        }
        size_t at = as + 1;
        auto type = TypeFromTokens(T, at, close);
        if (as == close || !type)
            throw SyntaxError(T[i].Text);
        Append(StorageCast(Emitter(T, Ctx, Out).Run(i + 2, as), *type));
        return close + 1;
    }

    size_t Convert(size_t i, size_t to) {
        size_t close = MatchingParen(T, i + 1, to);
        // CONVERT puts the type first: it must be followed by a comma, and the expression runs to
        // the next top-level comma or the closing bracket.
        size_t at = i + 2;
        auto type = TypeFromTokens(T, at, close);
        if (!type || at >= close || !T[at].IsOp(","))
            throw SyntaxError(T[i].Text);
        size_t exprEnd = at + 1;
        for (int depth = 0; exprEnd < close; ++exprEnd) {
            if (T[exprEnd].IsOp("("))
                ++depth;
            else if (T[exprEnd].IsOp(")"))
                --depth;
            else if (depth == 0 && T[exprEnd].IsOp(","))
                break; // a style argument follows; the stored forms are already ISO
        }
        Append(StorageCast(Emitter(T, Ctx, Out).Run(at + 1, exprEnd), *type));
        return close + 1;
    }

    // CHANGETABLE(CHANGES [schema.]table, last_version): the session knows where the changes are kept.
    size_t ChangeTable(size_t i, size_t to) {
        // One or two name parts are taken; the schema is dbo when only the table is given, and the
        // version expression is translated before the context builds the replacement.
        const size_t close = MatchingParen(T, i + 1, to);
        size_t at = i + 2;
        if (at >= close || !T[at].Is("changes"))
            throw SyntaxError(at < close ? T[at].Text : T[i].Text);
        std::vector<std::string> parts;
        // Steps two tokens at a time, over a name and the dot after it.
        for (++at; at < close && T[at].IsName(); at += 2) {
            parts.push_back(T[at].Value);
            if (at + 1 >= close || !T[at + 1].IsOp("."))
                break;
        }
        // In the usual case at stops on the last name, so this step lands on the comma before the
        // version.
        ++at;
        if (parts.empty() || parts.size() > 2 || at >= close || !T[at].IsOp(","))
            throw SyntaxError(T[std::min(at, close)].Text);
        const std::string schema = parts.size() == 2 ? parts[0] : "dbo";
        Append(Ctx.ChangeTable(schema, parts.back(), Emitter(T, Ctx, Out).Run(at + 1, close)));
        return close + 1;
    }

    // A possibly qualified name: catalog views become their temporary tables, the current database
    // prefix is dropped, every part is quoted for SQLite.
    size_t Name(size_t i, size_t to) {
        // Three-part names may name the current database, or any database with schema sys or
        // INFORMATION_SCHEMA; the database part is then dropped, and an empty schema as in db..t
        // becomes dbo. Other databases raise SyntaxError.
        std::vector<std::string> parts{T[i].Value};
        bool quotedFirst = T[i].Kind == TokKind::Quoted;
        size_t j = i;
        while (j + 1 < to && T[j + 1].IsOp(".")) {
            if (j + 2 < to && T[j + 2].IsName()) {
                parts.push_back(T[j + 2].Value);
                j += 2;
            } else if (j + 2 < to && T[j + 2].IsOp(".")) {
                parts.push_back(""); // master..sysdatabases
                j += 1;
            } else {
                break;
            }
        }
        size_t next = j + 1;
        if (parts.size() == 3) {
            std::string db = parts[0];
            if (EqualsNoCase(db, "master") && EqualsNoCase(parts[2], "sysdatabases")) {
                Catalog("master_sysdatabases", next, to);
                return next;
            }
            if (!EqualsNoCase(db, Ctx.CurrentDatabase()) && !EqualsNoCase(parts[1], "sys") &&
                !EqualsNoCase(parts[1], "INFORMATION_SCHEMA"))
                throw SyntaxError(fmt::format("{}.{}.{}", parts[0], parts[1], parts[2]));
            parts.erase(parts.begin());
            if (parts[0].empty())
                parts[0] = "dbo";
        }
        if (parts.size() == 2) {
            if (auto temp = CatalogTableFor(parts[0], parts[1])) {
                Catalog(*temp, next, to);
                return next;
            }
            if (EqualsNoCase(parts[1], "sysdatabases") &&
                (EqualsNoCase(parts[0], "dbo") || EqualsNoCase(parts[0], "sys"))) {
                Catalog("master_sysdatabases", next, to);
                return next;
            }
        }
        if (parts.size() == 1 && !quotedFirst && T[i].Is("sysdatabases")) {
            Catalog("master_sysdatabases", next, to);
            return next;
        }
        // A single unquoted name passes as written, so keywords and plain columns stay unquoted; a
        // quoted single name is re-quoted for SQLite.
        if (parts.size() == 1 && !quotedFirst) {
            Append(T[i].Text);
            return next;
        }
        std::string joined;
        // Example: dbo.[My Table] becomes "dbo"."My Table".
        for (const auto& p : parts)
            joined += (joined.empty() ? "" : ".") + QuoteSqliteName(p);
        Append(joined);
        return next;
    }

    void Catalog(const std::string& temp, size_t next, size_t to) {
        // The alias kept for ordering is the name after AS, else a following name that is not a
        // clause word, else the temp table itself; only catalog tables outside every bracket are
        // kept.
        Out.UsesCatalog = true;
        Append("temp." + QuoteSqliteName(temp));
        std::string alias = "temp." + QuoteSqliteName(temp);
        if (next + 1 < to && T[next].Is("as") && T[next + 1].IsName())
            alias = QuoteSqliteName(T[next + 1].Value);
        else if (next < to && T[next].IsName() && !IsClauseWord(T[next]))
            alias = QuoteSqliteName(T[next].Value);
        if (Nesting == 0)
            CatalogAliases.push_back(alias);
    }

public:
    // Read by Translate after Run to build the ORDER BY.
    std::vector<std::string> CatalogAliases; // catalog tables of the outer query, in FROM order
    int Nesting = 0;                         // brackets around the current token

private:
    const Toks& T;
    const TranslationContext& Ctx;
    Translation& Out;
    std::string S;
    size_t From = 0;
};

} // namespace

std::string TranslationContext::ChangeTable(const std::string&, const std::string&,
                                            const std::string&) const {
    // The base context has no change tracking, so any CHANGETABLE is rejected.
    throw SyntaxError("CHANGETABLE");
}

// Whether the outer query fixes its own row order (or has none to fix).
bool OrdersItself(const Toks& t, size_t from, size_t to) {
    // Only keywords outside brackets count; an ORDER BY inside a subquery does not fix the outer
    // order.
    int depth = 0;
    for (size_t i = from; i < to; ++i) {
        if (t[i].IsOp("("))
            ++depth;
        else if (t[i].IsOp(")"))
            --depth;
        else if (depth == 0 &&
                 (t[i].Is("order") || t[i].Is("group") || t[i].Is("union") || t[i].Is("distinct") ||
                  t[i].Is("top") || t[i].Is("except") || t[i].Is("intersect")))
            return true;
    }
    return false;
}

Translation Translate(const Toks& toks, size_t from, size_t to, const TranslationContext& context) {
    Translation out;
    Emitter e(toks, context, out);
    out.Sql = e.Run(from, to);
    // Catalog rows come in the order of the tables in FROM, each in its clustered order, as the small
    // catalog plans of a real server give them; SQLite's join order must not change that.
    bool select = from < to && toks[from].Is("select");
    // Applied only when the range starts with SELECT. Example: FROM sys.tables t JOIN sys.columns
    // c appends ORDER BY "t".rowid, "c".rowid.
    if (select && !e.CatalogAliases.empty() && !OrdersItself(toks, from, to)) {
        std::string order;
        for (const auto& alias : e.CatalogAliases)
            order += (order.empty() ? " ORDER BY " : ", ") + alias + ".rowid";
        out.Sql += order;
    }
    out.Items = OuterSelectItems(toks, from, to, context);
    return out;
}

} // namespace zandolin::tds
