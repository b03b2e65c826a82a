/*
 * Implements the in-memory catalog: lookups over a database's schemas and tables, the row-version
 * and Change Tracking counters, and the server's list of databases and logins. The version
 * counters share one mutex inside Database, and every ServerModel method holds the model's own
 * mutex for its whole body. Names are matched case-insensitively with EqualsNoCase throughout. The
 * constructors build the fixed content: every database starts with its fixed and role schemas, and
 * every server starts with four system databases.
 */
#include "Catalog.h"

#include "Lexer.h"

#include <algorithm>
#include <ctime>
#include <fmt/format.h>

namespace zandolin::tds {

const ColumnDef* TableDef::FindColumn(std::string_view name) const {
    for (const auto& c : Columns)
        if (EqualsNoCase(c.Name, name))
            return &c;
    return nullptr;
}

// Returns the position in Columns plus one, giving 1-based ids; the first match wins.
int TableDef::ColumnId(std::string_view name) const {
    for (size_t i = 0; i < Columns.size(); ++i)
        if (EqualsNoCase(Columns[i].Name, name))
            return int(i) + 1;
    return 0;
}

const ColumnDef* TableDef::IdentityColumn() const {
    for (const auto& c : Columns)
        if (c.Identity)
            return &c;
    return nullptr;
}

std::string TableDef::ChangeTableName() const {
    return fmt::format("{}{}", ChangeTablePrefix, ObjectId);
}

uint64_t Database::TakeRowVersion(bool active) {
    std::lock_guard lock(RowVersionMutex);
    // Uses pre-increment. On a fresh database the counter is 0x7D0, so the first value taken is
    // 0x7D1.
    const uint64_t value = ++RowVersion;
    if (active)
        ActiveRowVersions.insert(value);
    return value;
}

void Database::ReleaseRowVersions(const std::vector<uint64_t>& values) {
    std::lock_guard lock(RowVersionMutex);
    for (const uint64_t value : values)
        if (auto it = ActiveRowVersions.find(value); it != ActiveRowVersions.end())
            ActiveRowVersions.erase(it);
}

uint64_t Database::LastRowVersion() const {
    std::lock_guard lock(RowVersionMutex);
    return RowVersion;
}

uint64_t Database::MinActiveRowVersion() const {
    std::lock_guard lock(RowVersionMutex);
    // With nothing open, this is one past the last value. After taking 0x7D1 and releasing it,
    // this gives 0x7D2.
    return ActiveRowVersions.empty() ? RowVersion + 1 : *ActiveRowVersions.begin();
}

uint64_t Database::TakeChangeVersion() {
    std::lock_guard lock(RowVersionMutex);
    const uint64_t value = ++ChangeVersion;
    ActiveChangeVersions.insert(value);
    return value;
}

void Database::ReleaseChangeVersion(uint64_t value) {
    std::lock_guard lock(RowVersionMutex);
    if (auto it = ActiveChangeVersions.find(value); it != ActiveChangeVersions.end())
        ActiveChangeVersions.erase(it);
}

// A reader that takes this as its mark and reads the changes above it next time misses none of a
// statement still writing.
uint64_t Database::CurrentChangeVersion() const {
    std::lock_guard lock(RowVersionMutex);
    // Example: versions 4 and 5 were taken and only 4 is still active. The result is 3, even
    // though 5 has committed. With none active, it is the last version taken.
    return ActiveChangeVersions.empty() ? ChangeVersion : *ActiveChangeVersions.begin() - 1;
}

uint64_t Database::NextChangeVersion() const {
    std::lock_guard lock(RowVersionMutex);
    // Only reads the counter and reserves nothing, so a later TakeChangeVersion gets this same
    // value.
    return ChangeVersion + 1;
}

Database::Database(int id, std::string name, std::filesystem::path dir)
    : Id(id), Name(std::move(name)), Dir(std::move(dir)), CreateDate(NowText()) {
    // The fixed schemas and role schemas every database has, in schema_id order.
    Schemas = {{1, "dbo", true}, {2, "guest", false}, {3, "INFORMATION_SCHEMA", false}, {4, "sys", false}};
    const char* roles[] = {"db_owner",      "db_accessadmin",    "db_securityadmin",
                           "db_ddladmin",   "db_backupoperator", "db_datareader",
                           "db_datawriter", "db_denydatareader", "db_denydatawriter"};
    // Parallel to roles, with one id per name, so both arrays must keep the same length and order.
    int roleIds[] = {16384, 16385, 16386, 16387, 16389, 16390, 16391, 16392, 16393};
    for (size_t i = 0; i < std::size(roles); ++i)
        Schemas.push_back({roleIds[i], roles[i], false});
}

const SchemaDef* Database::FindSchema(std::string_view name) const {
    for (const auto& s : Schemas)
        if (EqualsNoCase(s.Name, name))
            return &s;
    return nullptr;
}

const SchemaDef* Database::FindSchema(int id) const {
    for (const auto& s : Schemas)
        if (s.SchemaId == id)
            return &s;
    return nullptr;
}

std::shared_ptr<TableDef> Database::FindTable(int schemaId, std::string_view name) const {
    for (const auto& t : Tables)
        if (t->SchemaId == schemaId && EqualsNoCase(t->Name, name))
            return t;
    return nullptr;
}

std::shared_ptr<TableDef> Database::FindTableById(int objectId) const {
    for (const auto& t : Tables)
        if (t->ObjectId == objectId)
            return t;
    return nullptr;
}

std::shared_ptr<TableDef> Database::FindReferencingTable(int objectId) const {
    for (const auto& t : Tables)
        for (const auto& key : t->ForeignKeys)
            if (key.ReferencedTableId == objectId && t->ObjectId != objectId)
                return t;
    return nullptr;
}

int Database::NewObjectId() {
    // Spread like real object ids; unique because the step is coprime with the modulus.
    ++ObjectCounter;
    // The result lies between 100000000 and 1999999999, which fits in an int.
    return int(100000000 + (uint64_t(ObjectCounter) * 754435761ULL + Id * 7919ULL) % 1900000000ULL);
}

std::filesystem::path Database::SchemaFile(int schemaId) const {
    return Dir / fmt::format("schema{}.sqlite", schemaId);
}

ServerModel::ServerModel(std::filesystem::path dataDir) : DataDir(std::move(dataDir)) {
    // CreateDatabase numbers databases by their count, so these get ids 1 to 4 in this order, with
    // folders db1 to db4 under DataDir.
    for (const char* name : {"master", "tempdb", "model", "msdb"})
        CreateDatabase(name);
}

Database* ServerModel::FindDatabase(std::string_view name) {
    std::lock_guard lock(Mutex);
    for (auto& d : Databases)
        if (EqualsNoCase(d->Name, name))
            return d.get();
    return nullptr;
}

Database* ServerModel::FindDatabase(int id) {
    std::lock_guard lock(Mutex);
    for (auto& d : Databases)
        if (d->Id == id)
            return d.get();
    return nullptr;
}

Database& ServerModel::CreateDatabase(const std::string& name) {
    std::lock_guard lock(Mutex);
    // The id is one more than the count of databases, and its folder is created before the
    // Database is added.
    int id = int(Databases.size()) + 1;
    auto dir = DataDir / fmt::format("db{}", id);
    std::filesystem::create_directories(dir);
    Databases.push_back(std::make_unique<Database>(id, name, dir));
    return *Databases.back();
}

std::vector<Database*> ServerModel::AllDatabases() {
    std::lock_guard lock(Mutex);
    std::vector<Database*> out;
    for (auto& d : Databases)
        out.push_back(d.get());
    return out;
}

void ServerModel::AddLogin(LoginDef login) {
    std::lock_guard lock(Mutex);
    // A login with the same name, in any letter case, is replaced rather than duplicated, and the
    // new one goes to the end.
    Logins.erase(std::remove_if(Logins.begin(), Logins.end(),
                                [&](const LoginDef& l) { return EqualsNoCase(l.Name, login.Name); }),
                 Logins.end());
    Logins.push_back(std::move(login));
}

std::optional<LoginDef> ServerModel::FindLogin(std::string_view name) {
    std::lock_guard lock(Mutex);
    for (const auto& l : Logins)
        if (EqualsNoCase(l.Name, name))
            return l;
    return std::nullopt;
}

bool ServerModel::HasLogins() {
    std::lock_guard lock(Mutex);
    return !Logins.empty();
}

LoginDef ServerModel::FirstLogin() {
    std::lock_guard lock(Mutex);
    // With no logins, this gives a LoginDef whose fields are all empty.
    return Logins.empty() ? LoginDef{} : Logins.front();
}

std::string NowText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a caller-owned tm. The milliseconds are always written as .000.
    localtime_r(&now, &local);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.000", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

std::string SystemConstraintName(const std::string& prefix, const std::string& table,
                                 const std::string& column, int objectId) {
    // Table and column names are cut to nine characters. For example, prefix PK, table
    // OrderDetails and no column give PK__OrderDeta__ followed by 16 hex digits derived from the
    // object id.
    std::string name = prefix + "__" + table.substr(0, 9) + "__";
    if (!column.empty())
        name += column.substr(0, 9) + "__";
    return name + fmt::format("{:016X}", uint64_t(objectId) * 2654435761ULL);
}

} // namespace zandolin::tds
