// Change Tracking as SQL Server documents it: ALTER DATABASE ... SET CHANGE_TRACKING = ON|OFF,
// ALTER TABLE ... ENABLE|DISABLE CHANGE_TRACKING, CHANGETABLE(CHANGES table, last_version),
// CHANGE_TRACKING_CURRENT_VERSION() and CHANGE_TRACKING_MIN_VALID_VERSION(object_id).
//
// A tracked table's last change of each primary key is kept in a table of its own schema file
// (zt_changes_<object id>: version, version of the insert, operation, the key's columns), written
// by triggers. Every statement that changes tracked rows takes one version, and a committed
// transaction one for all its changes; the current version stays below every version still
// writing, so a reader that takes it as its mark misses nothing. Versions are never cleaned up
// after a retention period; disabling and enabling a table's tracking moves its minimum valid
// version up to the current one, as on SQL Server.

#include "DdlParsing.h"
#include "Errors.h"
#include "Session.h"

#include <fmt/format.h>

namespace zandolin::tds {

using namespace ddl;

namespace {

std::vector<const ColumnDef*> PrimaryKeyColumns(const TableDef& table) {
    std::vector<const ColumnDef*> key;
    for (const IndexDef& index : table.Indexes)
        if (index.PrimaryKey)
            for (const IndexColumn& column : index.Columns)
                if (const ColumnDef* def = table.FindColumn(column.Name))
                    key.push_back(def);
    return key;
}

// "prefix.k1, prefix.k2" of the key's columns.
std::string KeyList(const std::vector<const ColumnDef*>& key, std::string_view prefix) {
    std::string list;
    for (const ColumnDef* column : key)
        list += fmt::format("{}{}{}", list.empty() ? "" : ", ", prefix, QuoteSqliteName(column->Name));
    return list;
}

// "OLD.k1 IS NEW.k1 AND ..."
std::string SameKey(const std::vector<const ColumnDef*>& key) {
    std::string same;
    for (const ColumnDef* column : key)
        same +=
            fmt::format("{0}OLD.{1} IS NEW.{1}", same.empty() ? "" : " AND ", QuoteSqliteName(column->Name));
    return same;
}

// Records the change of one key: an insert starts the key's life (its creation version), an update
// keeps it, a delete marks it.
std::string RecordChange(const std::string& changes, const std::vector<const ColumnDef*>& key,
                         std::string_view keyOf, std::string_view creation, std::string_view operation,
                         std::string_view when) {
    return fmt::format(
        "INSERT INTO {0} (SYS_CHANGE_VERSION, SYS_CHANGE_CREATION_VERSION, zt_operation, {1}) SELECT "
        "zt_change_version(), {2}, {3}, {4} WHERE {5} ON CONFLICT ({1}) DO UPDATE SET SYS_CHANGE_VERSION = "
        "excluded.SYS_CHANGE_VERSION, SYS_CHANGE_CREATION_VERSION = "
        "coalesce(excluded.SYS_CHANGE_CREATION_VERSION, "
        "SYS_CHANGE_CREATION_VERSION), zt_operation = excluded.zt_operation;",
        changes, KeyList(key, ""), creation, operation, KeyList(key, keyOf), when);
}

SqlError ChangeTrackingError(int number, std::string text) {
    return SqlError({number, 1, 16, std::move(text)});
}

} // namespace

uint64_t Session::ChangeVersion() {
    // A change tried inside an open transaction is rolled back at once: it takes no version.
    if (TakenRowVersions)
        return Current->NextChangeVersion();
    if (!StatementChangeVersion.Db) {
        StatementChangeVersion.Db = Current;
        StatementChangeVersion.Value = Current->TakeChangeVersion();
    }
    return StatementChangeVersion.Value;
}

// After the statement's changes are committed (or rolled back).
void Session::ReleaseChangeVersion() noexcept {
    if (StatementChangeVersion.Db)
        StatementChangeVersion.Db->ReleaseChangeVersion(StatementChangeVersion.Value);
    StatementChangeVersion = {};
}

std::string Session::ChangeTable(const std::string& schemaName, const std::string& tableName,
                                 const std::string& lastVersion) const {
    std::shared_lock lock(Current->Mutex);
    const SchemaDef* schema = Current->FindSchema(schemaName);
    auto table = schema ? Current->FindTable(schema->SchemaId, tableName) : nullptr;
    if (!table)
        throw InvalidObject(schemaName == "dbo" ? tableName : schemaName + "." + tableName);
    if (!table->ChangeTrackingMinValid)
        throw ChangeTrackingError(22105, fmt::format("Change tracking is not enabled on table '{}.{}'.",
                                                     schema->Name, table->Name));
    const std::string since = "coalesce((" + lastVersion + "), -1)";
    return fmt::format(
        "(SELECT zt_c.SYS_CHANGE_VERSION AS SYS_CHANGE_VERSION, zt_c.SYS_CHANGE_CREATION_VERSION "
        "AS SYS_CHANGE_CREATION_VERSION, CASE WHEN zt_c.zt_operation = 'D' THEN 'D' WHEN "
        "zt_c.SYS_CHANGE_CREATION_VERSION > {0} THEN 'I' ELSE 'U' END AS SYS_CHANGE_OPERATION, "
        "NULL AS SYS_CHANGE_COLUMNS, NULL AS SYS_CHANGE_CONTEXT, {1} FROM {2}.{3} AS zt_c WHERE "
        "zt_c.SYS_CHANGE_VERSION > {0})",
        since, KeyList(PrimaryKeyColumns(*table), "zt_c."), QuoteSqliteName(schema->Name),
        QuoteSqliteName(table->ChangeTableName()));
}

// ALTER DATABASE name|CURRENT SET option: CHANGE_TRACKING = ON [(...)] | OFF is kept; the
// isolation options are taken as the server already reads (row versioning).
void Session::RunAlterDatabase(const Toks& s, ResultSink& sink) {
    size_t i = 2;
    if (i >= s.size())
        throw SyntaxErrorNear(s.back().Text);
    Database* db = s[i].Is("current") ? Current : ServerRef.FindDatabase(s[i].Value);
    if (!db)
        throw SqlError({911, 1, 16,
                        fmt::format("Database '{}' does not exist. Make sure that the name is entered "
                                    "correctly.",
                                    s[i].Value)});
    ++i;
    if (i + 3 >= s.size() || !s[i].Is("set") || !s[i + 2].IsOp("="))
        throw SyntaxErrorNear(s[std::min(i, s.size() - 1)].Text);
    const Tok& option = s[i + 1];
    const bool on = s[i + 3].Is("on");
    if (option.Is("change_tracking")) {
        std::shared_lock lock(db->Mutex);
        if (on && db->ChangeTracking)
            throw ChangeTrackingError(
                5088, fmt::format("Change tracking is already enabled for database '{}'.", db->Name));
        if (!on)
            for (const auto& table : db->Tables)
                if (table->ChangeTrackingMinValid)
                    throw ChangeTrackingError(
                        22115,
                        fmt::format("Change tracking is enabled for one or more tables in database '{}'. "
                                    "Disable change tracking on each table before disabling it for "
                                    "the database.",
                                    db->Name));
        db->ChangeTracking = on;
    } else if (!option.Is("allow_snapshot_isolation") && !option.Is("read_committed_snapshot")) {
        throw SyntaxErrorNear(option.Text);
    }
    sink.StatementDone(DoneFinal, CmdNone, 0);
}

// ALTER TABLE t ENABLE CHANGE_TRACKING [WITH (TRACK_COLUMNS_UPDATED = ON|OFF)] | DISABLE CHANGE_TRACKING
void Session::AlterChangeTracking(const std::shared_ptr<TableDef>& table, const std::string& schema,
                                  bool enable, ResultSink& sink) {
    const std::string name = schema + "." + table->Name;
    std::vector<const ColumnDef*> key;
    {
        std::shared_lock lock(Current->Mutex);
        if (enable && !Current->ChangeTracking)
            throw ChangeTrackingError(4997,
                                      fmt::format("Cannot enable change tracking on table '{}'. Change "
                                                  "tracking must be enabled on the database '{}' first.",
                                                  name, Current->Name));
        if (enable && table->ChangeTrackingMinValid)
            throw ChangeTrackingError(
                4996, fmt::format("Change tracking is already enabled for table '{}'.", name));
        if (!enable && !table->ChangeTrackingMinValid)
            throw ChangeTrackingError(4998,
                                      fmt::format("Change tracking is not enabled on table '{}'.", name));
        key = PrimaryKeyColumns(*table);
        if (enable && (key.empty() || table->Generator || table->IsView))
            throw ChangeTrackingError(4997,
                                      fmt::format("Cannot enable change tracking on table '{}'. Change "
                                                  "tracking requires a primary key on the table. Create a "
                                                  "primary key on the table before enabling change "
                                                  "tracking.",
                                                  name));
    }
    Refresh(false);
    const std::string changes = QuoteSqliteName(table->ChangeTableName());
    const std::string inSchema = QuoteSqliteName(schema) + ".";
    if (!enable) {
        for (const char* trigger : {"insert", "update", "delete"})
            Exec(fmt::format("DROP TRIGGER IF EXISTS {}\"zt_ct_{}_{}\"", inSchema, trigger, table->ObjectId));
        Exec(fmt::format("DROP TABLE IF EXISTS {}{}", inSchema, changes));
        std::unique_lock lock(Current->Mutex);
        table->ChangeTrackingMinValid.reset();
        Current->Changed();
        return sink.StatementDone(DoneFinal, CmdNone, 0);
    }
    std::string keyColumns, updated;
    for (const ColumnDef* column : key)
        keyColumns += fmt::format(", {} {}{}", QuoteSqliteName(column->Name), StorageType(column->Type),
                                  IsCharStorage(column->Type) ? " COLLATE NOCASE" : "");
    for (const ColumnDef& column : table->Columns)
        if (column.Type.Id != TypeId::Timestamp) // its stamp is no change of its own
            updated += (updated.empty() ? "" : ", ") + QuoteSqliteName(column.Name);
    const std::string local = QuoteSqliteName(table->Name);
    const std::string keyNotNull = fmt::format("NEW.{} IS NOT NULL", QuoteSqliteName(key.front()->Name));
    Exec(fmt::format("CREATE TABLE {}{} (SYS_CHANGE_VERSION INTEGER NOT NULL, SYS_CHANGE_CREATION_VERSION "
                     "INTEGER, zt_operation TEXT NOT NULL{}, PRIMARY KEY ({}))",
                     inSchema, changes, keyColumns, KeyList(key, "")));
    // An identity key is filled in by an update right after the insert: the insert is recorded then.
    Exec(fmt::format("CREATE TRIGGER {}\"zt_ct_insert_{}\" AFTER INSERT ON {} BEGIN {} END", inSchema,
                     table->ObjectId, local,
                     RecordChange(changes, key, "NEW.", "zt_change_version()", "'I'", keyNotNull)));
    // A new key is the delete of the old one and the insert of the new, as SQL Server records it.
    Exec(fmt::format(
        "CREATE TRIGGER {}\"zt_ct_update_{}\" AFTER UPDATE OF {} ON {} BEGIN {} {} END", inSchema,
        table->ObjectId, updated, local,
        RecordChange(
            changes, key, "OLD.", "NULL", "'D'",
            fmt::format("OLD.{} IS NOT NULL AND NOT ({})", QuoteSqliteName(key.front()->Name), SameKey(key))),
        RecordChange(changes, key, "NEW.",
                     fmt::format("CASE WHEN {} THEN NULL ELSE zt_change_version() END", SameKey(key)),
                     fmt::format("CASE WHEN {} THEN 'U' ELSE 'I' END", SameKey(key)), keyNotNull)));
    Exec(fmt::format("CREATE TRIGGER {}\"zt_ct_delete_{}\" AFTER DELETE ON {} BEGIN {} END", inSchema,
                     table->ObjectId, local, RecordChange(changes, key, "OLD.", "NULL", "'D'", "true")));
    std::unique_lock lock(Current->Mutex);
    table->ChangeTrackingMinValid = Current->CurrentChangeVersion();
    Current->Changed();
    sink.StatementDone(DoneFinal, CmdNone, 0);
}

} // namespace zandolin::tds
