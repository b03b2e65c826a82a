#pragma once
// Makes the SQLite classes of the database layer creatable by name: the provider, the logon
// option, the table creator, the dialect helper and the dictionary. Called once at start-up,
// before the first per-database factory is built; calling it again changes nothing.

namespace zandolin {

void RegisterSqliteDBClasses();

} // namespace zandolin
