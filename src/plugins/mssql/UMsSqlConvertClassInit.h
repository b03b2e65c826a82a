#pragma once
// Makes the SQL Server classes of the conversion creatable by name: the writer, the table creator
// and the date format parser. Called once at start-up, before the first conversion factory is
// used; calling it again changes nothing.

namespace zandolin {

void RegisterMsSqlConvertClasses();

} // namespace zandolin
