/*
 * Runs one window's SQL through a single TUniQuery. Prepare resolves substitutions into FLastSql
 * and clears the stop flag. Execute then takes a query, batch or script path, and Outcome wraps
 * every path to gather errors, the stop state, whether a result stays open, and the elapsed time.
 * ReadResults drains result sets into TQueryRowStore objects and closes the query, while OpenQuery
 * leaves the first result open for the window. Stop may come from another thread: it sets the
 * atomic flag and cancels server statements, and each path checks that flag.
 */
#include "db/USqlRunner.h"

#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "db/UDBHelper.h"
#include "platform/uni/USqlScriptSplitter.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "platform/uni/UUniScript.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace zandolin {

namespace {

// OnProgress fires when Affected crosses a multiple of this; for example, going from 999 to 1500
// gives 1500/1000=1 > 999/1000=0.
constexpr int64_t ProgressStep = 1000;

// Failures after which the open is tried again with counting off: a trimmed message starting with
// "23", or the count(*) value failing to read as Integer.
bool CountFailureAllowsRetry(const std::string& message) {
    std::string trimmed = Trim(message);
    return trimmed.starts_with("23") || trimmed.starts_with("Cannot access field 'count(*)' as type Integer");
}

} // namespace

bool IsQueryText(std::string_view text) {
    std::string lower = LowerCase(Trim(text));
    return lower.starts_with("select") || lower.starts_with("pragma");
}

TSqlRunner::TSqlRunner(TUniConnection& connection, const TDBHelper& helper)
    : FConnection(connection), FHelper(helper), FQuery(std::make_unique<TUniQuery>()) {
    FQuery->SetConnection(&FConnection);
    FQuery->SetParamCheck(false); // the user's text goes to the database as written
    FQuery->SpecificOptions().SetValue("FetchAll", "False");
}

TSqlRunner::~TSqlRunner() = default;

TSqlRunner::TOutcome TSqlRunner::Run(std::string_view text) {
    Prepare(text);
    return Execute();
}

void TSqlRunner::Prepare(std::string_view text) {
    FQuery->Close();
    TLog::GetLogger().Debug(std::string(text));
    FLastSql = Resolve(text);
    FStopRequested = false;
    if (FConnection.Connected())
        FConnection.Session().ResumeStatements();
}

void TSqlRunner::Stop() {
    FStopRequested = true;
    if (FConnection.Connected())
        FConnection.Session().CancelStatements();
}

TSqlRunner::TOutcome TSqlRunner::Execute() {
    return Outcome([this](TOutcome& outcome) {
        if (!IsQueryText(FLastSql))
            RunScript(FLastSql, outcome);
        else if (const auto statements = SplitSqlScript(FLastSql, FConnection.Session().Dialect());
                 statements.size() > 1)
            RunBatch(statements, outcome);
        else
            OpenQuery(FLastSql, outcome);
    });
}

TSqlRunner::TOutcome TSqlRunner::ReadFurtherResults() {
    return Outcome([this](TOutcome& outcome) {
        if (FQuery->OpenNextResult())
            ReadResults(outcome);
        else
            FQuery->Close();
    });
}

TSqlRunner::TOutcome TSqlRunner::Outcome(const std::function<void(TOutcome&)>& work) {
    auto started = std::chrono::steady_clock::now();
    TOutcome outcome;
    try {
        work(outcome);
    } catch (const std::exception& e) {
        outcome.Errors.push_back(e.what());
    }
    if (FStopRequested) {
        // the rows of a cancelled statement cannot be read on
        outcome.Stopped = true;
        FQuery->Close();
    }
    // This is read after the stop handling, so a stopped run reports no open result.
    outcome.HasResult = FQuery->Active();
    outcome.Milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    return outcome;
}

std::string TSqlRunner::Resolve(std::string_view text) {
    FParser.SetText(text);
    FParser.ParseDefines();
    FParser.ReplaceReferences();
    // Each macro left after defines and references is asked for in turn, so Prepare may wait on
    // the user.
    for (const std::string& name : FParser.Macros())
        FParser.SetMacro(name, FParser.AskValue(name));
    return FParser.Text();
}

void TSqlRunner::OpenQuery(const std::string& sql, TOutcome& outcome) {
    std::string lower = LowerCase(Trim(sql));
    bool count = FHelper.CanCountRecords(&FConnection, sql) && !lower.starts_with("pragma") &&
                 lower.find(" pivot") == std::string::npos;
    FQuery->SetSQL(sql);
    bool retried = false;
    // Retries at most once for "Invalid expression" and once more with counting off. Example:
    // count on, and a message starting "23" turns count off so the loop opens again.
    for (;;) {
        FQuery->SetQueryRecCount(count);
        try {
            FQuery->Open();
            break;
        } catch (const Exception& e) {
            // After a Stop the failure is the cancellation, so no message is added; Outcome marks
            // the run stopped.
            if (FStopRequested)
                return;
            std::string message = e.Message();
            if (Trim(message) == "Invalid expression" && !retried) {
                retried = true;
                continue;
            }
            if (count && CountFailureAllowsRetry(message)) {
                count = false;
                continue;
            }
            outcome.Errors.push_back(message);
            return;
        }
    }
    outcome.RecordCountOn = count;
    if (!count)
        return;
    // RecordCount may still throw, and only then is counting reported off.
    try {
        outcome.RecordCount = FQuery->RecordCount();
    } catch (const Exception&) {
        outcome.RecordCountOn = false; // the rows are there; only their number is not known
    }
}

// Each statement in turn, its result sets read whole before it moves on to the next. A failing
// statement ends the run there.
void TSqlRunner::RunBatch(const std::vector<std::string>& statements, TOutcome& outcome) {
    FQuery->SetQueryRecCount(false);
    for (const std::string& statement : statements) {
        FQuery->SetSQL(statement);
        // Negative returns are clamped to 0, so they never lower Affected.
        outcome.Affected += std::max<int64_t>(FQuery->Execute(), 0);
        ReadResults(outcome);
    }
}

// A result set that fails while it is read keeps the rows read; the statement is given up.
void TSqlRunner::ReadResults(TOutcome& outcome) {
    if (!FQuery->Active())
        return;
    try {
        do {
            // Each result set is fetched whole and then detached before OpenNextResult moves the
            // query on.
            outcome.Results.emplace_back(std::make_shared<TQueryRowStore>(*FQuery))->FetchMore(INT64_MAX);
            outcome.Results.back()->Detach();
        } while (FQuery->OpenNextResult());
    } catch (...) {
        // The partly read store is kept and detached, the query is closed, and the exception goes
        // on to Outcome.
        if (!outcome.Results.empty())
            outcome.Results.back()->Detach();
        FQuery->Close();
        throw;
    }
    FQuery->Close();
}

void TSqlRunner::RunScript(const std::string& sql, TOutcome& outcome) {
    FQuery->SetQueryRecCount(false); // a script's statements are not counted
    TUniScript script;
    script.SetConnection(&FConnection);
    script.SetDataSet(FQuery.get());
    script.SetSQL(sql);
    // the result a statement left open is read before the next statement replaces it
    script.BeforeExecute = [&](TUniScript&, const std::string&) { ReadResults(outcome); };
    script.AfterExecute = [&](TUniScript&, const std::string&, int64_t rows) {
        if (rows > 0) {
            int64_t before = outcome.Affected;
            outcome.Affected += rows;
            if (OnProgress && outcome.Affected / ProgressStep > before / ProgressStep)
                OnProgress(outcome.Affected);
        }
        // Throwing here ends the script after the statement that was running when Stop came;
        // OnError then drops that message.
        if (FStopRequested)
            throw Exception("Stopped");
    };
    script.OnError = [&](TUniScript&, const Exception& error, const std::string&, TErrorAction& action) {
        // eaAbort makes the first failing statement end the script.
        action = eaAbort;
        if (!FStopRequested) // a cancelled statement's message is the stop's own
            outcome.Errors.push_back(error.Message());
    };
    script.Execute();
}

std::unique_ptr<TUniConnection> TSqlRunner::OwnConnectionFor(const TUniConnection& shared) {
    // Only the provider named "SQL Server" gets a separate connection, made by NewLike from the
    // shared one.
    if (shared.ProviderName() != "SQL Server")
        return nullptr;
    return shared.NewLike();
}

} // namespace zandolin
