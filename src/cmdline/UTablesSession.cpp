/*
 * Turns the tables= value into one schema and its patterns, picks the source tables they match,
 * checks a load_type= value and writes the [Load] section of a table-set session file.
 * ParseTableChoice's result feeds ChooseTables, and the names it chooses go, with a BatchLoadType
 * result, into WriteTablesSession. Matching ignores letter case, with * for any text and ? for one
 * character. Each check raises Exception with a message naming the entries at fault.
 */
#include "cmdline/UTablesSession.h"

#include "base/UException.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "session/USourceItemsOptions.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace zandolin {

namespace {

// BatchLoadType returns the first entry for a blank value, so Replace must stay first.
constexpr std::array<std::string_view, 4> LoadTypes = {"Replace", "Append", "Struct Only", "Refresh"};

// "schema.pattern" or "pattern": the schema is the text before the first dot.
std::pair<std::string, std::string> SplitSchema(const std::string& entry) {
    // Only the first dot splits, and both parts are trimmed: "dbo.a.b" gives schema "dbo" and
    // pattern "a.b".
    const size_t dot = entry.find('.');
    if (dot == std::string::npos)
        return {"", entry};
    return {Trim(entry.substr(0, dot)), Trim(entry.substr(dot + 1))};
}

} // namespace

TTableChoice ParseTableChoice(std::string_view value) {
    TStringList entries;
    entries.SetCommaText(value);
    TTableChoice choice;
    bool first = true;
    for (const std::string& entry : entries) {
        if (Trim(entry).empty())
            continue;
        auto [schema, pattern] = SplitSchema(Trim(entry));
        // An entry without a dot has an empty schema, so "a, dbo.b" raises because "" and "dbo"
        // differ; SameText lets "DBO.a, dbo.b" pass and keeps the first spelling.
        if (!first && !SameText(schema, choice.Schema))
            throw Exception(fmt::format("tables= takes the tables of one schema: \"{}\" and \"{}\" differ.",
                                        choice.Schema, schema));
        if (first)
            choice.Schema = schema;
        choice.Patterns.push_back(pattern);
        first = false;
    }
    // Reached when the value holds only blanks and commas.
    if (choice.Patterns.empty())
        throw Exception("tables= names no table: give *, schema.*, names or patterns.");
    return choice;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern.empty())
        return name.empty();
    // A star tries every remaining suffix of the name, the empty one included, so "*" matches ""
    // and "a*c" matches "abc" by skipping "b".
    if (pattern.front() == '*') {
        for (size_t skip = 0; skip <= name.size(); ++skip)
            if (MatchesPattern(name.substr(skip), pattern.substr(1)))
                return true;
        return false;
    }
    if (name.empty())
        return false;
    // ? takes any one character; otherwise the one-character slices go through SameText, so "T?b"
    // matches "tab".
    const bool same = pattern.front() == '?' || SameText(name.substr(0, 1), pattern.substr(0, 1));
    return same && MatchesPattern(name.substr(1), pattern.substr(1));
}

namespace {

bool MatchesAny(const TStringList& names, std::string_view pattern) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return MatchesPattern(name, pattern); });
}

// A view named where a table is expected would otherwise read as a typing mistake.
void RefuseViews(const std::vector<std::string>& unmatched, const TStringList& views,
                 std::string_view schema) {
    std::vector<std::string> named;
    for (const std::string& pattern : unmatched)
        if (MatchesAny(views, pattern))
            named.push_back(pattern);
    // Only patterns that matched no table reach this check, so a pattern matching both a table and
    // a view raises nothing.
    if (!named.empty())
        throw Exception(fmt::format(
            "tables=: {} of the schema {} names views, not tables. tables= copies tables; a view's rows go "
            "into a table through a query session (select * from {}.<view>), and copy_views= creates the "
            "batch's views as SQLite views.",
            fmt::join(named, ", "), schema, schema));
}

} // namespace

std::vector<std::string> ChooseTables(const TStringList& tables, const TTableChoice& choice,
                                      std::string_view schema, const TStringList& views) {
    std::vector<std::string> chosen;
    std::vector<std::string> unmatched;
    // A table is kept at the place of the first pattern that matches it: patterns "b*, *" over
    // tables a, b1 give b1, a.
    for (const std::string& pattern : choice.Patterns) {
        if (!MatchesAny(tables, pattern))
            unmatched.push_back(pattern);
        for (const std::string& table : tables)
            if (MatchesPattern(table, pattern) &&
                std::find(chosen.begin(), chosen.end(), table) == chosen.end())
                chosen.push_back(table);
    }
    // Views are checked before the general error so that a pattern naming a view gets the message
    // that explains views.
    RefuseViews(unmatched, views, schema);
    if (!unmatched.empty())
        throw Exception(fmt::format("tables=: no table of the schema {} matches {}.", schema,
                                    fmt::join(unmatched, ", ")));
    return chosen;
}

std::string BatchLoadType(std::string_view value) {
    // Blanks around the value are ignored and case does not matter: " append " returns "Append",
    // spelled as in LoadTypes.
    if (Trim(value).empty())
        return std::string(LoadTypes.front());
    for (std::string_view type : LoadTypes)
        if (SameText(Trim(value), type))
            return std::string(type);
    // An empty result is how callers learn that the value is none of the load types.
    return {};
}

void WriteTablesSession(const std::string& fileName, std::string_view schema,
                        const std::vector<std::string>& tables, std::string_view loadType, bool copyViews) {
    TStringList names;
    for (const std::string& table : tables)
        names.Add(table);
    {
        // The block ends ini and update before WriteListValue writes to the same file.
        TMyIniFile ini(fileName);
        TIniUpdate update(ini);
        ini.WriteString("Load", "ConvertType", "TableSetToTableSet");
        ini.WriteString("Load", "SourceType", "TableSet");
        ini.WriteString("Load", "DestType", "TableSet");
        ini.WriteString("Load", "SourceSchema", schema);
        ini.WriteString("Load", "LoadType", loadType);
        // CopyViews is written only when false, so a session that copies views has no such key.
        if (!copyViews)
            ini.WriteBool("Load", "CopyViews", false);
    }
    WriteListValue(fileName, "Load", "SelectedItems", names.CommaText());
}

} // namespace zandolin
