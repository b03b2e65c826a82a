#pragma once
// What a provider implements: an open session with its database and the statements run on it.
// TUniConnection, TUniQuery and TUniMetaData reach a database only through these interfaces.

#include "platform/uni/USqlScriptSplitter.h"
#include "platform/uni/UUniFields.h"
#include "platform/uni/UUniOptions.h"
#include "platform/uni/UUniParams.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

struct TUniConnectParams {
    std::string Server;
    int Port = 0;
    std::string Database;
    std::string Username;
    std::string Password;
    TUniOptions Options; // the provider options ("UseUnicode", "ForceCreateDatabase" ...)
};

// A metadata result, read whole: it is small and its rows often come from several database calls.
struct TUniMetaRows {
    std::vector<std::string> Columns;
    std::vector<std::vector<std::optional<std::string>>> Rows;
};

class TUniDriverStatement {
public:
    virtual ~TUniDriverStatement() = default;

    // Prepares `sql`, whose parameters are `?` markers.
    virtual void Prepare(std::string_view sql) = 0;
    // Runs the prepared statement, marker i bound to markers[i]. True when it produced a result set,
    // which stays open until CloseResult.
    virtual bool Execute(const std::vector<TUniParam*>& markers) = 0;
    // Rows changed by the last Execute (-1 when the database does not say).
    virtual int64_t RowsAffected() const = 0;
    // Fills `fields` with the columns of the open result; `fetchRows` is how many rows a provider
    // may fetch in one round trip.
    virtual void DescribeResult(TUniFields& fields, int fetchRows) = 0;
    // Loads the next row into `fields`; false after the last row.
    virtual bool FetchRow(TUniFields& fields) = 0;
    virtual void CloseResult() = 0;
    // Interrupts a call under way on another thread (a fetch waiting for the server), which then
    // fails; the one call of a statement that may come from a second thread.
    virtual void Cancel() {}
};

class TUniDriverConnection {
public:
    virtual ~TUniDriverConnection() = default;

    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;
    virtual std::string ServerVersion() = 0;
    virtual TSqlDialect Dialect() const = 0;

    virtual std::unique_ptr<TUniDriverStatement> CreateStatement() = 0;
    // The statement that counts the rows of `sql`; empty when it cannot be counted that way.
    virtual std::string CountSql(std::string_view sql) const = 0;
    // Metadata of `kind` ("Tables", "Columns", "Indexes", "IndexColumns") with restrictions by name.
    virtual TUniMetaRows ReadMetaData(std::string_view kind, const TUniOptions& restrictions) = 0;
    // Drops statements the provider keeps for reuse (before the session closes).
    virtual void ReleaseCachedStatements() {}
    // A long run of inserts begins: a provider may make its commits cheaper for the run, as long as
    // a crash or a power loss still leaves an intact database with every batch up to the last few
    // commits. EndBulkWrite gives the database its own settings back as soon as no transaction is
    // open (at once, or at the next commit or rollback, at the latest when the session closes).
    virtual void BeginBulkWrite() {}
    virtual void EndBulkWrite() {}
    // From another thread, to stop a long run: the statements running on this session fail soon,
    // and so does every statement started afterwards, until ResumeStatements.
    virtual void CancelStatements() {}
    virtual void ResumeStatements() {}
};

} // namespace zandolin
