#pragma once
// The SQLite provider's session and statements. Prepared statements are kept in a small cache per
// session, so a statement text run again (metadata reads, a writer's INSERT) is not compiled again.

#include "platform/uni/USqliteApi.h"
#include "platform/uni/USqliteCheckpointer.h"
#include "platform/uni/UUniDriver.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zandolin {

class TSqliteSession : public TUniDriverConnection {
public:
    // Opens (or, with "ForceCreateDatabase", creates) the database file `params.Database`; a key in
    // "EncryptionKey" or the password opens it as a SQLCipher file.
    static std::unique_ptr<TSqliteSession> Open(const TUniConnectParams& params);
    ~TSqliteSession() override;

    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    std::string ServerVersion() override;
    TSqlDialect Dialect() const override { return TSqlDialect::SQLite; }
    std::unique_ptr<TUniDriverStatement> CreateStatement() override;
    std::string CountSql(std::string_view sql) const override;
    TUniMetaRows ReadMetaData(std::string_view kind, const TUniOptions& restrictions) override;
    void ReleaseCachedStatements() override;
    // For the run, a file in a rollback-journal mode writes ahead (WAL) with synchronous=NORMAL:
    // a commit then costs no sync, and a crash still leaves an intact file. EndBulkWrite checkpoints
    // and returns the file to its journal mode, so no -wal or -shm file stays behind. During the run
    // a plain file's log is checkpointed on a thread of its own (TSqliteCheckpointer).
    void BeginBulkWrite() override;
    void EndBulkWrite() override;
    void CancelStatements() override;
    void ResumeStatements() override { FCancelled = false; }
    // Raises SQLite's "interrupted" between CancelStatements and ResumeStatements.
    void CheckNotCancelled() const;

    const TSqliteApi& Api() const { return FApi; }
    sqlite3* Db() const { return FDb; }
    bool UseUnicode() const { return FUseUnicode; }

    // A prepared statement for `sql`, from the cache when it is there.
    sqlite3_stmt* AcquireStatement(const std::string& sql);
    // Gives a statement back for reuse (reset, bindings cleared).
    void ReleaseStatement(std::string sql, sqlite3_stmt* stmt);

    // Runs `sql` (no parameters); calls `onRow` with the column texts of each row (nullptr for NULL).
    void Query(const std::string& sql, const std::function<void(const std::vector<const char*>&)>& onRow);
    void Exec(const std::string& sql);
    [[noreturn]] void RaiseError(std::string_view context = {}) const;

private:
    struct TBulkWrite {
        bool Active = false;
        bool EndPending = false;
        std::string JournalMode; // the file's own, to return to
        std::string Synchronous;
    };

    TSqliteSession(const TSqliteApi& api, sqlite3* db, bool useUnicode);
    void CheckReadable(const std::string& path, bool keyed);
    // The first column of the first row of a PRAGMA statement.
    std::string PragmaValue(const std::string& sql);
    // Ends the bulk write when one is to end and no transaction is open; a failure leaves it for later.
    void FinishBulkWrite() noexcept;

    const TSqliteApi& FApi;
    sqlite3* FDb;
    bool FUseUnicode;
    std::vector<std::pair<std::string, sqlite3_stmt*>> FCache; // most recently released first
    std::mutex FCacheMutex; // a SQL window runs its statements on a thread of its own
    std::atomic<bool> FCancelled = false;
    TBulkWrite FBulk;
    std::unique_ptr<TSqliteCheckpointer> FCheckpointer; // while a plain file is bulk-written
};

// Metadata rows of a SQLite database (sqlite_master and the table/index pragmas).
TUniMetaRows ReadSqliteMetaData(TSqliteSession& session, std::string_view kind,
                                const TUniOptions& restrictions);

} // namespace zandolin
