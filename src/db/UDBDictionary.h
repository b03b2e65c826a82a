#pragma once
// Answers questions about a connected database's structure: schemas, tables, views, columns with
// their types, defaults, keys, identities and indexes. Plug-ins override what their database
// answers better with SQL of its own.

#include "base/UObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zandolin {

class TStringList;
class TTableInfo;
class TDBHelper;
class TUniConnection;
class TUniFields;

class TDBDictionary : public TObject {
    ZANDOLIN_CLASS(TDBDictionary)
public:
    TDBDictionary();
    ~TDBDictionary() override;

    // Virtual operations. Every returned list is new and owned by the caller.
    virtual void ReadIndexes(std::string_view schema, std::string_view table, TTableInfo& tableInfo);
    virtual void ReadConstraints(std::string_view schema, std::string_view table, TTableInfo& tableInfo);
    virtual std::string NormalizeName(std::string_view name) const;
    virtual std::string GetConnectionDescription() const = 0;
    virtual std::unique_ptr<TStringList> GetSchemas() = 0;
    virtual std::string GetDefaultSchema() const = 0;
    virtual std::unique_ptr<TStringList> GetTables(std::string_view schema) = 0;
    virtual std::unique_ptr<TStringList> GetViews(std::string_view schema) = 0;
    // Whether a table holds the program's own bookkeeping (a refresh's state, the shadow of a
    // Replace), which a user never picks as a destination.
    virtual bool IsProgramTable(std::string_view table) const;
    // The tables a user picks a destination from: GetTables without the program's own.
    std::unique_ptr<TStringList> GetPickableTables(std::string_view schema);
    // name=type list of the table's columns in table order.
    virtual std::unique_ptr<TStringList> GetFieldTypes(std::string_view schema, std::string_view table);
    virtual std::unique_ptr<TTableInfo> GetTableInfo(std::string_view schema, std::string_view table);
    virtual std::unique_ptr<TStringList> GetUniqueIndexFields(std::string_view schema,
                                                              std::string_view table);
    virtual std::string GetDropTableSql(std::string_view schema, std::string_view table) const;
    // The columns whose values the database computes itself (generated, computed columns): a write
    // names none of them.
    virtual std::unique_ptr<TStringList> GetGeneratedColumns(std::string_view schema, std::string_view table);
    // Whether GetViewDefinition gives the T-SQL text views were created with.
    virtual bool ReadsViewDefinitions() const { return false; }
    // The text a view was created with (CREATE VIEW ...); empty when the database does not tell.
    virtual std::string GetViewDefinition(std::string_view schema, std::string_view view);

    // Binds the dictionary to a connection and creates the dialect helper of its provider.
    void SetConnection(TUniConnection* connection);
    TUniConnection* GetConnection() const { return Connection; }
    std::string GetConnectionProviderName() const;
    bool IsServerDatabase() const;
    std::string GetDatabaseName() const;
    std::string QualifyName(std::string_view schema, std::string_view table) const;
    std::string GetSelectAllSql(std::string_view schema, std::string_view table) const;
    std::string GetCountSql(std::string_view schema, std::string_view table) const;
    // Column names in table order; an unreadable table gives an empty list, never an error.
    std::unique_ptr<TStringList> GetFieldNames(std::string_view schema, std::string_view table);
    bool CanCountRecords(std::string_view sql) const;

    TDBHelper* GetHelper() const { return Helper.get(); }

    // A table's description and column types read ahead on another connection by a batch that reads
    // its next tables ahead; each is taken once, by the run's first call for the same table.
    struct TTableAnswers {
        std::unique_ptr<TTableInfo> Info;
        std::vector<std::string> InfoNotes; // the run notes reading it made, logged when it is taken
        std::unique_ptr<TStringList> FieldTypes;
        ~TTableAnswers();
    };
    using TReadAhead = std::function<TTableAnswers*(std::string_view schema, std::string_view table)>;
    void SetReadAhead(TReadAhead readAhead) { ReadAhead = std::move(readAhead); }
    // GetTableInfo and GetFieldTypes, answered from what was read ahead when there is an answer.
    std::unique_ptr<TTableInfo> TableInfoOf(std::string_view schema, std::string_view table);
    std::unique_ptr<TStringList> FieldTypesOf(std::string_view schema, std::string_view table);

    // Remembered choices of the side's object browser; the dictionary never reads them itself.
    std::string SelectedSchema;
    std::string SelectedTable;

protected:
    using TRestrictions = std::vector<std::pair<std::string, std::string>>;
    // Reads a metadata kind ("Tables", "Columns" ...) with restrictions by name, row by row.
    void ForEachMetaDataRow(std::string_view kind, const TRestrictions& restrictions,
                            const std::function<void(const TUniFields&)>& action) const;
    // TABLE_SCHEMA and TABLE_NAME, normalized.
    TRestrictions TableRestrictions(std::string_view schema, std::string_view table) const;

    TUniConnection* Connection = nullptr;
    std::unique_ptr<TDBHelper> Helper;

private:
    TReadAhead ReadAhead;
};

} // namespace zandolin
