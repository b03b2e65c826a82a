#pragma once
// Creates destination tables without user interaction during a batch conversion, either from a
// source table (read through the source side's dictionary and mapped to the destination) or from a
// plain column list. The table is created first and its indexes after its rows are loaded.

#include "base/UObject.h"
#include "base/UStringList.h"
#include "schema/UTableInfoMapper.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TDBDictionary;
class TDBObjectFactory;
class TTableCreator;
class TTableInfo;

class TCreateDestTableCommand : public TObject {
    ZANDOLIN_CLASS(TCreateDestTableCommand)
public:
    // The destination side's factory gives the executor and the database kind of the creator; the
    // source side's dictionary (not owned) reads source tables.
    explicit TCreateDestTableCommand(TDBObjectFactory& destFactory,
                                     TDBDictionary* sourceDictionary = nullptr);
    ~TCreateDestTableCommand() override;

    void SetSourceDictionary(TDBDictionary* dictionary) { SourceDictionary = dictionary; }

    // Creates the table without its indexes; returns the table name.
    std::string CreateFromSourceTable(std::string_view sourceDBType, std::string_view sourceSchema,
                                      std::string_view sourceTable, std::string_view destDBType,
                                      std::string_view destSchema, std::string_view destTable);
    // The indexes of the table created last.
    void CreateIndexes();
    // columns: name=type entries (an entry without "=" is a name of the default type). Creates the
    // table with cleaned names; returns the cleaned table name.
    std::string CreateFromColumns(std::string_view schema, std::string_view table,
                                  const TStringList& columns);
    // The column names CreateFromColumns gives to those columns (names or name=type entries).
    TStringList ColumnNamesFor(const TStringList& columns) const;

    TTableCreator& GetTableCreator() const { return *Creator; }
    TTableInfoMapper& GetMapper() { return Mapper; }
    // The description of the table created last.
    const TTableInfo* GetTableInfo() const { return TableInfo.get(); }

private:
    std::unique_ptr<TTableCreator> Creator;
    TTableInfoMapper Mapper;
    TDBDictionary* SourceDictionary = nullptr;
    std::unique_ptr<TTableInfo> TableInfo;
};

} // namespace zandolin
