#pragma once
// A statement of the SQL Server provider on the ODBC connection `dbc`.

#include "platform/uni/UUniDriver.h"

#include <memory>
#include <sql.h>

namespace zandolin {

std::unique_ptr<TUniDriverStatement> NewOdbcStatement(SQLHDBC dbc);

} // namespace zandolin
