/*
 * Creates missing destination tables through one create command that is built on first use. A
 * table source is recreated from the source database's description of it. Any other source has its
 * structure fetched and its columns mapped to destination types. Create sets a pending flag that
 * CreateIndexes consumes, so indexes are built at most once per created table and only after a
 * creation that returned. Every operation that reaches the command needs the destination factory.
 */
#include "session/UNewDestTable.h"

#include "base/UException.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "engine/UTableStruct.h"
#include "schema/UCreateDestTableCommand.h"
#include "schema/UTableCreator.h"
#include "session/USourceOptions.h"
#include "session/UTableSourceOptions.h"

namespace zandolin {

namespace {

std::string ProviderName(TDBObjectFactory* factory) {
    // A missing factory or dictionary gives an empty provider name rather than an error.
    TDBDictionary* dictionary = factory ? factory->GetDictionary() : nullptr;
    return dictionary ? dictionary->GetConnectionProviderName() : std::string();
}

} // namespace

// A session without a source schema reads the table in the login's default schema; its description
// is read there too.
std::string TNewDestTable::SourceSchema(const TTableSourceOptions& table) const {
    TDBDictionary* dictionary = SourceFactory ? SourceFactory->GetDictionary() : nullptr;
    // A non-blank schema is used as it is; with no source dictionary, a blank schema is passed on
    // unchanged.
    if (!Trim(table.GetSchema()).empty() || dictionary == nullptr)
        return table.GetSchema();
    return dictionary->GetDefaultSchema();
}

TNewDestTable::TNewDestTable(TDBObjectFactory* destFactory, TDBObjectFactory* sourceFactory)
    : DestFactory(destFactory), SourceFactory(sourceFactory) {}

TNewDestTable::~TNewDestTable() = default;

TCreateDestTableCommand& TNewDestTable::Command() {
    // Checked on every call, before the command is built.
    if (DestFactory == nullptr)
        throw Exception("TNewDestTable: no target database to create tables in");
    // Built once and reused; the keep flags are pushed to it on each Create, so setter calls made
    // later take effect with the next table.
    if (!CreateCommand)
        CreateCommand = std::make_unique<TCreateDestTableCommand>(
            *DestFactory, SourceFactory ? SourceFactory->GetDictionary() : nullptr);
    return *CreateCommand;
}

std::string TNewDestTable::Create(TSourceOptions& source, std::string_view destSchema,
                                  std::string_view name) {
    // Cleared first, so a creation that throws leaves nothing pending for CreateIndexes; it is set
    // again only after the create returns.
    IndexesPending = false;
    std::string created;
    Command().GetTableCreator().SetKeepNotNulls(KeepNotNulls);
    Command().GetMapper().SetKeepChecks(KeepChecks);
    // The dynamic type picks the route: table sources use the server's description, all other
    // sources use their own columns.
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&source))
        created =
            Command().CreateFromSourceTable(ProviderName(SourceFactory), SourceSchema(*table),
                                            table->GetTable(), ProviderName(DestFactory), destSchema, name);
    else
        created = CreateFromQueryColumns(source, destSchema, name);
    IndexesPending = true;
    return created;
}

std::string TNewDestTable::CreateFromQueryColumns(TSourceOptions& source, std::string_view schema,
                                                  std::string_view name) {
    // Refreshed first so that the kinds and selected types being mapped describe the current
    // query.
    source.RefreshTableStruct();
    const TTableStruct& columns = *source.GetTableStruct();
    TableCreateHelper.MapColumns(columns.FieldKindNames(), columns.SelectedDBTypes(),
                                 ProviderName(SourceFactory), ProviderName(DestFactory));
    return Command().CreateFromColumns(schema, name, TableCreateHelper.MappedColumns);
}

TStringList TNewDestTable::ResultColumnNames(const TStringList& sourceColumns) {
    return Command().ColumnNamesFor(sourceColumns);
}

std::string TNewDestTable::CreatedName(std::string_view name) {
    return Command().GetTableCreator().CleanTableName(name);
}

void TNewDestTable::CreateIndexes() {
    // After one Create, a second call does nothing.
    if (!IndexesPending)
        return;
    IndexesPending = false;
    Command().CreateIndexes();
}

} // namespace zandolin
