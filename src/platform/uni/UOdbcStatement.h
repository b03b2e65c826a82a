#pragma once
// A statement of the SQL Server provider on the ODBC connection `dbc`. A `queryTimeout` of 0 seconds
// waits for the server without limit.

#include "platform/uni/UUniDriver.h"

#include <memory>
#include <mutex>
#include <sql.h>
#include <vector>

namespace zandolin {

// The statements of one session that are inside a call to the driver, so that another thread can
// cancel them (SQLCancel reaches a statement only while it waits for the server).
class TOdbcCalls {
public:
    // A statement begins a call; raises "Operation canceled" between Cancel and Resume.
    void Enter(SQLHSTMT stmt);
    void Leave(SQLHSTMT stmt);
    // Cancels the calls under way; the calls that begin afterwards fail until Resume.
    void Cancel();
    void Resume();

private:
    std::mutex FMutex;
    bool FCancelled = false;
    std::vector<SQLHSTMT> FBusy;
};

// `calls` (not owned, may be nullptr) outlives the statement.
std::unique_ptr<TUniDriverStatement> NewOdbcStatement(SQLHDBC dbc, SQLULEN queryTimeout, TOdbcCalls* calls);

} // namespace zandolin
