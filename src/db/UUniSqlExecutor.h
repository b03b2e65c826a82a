#pragma once
// Runs a text of one or more SQL statements on a connection as a script: the path of the
// program's own DDL and of SQL files named on the command line. The first failing statement ends
// the run with the database's message; the statements before it stay applied.

#include "base/UObject.h"

#include <memory>
#include <string_view>

namespace zandolin {

class TUniConnection;
class TUniScript;

class TSqlExecutor : public TObject {
    ZANDOLIN_CLASS(TSqlExecutor)
public:
    // True when every statement succeeded; a failure raises instead.
    virtual bool Execute(std::string_view sqlText) = 0;
};

class TUniSqlExecutor : public TSqlExecutor {
    ZANDOLIN_CLASS(TUniSqlExecutor)
public:
    TUniSqlExecutor();
    ~TUniSqlExecutor() override;

    void SetConnection(TUniConnection* connection) { Connection = connection; }
    TUniConnection* GetConnection() const { return Connection; }

    bool Execute(std::string_view sqlText) override;

private:
    std::unique_ptr<TUniScript> Script;
    TUniConnection* Connection = nullptr;
    bool Succeeded = true;
};

} // namespace zandolin
