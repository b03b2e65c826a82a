/*
 * Splits the script text by the connection's dialect and runs the statements in order in one
 * query: the caller's data set when one is set, otherwise a query the script creates on first use,
 * with parameter checking off, and keeps. RunStatement calls the handlers around each statement
 * and returns false to stop the loop.
 */
#include "platform/uni/UUniScript.h"

#include "platform/uni/USqlScriptSplitter.h"
#include "platform/uni/UUniError.h"

namespace zandolin {

TUniScript::TUniScript(TComponent* owner) : TComponent(owner) {}

TUniScript::~TUniScript() = default;

void TUniScript::Execute() {
    if (!FConnection)
        throw EUniError("Connection is not defined");
    std::vector<std::string> statements = SplitSqlScript(FSQL, FConnection->Session().Dialect());
    TUniQuery* query = FDataSet;
    if (!query) {
        if (!FOwnQuery) {
            FOwnQuery = std::make_unique<TUniQuery>();
            FOwnQuery->SetParamCheck(false); // a script's text goes to the database as written
        }
        query = FOwnQuery.get();
    }
    query->SetConnection(FConnection);
    for (const std::string& sql : statements)
        if (!RunStatement(*query, sql))
            break;
    // Only the script's own query is closed here, so a caller's data set keeps its last result
    // open.
    if (FOwnQuery)
        FOwnQuery->Close();
}

bool TUniScript::RunStatement(TUniQuery& query, const std::string& sql) {
    try {
        if (BeforeExecute)
            BeforeExecute(*this, sql);
        query.SetSQL(sql);
        int64_t rows = query.Execute();
        if (AfterExecute)
            AfterExecute(*this, sql, rows);
        return true;
    } catch (const Exception& error) {
        TErrorAction action = eaFail;
        if (OnError)
            OnError(*this, error, sql, action);
        // With no OnError handler the action stays eaFail. throw; rethrows the caught exception as
        // it was, so the caller sees its own type.
        if (action == eaFail || action == eaException)
            throw;
        return action == eaContinue;
    }
}

} // namespace zandolin
