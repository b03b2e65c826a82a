/*
 * Maps between the texts that name a database kind: free-form type or provider texts, type words,
 * abbreviations, provider names and class names. It also builds the connection description and the
 * parameter names of generated statements. Each table lookup falls back to returning its input
 * when nothing matches, so an unknown kind travels on unchanged.
 */
#include "db/UDBUtil.h"

#include "base/UStrUtil.h"

#include <array>
#include <cctype>
#include <utility>

namespace zandolin {
namespace {

// Looks a text up in a table of exact pairs; an unknown text maps to itself.
template <std::size_t N>
std::string MapExactly(const std::array<std::pair<std::string_view, std::string_view>, N>& table,
                       std::string_view text) {
    // Linear scan in table order; the first exact, case-sensitive match wins.
    for (const auto& [from, to] : table)
        if (text == from)
            return std::string(to);
    return std::string(text);
}

// Characters that may stand in a ":name" parameter token of every database; UTF-8 letters stay.
bool IsParamNameChar(unsigned char c) {
    // Bytes of 0x80 and above are kept so multi-byte UTF-8 letters survive, and isalnum is reached
    // only for ASCII bytes.
    return c >= 0x80 || std::isalnum(c) || c == '_';
}

} // namespace

std::string GetDBTypeName(std::string_view text) {
    // Order matters: the first substring found wins.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kinds{{
        {"postgres", "Postgres"},
        {"sql server", "MsSql"},
        {"mysql", "Mysql"},
        {"sqlite", "Sqlite"},
        {"dbf", "DBF"},
    }};
    // Matching is case-insensitive and by substring, so "Microsoft SQL Server" and "PostgreSQL"
    // both find their word; the first table entry that occurs wins.
    std::string lower = LowerCase(text);
    for (const auto& [part, word] : kinds)
        if (lower.find(part) != std::string::npos)
            return std::string(word);
    return std::string(text);
}

std::string GetProviderName(std::string_view typeWord) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> providers{{
        {"MsSql", "SQL Server"},
        {"Mysql", "MySQL"},
        {"Postgres", "PostgreSQL"},
        {"Sqlite", "SQLite"},
    }};
    return MapExactly(providers, typeWord);
}

std::string ExpandDBTypeAbbreviation(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> abbreviations{{
        {"My", "Mysql"},
        {"Ora", "Oracle"},
        {"PG", "Postgres"},
        {"Sql", "MsSql"},
        {"Mdb", "Access"},
    }};
    return MapExactly(abbreviations, text);
}

std::string GetDBClassName(std::string_view text, std::string_view role) {
    std::string typeWord = GetDBTypeName(text);
    // ("Sqlite", "TableCreator") -> "USqliteTableCreator.TSqliteTableCreator"; the text is first
    // reduced to its type word.
    return "U" + typeWord + std::string(role) + ".T" + typeWord + std::string(role);
}

std::string GetProviderClassName(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> components{{
        {"Postgres", "PostgreSQL"},
        {"Mysql", "MySQL"},
        {"MsSql", "SQLServer"},
        {"Sqlite", "SQLite"},
        {"DBF", "DBF"},
    }};
    // Two lookups: the text to its type word, then that word to the component's stem; an unknown
    // kind keeps its own text as the stem.
    std::string word = MapExactly(components, GetDBTypeName(text));
    return word + "UniProvider.T" + word + "UniProvider";
}

std::string MakeConnectionDescription(std::string_view user, std::string_view server, int port,
                                      std::string_view database) {
    std::string description;
    if (!user.empty())
        description.append(user).append("@");
    if (!server.empty())
        description.append(server).append(":");
    // A port of 0 counts as unset.
    if (port != 0)
        description.append(std::to_string(port)).append(":");
    if (!database.empty())
        description.append(database);
    // Only a trailing ":" goes: ("", "host", 0, "") builds "host:" and returns "host", while
    // ("sa", "", 0, "") keeps "sa@".
    return DropTrailingChar(description, ':');
}

std::string MakeParamName(std::string_view columnName) {
    // Only the part before the first "/" names the parameter; without a "/" the whole column name
    // is used.
    std::string_view name = columnName.substr(0, columnName.find('/'));
    std::string cleaned;
    cleaned.reserve(name.size());
    for (char c : name) {
        // Line breaks are dropped rather than replaced by "_".
        if (c == '\r' || c == '\n')
            continue;
        cleaned += IsParamNameChar(static_cast<unsigned char>(c)) ? c : '_';
    }
    // "p_" plus the cleaned name is cut to its first 28 characters before "_0" is appended, so the
    // name never exceeds 30: "Order Date" gives "p_Order_Date_0".
    return std::string(Utf8Left("p_" + cleaned, 28)) + "_0";
}

} // namespace zandolin
