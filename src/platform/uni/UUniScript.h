#pragma once
// Runs a text of several statements in turn (split as USqlScriptSplitter describes). A failing
// statement goes to OnError, whose action decides: eaFail or eaException raise the error (the
// default), eaAbort ends the run quietly, eaContinue goes on with the next statement.

#include "base/UException.h"
#include "base/UObject.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

enum TErrorAction { eaAbort, eaFail, eaException, eaContinue };

class TUniScript : public TComponent {
    ZANDOLIN_CLASS(TUniScript)
public:
    using TErrorEvent = std::function<void(TUniScript& sender, const Exception& error, const std::string& sql,
                                           TErrorAction& action)>;
    using TBeforeExecuteEvent = std::function<void(TUniScript& sender, const std::string& sql)>;
    using TAfterExecuteEvent =
        std::function<void(TUniScript& sender, const std::string& sql, int64_t rowsAffected)>;

    explicit TUniScript(TComponent* owner = nullptr);
    ~TUniScript() override;

    TUniConnection* Connection() const { return FConnection; }
    void SetConnection(TUniConnection* connection) { FConnection = connection; }
    const std::string& SQL() const { return FSQL; }
    void SetSQL(std::string_view sql) { FSQL = sql; }
    // When set (not owned), statements run in this query, so the rows of the last statement that
    // returns a result stay open in it.
    TUniQuery* DataSet() const { return FDataSet; }
    void SetDataSet(TUniQuery* dataSet) { FDataSet = dataSet; }

    TErrorEvent OnError;
    // Before each statement (the data set still holds the result of the one before); an error it
    // raises is that statement's failure.
    TBeforeExecuteEvent BeforeExecute;
    TAfterExecuteEvent AfterExecute;

    void Execute();

private:
    // False when the run is to stop.
    bool RunStatement(TUniQuery& query, const std::string& sql);

    TUniConnection* FConnection = nullptr;
    std::string FSQL;
    TUniQuery* FDataSet = nullptr;
    std::unique_ptr<TUniQuery> FOwnQuery;
};

} // namespace zandolin
