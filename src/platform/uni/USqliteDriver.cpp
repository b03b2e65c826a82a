/*
 * Connects the generic driver interface to SQLite through a TSqliteApi table chosen per session:
 * the system library for a plain file, SQLCipher when a key is given. TSqliteSession::Open opens
 * the file, sets the key and proves the first page readable before handing the session out.
 * Statements borrow prepared handles from a per-session cache: AcquireStatement takes one out, and
 * ReleaseStatement puts it back reset, so a cached handle belongs to at most one statement at a
 * time. A TSqliteStatement steps once in Execute and keeps that row pending for the first
 * FetchRow. Bulk writes switch a journaled file to WAL, and FinishBulkWrite switches it back only
 * once no transaction is open.
 */
#include "platform/uni/USqliteDriver.h"

#include "platform/uni/USqlScanner.h"
#include "platform/uni/USqlText.h"
#include "platform/uni/USqliteTypes.h"
#include "platform/uni/UUniError.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fmt/format.h>

namespace zandolin {

namespace {

// Handles kept per session. ReleaseStatement finalizes the entry released longest ago once the
// count passes this, so releasing a 33rd handle drops the oldest.
constexpr size_t StatementCacheSize = 32;
// Passed to busy_timeout: a call that meets a locked file retries for up to five seconds before
// failing with SQLITE_BUSY.
constexpr int BusyTimeoutMs = 5000;

// Every algorithm name opens a standard SQLCipher file keyed by the password.
constexpr std::array<std::string_view, 9> EncryptionAlgorithms = {
    "", "leDefault", "leTripleDES", "leBlowfish", "leAES128", "leAES192", "leAES256", "leCast128", "leRC4"};

// The EncryptionKey option wins; when it is empty, the connection password is used. Open picks the
// SQLCipher API only when the result is non-empty.
std::string EncryptionKeyOf(const TUniConnectParams& params) {
    std::string key = params.Options.Value("EncryptionKey");
    return key.empty() ? params.Password : key;
}

// Compares case-insensitively against the list and throws an EUniError naming any other value; it
// is called before the file is opened.
void CheckAlgorithm(std::string_view algorithm) {
    for (std::string_view known : EncryptionAlgorithms)
        if (SameText(known, algorithm))
            return;
    throw EUniError(fmt::format("Unknown encryption algorithm: {}", algorithm));
}

// Only blanks, comments and semicolons may follow the statement that SQLite compiled.
bool HasMoreCode(std::string_view tail) {
    // Scans what follows the compiled statement. 'SELECT 1; -- done' gives false, while 'SELECT 1;
    // SELECT 2' gives true at the second SELECT.
    TSqlScanner scanner(tail);
    TSqlToken token;
    while (scanner.Next(token))
        if (token.Kind != TSqlTokenKind::Space && token.Kind != TSqlTokenKind::Comment && token.Text != ";")
            return true;
    return false;
}

// SQLite builds before 3.20 (SQLCipher's) describe the columns of a pragma's answer only when it has
// rows: a pragma that found nothing still reads as a result, of no rows.
bool IsPragma(std::string_view sql) {
    TSqlScanner scanner(sql);
    TSqlToken token;
    while (scanner.Next(token))
        if (token.Kind != TSqlTokenKind::Space && token.Kind != TSqlTokenKind::Comment)
            return SameText(token.Text, "pragma");
    return false;
}

// One driver statement over a borrowed SQLite handle: Prepare borrows it from the session, Execute
// binds and takes the first step, FetchRow hands out rows, and Release (also run by the
// destructor) returns it to the cache.
class TSqliteStatement : public TUniDriverStatement {
public:
    // Holds references only, so the session and its cache must outlive the statement.
    explicit TSqliteStatement(TSqliteSession& session) : FSession(session), FApi(session.Api()) {}
    ~TSqliteStatement() override { Release(); }

    void Prepare(std::string_view sql) override {
        // Returns the previous handle first, so preparing again never holds two handles. If
        // AcquireStatement throws, FStmt stays null.
        Release();
        FSql = sql;
        FIsPragma = IsPragma(FSql);
        FStmt = FSession.AcquireStatement(FSql);
    }

    bool Execute(const std::vector<TUniParam*>& markers) override {
        FSession.CheckNotCancelled();
        // Reset before binding, because a handle still in the middle of an earlier run would
        // refuse new bindings and continue its old rows.
        FApi.reset(FStmt);
        FPendingRow = false;
        FDone = false;
        for (size_t i = 0; i < markers.size(); ++i)
            Bind(static_cast<int>(i) + 1, *markers[i]);
        sqlite3* db = FSession.Db();
        // changes() keeps the count of the last INSERT, UPDATE or DELETE. Comparing the
        // connection-wide total before and after this step shows whether this step changed
        // anything, so a SELECT run after an UPDATE of 5 rows reports 0, not 5.
        int before = FApi.total_changes(db);
        int rc = FApi.step(FStmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            FailStep();
        FPendingRow = rc == SQLITE_ROW;
        FDone = rc == SQLITE_DONE;
        FRowsAffected = FApi.total_changes(db) != before ? FApi.changes(db) : 0;
        bool hasResult = FApi.column_count(FStmt) > 0 || (FDone && FIsPragma);
        if (!hasResult)
            FApi.reset(FStmt);
        return hasResult;
    }

    int64_t RowsAffected() const override { return FRowsAffected; }

    // Runs after Execute, while the first row is still pending, so columns without a declared type
    // take their type from that row. The second argument is ignored.
    void DescribeResult(TUniFields& fields, int) override {
        fields.Clear();
        int count = FApi.column_count(FStmt);
        for (int i = 0; i < count; ++i)
            fields.Add(DescribeColumn(i));
    }

    // The first call after Execute hands out the row Execute already stepped onto; later calls
    // step. After SQLITE_DONE every call returns false without stepping.
    bool FetchRow(TUniFields& fields) override {
        if (FDone)
            return false;
        if (!FPendingRow) {
            // Checked before each step, so a cancel that came between steps still stops the next
            // fetch.
            FSession.CheckNotCancelled();
            int rc = FApi.step(FStmt);
            FDone = rc == SQLITE_DONE;
            if (FDone)
                return false;
            if (rc != SQLITE_ROW)
                FailStep();
        }
        FPendingRow = false;
        LoadRow(fields);
        return true;
    }

    // The handle stays prepared for another Execute; only Release returns it to the cache.
    void CloseResult() override {
        if (FStmt)
            FApi.reset(FStmt);
        FPendingRow = false;
        FDone = false;
    }

private:
    // Moves the text into the cache entry. Prepare assigns FSql again before any later use.
    void Release() {
        if (FStmt)
            FSession.ReleaseStatement(std::move(FSql), FStmt);
        FStmt = nullptr;
    }

    // Texts and bytes are bound in place: the parameter's buffer outlives the step.
    void Bind(int index, const TUniParam& param) {
        // SQLite binds a null data pointer as SQL NULL, so an empty text or byte value gets this
        // non-null pointer and arrives as an empty value.
        static const char empty[1] = {0};
        std::string_view view = param.View();
        const char* data = view.empty() ? empty : view.data();
        int rc = SQLITE_OK;
        switch (param.Rep()) {
        case TUniValueRep::Null:
            rc = FApi.bind_null(FStmt, index);
            break;
        case TUniValueRep::Int64:
            rc = FApi.bind_int64(FStmt, index, param.IntValue());
            break;
        case TUniValueRep::Double:
        // Single is widened to double, since SQLite stores floats only as 8-byte doubles.
        case TUniValueRep::Single:
            rc = FApi.bind_double(FStmt, index, param.FloatValue());
            break;
        case TUniValueRep::Text:
            // The length is passed explicitly, so embedded zero bytes are kept and no terminator
            // is needed.
            rc = FApi.bind_text(FStmt, index, data, static_cast<int>(view.size()), SQLITE_STATIC);
            break;
        case TUniValueRep::Bytes:
            rc = FApi.bind_blob(FStmt, index, data, static_cast<int>(view.size()), SQLITE_STATIC);
            break;
        }
        // Any bind failure names the parameter in the message, for example when more markers are
        // passed than the statement has '?' places (SQLITE_RANGE).
        if (rc != SQLITE_OK)
            FSession.RaiseError(fmt::format("Parameter '{}'", param.Name()));
    }

    // Reads the message and the extended code first, then resets the handle so it can run again.
    [[noreturn]] void FailStep() {
        std::string message = FApi.errmsg(FSession.Db());
        int code = FApi.extended_errcode(FSession.Db());
        FApi.reset(FStmt);
        throw EUniError(message, code);
    }

    TUniField::TDesc DescribeColumn(int i) const {
        TUniField::TDesc desc;
        const char* name = FApi.column_name(FStmt, i);
        desc.Name = name ? name : "";
        const char* declared = FApi.column_decltype(FStmt, i);
        if (!declared || !*declared) {
            int type = FPendingRow ? FApi.column_type(FStmt, i) : SQLITE_NULL;
            desc.DataType = SqliteValueKind(type, FSession.UseUnicode());
            return desc;
        }
        desc.DBTypeName = declared;
        TSqliteDeclType type = ParseSqliteDeclType(declared);
        desc.DataType = SqliteDeclaredKind(type, FSession.UseUnicode());
        if (desc.DataType == ftBCD || desc.DataType == ftCurrency) {
            desc.Precision = type.Size;
            desc.Scale = type.Scale;
        } else {
            desc.Size = type.Size;
        }
        return desc;
    }

    // Loads each value by its storage class, not by the declared type, because any SQLite column
    // can hold any class in any row. The texts and bytes point into memory that SQLite keeps only
    // until the next step or reset.
    void LoadRow(TUniFields& fields) {
        for (int i = 0; i < fields.Count(); ++i) {
            TUniField& field = fields[i];
            switch (FApi.column_type(FStmt, i)) {
            case SQLITE_INTEGER:
                field.LoadInt64(FApi.column_int64(FStmt, i));
                break;
            case SQLITE_FLOAT:
                field.LoadDouble(FApi.column_double(FStmt, i));
                break;
            case SQLITE_TEXT: {
                auto text = reinterpret_cast<const char*>(FApi.column_text(FStmt, i));
                // column_text is called before column_bytes, so the length is that of the UTF-8
                // text, and embedded zeros survive.
                field.LoadText(std::string_view(text ? text : "", FApi.column_bytes(FStmt, i)));
                break;
            }
            case SQLITE_BLOB: {
                auto data = static_cast<const char*>(FApi.column_blob(FStmt, i));
                int size = FApi.column_bytes(FStmt, i);
                // SQLite returns a null pointer for a zero-length blob; it loads as empty bytes,
                // not as NULL.
                field.LoadBytes(data ? std::string_view(data, size) : std::string_view());
                break;
            }
            default:
                field.LoadNull();
            }
        }
    }

    TSqliteSession& FSession;
    const TSqliteApi& FApi;
    std::string FSql;
    sqlite3_stmt* FStmt = nullptr;
    bool FPendingRow = false; // Execute stepped onto the first row, which FetchRow has not handed out yet
    bool FDone = false;       // the statement has no more rows: stepping again would run it again
    bool FIsPragma = false;
    int64_t FRowsAffected = 0;
};

} // namespace

// Refuses a blank name, and refuses a missing file unless ForceCreateDatabase is set. ':memory:'
// counts as existing, so it never gets SQLITE_OPEN_CREATE and never gets the header write below.
std::unique_ptr<TSqliteSession> TSqliteSession::Open(const TUniConnectParams& params) {
    const std::string& path = params.Database;
    if (TrimView(path).empty())
        throw EUniError("The SQLite database file name is empty");
    bool inMemory = path == ":memory:";
    bool exists = inMemory || std::filesystem::exists(path);
    if (!exists && !params.Options.BoolValue("ForceCreateDatabase"))
        throw EUniError(fmt::format("The database file {} does not exist", path));
    std::string key = EncryptionKeyOf(params);
    CheckAlgorithm(params.Options.Value("EncryptionAlgorithm"));
    const TSqliteApi& api = key.empty() ? SystemSqliteApi() : SqlCipherApi();

    sqlite3* db = nullptr;
    // A session is only ever used by one thread at a time, so it does without SQLite's own mutex,
    // which every bind and step would otherwise lock.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
    int rc = api.open_v2(path.c_str(), &db, flags, nullptr);
    // open_v2 leaves db null only when it cannot allocate. On any other failure it returns a
    // handle that carries the error, so the session takes ownership first; RaiseError reads the
    // message from that handle, and the destructor closes it while the throw unwinds.
    if (!db)
        throw EUniError(fmt::format("Cannot open the database file {}: out of memory", path), rc);
    std::unique_ptr<TSqliteSession> session(
        new TSqliteSession(api, db, params.Options.BoolValue("UseUnicode")));
    if (rc != SQLITE_OK)
        session->RaiseError(fmt::format("Cannot open the database file {}", path));
    // From here on, errors carry extended codes; CheckReadable masks them with 0xff to get the
    // primary code.
    api.extended_result_codes(db, 1);
    api.busy_timeout(db, BusyTimeoutMs);
    if (!key.empty() && api.key(db, key.data(), static_cast<int>(key.size())) != SQLITE_OK)
        session->RaiseError(fmt::format("Cannot set the key of {}", path));
    // Proves the key before the file is used at all, because neither open_v2 nor key reads a page.
    session->CheckReadable(path, !key.empty());
    // A new file gets its header now, so an encrypted one is bound to its key from the start.
    if (!exists && !inMemory)
        session->Exec("PRAGMA user_version = 0");
    return session;
}

TSqliteSession::TSqliteSession(const TSqliteApi& api, sqlite3* db, bool useUnicode)
    : FApi(api), FDb(db), FUseUnicode(useUnicode) {}

TSqliteSession::~TSqliteSession() {
    FCheckpointer.reset();
    ReleaseCachedStatements();
    if (FBulk.Active) {
        // Closing rolls back an open transaction anyway; first the file gets its journal mode back.
        if (InTransaction())
            FApi.exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        // Forces the end even when EndBulkWrite was never called. FinishBulkWrite swallows
        // failures, so a file that cannot leave WAL here stays in WAL.
        FBulk.EndPending = true;
        FinishBulkWrite();
        ReleaseCachedStatements();
    }
    FApi.close_v2(FDb);
}

// A wrong key (or a missing one) shows only when the first page is read.
void TSqliteSession::CheckReadable(const std::string& path, bool keyed) {
    try {
        Exec("SELECT count(*) FROM sqlite_master");
    } catch (const EUniError& e) {
        // Only SQLITE_NOTADB is reworded: with a key it means a wrong password or an unencrypted
        // file, and without one it means an encrypted file. Every other error is rethrown
        // unchanged.
        if ((e.ErrorCode() & 0xff) != SQLITE_NOTADB)
            throw;
        if (keyed)
            throw EUniError(
                fmt::format("Cannot open the encrypted database file {}: the password is wrong, or the "
                            "file is not an encrypted database",
                            path),
                e.ErrorCode());
        throw EUniError(
            fmt::format("Cannot open the database file {}: {} (an encrypted database needs its password)",
                        path, e.Message()),
            e.ErrorCode());
    }
}

void TSqliteSession::StartTransaction() {
    Exec("BEGIN");
}

void TSqliteSession::Commit() {
    Exec("COMMIT");
    // An EndBulkWrite called inside the transaction only marked the end as pending; the journal
    // mode can change only after the transaction ends.
    FinishBulkWrite();
}

void TSqliteSession::Rollback() {
    // Same as after COMMIT: a pending end of a bulk write runs once no transaction remains.
    Exec("ROLLBACK");
    FinishBulkWrite();
}

// Takes only the first column of the first row, lower-cased, so 'WAL' compares equal to 'wal'.
// With no row, or a NULL value, the result matches none of the modes BeginBulkWrite accepts.
std::string TSqliteSession::PragmaValue(const std::string& sql) {
    std::string value;
    bool first = true;
    Query(sql, [&](const std::vector<const char*>& row) {
        if (first && !row.empty() && row[0])
            value = row[0];
        first = false;
    });
    return LowerCase(value);
}

void TSqliteSession::BeginBulkWrite() {
    // Inside a transaction SQLite cannot change the journal mode, so the call does nothing there,
    // and nothing when a run is already active.
    if (FBulk.Active || InTransaction())
        return;
    static constexpr std::array<std::string_view, 4> Modes = {"delete", "truncate", "persist", "wal"};
    const std::string mode = PragmaValue("PRAGMA journal_mode");
    if (std::find(Modes.begin(), Modes.end(), mode) == Modes.end())
        return; // a memory or no journal: nothing to gain, and nothing to make safer
    // SQLite reports synchronous as a number such as '2'; FinishBulkWrite writes it back in that
    // form.
    const std::string synchronous = PragmaValue("PRAGMA synchronous");
    // Another connection that holds the file refuses the switch; the run then keeps the file's mode.
    try {
        // SQLite answers the switch with the mode it ends up in, so any other answer means the
        // file kept its mode. Nothing has been changed at that point.
        if (mode != "wal" && PragmaValue("PRAGMA journal_mode = WAL") != "wal")
            return;
    } catch (const EUniError&) {
        return;
    }
    // Recorded before synchronous changes. A file that was already in WAL records 'wal', so at the
    // end only synchronous is restored and the journal mode stays as it was.
    FBulk = {true, false, mode, synchronous};
    Exec("PRAGMA synchronous = NORMAL");
    // The checkpointer runs only with the system library; a SQLCipher session, or a failed Start,
    // leaves the writer checkpointing automatically.
    if (&FApi == &SystemSqliteApi())
        FCheckpointer = TSqliteCheckpointer::Start(FDb);
}

// Resetting the checkpointer joins its thread and gives the writer back its automatic checkpoints
// before the journal mode changes. Inside a transaction the rest waits for Commit or Rollback.
void TSqliteSession::EndBulkWrite() {
    if (!FBulk.Active)
        return;
    FCheckpointer.reset();
    FBulk.EndPending = true;
    FinishBulkWrite();
}

// Restores synchronous first. If leaving WAL still answers 'wal', FBulk stays active with
// EndPending set, so the next Commit, Rollback or the destructor tries both steps again. Only a
// full success clears FBulk.
void TSqliteSession::FinishBulkWrite() noexcept {
    if (!FBulk.Active || !FBulk.EndPending || InTransaction())
        return;
    try {
        Exec("PRAGMA synchronous = " + FBulk.Synchronous);
        // Leaving WAL checkpoints the whole log into the file and deletes the -wal and -shm files.
        if (FBulk.JournalMode != "wal" && PragmaValue("PRAGMA journal_mode = " + FBulk.JournalMode) == "wal")
            return; // still shared with another connection: tried again at the next chance
        FBulk = {};
    } catch (const EUniError&) {
        // tried again at the next commit, rollback or when the session closes
    }
}

// Autocommit is off only between BEGIN and the end of the transaction, so zero means a transaction
// is open.
bool TSqliteSession::InTransaction() const {
    return FApi.get_autocommit(FDb) == 0;
}

std::string TSqliteSession::ServerVersion() {
    return FApi.libversion();
}

std::unique_ptr<TUniDriverStatement> TSqliteSession::CreateStatement() {
    return std::make_unique<TSqliteStatement>(*this);
}

// Strips trailing semicolons and blanks, and wraps only statements that start with SELECT, WITH or
// VALUES; any other statement gets an empty result. For example, 'select * from t ;' becomes
// 'SELECT COUNT(*) FROM (select * from t\n)'. The newline keeps a trailing -- comment from
// swallowing the closing parenthesis.
std::string TSqliteSession::CountSql(std::string_view sql) const {
    std::string_view text = TrimView(sql);
    while (!text.empty() && text.back() == ';')
        text = TrimView(text.substr(0, text.size() - 1));
    std::string lower = LowerCase(text.substr(0, 7));
    if (!(lower.starts_with("select") || lower.starts_with("with") || lower.starts_with("values")))
        return {};
    return fmt::format("SELECT COUNT(*) FROM ({}\n)", text);
}

TUniMetaRows TSqliteSession::ReadMetaData(std::string_view kind, const TUniOptions& restrictions) {
    return ReadSqliteMetaData(*this, kind, restrictions);
}

// Handles that statements currently hold are not in the cache, so they are not finalized here.
void TSqliteSession::ReleaseCachedStatements() {
    std::lock_guard lock(FCacheMutex);
    for (auto& [sql, stmt] : FCache)
        FApi.finalize(stmt);
    FCache.clear();
}

// Sets the flag, then interrupts. interrupt aborts a step that is already running, and the flag
// makes the next CheckNotCancelled throw until ResumeStatements clears it.
void TSqliteSession::CancelStatements() {
    FCancelled = true;
    FApi.interrupt(FDb);
}

void TSqliteSession::CheckNotCancelled() const {
    if (FCancelled)
        throw EUniError("interrupted");
}

// A cache hit removes the entry, so two statements with the same text never share a handle. A miss
// compiles the text.
sqlite3_stmt* TSqliteSession::AcquireStatement(const std::string& sql) {
    std::lock_guard lock(FCacheMutex);
    auto cached =
        std::find_if(FCache.begin(), FCache.end(), [&](const auto& item) { return item.first == sql; });
    if (cached != FCache.end()) {
        sqlite3_stmt* stmt = cached->second;
        FCache.erase(cached);
        return stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // prepare_v2 compiles only the first statement and points tail at the rest of the text.
    if (FApi.prepare_v2(FDb, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK)
        RaiseError();
    // A text of only blanks or comments compiles to a null handle with SQLITE_OK.
    if (!stmt)
        throw EUniError("The SQL statement is empty");
    if (tail && HasMoreCode(std::string_view(tail, sql.c_str() + sql.size() - tail))) {
        FApi.finalize(stmt);
        throw EUniError("Only one statement can be run at a time; several statements run as a script");
    }
    return stmt;
}

// Resets the handle and clears its bindings, so a reused handle starts with every parameter NULL.
// It goes to the front of the cache, and past StatementCacheSize the back entry is finalized. Two
// handles with the same text can both be cached; AcquireStatement takes the front one.
void TSqliteSession::ReleaseStatement(std::string sql, sqlite3_stmt* stmt) {
    std::lock_guard lock(FCacheMutex);
    FApi.reset(stmt);
    FApi.clear_bindings(stmt);
    FCache.insert(FCache.begin(), {std::move(sql), stmt});
    if (FCache.size() > StatementCacheSize) {
        FApi.finalize(FCache.back().second);
        FCache.pop_back();
    }
}

// The column texts point into SQLite's buffers and change at the next step, so onRow must copy
// anything it keeps. The handle returns to the cache whether the loop ends, fails or onRow throws.
void TSqliteSession::Query(const std::string& sql,
                           const std::function<void(const std::vector<const char*>&)>& onRow) {
    sqlite3_stmt* stmt = AcquireStatement(sql);
    try {
        std::vector<const char*> values(FApi.column_count(stmt));
        int rc;
        while ((rc = FApi.step(stmt)) == SQLITE_ROW) {
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = reinterpret_cast<const char*>(FApi.column_text(stmt, static_cast<int>(i)));
            onRow(values);
        }
        if (rc != SQLITE_DONE)
            RaiseError();
    } catch (...) {
        ReleaseStatement(sql, stmt);
        throw;
    }
    ReleaseStatement(sql, stmt);
}

void TSqliteSession::Exec(const std::string& sql) {
    // exec runs every statement in the text and does not use the cache, unlike AcquireStatement,
    // which allows only one statement.
    if (FApi.exec(FDb, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        RaiseError();
}

// Message and extended code come from the connection's last error; a context is prefixed, giving
// 'context: message'.
void TSqliteSession::RaiseError(std::string_view context) const {
    std::string message = FApi.errmsg(FDb);
    int code = FApi.extended_errcode(FDb);
    throw EUniError(context.empty() ? message : fmt::format("{}: {}", context, message), code);
}

} // namespace zandolin
