#pragma once
// The SQL Server provider's session and statements over ODBC. Results are read through column-wise
// bound row arrays of "rows per fetch" rows; a result with a (MAX), text, image or xml column is read
// row by row so that those values can be read whole with SQLGetData.
//
// Timeouts, in seconds, from the connection's provider options (0 waits without limit):
//   "LoginTimeout"      connecting and logging in (default 15);
//   "ConnectionTimeout" any other request on the connection that is not a statement (default 0);
//   "QueryTimeout"      each wait for the server's next packet of a statement's results, also
//                       between rows (default 600). It bounds a silence, not a statement: a large
//                       read that keeps receiving rows runs as long as it needs, a server that
//                       stalls ends the statement with a message naming this setting (after twice
//                       the time: the driver then waits as long again for the answer to its cancel,
//                       and gives the connection up when none comes).

#include "platform/uni/UOdbcConnectString.h"
#include "platform/uni/UOdbcStatement.h"
#include "platform/uni/UUniDriver.h"

#include <functional>
#include <optional>
#include <sql.h>
#include <sqlext.h>
#include <string>
#include <vector>

namespace zandolin {

class TOdbcSession : public TUniDriverConnection {
public:
    static std::unique_ptr<TOdbcSession> Open(const TUniConnectParams& params);
    ~TOdbcSession() override;

    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override { return FInTransaction; }
    std::string ServerVersion() override;
    TSqlDialect Dialect() const override { return TSqlDialect::SqlServer; }
    std::unique_ptr<TUniDriverStatement> CreateStatement() override;
    std::string CountSql(std::string_view sql) const override;
    TUniMetaRows ReadMetaData(std::string_view kind, const TUniOptions& restrictions) override;
    void CancelStatements() override { FCalls.Cancel(); }
    void ResumeStatements() override { FCalls.Resume(); }

    SQLHDBC Dbc() const { return FDbc; }
    const std::string& Database() const { return FDatabase; }

    // Runs `sql` and calls `onRow` with the texts of each row of its first result (nullopt for NULL).
    void Query(const std::string& sql,
               const std::function<void(const std::vector<std::optional<std::string>>&)>& onRow);

private:
    TOdbcSession() = default;
    void EndTransaction(SQLSMALLINT completion);

    SQLHENV FEnv = SQL_NULL_HENV;
    SQLHDBC FDbc = SQL_NULL_HDBC;
    bool FConnected = false;
    bool FInTransaction = false;
    std::string FDatabase;
    SQLULEN FQueryTimeout = 0;
    TOdbcCalls FCalls;
};

// Raises the diagnostics of `handle` (below) when `rc` is not a success.
void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what);
// Raises EUniError with the diagnostics of `handle`: the driver's messages without their
// "[vendor][driver]" prefixes, the SQLSTATE and native error number of the first record.
[[noreturn]] void RaiseOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view fallback);
// Whether the handle's diagnostics hold an error rather than only warnings (SQLSTATE class "01"): a
// driver may report a server's error in the middle of a result as success with information.
bool HasOdbcError(SQLSMALLINT handleType, SQLHANDLE handle);

// The statement that counts the rows of the query `sql`; empty when it cannot be counted that way.
std::string SqlServerCountSql(std::string_view sql);

// Metadata rows of a SQL Server database, read with T-SQL on INFORMATION_SCHEMA and the sys views.
TUniMetaRows ReadSqlServerMetaData(TOdbcSession& session, std::string_view kind,
                                   const TUniOptions& restrictions);

} // namespace zandolin
