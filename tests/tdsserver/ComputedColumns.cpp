/*
 * Works out how the catalog shows a computed column or CHECK expression and which type SQL Server
 * gives a computed column. DefinitionText rewrites a token range into the bracketed form the
 * catalog stores. ComputedColumnType lexes a definition and hands it to ExpressionTyper.
 * ExpressionTyper splits the expression at outer + and -, then at * / %, types each factor, and
 * folds the pieces left to right with Combine. Any part it cannot type raises
 * std::invalid_argument, which ComputedColumnType turns into an SqlError that names the
 * expression.
 */
#include "ComputedColumns.h"

#include "ResultSink.h"
#include "SelectItems.h"

#include <algorithm>
#include <fmt/format.h>

namespace zandolin::tds {

namespace {

// True for a name that MakeSqlType accepts, lowercased and with no arguments, such as decimal or
// int.
bool IsTypeName(const Tok& t) {
    return t.IsName() && MakeSqlType(LowerAscii(t.Value), {}).has_value();
}

// Names, numbers and keywords count as words; only operators do not, so DefinitionText puts blanks
// only between two word-like tokens.
bool IsWordLike(const Tok& t) {
    return t.Kind != TokKind::Op;
}

// Each token as the catalog writes it; the numbers of a type's arguments stay bare: decimal(10,2).
std::string CatalogToken(const Toks& s, size_t k, const TableDef& table, bool inTypeArguments) {
    const Tok& t = s[k];
    // A name followed by ( is a call, not a column, so it is not bracketed even when a column has
    // the same name.
    if (t.IsName() && table.FindColumn(t.Value) && !(k + 1 < s.size() && s[k + 1].IsOp("(")))
        return "[" + t.Value + "]";
    // A literal 2 becomes (2), except inside a type's arguments, so that decimal(10,2) keeps its
    // bare numbers.
    if (t.Kind == TokKind::Number && !inTypeArguments)
        return "(" + t.Text + ")";
    // A word that opens a call is lowercased: ROUND( becomes round(.
    if (t.Kind == TokKind::Word && k + 1 < s.size() && s[k + 1].IsOp("("))
        return LowerAscii(t.Text);
    return t.Text;
}

// Precision and scale of a number type as SQL Server's decimal arithmetic counts it.
struct Digits {
    int Precision, Scale;
};

// Types without an entry, such as float, real or the text types, give nullopt, so Combine does not
// apply the decimal rules to them.
std::optional<Digits> DigitsOf(const SqlType& t) {
    switch (t.Id) {
    case TypeId::Bit:
        return Digits{1, 0};
    case TypeId::TinyInt:
        return Digits{3, 0};
    case TypeId::SmallInt:
        return Digits{5, 0};
    case TypeId::Int:
        return Digits{10, 0};
    case TypeId::BigInt:
        return Digits{19, 0};
    case TypeId::SmallMoney:
        return Digits{10, 4};
    case TypeId::Money:
        return Digits{19, 4};
    case TypeId::Decimal:
    case TypeId::Numeric:
        return Digits{t.Precision, t.Scale};
    default:
        return std::nullopt;
    }
}

// Higher wins when two types meet, as SQL Server's data type precedence has it.
int Precedence(TypeId id) {
    // An index into this list is the rank, so Float ranks highest and Char lowest; any type not
    // listed ranks -1.
    static const TypeId order[] = {TypeId::Char,    TypeId::VarChar,    TypeId::NChar,    TypeId::NVarChar,
                                   TypeId::Bit,     TypeId::TinyInt,    TypeId::SmallInt, TypeId::Int,
                                   TypeId::BigInt,  TypeId::SmallMoney, TypeId::Money,    TypeId::Decimal,
                                   TypeId::Numeric, TypeId::Real,       TypeId::Float};
    const auto at = std::find(std::begin(order), std::end(order), id);
    return at == std::end(order) ? -1 : int(at - std::begin(order));
}

// Example for *: decimal(10,2)*decimal(10,2) gives p=21, s=4. Example for /:
// decimal(10,2)/decimal(5,0) gives s=max(6,8)=8 and p=8+0+8=16.
SqlType DecimalResult(Digits a, Digits b, char op) {
    int p = 0, s = 0;
    switch (op) {
    case '*':
        p = a.Precision + b.Precision + 1;
        s = a.Scale + b.Scale;
        break;
    case '/':
        s = std::max(6, a.Scale + b.Precision + 1);
        p = a.Precision - a.Scale + b.Scale + s;
        break;
    default: // + - %
        s = std::max(a.Scale, b.Scale);
        // Example: decimal(10,2)+int (10,0) gives s=2 and p=max(8,10)+2+1=13.
        p = std::max(a.Precision - a.Scale, b.Precision - b.Scale) + s + 1;
    }
    if (p > 38) { // the whole digits are kept, the fraction gives way down to 6 digits
        // Example: p=49, s=12 gives s=max(6, 38-37)=6 and p=38.
        s = std::max(std::min(s, 6), 38 - (p - s));
        p = 38;
    }
    return SqlType{TypeId::Decimal, 0, p, s};
}

// The result is nvarchar if either side is Unicode. Example: varchar(10)+nvarchar(20) gives
// nvarchar(30), and varchar(5000)+varchar(5000) exceeds 8000, so it gives varchar(max).
SqlType TextResult(const SqlType& a, const SqlType& b) {
    const bool wide = IsUnicodeType(a.Id) || IsUnicodeType(b.Id);
    const int limit = wide ? 4000 : 8000;
    const int length = a.IsMax() || b.IsMax() ? MaxLength : a.Length + b.Length;
    return SqlType{wide ? TypeId::NVarChar : TypeId::VarChar, length > limit ? MaxLength : length};
}

SqlType Combine(const SqlType& a, const SqlType& b, char op) {
    if (op == '+' && IsCharacterType(a.Id) && IsCharacterType(b.Id))
        return TextResult(a, b);
    // On equal rank, the left operand wins.
    const SqlType& higher = Precedence(a.Id) >= Precedence(b.Id) ? a : b;
    const auto da = DigitsOf(a), db = DigitsOf(b);
    // An int combined with a decimal also uses the decimal rules, through its own digits (10,0).
    if ((higher.Id == TypeId::Decimal || higher.Id == TypeId::Numeric) && da && db)
        return DecimalResult(*da, *db, op);
    // Both operands rank below bit here: either text types joined by an operator other than +, or
    // types that are not in the list.
    if (Precedence(higher.Id) < Precedence(TypeId::Bit))
        throw std::invalid_argument("arithmetic on texts");
    // bit+bit gives int.
    return higher.Id == TypeId::Bit ? SqlType{TypeId::Int} : higher;
}

class ExpressionTyper {
public:
    ExpressionTyper(const Toks& t, const TableDef& table, const TranslationContext& context)
        : T(t), Table(table), Context(context) {}

    // Operands joined by + - * / % at the outer level, taken left to right as SQL Server does for
    // one precedence; * / % bind first.
    SqlType Type(size_t a, size_t b) const {
        std::vector<std::pair<size_t, size_t>> terms;
        std::vector<char> ops;
        size_t start = a;
        // The test k > start keeps a sign at the start of a term from being read as a split, so a
        // - -b has the terms a and -b.
        for (size_t k = a, depth = 0; k < b; ++k) {
            if (T[k].IsOp("("))
                ++depth;
            else if (T[k].IsOp(")"))
                --depth;
            else if (depth == 0 && k > start && (T[k].IsOp("+") || T[k].IsOp("-"))) {
                terms.emplace_back(start, k);
                ops.push_back(T[k].Text[0]);
                start = k + 1;
            }
        }
        // Example: a + b*c - d gives the terms a, b*c and d with the operators + and -, folded as
        // ((a + b*c) - d).
        terms.emplace_back(start, b);
        SqlType type = Term(terms[0].first, terms[0].second);
        for (size_t n = 1; n < terms.size(); ++n)
            type = Combine(type, Term(terms[n].first, terms[n].second), ops[n - 1]);
        return type;
    }

private:
    SqlType Term(size_t a, size_t b) const {
        std::optional<SqlType> type;
        char op = 0;
        size_t start = a;
        // The loop runs one step past the range, to k == b, so the last factor is closed off. T[k]
        // is read only while k < b.
        for (size_t k = a, depth = 0; k <= b; ++k) {
            const bool split =
                k == b || (depth == 0 && k > start && (T[k].IsOp("*") || T[k].IsOp("/") || T[k].IsOp("%")));
            if (k < b && T[k].IsOp("("))
                ++depth;
            else if (k < b && T[k].IsOp(")"))
                --depth;
            if (!split)
                continue;
            const SqlType factor = Factor(start, k);
            type = type ? Combine(*type, factor, op) : factor;
            if (k < b)
                op = T[k].Text[0];
            start = k + 1;
        }
        return *type;
    }

    SqlType Factor(size_t a, size_t b) const {
        // A single name that is a column of the table takes that column's type.
        if (b - a == 1 && T[a].IsName())
            if (const ColumnDef* column = Table.FindColumn(T[a].Value))
                return column->Type;
        // Parentheses that enclose the whole factor are typed from what they contain.
        if (b - a >= 2 && T[a].IsOp("(") && MatchingParen(T, a, b) == b - 1)
            return Type(a + 1, b - 1);
        // A leading minus sign does not change the type.
        if (b - a >= 2 && T[a].IsOp("-"))
            return Factor(a + 1, b);
        if (b - a >= 3 && IsCallOfItsArgumentsType(a, b))
            return Type(a + 2, FirstArgumentEnd(a + 1, b - 1));
        // Anything else is typed as the only item of "select <factor>", which covers CAST and
        // other functions with their own types.
        Toks select = Lex("select");
        select.insert(select.end(), T.begin() + long(a), T.begin() + long(b));
        const std::vector<SelectItem> items = OuterSelectItems(select, 0, select.size(), Context);
        if (items.size() == 1 && items[0].Type)
            return *items[0].Type;
        throw std::invalid_argument(JoinTokens(T, a, b));
    }

    // Functions whose value has the type of their first argument.
    bool IsCallOfItsArgumentsType(size_t a, size_t b) const {
        static const char* names[] = {"upper",  "lower",    "ltrim", "rtrim",
                                      "isnull", "coalesce", "abs",   "round"};
        // The closing parenthesis must end the factor, so the call spans the whole factor range.
        return T[a].Kind == TokKind::Word && T[a + 1].IsOp("(") && MatchingParen(T, a + 1, b) == b - 1 &&
               std::any_of(std::begin(names), std::end(names), [&](const char* n) { return T[a].Is(n); });
    }

    // Returns the first comma at depth 0 after open, or close when there is a single argument.
    size_t FirstArgumentEnd(size_t open, size_t close) const {
        for (size_t k = open + 1, depth = 0; k < close; ++k) {
            if (T[k].IsOp("("))
                ++depth;
            else if (T[k].IsOp(")"))
                --depth;
            else if (depth == 0 && T[k].IsOp(","))
                return k;
        }
        return close;
    }

    const Toks& T;
    const TableDef& Table;
    const TranslationContext& Context;
};

} // namespace

std::string DefinitionText(const Toks& s, size_t a, size_t b, const TableDef& table) {
    // Enclosing parentheses are stripped before the text is built, so ((a+b)) and a+b both give
    // ([a]+[b]).
    while (b - a >= 2 && s[a].IsOp("(") && MatchingParen(s, a, b) == b - 1) {
        ++a;
        --b;
    }
    std::string text;
    size_t typeArgumentsEnd = 0;
    for (size_t k = a; k < b; ++k) {
        if (k + 1 < b && IsTypeName(s[k]) && s[k + 1].IsOp("("))
            typeArgumentsEnd = MatchingParen(s, k + 1, b);
        if (k > a && IsWordLike(s[k]) && IsWordLike(s[k - 1]))
            text += ' ';
        text += CatalogToken(s, k, table, k < typeArgumentsEnd);
    }
    return "(" + text + ")";
}

SqlType ComputedColumnType(const std::string& definition, const TableDef& table,
                           const TranslationContext& context) {
    const Toks t = Lex(definition);
    try {
        // std::invalid_argument comes either from Combine (text arithmetic) or from Factor, which
        // carries the text of the factor it could not type. Here it becomes error 50000, severity
        // 16.
        return ExpressionTyper(t, table, context).Type(0, t.size());
    } catch (const std::invalid_argument& part) {
        throw SqlError({50000, 1, 16,
                        fmt::format("The test server cannot tell the type of the computed column "
                                    "expression {} (at {}): cast it.",
                                    definition, part.what())});
    }
}

} // namespace zandolin::tds
