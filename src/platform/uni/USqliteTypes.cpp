/*
 * Maps SQLite column declarations and value storage classes to field kinds. ParseSqliteDeclType
 * splits a declared type into a name with its blanks normalised and the optional size and scale in
 * brackets. SqliteDeclaredKind compares that name against a fixed table with SameText. For names
 * not in the table, it falls back to substring rules on the lowercased name. Both that path and
 * SqliteValueKind pass the result through Widen, so text kinds become wide only when useUnicode is
 * set.
 */
#include "platform/uni/USqliteTypes.h"

#include "platform/uni/USqlText.h"

#include <array>
#include <charconv>
#include <sqlite3.h>

namespace zandolin {

namespace {

struct TNamedKind {
    std::string_view Name;
    TFieldType Kind;
};

// Type names as the program's own tables and other tools write them.
constexpr std::array<TNamedKind, 48> KnownTypes = {{
    {"integer", ftInteger},
    {"int", ftInteger},
    {"mediumint", ftInteger},
    {"bigint", ftLargeint},
    {"int8", ftLargeint},
    {"unsigned big int", ftLargeint},
    {"smallint", ftSmallint},
    {"int2", ftSmallint},
    {"tinyint", ftSmallint},
    {"boolean", ftBoolean},
    {"bool", ftBoolean},
    {"bit", ftBoolean},
    {"real", ftFloat},
    {"float", ftFloat},
    {"double", ftFloat},
    {"double precision", ftFloat},
    {"numeric", ftBCD},
    {"decimal", ftBCD},
    // the program's declared type for decimals of more digits than a number keeps (no affinity)
    {"decimal blob", ftFMTBcd},
    {"number", ftBCD},
    {"money", ftCurrency},
    {"smallmoney", ftCurrency},
    {"currency", ftCurrency},
    {"date", ftDate},
    {"time", ftTime},
    {"datetime", ftDateTime},
    {"smalldatetime", ftDateTime},
    {"timestamp", ftTimeStamp},
    {"datetime2", ftTimeStamp},
    {"datetimeoffset", ftTimeStampOffset},
    {"char", ftString},
    {"character", ftString},
    {"varchar", ftString},
    {"varchar2", ftString},
    {"varying character", ftString},
    {"nchar", ftWideString},
    {"native character", ftWideString},
    {"nvarchar", ftWideString},
    {"nvarchar2", ftWideString},
    {"text", ftMemo},
    {"clob", ftMemo},
    {"ntext", ftWideMemo},
    {"nclob", ftWideMemo},
    {"blob", ftBlob},
    {"image", ftBlob},
    {"binary", ftBytes},
    {"varbinary", ftVarBytes},
    {"bit varying", ftVarBytes},
}};

// `lower` must already be lowercased, because find compares case-sensitively. AffinityKind passes
// the output of LowerCase.
bool Contains(const std::string& lower, std::string_view part) {
    return lower.find(part) != std::string::npos;
}

// SQLite's own affinity rules, for names the table does not know.
TFieldType AffinityKind(const TSqliteDeclType& declared) {
    std::string lower = LowerCase(declared.Name);
    // The order of the tests decides overlapping names. "floating point" contains "int" (in
    // "point"), so it becomes ftLargeint before the float test is ever reached.
    if (Contains(lower, "int"))
        return ftLargeint;
    // A text-like name with a bracketed size gives ftString, and one without a size gives ftMemo:
    // "mytext(40)" gives ftString, while "mytext" gives ftMemo.
    if (Contains(lower, "char") || Contains(lower, "clob") || Contains(lower, "text"))
        return declared.HasSize ? ftString : ftMemo;
    if (Contains(lower, "blob"))
        return ftBlob;
    if (Contains(lower, "real") || Contains(lower, "floa") || Contains(lower, "doub"))
        return ftFloat;
    return ftString; // numeric affinity of an unknown name: its values may be any text
}

// Only ftString and ftMemo change, and only when useUnicode is set. Every other kind passes
// through unchanged.
TFieldType Widen(TFieldType kind, bool useUnicode) {
    if (!useUnicode)
        return kind;
    if (kind == ftString)
        return ftWideString;
    if (kind == ftMemo)
        return ftWideMemo;
    return kind;
}

// `found` is true only when the whole trimmed text converts. "18" gives 18; "18x", "", "+5" and
// values out of int range all give 0 with found false.
int ReadNumber(std::string_view text, bool& found) {
    text = TrimView(text);
    int value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    found = result.ec == std::errc() && result.ptr == text.data() + text.size();
    return found ? value : 0;
}

} // namespace

TSqliteDeclType ParseSqliteDeclType(std::string_view declared) {
    TSqliteDeclType type;
    // With no '(', open is npos, so substr(0, npos) takes the whole text as the name.
    size_t open = declared.find('(');
    type.Name = std::string(TrimView(declared.substr(0, open)));
    // Inner blanks of multi-word names are normalised so "double  precision" is still known.
    std::string name;
    // Collapses runs of spaces into one; other blank characters are kept. Leading and trailing
    // blanks were already trimmed above.
    for (char c : type.Name)
        if (!(c == ' ' && !name.empty() && name.back() == ' '))
            name += c;
    type.Name = name;
    if (open == std::string_view::npos)
        return type;
    size_t close = declared.find(')', open);
    // If ')' is missing, close is npos and everything after '(' is read as the contents.
    std::string_view inside =
        declared.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
    // For "numeric(18, 2)" the contents are "18, 2": Size is read from "18" and Scale from " 2",
    // which is trimmed to 2. Without a comma, substr(0, npos) gives Size only, and HasScale stays
    // false.
    size_t comma = inside.find(',');
    type.Size = ReadNumber(inside.substr(0, comma), type.HasSize);
    if (comma != std::string_view::npos)
        type.Scale = ReadNumber(inside.substr(comma + 1), type.HasScale);
    return type;
}

TFieldType SqliteDeclaredKind(const TSqliteDeclType& declared, bool useUnicode) {
    // The table is searched before the affinity rules, so "decimal blob" gives ftFMTBcd rather
    // than the ftBlob its "blob" substring would give.
    for (const TNamedKind& known : KnownTypes)
        if (SameText(known.Name, declared.Name))
            return Widen(known.Kind, useUnicode);
    return Widen(AffinityKind(declared), useUnicode);
}

TFieldType SqliteValueKind(int sqliteType, bool useUnicode) {
    // SQLITE_TEXT, SQLITE_NULL and any other code fall to the default, which gives the (possibly
    // widened) string kind.
    switch (sqliteType) {
    case SQLITE_INTEGER:
        return ftLargeint;
    case SQLITE_FLOAT:
        return ftFloat;
    case SQLITE_BLOB:
        return ftBlob;
    default:
        return Widen(ftString, useUnicode);
    }
}

} // namespace zandolin
