#pragma once
// The T-SQL built-in functions that SQLite lacks, registered on every connection: dates, text
// helpers, and the catalog functions (object_id, COLUMNPROPERTY, db_name ...).

#include "Catalog.h"

#include <cstdint>
#include <string>

struct sqlite3;

namespace zandolin::tds {

// What the catalog functions ask of the session they run in.
class FunctionHost {
public:
    virtual ~FunctionHost() = default;
    virtual ServerModel& Server() = 0;
    virtual Database& CurrentDatabase() = 0;
    virtual std::string LoginName() const = 0;
    virtual std::string HostName() const = 0;
    virtual std::string AppName() const = 0;
    // The rowversion of a row the running statement writes (the current database's counter).
    virtual uint64_t NextRowVersion() = 0;
    // The Change Tracking version of the changes the running statement makes.
    virtual uint64_t ChangeVersion() = 0;
};

void RegisterFunctions(sqlite3* db, FunctionHost& host);

// Resolves 'name', 'schema.name' or 'db.schema.name' the way object_id() does (default schema dbo).
std::shared_ptr<TableDef> ResolveObject(Database& db, const std::string& name);

} // namespace zandolin::tds
