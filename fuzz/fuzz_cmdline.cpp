// Command-line parameters as the kernel hands them over (pieces between NUL bytes): the processor
// takes them, and every lookup gives the trimmed text after the first "=" of the first parameter
// whose name matches without regard to case. The logon options read their keys from them too.
#include "FuzzSupport.h"
#include "base/UStrUtil.h"
#include "base/UValueChoice.h"
#include "cmdline/UCmdLineParams.h"
#include "cmdline/UCmdLineProcessor.h"
#include "cmdline/UDBConvertCmdLineProcessor.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"

#include <array>

using namespace zandolin;

namespace {

constexpr std::array<std::string_view, 12> KnownNames = {
    "session",      "workspace", "source_sql", "dest_sql",        "sql",      "logfile",
    "mssql_server", "server",    "port",       "sqlite_database", "database", "password"};

// The lookup as users read it in the help text.
std::string ExpectedValue(const std::vector<std::string>& parameters, std::string_view name) {
    for (const std::string& parameter : parameters) {
        const size_t equals = parameter.find('=');
        if (equals != std::string::npos && SameText(std::string_view(parameter).substr(0, equals), name))
            return Trim(std::string_view(parameter).substr(equals + 1));
    }
    return {};
}

class TFuzzProcessor : public TCmdLineProcessor {
public:
    using TCmdLineProcessor::TCmdLineProcessor;

protected:
    bool DoExecute() override {
        std::vector<std::string> parameters(GetParams().begin(), GetParams().end());
        for (std::string_view name : KnownNames)
            fuzz::Check(GetParamValue(name) == ExpectedValue(parameters, name), "value of a known name",
                        name);
        // Each lookup walks all parameters: the names of the first few show every path.
        for (size_t i = 0; i < parameters.size() && i < 16; ++i) {
            const std::string name = TextBefore(parameters[i], "=");
            fuzz::Check(GetParamValue(name) == ExpectedValue(parameters, name), "value of a given name",
                        name);
            TDBConvertCmdLineProcessor::IsLogonParamName(name);
        }
        TMsSqlDBLogonOption mssql;
        TSqliteDBLogonOption sqlite;
        try {
            mssql.LoadFromCmdLine(GetParams());
        } catch (const EValueChoiceError&) {
            // A value the key does not take (mssql_auth=...) is refused; a run reports it.
        }
        sqlite.LoadFromCmdLine(GetParams());
        mssql.GetCmdLineText();
        sqlite.GetCmdLineText();
        // The checks made before a run: every name against the parameters and both key tables.
        const std::vector<TLogonKeySet> logons{{"SQL Server", mssql.GetCmdLineKeys()},
                                               {"SQLite", sqlite.GetCmdLineKeys()}};
        UnknownParamErrors(GetParams(), logons);
        UnusedLogonKeysError(GetParams(), logons);
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The run's log goes to the scratch folder, whatever log file the input names after it.
    std::vector<std::string> parameters{"logfile=" + fuzz::ScratchFile("run.log")};
    for (std::string& piece : fuzz::SplitAtNul(fuzz::AsText(data, size)))
        parameters.push_back(std::move(piece));
    TFuzzProcessor processor(parameters);
    fuzz::Check(processor.Execute(), "the processor runs with parameters");
    fuzz::Check(processor.GetLogFileName() == fuzz::ScratchFile("run.log"), "the first logfile wins");
    return 0;
}
