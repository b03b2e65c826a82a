#pragma once
// One client's session: its current database and SQLite connection, its variables and SET options,
// and the execution of T-SQL batches and parameterised statements.

#include "Catalog.h"
#include "Functions.h"
#include "Lexer.h"
#include "Options.h"
#include "Parameters.h"
#include "ResultSink.h"
#include "Translator.h"
#include "TypeCodec.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zandolin::tds {

class Session : public TranslationContext, public FunctionHost {
public:
    Session(ServerModel& server, FaultOptions faults = {});
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Switches to a database; throws SqlError 911/4060 when it does not exist.
    void Use(const std::string& database, ResultSink* sink);
    void SetLogin(std::string login, std::string host, std::string app);

    // Runs a batch of statements; errors go to the sink as messages.
    void ExecuteBatch(std::string_view sql, ResultSink& sink);
    // Runs a batch with parameters (sp_executesql, prepared statements): they act as variables.
    void ExecuteWithParameters(std::string_view sql, const std::vector<Parameter>& params, ResultSink& sink);
    // Sends only the column metadata of the batch's results, as sp_prepare does; parameters are
    // declared from "@P1 int,@P2 nvarchar(10)" and read as NULL.
    void DescribeOnly(std::string_view sql, const std::string& declarations, ResultSink& sink);

    // TranslationContext
    std::string CurrentDatabase() const override { return Current->Name; }
    std::optional<std::string> SystemVariable(const std::string& lowerName) const override;
    std::optional<SqlType> VariableType(const std::string& lowerName) const override;
    std::string ChangeTable(const std::string& schema, const std::string& table,
                            const std::string& lastVersion) const override;

    // FunctionHost
    ServerModel& Server() override { return ServerRef; }
    Database& CurrentDatabase() override { return *Current; }
    std::string LoginName() const override { return Login; }
    std::string HostName() const override { return Host; }
    std::string AppName() const override { return App; }
    uint64_t NextRowVersion() override;
    uint64_t ChangeVersion() override;

    const std::string& DatabaseName() const { return Current->Name; }

    int Spid = 51;

private:
    struct Variable {
        SqlType Type;
        Value Val;
    };

    // Statements
    void RunList(const std::vector<Toks>& statements, ResultSink& sink);
    size_t RunAt(const std::vector<Toks>& statements, size_t i, ResultSink& sink);
    void RunStatement(const Toks& s, ResultSink& sink);
    void Dispatch(const Toks& s, ResultSink& sink);
    void CheckFault(const Toks& s);
    // A statement the stall switch names waits until the client cancels it.
    void StallIfAsked(const Toks& s, ResultSink& sink);

    // Transactions (SessionTransaction.cpp)
    void RunTransactionStatement(const Toks& s, ResultSink& sink);
    // A data change inside an open transaction: tried now (for its errors and row count), applied
    // at COMMIT with the rowversions it took.
    void HoldChange(const Toks& s, ResultSink& sink);
    void CommitHeld();
    void RollbackHeld() noexcept;

    // Change Tracking (SessionChangeTracking.cpp)
    void RunAlterDatabase(const Toks& s, ResultSink& sink);
    void AlterChangeTracking(const std::shared_ptr<TableDef>& table, const std::string& schema, bool enable,
                             ResultSink& sink);
    void ReleaseChangeVersion() noexcept;

    // Queries and data changes (SessionQuery.cpp)
    void RunChangeStatement(const Toks& s, ResultSink& sink);
    void RunQuery(const Toks& s, size_t from, ResultSink& sink);
    // The rows of a generated table from First to Last (row numbers).
    struct RowRange {
        uint64_t First = 1;
        uint64_t Last = UINT64_MAX;
    };
    bool ScanGenerated(const Toks& s, ResultSink& sink);
    bool ParseRowRange(const Toks& s, size_t i, const TableDef& table, RowRange& range) const;
    void StreamGenerated(const TableDef& table, const std::vector<size_t>& picked, uint64_t limit,
                         ResultSink& sink, const RowRange& range);
    void RunAssigningSelect(const Toks& s, ResultSink& sink);
    void RunInsert(const Toks& s, ResultSink& sink);
    void RunChange(const Toks& s, const std::string& sql, uint16_t command, ResultSink& sink);
    std::vector<ResultColumn> Describe(sqlite3_stmt* stmt, const Translation& t, bool haveRow);
    std::optional<ResultColumn> OriginColumn(sqlite3_stmt* stmt, int i);

    // DDL (SessionDdl.cpp)
    void RunCreate(const Toks& s, ResultSink& sink);
    void RunDrop(const Toks& s, ResultSink& sink);
    void RunAlter(const Toks& s, ResultSink& sink);
    void RunGenerate(const Toks& s, ResultSink& sink);
    void CreateTable(const Toks& s, size_t nameAt);
    void CreateIndex(const Toks& s, size_t at);
    void CreateView(const Toks& s, size_t nameAt);
    std::string StatementText(const Toks& s, size_t nameStart) const;
    void CreateSchema(const Toks& s, size_t at);
    void CreateDatabase(const Toks& s, size_t at);
    void CreateLogin(const Toks& s, size_t at);
    void ParseComputedColumn(const Toks& s, size_t& a, size_t b, ColumnDef& c,
                             std::vector<CheckDef>& checks) const;
    CheckDef ParseCheck(const Toks& s, size_t& a, size_t b, const std::string& name,
                        const std::string& column) const;
    void DescribeComputedColumns(TableDef& table) const;
    void AddCheck(TableDef& table, CheckDef check);
    void CreateStorage(TableDef& table, const std::string& schema);
    void AddIndexStorage(const TableDef& table, const IndexDef& index, const std::string& schema);

    // Other statements (SessionMisc.cpp)
    void RunSet(const Toks& s, ResultSink& sink);
    void RunDeclare(const Toks& s, ResultSink& sink);
    void RunUse(const Toks& s, ResultSink& sink);
    void RunPrint(const Toks& s, ResultSink& sink);
    void RunRaiserror(const Toks& s, ResultSink& sink);
    void RunThrow(const Toks& s, ResultSink& sink);
    void RunWaitfor(const Toks& s, ResultSink& sink);
    void RunExec(const Toks& s, ResultSink& sink);
    bool EvaluateCondition(const Toks& s, size_t from, size_t to);
    Value Evaluate(const Toks& s, size_t from, size_t to);

    // SQLite plumbing
    void OpenConnection();
    void Refresh(bool catalog);
    sqlite3_stmt* Prepare(const std::string& sql);
    void Bind(sqlite3_stmt* stmt);
    void Exec(const std::string& sql);
    [[noreturn]] void ThrowSqlite(int rc);
    std::string SqliteMessage() const;

    // Name helpers
    struct ObjectName {
        std::string Schema, Name;
    };
    ObjectName ParseObjectName(const Toks& s, size_t& i) const;
    const SchemaDef& SchemaOrThrow(const std::string& name) const;
    std::shared_ptr<TableDef> TableOrThrow(const ObjectName& name) const;

    // Foreign keys (SessionForeignKeys.cpp)
    struct ForeignKeyClause {
        std::string GivenName; // empty: the server names it
        ObjectName Referenced;
        ForeignKeyDef Key; // columns and referenced columns as written, actions
    };
    // "FOREIGN KEY (a, b) REFERENCES ..." of a table, or "[FOREIGN KEY] REFERENCES ..." of `column`,
    // at s[i]; i moves past the clause.
    ForeignKeyClause ParseForeignKey(const Toks& s, size_t& i, size_t end, const std::string& column) const;
    // Checks the clause against both tables as SQL Server does and names the key. The caller holds
    // the database's lock.
    ForeignKeyDef ResolveForeignKey(const TableDef& table, ForeignKeyClause clause);
    const TableDef& ReferencedTable(const TableDef& table, const ObjectName& name,
                                    const std::string& keyName) const;
    void AddForeignKey(const Toks& s, size_t i, const ObjectName& name, const std::string& given);

    static int OnProgress(void* self);

    ServerModel& ServerRef;
    FaultOptions Faults;
    ResultSink* ActiveSink = nullptr; // of the running statement, for cancels during long SQLite work
    Database* Current = nullptr;
    sqlite3* Db = nullptr;
    uint64_t AttachedGeneration = 0, CatalogGeneration = 0;
    std::set<std::string> Attached; // schema names attached to the connection

    struct HeldChange {
        Toks Statement;
        std::vector<uint64_t> RowVersions;
    };
    int TranCount = 0;                       // @@TRANCOUNT of BEGIN TRAN
    Database* TransactionDatabase = nullptr; // the database whose rowversions the transaction took
    std::vector<HeldChange> Held;
    std::vector<uint64_t>* TakenRowVersions = nullptr; // while a held change is tried
    std::deque<uint64_t> RowVersionsAgain;             // while a held change is applied
    struct {
        Database* Db = nullptr; // none taken yet
        uint64_t Value = 0;
    } StatementChangeVersion; // of the running statement's (or commit's) changes of tracked tables

    std::map<std::string, Variable> Variables;
    std::string_view BatchText;   // of the batch running; a view keeps its statement's text from it
    std::set<int> IdentityInsert; // object ids with IDENTITY_INSERT ON
    bool NoCount = false;
    bool FmtOnly = false;
    int64_t RowCount = 0;
    int TextSize = 2147483647;
    uint64_t StatementCounter = 0;
    std::string Login = "sa", Host, App;
};

} // namespace zandolin::tds
