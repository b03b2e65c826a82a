#pragma once
// The error of the database access layer: the database's own message text, plus the codes a caller
// may want to tell errors apart by (ODBC SQLSTATE and native error number, or the SQLite result code).

#include "base/UException.h"

#include <string>

namespace zandolin {

class EUniError : public Exception {
public:
    explicit EUniError(const std::string& message, int errorCode = 0, std::string sqlState = {})
        : Exception(message), FErrorCode(errorCode), FSqlState(std::move(sqlState)) {}

    // SQL Server's error number (18456, 208 ...) or the SQLite extended result code; 0 when none.
    int ErrorCode() const { return FErrorCode; }
    // The ODBC SQLSTATE ("42S02" ...); empty for SQLite and for errors of this layer.
    const std::string& SqlState() const { return FSqlState; }

private:
    int FErrorCode;
    std::string FSqlState;
};

} // namespace zandolin
