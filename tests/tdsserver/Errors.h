#pragma once
// SQL Server's messages for what SQLite reports: the numbers, states, classes and texts that
// clients and tests rely on.

#include "Catalog.h"
#include "Tokens.h"

#include <string>

namespace zandolin::tds {

// The SQL Server error for a SQLite error message; `statement` is "INSERT", "UPDATE" ... for
// constraint texts. `abortBatch` tells whether the error ends the batch.
ServerMessage MessageFromSqlite(const std::string& sqliteMessage, Database& db, const std::string& statement,
                                bool& abortBatch);

} // namespace zandolin::tds
