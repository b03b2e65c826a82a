#pragma once
// The catalog views (sys.*, INFORMATION_SCHEMA.*, master.dbo.sysdatabases) as temporary SQLite
// tables of each connection, filled from the server model whenever it changed.

#include "Catalog.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace zandolin::tds {

struct CatalogColumn {
    std::string Name;
    SqlType Type;
    bool Nullable = true;
};

struct CatalogView {
    std::string TempName; // sys_objects, INFORMATION_SCHEMA_COLUMNS, master_sysdatabases ...
    std::vector<CatalogColumn> Columns;
};

// The temporary table that stands for schema.name ("sys", "objects"), if there is one.
std::optional<std::string> CatalogTableFor(std::string_view schema, std::string_view name);
const CatalogView* FindCatalogView(std::string_view tempName);

// Recreates and fills every catalog table of the connection for the current database.
void MaterializeCatalog(sqlite3* db, ServerModel& server, Database& current);

} // namespace zandolin::tds
