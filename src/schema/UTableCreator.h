#pragma once
// Turns a table description into one CREATE TABLE statement and its CREATE INDEX statements in the
// dialect of one database, cleans and checks names, and runs the statements through the side's SQL
// executor. Each database supplies a subclass with its dialect pieces; the class registry creates it
// by name ("U<Type>TableCreator.T<Type>TableCreator").

#include "base/UObject.h"
#include "base/UStringList.h"
#include "schema/UFieldInfo.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TDBHelper;
class TSqlExecutor;
class TTableInfo;
struct TForeignKey;

class TTableCreator : public TObject {
    ZANDOLIN_CLASS(TTableCreator)
public:
    TTableCreator();
    ~TTableCreator() override;

    virtual void BeforeExecute() {}
    virtual void AfterExecute() {}
    virtual std::string GetQuotedTableName() const;
    virtual std::string ConvertFieldType(std::string_view type) const { return std::string(type); }
    // " DEFAULT '<value>' " for a literal value (quotes doubled), " DEFAULT <expression> " for an
    // expression of the destination database.
    virtual std::string GetDefaultClause() const;
    virtual std::string GetIdentityClause() const = 0;
    virtual std::string GetTableSuffix() const { return {}; }
    // False when index names must be unique in the whole database rather than per table.
    virtual bool IndexNameScopeIsTable() const { return true; }
    virtual void SetExecutor(TSqlExecutor* executor) { Executor = executor; }
    virtual int GetMaxTableNameLength() const { return 255; }
    virtual int GetMaxFieldNameLength() const { return 255; }
    virtual std::string AdjustName(std::string_view name) const { return std::string(name); }
    virtual bool SupportsAutoIncrement() const { return false; }
    virtual bool SupportsDefaultValue() const { return true; }
    virtual bool SupportsNotNull() const { return true; }
    virtual bool SupportsIndexes() const { return true; }
    // Whether created tables declare the description's foreign keys: only where the database leaves
    // them unchecked while rows are loaded, so that a key never fails a load.
    virtual bool SupportsForeignKeys() const { return false; }
    // Whether the database computes columns of a table itself; the clause that declares one.
    virtual bool SupportsGeneratedColumns() const { return false; }
    virtual std::string GetGeneratedClause() const { return {}; }

    // The description (not owned) that the next Build reads; Build rewrites its NotNulls.
    void SetTableInfo(TTableInfo* info) { TableInfo = info; }
    TTableInfo* GetTableInfo() const { return TableInfo; }

    void Build();
    // Builds and runs the CREATE TABLE statement, then, when it succeeded, every index statement.
    // A failing statement raises the database's error.
    bool CreateTable();
    // Builds and runs only the CREATE TABLE statement; the index statements wait for CreateIndexes
    // (indexes are cheaper to build after the rows are loaded).
    bool CreateTableOnly();
    void CreateIndexes();
    // The CREATE TABLE statement and the index statements, each followed by "\r\n".
    std::string GetSqlText() const;

    std::string CleanTableName(std::string_view name) const;
    // A result column's dots are part of its name (a.b names the column "a.b", not b of a): with
    // keepQualifiers they become "_" as other such characters do.
    std::string CleanFieldName(std::string_view name, bool keepQualifiers = false) const;
    // Empty when the name is acceptable, else the message to show.
    std::string CheckTableName(std::string_view name) const;
    // Whether a table name a user gave can be kept as it is: not empty, not too long, and without
    // the quotation marks and brackets that the statements quote names with or a control character.
    bool CanKeepTableName(std::string_view name) const;
    // Whether built tables keep the NOT NULL flags of the description beside those of the key.
    void SetKeepNotNulls(bool keep) { KeepNotNulls = keep; }
    std::string CheckFieldName(std::string_view name) const;
    std::string CheckIndexName(std::string_view name) const;

    const std::string& GetSql() const { return Sql; }
    const TStringList& GetIndexSqls() const { return IndexSqls; }
    const TStringList& GetFieldNameList() const { return FieldNameList; }
    const std::string& GetDefaultFieldType() const { return DefaultFieldType; }
    const TStringList& GetFieldTypeChoices() const { return FieldTypeChoices; }
    const TStringList& GetFieldTypeModes() const { return FieldTypeModes; }
    const TStringList& GetUnkeyableTypes() const { return UnkeyableTypes; }
    TDBHelper* GetHelper() const { return Helper.get(); }

protected:
    // Fills the lists and creates the helper through the subclass's operations; every subclass
    // constructor calls it, since a base constructor cannot reach them.
    void Initialize();
    virtual std::unique_ptr<TDBHelper> CreateHelper() const = 0;
    virtual void FillFieldTypeChoices() = 0;
    virtual void FillUnkeyableTypes() = 0;

    // A table, column or index name as one identifier of the statement: the dialect helper's
    // quoting, the same that the readers and writers use, so they find what was created.
    std::string QuoteName(std::string_view name) const;
    TSqlExecutor* GetExecutor() const { return Executor; }

    TFieldInfo CurrentField;
    std::string DefaultFieldType;
    TStringList FieldTypeChoices;
    TStringList UnkeyableTypes;

private:
    void PrepareNotNulls();
    void BuildCreateTableSql();
    void BuildIndexSqls();
    void FillFieldNameList();
    void ReadCurrentField(int index);
    std::string ColumnLine() const;
    std::string PrimaryKeyClause(const std::string& keyList) const;
    // The FOREIGN KEY clauses of the keys the table can declare; each other one is logged.
    std::vector<std::string> ForeignKeyClauses() const;
    std::string ForeignKeyClause(const TForeignKey& key) const;
    std::vector<std::string> CheckClauses() const;
    // The quoted names of columns, joined by ",".
    std::string QuotedList(const std::vector<std::string>& columns) const;
    std::string IndexName(std::string_view name, const TStringList& usedNames) const;
    // The quoted names, as written into the table, of the index's columns, each with its DESC.
    std::string IndexColumnList(const std::string& index) const;
    bool IsKeyIndex(const std::string& index) const;
    std::string WrittenName(const std::string& column) const;
    // An index or constraint name: as it is when it is a plain identifier that is no key word, else
    // quoted.
    std::string ObjectName(std::string_view name) const;
    std::string RemoveAndReplaceChars(std::string name, bool dropQualifiers) const;
    std::string CheckName(std::string_view name, std::string_view kind, int maxLength) const;
    void Run(std::string_view sql);
    void RequireBuildInputs() const;

    std::string Sql;
    TStringList IndexSqls;
    TStringList RemovedChars;
    TStringList ForbiddenChars;
    TStringList ReplacedChars;
    TStringList WideReplacedChars;
    TTableInfo* TableInfo = nullptr;
    TSqlExecutor* Executor = nullptr;
    std::unique_ptr<TDBHelper> Helper;
    bool KeepNotNulls = false;
    TStringList FieldNameList;
    TStringList FieldTypeModes;
};

} // namespace zandolin
