#pragma once
// The server's model of its databases: schemas, tables, views, columns, indexes, defaults and
// logins. SQLite holds the rows; this model holds what SQLite cannot: the SQL Server types and the
// catalog facts that sys.* and INFORMATION_SCHEMA show.

#include "SqlTypes.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

namespace zandolin::tds {

struct ColumnDef {
    std::string Name;
    SqlType Type;
    bool Nullable = true;
    bool Identity = false;
    int64_t Seed = 1, Increment = 1;
    std::optional<std::string> Default; // as the catalog shows it: ((0)), (getdate()), (N'abc')
    std::string DefaultName;
    int DefaultObjectId = 0;
    // A computed column's definition as sys.computed_columns shows it: ([Price]*[Qty]).
    std::optional<std::string> Computed;
    bool Persisted = false;
};

// A CHECK constraint, of a column or of the table. Rows are never checked against it here.
struct CheckDef {
    std::string Name;
    int ObjectId = 0;
    bool SystemNamed = false;
    std::string Column;      // empty for a constraint of the table
    std::string Definition;  // as sys.check_constraints shows it: ([Qty]>(0))
    bool NotTrusted = false; // added WITH NOCHECK: rows from before may break it
};

struct IndexColumn {
    std::string Name;
    bool Descending = false;
    bool Included = false;
};

struct IndexDef {
    std::string Name;
    int IndexId = 0;
    bool Unique = false, PrimaryKey = false, UniqueConstraint = false, Clustered = false;
    std::vector<IndexColumn> Columns;
    int ConstraintObjectId = 0; // primary key and unique constraints are objects of their own
};

// What ON DELETE / ON UPDATE do, numbered as sys.foreign_keys numbers them.
enum class ReferentialAction { NoAction = 0, Cascade = 1, SetNull = 2, SetDefault = 3 };

struct ForeignKeyDef {
    std::string Name;
    int ObjectId = 0; // a constraint is an object of its own
    bool SystemNamed = false;
    std::vector<std::string> Columns; // of the table that holds the key, in key order
    int ReferencedTableId = 0;
    std::vector<std::string> ReferencedColumns; // as declared in the referenced table, same order
    int KeyIndexId = 0;                         // the referenced table's unique index that matches
    ReferentialAction OnDelete = ReferentialAction::NoAction;
    ReferentialAction OnUpdate = ReferentialAction::NoAction;
};

struct GeneratorSpec; // Generator.h

// Rows of a generated table, produced when they are read.
struct GeneratorDef {
    uint64_t Rows = 0;
    std::shared_ptr<const GeneratorSpec> Spec;
};

// The table that keeps a tracked table's changes is this followed by the table's object id.
inline constexpr std::string_view ChangeTablePrefix = "zt_changes_";

struct TableDef {
    int ObjectId = 0;
    int SchemaId = 0;
    std::string Name;
    bool IsView = false;
    std::string ViewDefinition;
    std::vector<ColumnDef> Columns;
    std::vector<IndexDef> Indexes;
    std::vector<ForeignKeyDef> ForeignKeys;
    std::vector<CheckDef> Checks;
    std::optional<GeneratorDef> Generator;
    std::string CreateDate;
    // Set while Change Tracking is on for the table: CHANGE_TRACKING_MIN_VALID_VERSION(), the
    // version when it was enabled. Its changes are kept in ChangeTableName().
    std::optional<uint64_t> ChangeTrackingMinValid;

    std::string ChangeTableName() const;

    const ColumnDef* FindColumn(std::string_view name) const;
    int ColumnId(std::string_view name) const; // 1-based, 0 when missing
    const ColumnDef* IdentityColumn() const;
};

struct SchemaDef {
    int SchemaId = 0;
    std::string Name;
    bool Stored = false; // has a SQLite file (dbo and user schemas)
};

class Database {
public:
    Database(int id, std::string name, std::filesystem::path dir);

    int Id;
    std::string Name;
    std::filesystem::path Dir;
    std::string CreateDate;

    // Readers take the shared lock, DDL the exclusive one; Generation tells connections to reload.
    mutable std::shared_mutex Mutex;
    std::atomic<uint64_t> Generation{1};
    // The database's rowversion counter: every insert and update of a row with a timestamp column
    // takes the next value. `active`: the value belongs to a transaction still open until
    // ReleaseRowVersions, and MIN_ACTIVE_ROWVERSION() stays at or below it.
    uint64_t TakeRowVersion(bool active);
    void ReleaseRowVersions(const std::vector<uint64_t>& values);
    // @@DBTS: the last value taken.
    uint64_t LastRowVersion() const;
    // MIN_ACTIVE_ROWVERSION(): the lowest value of an open transaction, else the next value.
    uint64_t MinActiveRowVersion() const;

    // Change Tracking: every statement (or committed transaction) that changes a tracked table
    // takes the next version, active until it has committed.
    std::atomic<bool> ChangeTracking{false};
    uint64_t TakeChangeVersion();
    void ReleaseChangeVersion(uint64_t value);
    // CHANGE_TRACKING_CURRENT_VERSION(): the last version below which every change is committed.
    uint64_t CurrentChangeVersion() const;
    // The version a change that is only tried (and rolled back) carries: none is taken for it.
    uint64_t NextChangeVersion() const;

    std::vector<SchemaDef> Schemas;
    std::vector<std::shared_ptr<TableDef>> Tables; // in creation (object id) order

    const SchemaDef* FindSchema(std::string_view name) const;
    const SchemaDef* FindSchema(int id) const;
    std::shared_ptr<TableDef> FindTable(int schemaId, std::string_view name) const;
    std::shared_ptr<TableDef> FindTableById(int objectId) const;
    // A table whose foreign key refers to the table, other than the table itself.
    std::shared_ptr<TableDef> FindReferencingTable(int objectId) const;
    int NewObjectId();
    std::filesystem::path SchemaFile(int schemaId) const;
    void Changed() { ++Generation; }

private:
    int ObjectCounter = 0;
    mutable std::mutex RowVersionMutex;
    uint64_t RowVersion = 0x7D0; // starts where SQL Server's does
    std::multiset<uint64_t> ActiveRowVersions;
    uint64_t ChangeVersion = 0;
    std::multiset<uint64_t> ActiveChangeVersions;
};

struct LoginDef {
    std::string Name, Password, DefaultDatabase;
};

class ServerModel {
public:
    explicit ServerModel(std::filesystem::path dataDir);

    std::filesystem::path DataDir;
    std::string ServerName = "ZANDOLIN-TDS";
    // sys.objects (with sys.tables, sys.views) and sys.columns give their names in lower case, as
    // some servers that speak TDS do; INFORMATION_SCHEMA keeps the declared case.
    bool LowerCaseCatalogNames = false;
    // The same views give their names as text of code page 1252, every letter outside it as "?", as
    // other servers that speak TDS do.
    bool CodePageCatalogNames = false;

    Database* FindDatabase(std::string_view name);
    Database* FindDatabase(int id);
    Database& CreateDatabase(const std::string& name);
    std::vector<Database*> AllDatabases();

    void AddLogin(LoginDef login);
    std::optional<LoginDef> FindLogin(std::string_view name);
    bool HasLogins();
    LoginDef FirstLogin();

private:
    std::mutex Mutex;
    std::vector<std::unique_ptr<Database>> Databases;
    std::vector<LoginDef> Logins;
};

std::string NowText(); // local time as datetime text
// SQL Server's generated constraint names, e.g. PK__Orders__3213E83F0A1B2C3D.
std::string SystemConstraintName(const std::string& prefix, const std::string& table,
                                 const std::string& column, int objectId);

} // namespace zandolin::tds
