#pragma once
// Makes the SQL Server classes of the conversion creatable by name: the writer and the date format
// parser (the table creator belongs to the database layer's classes). Called once at start-up,
// before the first conversion factory is used; calling it again changes nothing.

namespace zandolin {

void RegisterMsSqlConvertClasses();

} // namespace zandolin
