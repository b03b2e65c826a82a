#pragma once
// Runs the text of a SQL window: a text that starts with "select" or "pragma" opens as a query whose
// rows stay open in Query(), or, when it holds several statements, runs them one after the other and
// keeps every result set they return; any other text runs as a script of statements whose affected
// rows are counted, the rows of its last statement staying open. Substitution variables are resolved
// first (TDefinedValuesParser).
//
// A result left open may be followed by more result sets of the same statement (a procedure call, a
// batch without ";"): they come once its rows are read to the end, through ReadFurtherResults.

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
    bool HasResult = false;     // Query() holds an open result: the first of the last statement
    bool RecordCountOn = false; // RecordCount was counted
    int64_t RecordCount = -1;
    int64_t Affected = 0;
    int64_t Milliseconds = 0;
    std::vector<std::string> Errors; // the database's messages; empty after a run without failure
    bool Stopped = false;            // Stop ended the run; a query's result is then closed
    // Result sets read whole, in order: of a query text of several statements, all of them; of a
    // script, those its statements returned before the last statement ran (the open result comes
    // after them); of ReadFurtherResults, those after the open result. Those read before a failure
    // or a Stop stay.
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
    // Once every row of the open result has been read: the result sets its statement returned after
    // it, each read whole; Query() is closed then. Called as Execute is.
    TOutcome ReadFurtherResults();
    // From any thread: cancels the statement running on the server and ends the run there.
    void Stop();
    // The text as it ran last, after substitution.
    const std::string& LastSql() const { return FLastSql; }

    // A connection of its own for a window that keeps a result open, when the database serves one
    // result at a time per connection (SQL Server); nullptr when `shared` can be used.
    static std::unique_ptr<TUniConnection> OwnConnectionFor(const TUniConnection& shared);

private:
    std::string Resolve(std::string_view text);
    // Runs `work` and fills in what every run reports: its failure, a Stop, the open result, the time.
    TOutcome Outcome(const std::function<void(TOutcome&)>& work);
    void OpenQuery(const std::string& sql, TOutcome& outcome);
    // The query's open result set and every one after it, each read whole; the query is closed then.
    void ReadResults(TOutcome& outcome);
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
