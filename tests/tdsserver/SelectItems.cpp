/*
 * Guesses SQL Server types for the items of a query's outer select list from its tokens alone.
 * OuterSelectItems finds the first SELECT outside parentheses and skips DISTINCT, ALL and TOP. It
 * then cuts the list at top-level commas, up to the end of the range or a keyword that closes the
 * list. Each item loses its alias, whether trailing or written as `name =`, and ExpressionType
 * types what is left: literals by their text, variables through the context, system variables and
 * functions through fixed tables, CAST and CONVERT through TypeFromTokens. Items it cannot type
 * get an empty optional, and each item also records whether it is an unaliased expression rather
 * than a column reference.
 */
#include "SelectItems.h"

#include "Bytes.h"

#include <algorithm>
#include <map>

namespace zandolin::tds {

namespace {

// With no point, up to nine digits, or ten digits not above 2147483647 (same-length strings
// compare like numbers), is int; 2147483648 is bigint, and more than 18 digits is numeric. With a
// point, the scale is the digits after it: 12.345 gives numeric(5,3) and .5 gives numeric(1,1).
std::optional<SqlType> NumberType(const std::string& text) {
    if (text.find_first_of("eE") != std::string::npos)
        return SqlType{TypeId::Float};
    size_t point = text.find('.');
    if (point == std::string::npos) {
        if (text.size() <= 9 || (text.size() == 10 && text <= "2147483647"))
            return SqlType{TypeId::Int};
        if (text.size() <= 18)
            return SqlType{TypeId::BigInt};
        return SqlType{TypeId::Numeric, 0, std::min<int>(38, int(text.size())), 0};
    }
    int scale = int(text.size() - point - 1);
    int precision = std::max(1, int(text.size()) - 1);
    return SqlType{TypeId::Numeric, 0, std::min(38, std::max(precision, scale)), scale};
}

std::optional<SqlType> SystemVariableType(const std::string& name) {
    static const std::map<std::string, SqlType> types = {
        {"version", {TypeId::NVarChar, 300}},
        {"servername", {TypeId::NVarChar, 128}},
        {"spid", {TypeId::SmallInt}},
        {"rowcount", {TypeId::Int}},
        {"trancount", {TypeId::Int}},
        {"dbts", {TypeId::VarBinary, 8}},
        {"identity", {TypeId::Numeric, 0, 38, 0}},
        {"language", {TypeId::NVarChar, 128}},
        {"textsize", {TypeId::Int}},
        {"error", {TypeId::Int}},
        {"microsoftversion", {TypeId::Int}},
        {"max_precision", {TypeId::TinyInt}},
        {"datefirst", {TypeId::TinyInt}},
        {"servicename", {TypeId::NVarChar, 128}},
        {"lock_timeout", {TypeId::Int}},
    };
    auto it = types.find(name);
    return it == types.end() ? std::nullopt : std::optional<SqlType>(it->second);
}

std::optional<SqlType> FunctionType(const Toks& t, size_t a, size_t close) {
    // Function names are matched case-insensitively.
    std::string name = LowerAscii(t[a].Text);
    static const std::map<std::string, SqlType> types = {
        {"getdate", {TypeId::DateTime}},
        {"getutcdate", {TypeId::DateTime}},
        {"current_timestamp", {TypeId::DateTime}},
        {"sysdatetime", {TypeId::DateTime2, 0, 0, 7}},
        {"sysutcdatetime", {TypeId::DateTime2, 0, 0, 7}},
        {"sysdatetimeoffset", {TypeId::DateTimeOffset, 0, 0, 7}},
        {"newid", {TypeId::UniqueIdentifier}},
        {"min_active_rowversion", {TypeId::Binary, 8}},
        {"change_tracking_current_version", {TypeId::BigInt}},
        {"change_tracking_min_valid_version", {TypeId::BigInt}},
        {"count", {TypeId::Int}},
        {"count_big", {TypeId::BigInt}},
        {"object_id", {TypeId::Int}},
        {"db_id", {TypeId::SmallInt}},
        {"schema_id", {TypeId::Int}},
        {"columnproperty", {TypeId::Int}},
        {"objectproperty", {TypeId::Int}},
        {"len", {TypeId::Int}},
        {"charindex", {TypeId::Int}},
        {"datalength", {TypeId::Int}},
        {"db_name", {TypeId::NVarChar, 128}},
        {"schema_name", {TypeId::NVarChar, 128}},
        {"object_name", {TypeId::NVarChar, 128}},
        {"object_schema_name", {TypeId::NVarChar, 128}},
        {"col_name", {TypeId::NVarChar, 128}},
        {"user_name", {TypeId::NVarChar, 128}},
        {"suser_sname", {TypeId::NVarChar, 128}},
        {"suser_name", {TypeId::NVarChar, 128}},
        {"type_name", {TypeId::NVarChar, 128}},
        {"host_name", {TypeId::NVarChar, 128}},
        {"app_name", {TypeId::NVarChar, 128}},
        {"serverproperty", {TypeId::SqlVariant}},
        {"scope_identity", {TypeId::Numeric, 0, 38, 0}},
        {"ident_current", {TypeId::Numeric, 0, 38, 0}},
        {"datediff", {TypeId::Int}},
        {"datepart", {TypeId::Int}},
        {"year", {TypeId::Int}},
        {"month", {TypeId::Int}},
        {"day", {TypeId::Int}},
    };
    // In CAST(x AS type) the type starts after the first AS inside the call and runs to the
    // closing parenthesis at close; without an AS there is no type.
    if (name == "cast" || name == "try_cast") {
        for (size_t k = a + 2; k < close; ++k)
            if (t[k].Is("as")) {
                size_t at = k + 1;
                return TypeFromTokens(t, at, close);
            }
        return std::nullopt;
    }
    if (name == "convert" || name == "try_convert") {
        // In CONVERT(type, x) the type starts right after the opening parenthesis.
        size_t at = a + 2;
        return TypeFromTokens(t, at, close);
    }
    auto it = types.find(name);
    return it == types.end() ? std::nullopt : std::optional<SqlType>(it->second);
}

std::optional<SqlType> ExpressionType(const Toks& t, size_t a, size_t b, const TranslationContext& ctx) {
    if (b <= a)
        return std::nullopt;
    if (b - a == 1) {
        const Tok& x = t[a];
        switch (x.Kind) {
        case TokKind::Number:
            return NumberType(x.Text);
        case TokKind::String:
            // The length counts the literal's value, and an empty literal still gets length 1, so
            // '' becomes varchar(1).
            return SqlType{TypeId::VarChar, std::max<int>(1, int(x.Value.size()))};
        case TokKind::NString:
            // The nvarchar length counts UTF-16 units.
            return SqlType{TypeId::NVarChar, std::max<int>(1, int(Utf16Length(x.Value)))};
        case TokKind::Hex:
            // The length is half the size of the token's value, rounded up.
            return SqlType{TypeId::VarBinary, std::max<int>(1, int(x.Value.size() + 1) / 2)};
        case TokKind::Variable:
            return ctx.VariableType(LowerAscii(x.Value));
        case TokKind::SystemVariable:
            return SystemVariableType(LowerAscii(x.Value));
        default:
            // A bare NULL is typed as int.
            if (x.Is("null"))
                return SqlType{TypeId::Int};
            if (x.Is("current_timestamp"))
                return SqlType{TypeId::DateTime};
            return std::nullopt;
        }
    }
    // A negated number such as -5 keeps the type of 5.
    if (t[a].IsOp("-") && b - a == 2 && t[a + 1].Kind == TokKind::Number)
        return NumberType(t[a + 1].Text);
    // The item counts as parenthesised only when the parenthesis at a closes at its last token;
    // (a) + (b) does not.
    if (t[a].IsOp("(") && MatchingParen(t, a, b) == b - 1)
        return ExpressionType(t, a + 1, b - 1, ctx);
    // A name followed by a call that spans the rest of the item is treated as a function call.
    if (t[a].Kind == TokKind::Word && a + 1 < b && t[a + 1].IsOp("(") && MatchingParen(t, a + 1, b) == b - 1)
        return FunctionType(t, a, b - 1);
    return std::nullopt;
}

bool EndsSelectList(const Tok& t) {
    static const char* words[] = {"from",   "into",   "where",     "group",  "order", "union",
                                  "having", "except", "intersect", "option", "for"};
    // Any of these keywords at depth 0 ends the select list.
    return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return t.Is(w); });
}

// Where an item's alias starts (`expr AS alias`, `expr alias`), or b when it has none.
size_t AliasStart(const Toks& t, size_t a, size_t b) {
    // `expr AS alias` needs at least three tokens.
    if (b - a >= 3 && t[b - 2].Is("as"))
        return b - 2;
    // A trailing name or string that follows anything but an operator is an alias: in `a + b
    // total` it is total, but in `t.c` c is not, since `.` comes before it. END and NULL stay part
    // of the expression, as in CASE ... END.
    if (b - a >= 2 && (t[b - 1].IsName() || t[b - 1].Kind == TokKind::String) && !t[b - 1].Is("end") &&
        !t[b - 1].Is("null") && t[b - 2].Kind != TokKind::Op)
        return b - 1;
    // A name after a closing parenthesis is an alias too: in `count(*) n` it is n.
    if (b - a >= 2 && (t[b - 1].IsName() || t[b - 1].Kind == TokKind::String) && t[b - 2].IsOp(")"))
        return b - 1;
    return b;
}

// A plain column reference (name or qualified name), which keeps its column name.
bool IsColumnReference(const Toks& t, size_t a, size_t b) {
    // Names sit at even offsets with dots between them: `s.t.c` is five tokens, and an odd count
    // rules out a trailing dot.
    for (size_t k = a; k < b; ++k)
        if (!((k - a) % 2 == 0 ? t[k].IsName() : t[k].IsOp(".")))
            return false;
    return (b - a) % 2 == 1;
}

} // namespace

std::vector<SelectItem> OuterSelectItems(const Toks& t, size_t from, size_t to,
                                         const TranslationContext& ctx) {
    size_t i = from;
    // Depth counts parentheses, so a SELECT nested inside them is passed over.
    for (int depth = 0; i < to; ++i) {
        if (t[i].IsOp("("))
            ++depth;
        else if (t[i].IsOp(")"))
            --depth;
        else if (depth == 0 && t[i].Is("select"))
            break;
    }
    if (i >= to)
        return {};
    ++i;
    if (i < to && (t[i].Is("distinct") || t[i].Is("all")))
        ++i;
    if (i < to && t[i].Is("top")) {
        // TOP (expr) skips past its parenthesis and TOP n skips the number; PERCENT and WITH TIES
        // may follow.
        i = t[i + 1].IsOp("(") ? MatchingParen(t, i + 1, to) + 1 : i + 2;
        if (i < to && t[i].Is("percent"))
            ++i;
        if (i + 1 < to && t[i].Is("with") && t[i + 1].Is("ties"))
            i += 2;
    }
    std::vector<SelectItem> types;
    size_t start = i;
    // i runs up to and including to, so the last item is closed at the end of the range.
    for (int depth = 0; i <= to; ++i) {
        // Only commas and closing keywords at depth 0 end an item, so commas inside function calls
        // stay within it.
        bool end = i == to || (depth == 0 && (t[i].IsOp(",") || EndsSelectList(t[i])));
        if (!end) {
            if (t[i].IsOp("("))
                ++depth;
            else if (t[i].IsOp(")"))
                --depth;
            else if (depth == 0 && t[i].IsOp("*") && (i == start || t[i - 1].IsOp(".")))
                return {}; // a star expands to columns we cannot count here
            continue;
        }
        // `name = expr` items assign an alias first.
        size_t a = start, b = AliasStart(t, start, i);
        bool aliased = b != i;
        // In `total = a + b` the alias is total, and the type is taken from a + b.
        if (b - a >= 3 && t[a].IsName() && t[a + 1].IsOp("=")) {
            a += 2;
            aliased = true;
        }
        // The flag is set only for unaliased items that are not plain column references, such as
        // `count(*)` or `1`.
        types.push_back({ExpressionType(t, a, b, ctx), !aliased && !IsColumnReference(t, a, b)});
        start = i + 1;
        // A closing keyword or the end of the range ends the list.
        if (i == to || !t[i].IsOp(","))
            break;
    }
    return types;
}

} // namespace zandolin::tds
