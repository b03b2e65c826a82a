#pragma once
// A new SQLite database file, as the logon window creates it.

#include <string>
#include <string_view>

namespace zandolin {

// Creates an empty database file; with a password it is an encrypted file keyed by it. A file that
// exists already is left as it is.
void CreateSqliteFile(const std::string& fileName, std::string_view password);

} // namespace zandolin
