#pragma once
// Runs the text of a SQL window: a text that starts with "select" or "pragma" opens as a query whose
// rows stay open in Query(), or, when it holds several statements, runs them one after the other and
// keeps every result set they return; any other text runs as a script of statements whose affected
// rows are counted. Substitution variables are resolved first (TDefinedValuesParser).

#include "db/UDefinedValuesParser.h"
#include "db/UQueryRowStore.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TDBHelper;
class TUniConnection;
class TUniQuery;

// True when the text runs as a query (trimmed, lower-cased, it starts with "select" or "pragma").
bool IsQueryText(std::string_view text);

struct TSqlRunOutcome {
    bool HasResult = false;     // Query() holds an open result
    bool RecordCountOn = false; // RecordCount was counted
    int64_t RecordCount = -1;
    int64_t Affected = 0;
    int64_t Milliseconds = 0;
    std::vector<std::string> Errors; // the database's messages; empty after a run without failure
    bool Stopped = false;            // Stop ended the run; a query's result is then closed
    // A query text of several statements: every result set they returned, in order, each read whole
    // (Query() is then closed); those read before a failure or a Stop stay.
    std::vector<std::shared_ptr<TQueryRowStore>> Results;
};

class TSqlRunner {
public:
    using TOutcome = TSqlRunOutcome;

    // `helper` (not owned) says whether a text's rows may be counted.
    TSqlRunner(TUniConnection& connection, const TDBHelper& helper);
    ~TSqlRunner();

    TUniQuery& Query() const { return *FQuery; }
    TUniConnection& Connection() const { return FConnection; }
    // The parser whose prompt asks for macro values.
    TDefinedValuesParser& Parser() { return FParser; }

    // Called whenever the affected rows of a script pass a multiple of 1000 (on the thread of Execute).
    std::function<void(int64_t affected)> OnProgress;

    // Prepare then Execute.
    TOutcome Run(std::string_view text);
    // Resolves the text's substitutions (the prompt may ask the user) and readies a new run.
    void Prepare(std::string_view text);
    // Runs the prepared text; a window calls it on a thread of its own.
    TOutcome Execute();
    // From any thread: cancels the statement running on the server and ends the run there.
    void Stop();
    // The text as it ran last, after substitution.
    const std::string& LastSql() const { return FLastSql; }

    // A connection of its own for a window that keeps a result open, when the database serves one
    // result at a time per connection (SQL Server); nullptr when `shared` can be used.
    static std::unique_ptr<TUniConnection> OwnConnectionFor(const TUniConnection& shared);

private:
    std::string Resolve(std::string_view text);
    void OpenQuery(const std::string& sql, TOutcome& outcome);
    void RunBatch(const std::vector<std::string>& statements, TOutcome& outcome);
    void RunScript(const std::string& sql, TOutcome& outcome);

    TUniConnection& FConnection;
    const TDBHelper& FHelper;
    std::unique_ptr<TUniQuery> FQuery;
    TDefinedValuesParser FParser;
    std::string FLastSql;
    std::atomic<bool> FStopRequested = false;
};

} // namespace zandolin
