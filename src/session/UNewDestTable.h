#pragma once
// Creates a destination table that does not exist yet from the source of its pair: from the source
// table's description (types, defaults, identity, keys), or from a query's columns mapped to the
// destination's types. Its indexes follow once the rows are in.

#include "base/UStringList.h"
#include "schema/UTableCreateHelper.h"

#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TCreateDestTableCommand;
class TDBObjectFactory;
class TSourceOptions;
class TTableSourceOptions;

class TNewDestTable {
public:
    // The target side's factory creates the tables, the source side's dictionary describes the
    // source tables (both not owned).
    TNewDestTable(TDBObjectFactory* destFactory, TDBObjectFactory* sourceFactory);
    ~TNewDestTable();

    // Creates the table from the source; returns the name it was created under. Raises the
    // creation's error.
    std::string Create(TSourceOptions& source, std::string_view destSchema, std::string_view name);
    // Whether tables created from source tables keep the source's NOT NULL flags.
    void SetKeepNotNulls(bool keep) { KeepNotNulls = keep; }
    // Tables created from source tables keep the CHECK constraints that translate.
    void SetKeepChecks(bool keep) { KeepChecks = keep; }
    // The indexes of the table created last; nothing when none was created since the last call.
    void CreateIndexes();
    // The name a table of that name is created under (its characters cleaned), so that a later run
    // finds the table an earlier one created.
    std::string CreatedName(std::string_view name);
    // The columns a table made for a query's columns has, in the order of those columns.
    TStringList ResultColumnNames(const TStringList& sourceColumns);

private:
    TCreateDestTableCommand& Command();
    std::string SourceSchema(const TTableSourceOptions& table) const;
    std::string CreateFromQueryColumns(TSourceOptions& source, std::string_view schema,
                                       std::string_view name);

    TDBObjectFactory* DestFactory;   // not owned
    TDBObjectFactory* SourceFactory; // not owned
    TTableCreateHelper TableCreateHelper;
    std::unique_ptr<TCreateDestTableCommand> CreateCommand; // made on the first table created
    bool IndexesPending = false;
    bool KeepNotNulls = false;
    bool KeepChecks = false;
};

} // namespace zandolin
