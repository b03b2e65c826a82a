#pragma once
// A statement of the SQL Server provider on the ODBC connection `dbc`. A `queryTimeout` of 0 seconds
// waits for the server without limit.

#include "platform/uni/UUniDriver.h"

#include <chrono>
#include <cstdint>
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
    // Cancels the calls under way; the calls that begin afterwards fail until Resume. A call that
    // began less than SendingTime ago is cancelled only once it is that old, if still under way:
    // FreeTDS's cancel from another thread breaks a statement it is still sending (an assertion
    // aborts the process), while one that waits for the server takes it.
    void Cancel();
    void Resume();

    static constexpr std::chrono::milliseconds SendingTime{250};

private:
    struct TBusyCall {
        SQLHSTMT Stmt;
        std::chrono::steady_clock::time_point Began;
    };
    // SQLCancel of the calls under way that began before `before` (FMutex held); whether a younger
    // one is left.
    bool CancelCallsBegunBefore(std::chrono::steady_clock::time_point before);

    std::mutex FMutex;
    bool FCancelled = false;
    uint64_t FResumes = 0; // a Cancel's late pass is dropped once Resume came
    std::vector<TBusyCall> FBusy;
};

// `calls` (not owned, may be nullptr) outlives the statement.
std::unique_ptr<TUniDriverStatement> NewOdbcStatement(SQLHDBC dbc, SQLULEN queryTimeout, TOdbcCalls* calls);

} // namespace zandolin
