/*
 * Runs one client's T-SQL against a private in-memory SQLite connection, to which the current
 * database's stored schemas are attached as separate files. ExecuteBatch lexes and splits the
 * text. RunList and RunAt walk the statements, taking IF/ELSE and BEGIN...END blocks along.
 * RunStatement turns each failure into an error message plus an error DONE and decides whether the
 * batch goes on, and Dispatch picks a handler by the statement's first word. Refresh has to run
 * before SQL touches stored tables, and parameters and FMTONLY work by swapping Variables and
 * FmtOnly around one ExecuteBatch call.
 */
#include "Session.h"

#include "CatalogViews.h"
#include "Errors.h"
#include "Generator.h"

#include <chrono>
#include <fmt/format.h>
#include <sqlite3.h>
#include <thread>
#include <utility>

namespace zandolin::tds {

namespace {
// Banner that SystemVariable returns, quoted as an SQL string literal, for the variable named
// version.
const char* VersionText = "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) \n\tSep 24 2019 13:48:23 \n\t"
                          "Copyright (C) 2019 Microsoft Corporation\n\tDeveloper Edition (64-bit) on Linux "
                          "(Debian GNU/Linux 12 (bookworm)) <X64>";
}

// Starts in the database named master and opens the connection at once, so Db is set before any
// batch runs; OpenConnection throws if SQLite cannot open.
Session::Session(ServerModel& server, FaultOptions faults) : ServerRef(server), Faults(std::move(faults)) {
    Current = server.FindDatabase("master");
    OpenConnection();
}

// Held changes of an open transaction are dropped before the connection closes; RollbackHeld is
// noexcept, so it can run in a destructor.
Session::~Session() {
    RollbackHeld();
    if (Db)
        sqlite3_close_v2(Db);
}

// Kept as given and returned by LoginName, HostName and AppName to the functions registered on the
// connection.
void Session::SetLogin(std::string login, std::string host, std::string app) {
    Login = std::move(login);
    Host = std::move(host);
    App = std::move(app);
}

// Replaces the connection with a new, empty in-memory one; the old connection's attachments and
// catalog tables go with it, so Attached is cleared and both recorded generations return to 0.
void Session::OpenConnection() {
    if (Db)
        sqlite3_close_v2(Db);
    Db = nullptr;
    Attached.clear();
    AttachedGeneration = CatalogGeneration = 0;
    // NOMUTEX leaves the connection unserialized by SQLite, so it must only be used by one thread
    // at a time.
    if (sqlite3_open_v2(":memory:", &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open SQLite");
    // Waits up to 30 seconds for a lock that another session's connection holds on the same
    // attached file before failing with SQLITE_BUSY.
    sqlite3_busy_timeout(Db, 30000);
    // A double-quoted name that matches no column is an error, as on SQL Server, never a text literal.
    sqlite3_db_config(Db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(Db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Caps attached schema files at 125; an ATTACH past that fails and surfaces through
    // ThrowSqlite.
    sqlite3_limit(Db, SQLITE_LIMIT_ATTACHED, 125);
    // Functions, the generator module and the progress handler belong to a connection, so each new
    // connection registers them again.
    RegisterFunctions(Db, *this);
    RegisterGeneratorModule(Db, ServerRef);
    // SQLite calls OnProgress about every 200000 virtual-machine steps of a running statement.
    sqlite3_progress_handler(Db, 200000, OnProgress, this);
}

// A statement that works long without sending rows (a count over millions) still notices a cancel.
int Session::OnProgress(void* self) {
    // A nonzero return makes SQLite stop the statement with SQLITE_INTERRUPT, which ThrowSqlite
    // turns into Cancelled; between statements ActiveSink is null and nothing is stopped.
    auto* session = static_cast<Session*>(self);
    return session->ActiveSink && session->ActiveSink->PollCancel() ? 1 : 0;
}

// Attaches the schema files of the current database and, when asked, reloads the catalog tables,
// whenever another session changed the model.
void Session::Refresh(bool catalog) {
    // The schema list is copied under a shared lock so that the ATTACH statements below run
    // without holding the database's lock.
    uint64_t generation = Current->Generation;
    if (AttachedGeneration != generation) {
        std::vector<SchemaDef> schemas;
        {
            std::shared_lock lock(Current->Mutex);
            schemas = Current->Schemas;
        }
        for (const auto& s : schemas) {
            // Schemas that are not Stored have no file, and names already attached (compared in
            // lower case) are skipped, so a new schema is added without touching the others.
            if (!s.Stored || Attached.count(LowerAscii(s.Name)))
                continue;
            std::string file = Current->SchemaFile(s.SchemaId).string();
            Exec(fmt::format("ATTACH DATABASE {} AS {}", QuoteSqliteString(file), QuoteSqliteName(s.Name)));
            // WAL journaling lets other sessions' connections read the file while one of them
            // writes.
            Exec(fmt::format("PRAGMA {}.journal_mode=WAL", QuoteSqliteName(s.Name)));
            Attached.insert(LowerAscii(s.Name));
        }
        AttachedGeneration = generation;
    }
    // Catalog tables are rebuilt only when the caller asks, as UPDATE and DELETE do, and at most
    // once per generation.
    if (catalog && CatalogGeneration != generation) {
        MaterializeCatalog(Db, ServerRef, *Current);
        CatalogGeneration = generation;
    }
}

// An unknown name throws 911 before anything changes, so the session stays where it was; otherwise
// the old connection is replaced, because its attachments belong to the old database.
void Session::Use(const std::string& name, ResultSink* sink) {
    Database* db = ServerRef.FindDatabase(name);
    if (!db)
        throw SqlError({911, 1, 16,
                        fmt::format("Database '{}' does not exist. Make sure that the name is entered "
                                    "correctly.",
                                    name)});
    // Saved before Current moves, for the old value of the database EnvChange.
    std::string old = Current->Name;
    Current = db;
    OpenConnection();
    Refresh(false);
    // A null sink switches silently, with no EnvChange and no 5701 message.
    if (sink) {
        sink->EnvChange(EnvChangeType::Database, db->Name, old);
        sink->Message({5701, 2, 0, fmt::format("Changed database context to '{}'.", db->Name)}, false);
    }
}

// Returns SQL literal text for the translator to place in a query, not a Value: strings come
// quoted, binary as an X'...' literal, and an unknown name gives nullopt.
std::optional<std::string> Session::SystemVariable(const std::string& name) const {
    if (name == "version")
        return QuoteSqliteString(VersionText);
    if (name == "servername" || name == "servicename")
        return QuoteSqliteString(name == "servername" ? ServerRef.ServerName : "MSSQLSERVER");
    if (name == "spid")
        return std::to_string(Spid);
    if (name == "rowcount")
        return std::to_string(RowCount);
    if (name == "trancount")
        return std::to_string(TranCount);
    // This code always answers @@ERROR with 0.
    if (name == "error")
        return "0";
    if (name == "dbts")
        return fmt::format("X'{:016X}'", Current->LastRowVersion());
    if (name == "identity")
        return "NULL";
    if (name == "language")
        return "'us_english'";
    if (name == "textsize")
        return std::to_string(TextSize);
    if (name == "microsoftversion")
        return "251660240";
    if (name == "max_precision")
        return "38";
    if (name == "datefirst")
        return "7";
    if (name == "lock_timeout")
        return "-1";
    if (name == "options")
        return "5496";
    return std::nullopt;
}

// Keys are lower-case names without the leading '@', as ExecuteWithParameters and DescribeOnly
// store them.
std::optional<SqlType> Session::VariableType(const std::string& name) const {
    auto it = Variables.find(name);
    return it == Variables.end() ? std::nullopt : std::optional<SqlType>(it->second.Type);
}

// ---- batches ----

void Session::ExecuteBatch(std::string_view sql, ResultSink& sink) {
    // A lexing or splitting error fails the whole batch before any statement runs: one error
    // message and one error DONE.
    std::vector<Toks> statements;
    try {
        statements = SplitStatements(Lex(sql));
    } catch (const SyntaxError& e) {
        SqlError error = SyntaxErrorNear(e.Near, e.Keyword);
        sink.Message(error.Message, true);
        sink.StatementDone(DoneError, CmdNone, 0);
        return;
    }
    // BatchText points at this batch while it runs, and the outer value is put back afterwards, so
    // a batch run from inside another leaves its caller's text in place.
    std::string_view outerBatch = std::exchange(BatchText, sql);
    // Errors that only fail one statement are handled in RunStatement; a SqlError reaching here
    // has already been reported and stops the remaining statements.
    try {
        RunList(statements, sink);
    } catch (const SqlError&) {
        // The batch was aborted; the error has been reported.
    }
    BatchText = outerBatch;
}

void Session::ExecuteWithParameters(std::string_view sql, const std::vector<Parameter>& params,
                                    ResultSink& sink) {
    // The whole map is copied and put back after the batch, so parameters shadow same-named
    // variables only for this batch, and DECLAREs made inside it are discarded.
    auto saved = Variables;
    for (const auto& p : params) {
        // '@P1' and 'P1' both become 'p1'; a lone '@' is kept, since the prefix is only cut from
        // names longer than one character.
        std::string name = LowerAscii(p.Name.size() > 1 && p.Name[0] == '@' ? p.Name.substr(1) : p.Name);
        Variables[name] = Variable{p.Type, p.Val};
    }
    ExecuteBatch(sql, sink);
    Variables = std::move(saved);
}

// Declarations are read loosely: a type that does not parse becomes nvarchar(4000), and a syntax
// error stops the reading but keeps the variables declared so far, all with empty values.
void Session::DescribeOnly(std::string_view sql, const std::string& declarations, ResultSink& sink) {
    auto saved = Variables;
    bool savedFmtOnly = FmtOnly;
    try {
        Toks t = Lex(declarations);
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i].Kind != TokKind::Variable)
                continue;
            size_t at = i + 1;
            auto type = TypeFromTokens(t, at, t.size());
            Variables[LowerAscii(t[i].Value)] = Variable{type.value_or(SqlType{TypeId::NVarChar, 4000}), {}};
            // TypeFromTokens moves at past what it read, and the loop's ++i resumes there, for
            // example at the comma before @P2.
            i = at - 1;
        }
    } catch (const SyntaxError&) {
    }
    // FMTONLY makes RunStatement skip every statement that cannot describe columns.
    FmtOnly = true;
    ExecuteBatch(sql, sink);
    FmtOnly = savedFmtOnly;
    Variables = std::move(saved);
}

void Session::RunList(const std::vector<Toks>& statements, ResultSink& sink) {
    // RunAt decides how far to move, so one step may take an IF together with its body and its
    // ELSE.
    for (size_t i = 0; i < statements.size();)
        i = RunAt(statements, i, sink);
}

// Runs statement i and returns the index of the next one: IF takes its body (and ELSE branch) along.
size_t Session::RunAt(const std::vector<Toks>& statements, size_t i, ResultSink& sink) {
    const Toks& s = statements[i];
    if (s.front().Is("if")) {
        bool condition = false;
        try {
            // A failing condition is reported here and rethrown, which ends the whole batch rather
            // than skipping just the IF.
            condition = EvaluateCondition(s, 1, s.size());
        } catch (const SqlError& e) {
            sink.Message(e.Message, true);
            sink.StatementDone(DoneError, CmdNone, 0);
            throw;
        }
        // The body is exactly the next split statement; a BEGIN...END block arrives as one
        // statement.
        size_t body = i + 1;
        if (body >= statements.size())
            throw SyntaxErrorNear(s.back().Text);
        size_t next = body + 1;
        // For [IF c][X][ELSE][Y], next is 2, ELSE has one token, Y at 3 runs only when c is false,
        // and 4 is returned; for [IF c][X][ELSE Y] the tail of ELSE runs instead and 3 is
        // returned.
        bool hasElse = next < statements.size() && statements[next].front().Is("else");
        if (condition)
            RunAt(statements, body, sink);
        if (!hasElse)
            return next;
        // ELSE is split as its own statement; its body may sit inside it or follow it.
        const Toks& elseStatement = statements[next];
        if (elseStatement.size() > 1) {
            if (!condition)
                RunList({Toks(elseStatement.begin() + 1, elseStatement.end())}, sink);
            return next + 1;
        }
        if (!condition && next + 1 < statements.size())
            RunAt(statements, next + 1, sink);
        return next + 2;
    }
    // BEGIN that is not followed by TRAN or TRANSACTION opens a block: the tokens between it and a
    // trailing END are split again and run as a list.
    if (s.front().Is("begin") && !(s.size() > 1 && (s[1].Is("tran") || s[1].Is("transaction")))) {
        // When the last token is not END, every token after BEGIN is taken.
        size_t end = s.size() > 1 && s.back().Is("end") ? s.size() - 1 : s.size();
        RunList(SplitStatements(Toks(s.begin() + 1, s.begin() + long(end))), sink);
        return i + 1;
    }
    RunStatement(s, sink);
    return i + 1;
}

void Session::CheckFault(const Toks& s) {
    // Only statements whose lower-cased text contains FailMatch are counted (every statement when
    // it is empty), and only the FailStatement-th of them fails; with FailStatement 3 the third
    // match fails and later ones pass.
    if (!Faults.FailStatement)
        return;
    std::string text = LowerAscii(JoinTokens(s, 0, s.size()));
    if (!Faults.FailMatch.empty() && text.find(LowerAscii(Faults.FailMatch)) == std::string::npos)
        return;
    if (++StatementCounter == Faults.FailStatement)
        throw SqlError(
            {Faults.FailError, 1, 16,
             Faults.FailText.empty()
                 ? fmt::format("Statement {} failed by the test server's fault switch.", StatementCounter)
                 : Faults.FailText});
}

void Session::StallIfAsked(const Toks& s, ResultSink& sink) {
    // Blocks the session's thread, polling every 10 ms, until the client cancels, then throws
    // Cancelled instead of running the statement.
    if (Faults.StallMatch.empty() ||
        LowerAscii(JoinTokens(s, 0, s.size())).find(LowerAscii(Faults.StallMatch)) == std::string::npos)
        return;
    while (!sink.PollCancel())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    throw Cancelled();
}

void Session::RunStatement(const Toks& s, ResultSink& sink) {
    try {
        // With FMTONLY only queries describe their columns; nothing is changed.
        bool describes =
            s.front().Is("select") || s.front().Is("with") || s.front().Is("set") || s.front().Is("declare");
        // Under FMTONLY the other statements answer with a plain DONE, change nothing and skip the
        // fault and stall switches.
        if (FmtOnly && !describes)
            return sink.StatementDone(DoneFinal, CmdNone, 0);
        CheckFault(s);
        StallIfAsked(s, sink);
        // ActiveSink is set only around Dispatch, for OnProgress to poll; the guard clears it and
        // releases the statement's change version on every exit, exceptions included.
        struct ActiveGuard {
            Session& Self;
            ~ActiveGuard() {
                Self.ActiveSink = nullptr;
                Self.ReleaseChangeVersion();
            }
        } guard{*this};
        ActiveSink = &sink;
        Dispatch(s, sink);
    } catch (const SqlError& e) {
        sink.Message(e.Message, true);
        sink.StatementDone(DoneError, CmdNone, 0);
        // A SqlError ends the batch only when AbortBatch is set; the three cases below always
        // rethrow, so those errors always end it.
        if (e.AbortBatch)
            throw;
    } catch (const SyntaxError& e) {
        SqlError error = SyntaxErrorNear(e.Near, e.Keyword);
        sink.Message(error.Message, true);
        sink.StatementDone(DoneError, CmdNone, 0);
        throw error;
    } catch (const ConversionError& e) {
        SqlError error({e.Number, 1, 16, e.what()});
        sink.Message(error.Message, true);
        sink.StatementDone(DoneError, CmdNone, 0);
        throw error;
    } catch (const std::logic_error& e) {
        // A number that does not parse (SET TEXTSIZE x, a bad pattern) fails the statement, not the
        // connection.
        SqlError error({50000, 1, 16, std::string("The statement could not be run: ") + e.what()});
        sink.Message(error.Message, true);
        sink.StatementDone(DoneError, CmdNone, 0);
        throw error;
    }
}

void Session::Dispatch(const Toks& s, ResultSink& sink) {
    const Tok& first = s.front();
    if (first.Is("select") || first.Is("with")) {
        // SELECT @v = ... assigns variables instead of returning rows.
        bool assigns = first.Is("select") && s.size() > 2 && s[1].Kind == TokKind::Variable && s[2].IsOp("=");
        return assigns ? RunAssigningSelect(s, sink) : RunQuery(s, 0, sink);
    }
    if (first.Is("insert") || first.Is("update") || first.Is("delete") || first.Is("merge") ||
        first.Is("truncate"))
        return TranCount > 0 ? HoldChange(s, sink) : RunChangeStatement(s, sink);
    if (first.Is("create"))
        return RunCreate(s, sink);
    if (first.Is("drop"))
        return RunDrop(s, sink);
    if (first.Is("alter"))
        return RunAlter(s, sink);
    if (first.Is("generate"))
        return RunGenerate(s, sink);
    if (first.Is("set"))
        return RunSet(s, sink);
    if (first.Is("declare"))
        return RunDeclare(s, sink);
    if (first.Is("use"))
        return RunUse(s, sink);
    if (first.Is("print"))
        return RunPrint(s, sink);
    if (first.Is("raiserror"))
        return RunRaiserror(s, sink);
    if (first.Is("throw"))
        return RunThrow(s, sink);
    if (first.Is("waitfor"))
        return RunWaitfor(s, sink);
    if (first.Is("exec") || first.Is("execute"))
        return RunExec(s, sink);
    if (first.Is("begin") || first.Is("commit") || first.Is("rollback") || first.Is("save"))
        return RunTransactionStatement(s, sink);
    if (first.Is("return"))
        return sink.StatementDone(DoneFinal, CmdNone, 0);
    if (first.Is("else"))
        throw SyntaxErrorNear("ELSE", true);
    // A leading name runs as a procedure unless the next token is an operator other than '.' or
    // '-': 'p 1', 'dbo.p' and 'p -1' execute, while 'x = 1' fails near '='.
    bool arguments = s.size() == 1 || s[1].Kind != TokKind::Op || s[1].IsOp(".") || s[1].IsOp("-");
    if (first.IsName() && arguments) {
        // A batch that starts with a procedure name executes it.
        Toks t = s;
        // Prepending EXEC lets RunExec parse it exactly like an explicit EXEC.
        t.insert(t.begin(), Tok{TokKind::Word, "EXEC", "EXEC", 0});
        return RunExec(t, sink);
    }
    throw SyntaxErrorNear(first.IsName() && s.size() > 1 ? s[1].Text : first.Text, false);
}

void Session::RunChangeStatement(const Toks& s, ResultSink& sink) {
    const Tok& first = s.front();
    if (first.Is("insert"))
        return RunInsert(s, sink);
    // TRUNCATE TABLE t becomes DELETE FROM t by overwriting its first two tokens; it refreshes
    // only the attachments and reports CmdNone rather than CmdDelete.
    if (first.Is("truncate")) {
        Toks t = s;
        t[0] = Tok{TokKind::Word, "DELETE", "DELETE", 0};
        t[1] = Tok{TokKind::Word, "FROM", "FROM", 0};
        Refresh(false);
        return RunChange(t, Translate(t, *this).Sql, CmdNone, sink);
    }
    Toks t = s;
    // DELETE t WHERE ... gets FROM inserted and becomes DELETE FROM t WHERE ...; MERGE also takes
    // this path and reports CmdUpdate.
    if (first.Is("delete") && (t.size() < 2 || !t[1].Is("from")))
        t.insert(t.begin() + 1, Tok{TokKind::Word, "FROM", "FROM", 0});
    Refresh(true);
    RunChange(t, Translate(t, *this).Sql, first.Is("delete") ? CmdDelete : CmdUpdate, sink);
}

// ---- SQLite plumbing ----

sqlite3_stmt* Session::Prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement of sql is prepared, since the tail pointer is dropped; the caller
    // owns the returned statement and has to finalize it.
    int rc = sqlite3_prepare_v2(Db, sql.c_str(), int(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        ThrowSqlite(rc);
    return stmt;
}

void Session::Bind(sqlite3_stmt* stmt) {
    // SQLite parameter names keep their prefix character, such as '@p1', which is cut before the
    // lower-cased lookup; unnamed '?' parameters and undeclared names raise MustDeclare.
    for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        auto it = name ? Variables.find(LowerAscii(name + 1)) : Variables.end();
        if (it == Variables.end())
            throw MustDeclare(name ? name : "?"); // the caller's guard finalizes the statement
        const Value& v = it->second.Val;
        switch (v.K) {
        case Cell::Integer:
            sqlite3_bind_int64(stmt, i, v.I);
            break;
        case Cell::Real:
            sqlite3_bind_double(stmt, i, v.D);
            break;
        case Cell::Text:
            // SQLITE_STATIC does not copy, so the variable's string must stay unchanged while the
            // statement uses it.
            sqlite3_bind_text64(stmt, i, v.S.data(), v.S.size(), SQLITE_STATIC, SQLITE_UTF8);
            break;
        case Cell::Blob:
            sqlite3_bind_blob64(stmt, i, v.S.data(), v.S.size(), SQLITE_STATIC);
            break;
        default:
            // NULL and any other cell kind bind as NULL.
            sqlite3_bind_null(stmt, i);
        }
    }
}

void Session::Exec(const std::string& sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, &error);
    // The error text is freed at once, because ThrowSqlite reads sqlite3_errmsg instead.
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        ThrowSqlite(rc);
}

std::string Session::SqliteMessage() const {
    return sqlite3_errmsg(Db);
}

void Session::ThrowSqlite(int rc) {
    // An interrupt from OnProgress becomes Cancelled, not an error message; other codes are mapped
    // by MessageFromSqlite, which may clear abortBatch so that only the statement fails.
    if (rc == SQLITE_INTERRUPT)
        throw Cancelled();
    bool abortBatch = true;
    ServerMessage m = MessageFromSqlite(SqliteMessage(), *Current, "", abortBatch);
    throw SqlError(m, abortBatch);
}

// ---- names ----

Session::ObjectName Session::ParseObjectName(const Toks& s, size_t& i) const {
    // Reads up to three dot-separated names and moves i past them; 'db..t' records an empty
    // schema, and an empty or missing schema becomes dbo.
    std::vector<std::string> parts;
    while (i < s.size() && s[i].IsName()) {
        parts.push_back(s[i++].Value);
        if (i < s.size() && s[i].IsOp(".")) {
            ++i;
            if (i < s.size() && s[i].IsOp(".")) // db..name
                parts.push_back("");
            continue;
        }
        break;
    }
    if (parts.empty())
        throw SyntaxErrorNear(i < s.size() ? s[i].Text : s.back().Text);
    // A three-part name has to name the current database (case-insensitive); in master,
    // 'master.sys.t' gives {sys, t}, and any other database name throws InvalidObject.
    if (parts.size() == 3) {
        if (!EqualsNoCase(parts[0], Current->Name))
            throw InvalidObject(fmt::format("{}.{}.{}", parts[0], parts[1], parts[2]));
        parts.erase(parts.begin());
    }
    if (parts.size() == 1)
        return {"dbo", parts[0]};
    return {parts[0].empty() ? "dbo" : parts[0], parts[1]};
}

const SchemaDef& Session::SchemaOrThrow(const std::string& name) const {
    const SchemaDef* s = Current->FindSchema(name);
    // A schema that is not Stored counts as missing.
    if (!s || !s->Stored)
        throw SqlError(
            {2760, 1, 16,
             fmt::format("The specified schema name \"{}\" either does not exist or you do not have "
                         "permission to use it.",
                         name)});
    return *s;
}

std::shared_ptr<TableDef> Session::TableOrThrow(const ObjectName& name) const {
    // Looked up under a shared lock; the returned shared_ptr keeps the definition alive even if a
    // DROP later erases it from Tables.
    std::shared_lock lock(Current->Mutex);
    const SchemaDef* s = Current->FindSchema(name.Schema);
    auto t = s ? Current->FindTable(s->SchemaId, name.Name) : nullptr;
    if (!t)
        throw InvalidObject(name.Schema == "dbo" ? name.Name : name.Schema + "." + name.Name);
    return t;
}

} // namespace zandolin::tds
