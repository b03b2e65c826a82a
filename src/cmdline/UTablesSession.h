#pragma once
// The batch session that tables= makes on the fly: the source tables of one schema chosen by names
// and patterns, each copied into a table of its own name with one load type, written as a ".ula"
// session file that the run then runs (and that save_session= keeps, to run again).

#include "base/UStringList.h"

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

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

// The tables that match the patterns, in the order of the patterns (the tables of one pattern in
// their given order), each once. Raises naming each pattern that matches none of them, and saying
// so when such a pattern names views.
std::vector<std::string> ChooseTables(const TStringList& tables, const TTableChoice& choice,
                                      std::string_view schema, const TStringList& views = {});

// The load types of a batch, as load_type= takes them in any letter case; empty when the value is
// none of them, the default (Replace) for an empty value.
std::string BatchLoadType(std::string_view value);
inline constexpr std::string_view BatchLoadTypes = "Replace, Append, Struct Only, Refresh";

// Writes the [Load] section of a batch session of the tables into the file.
void WriteTablesSession(const std::string& fileName, std::string_view schema,
                        const std::vector<std::string>& tables, std::string_view loadType,
                        bool copyViews = true);

} // namespace zandolin
