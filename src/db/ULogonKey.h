#pragma once
// The command-line keys of a logon, as data. A logon option reads its values through its table of
// keys, and the command line learns every name it accepts from the same tables (a name in none of
// them is refused), as --help lists them: a key added to a table is read, known and listed at once.

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TStringList;

struct TLogonKey {
    std::string_view Name;      // "mssql_server"
    std::string_view ShortName; // read when Name is missing or empty ("server"); may be empty
    std::string_view Help;      // what the key sets, for --help; "\n" starts a further line
    // A password: also read from NAME_file= and the environment, "-" asks on the terminal.
    bool Secret = false;
};

using TLogonKeys = std::vector<TLogonKey>;

// The trimmed value of key.Name, or of key.ShortName when that one is missing or empty.
std::string LogonKeyValue(const TStringList& params, const TLogonKey& key);

} // namespace zandolin
