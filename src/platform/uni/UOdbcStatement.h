#pragma once
// A statement of the SQL Server provider on the ODBC connection `dbc`. A `queryTimeout` of 0 seconds
// waits for the server without limit.

#include "platform/uni/UUniDriver.h"

#include <memory>
#include <sql.h>

namespace zandolin {

std::unique_ptr<TUniDriverStatement> NewOdbcStatement(SQLHDBC dbc, SQLULEN queryTimeout);

} // namespace zandolin
