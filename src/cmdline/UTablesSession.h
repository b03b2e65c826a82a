#pragma once
// The batch session that tables= makes on the fly: the source tables of one schema chosen by names
// and patterns, each copied into a table of its own name with one load type, written as a ".ula"
// session file that the run then runs (and that save_session= keeps, to run again).

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TStringList;

// The value of tables=: names and patterns ("*" any text, "?" one character, in any letter case),
// separated by commas (names with blanks in double quotation marks), each optionally preceded by
// its schema and a dot. All name one schema; none names the default schema.
struct TTableChoice {
    std::string Schema; // empty: the source's default schema
    std::vector<std::string> Patterns;
};

// Raises naming the fault: an empty value, entries of more than one schema.
TTableChoice ParseTableChoice(std::string_view value);

// Whether the name matches the pattern, without regard to letter case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The tables (in their given order) that match any of the patterns. Raises naming each pattern that
// matches none of them.
std::vector<std::string> ChooseTables(const TStringList& tables, const TTableChoice& choice,
                                      std::string_view schema);

// The load types of a batch, as load_type= takes them in any letter case; empty when the value is
// none of them, the default (Replace) for an empty value.
std::string BatchLoadType(std::string_view value);
inline constexpr std::string_view BatchLoadTypes = "Replace, Append, Struct Only, Refresh";

// Writes the [Load] section of a batch session of the tables into the file.
void WriteTablesSession(const std::string& fileName, std::string_view schema,
                        const std::vector<std::string>& tables, std::string_view loadType,
                        bool copyViews = true);

} // namespace zandolin
