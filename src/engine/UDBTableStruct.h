#pragma once
// A table structure filled from a database: column names and field kinds from an empty result of
// the table (or the text of a query), database types from the side's dictionary.

#include "engine/UTableStruct.h"

#include <string_view>

namespace zandolin {

class TDBObjectFactory;
class TDBDictionary;
class TUniConnection;

class TDBTableStruct : public TTableStruct {
    ZANDOLIN_CLASS(TDBTableStruct)
public:
    TDBTableStruct();
    ~TDBTableStruct() override;

    // Keeps the side's factory (not owned) and takes its provider as the database type.
    void SetFactory(TDBObjectFactory* factory);
    TDBObjectFactory* GetFactory() const { return FFactory; }

    // Reads Schema.TableName: database types from the dictionary, names and kinds from
    // "select * from <table> where 1=0". Errors of the database reach the caller unchanged.
    virtual void FillStruct();
    // As FillStruct, for a table written to: the columns the database computes itself are left out
    // (no write may name them) and kept apart as its generated columns.
    void FillWritableStruct();
    const TStringList& GetGeneratedColumns() const { return FGeneratedColumns; }
    // Replaces the field names, selected columns and kinds by the columns of the statement's result.
    virtual void FetchFieldNamesAndTypes(std::string_view sql);
    // As FetchFieldNamesAndTypes; the database types become the result columns' own types, so a
    // table made for a query's rows gets the types a table of those columns would get.
    void FetchResultStruct(std::string_view sql);

protected:
    TUniConnection* Connection() const;
    TDBDictionary* Dictionary() const;

private:
    // Opens the statement's empty result; returns the database type of each column.
    TStringList ReadResultColumns(std::string_view sql);

    TDBObjectFactory* FFactory = nullptr;
    TStringList FGeneratedColumns;
};

} // namespace zandolin
