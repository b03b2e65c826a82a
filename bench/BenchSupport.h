#pragma once
// What the two halves of the benchmark share: the program's own start-up, name=value parameters
// (the logon keys are the command line's), one side of a conversion logged on from them, and the
// source table opened as a table conversion opens it.

#include "base/UStringList.h"
#include "db/UDBConvertObjectFactory.h"
#include "db/UDBObjectFactory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TTableSourceOptions;

namespace bench {

// Settings, class registry and date texts as the program sets them before a conversion.
void StartLikeTheProgram();

TStringList ReadParams(int argc, char** argv);
// The parameter's value; raises when a required one is missing.
std::string RequiredParam(const TStringList& params, std::string_view name);
std::string ParamOr(const TStringList& params, std::string_view name, std::string_view fallback);
// "100k", "1M", "10M" or a plain number.
int64_t ParseRowCount(std::string_view text);

// One side: its database factory (owning the connection) and its conversion factory, logged on
// from the command line's keys ("mssql_server=", "sqlite_database=" ...).
struct TBenchSide {
    TBenchSide(std::string_view dbType, const TStringList& params, bool createFile = false);
    TUniConnection& Connection() const { return *Factory.GetConnection(); }

    TDBObjectFactory Factory;
    TDBConvertObjectFactory Convert;
};

// The source model of a table conversion, prepared: sample read, all columns selected, reader set.
std::unique_ptr<TTableSourceOptions> PrepareTableSource(TBenchSide& source, std::string_view schema,
                                                        std::string_view table);

// Runs the body; an exception ends the program with its message and exit code 1.
int Run(std::string_view program, const std::function<void()>& body);

} // namespace bench
} // namespace zandolin
