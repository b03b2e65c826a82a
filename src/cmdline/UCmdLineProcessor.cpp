/*
 * Runs the command line in a fixed order. Execute asks CanExecute, then Prepare loads the
 * arguments into Params and attaches the run's appenders to the "cmdline" logger, then calls
 * DoExecute inside a catch-all that logs what escapes. NoteExitCode keeps the most serious code
 * seen and counts each failure.
 */
#include "cmdline/UCmdLineProcessor.h"

#include "base/UApp.h"
#include "base/UFileLogAppender.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "cmdline/UConsole.h"
#include "cmdline/UConsoleLogAppender.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace zandolin {

std::string ProgramName() {
    std::string name = TApp::AppNameOf(GetExecutablePath());
    // When no application name can be derived from the executable path, messages fall back to the
    // fixed name.
    return name.empty() ? "zandolin" : name;
}

TCmdLineProcessor::TCmdLineProcessor(std::vector<std::string> parameters)
    : Logger(&TLog::GetLogger("cmdline")), Arguments(std::move(parameters)) {}

// The appenders leave every logger as they are destroyed.
TCmdLineProcessor::~TCmdLineProcessor() = default;

bool TCmdLineProcessor::Execute() {
    if (!CanExecute() || !Prepare())
        return false;
    try {
        return DoExecute();
    } catch (const std::exception& e) {
        Log().Error(e.what());
    } catch (...) {
        Log().Error("Unknown exception");
    }
    // Only reached when something escaped DoExecute, and that counts as a setup failure (2).
    NoteExitCode(ceSetupFailed);
    return false;
}

bool TCmdLineProcessor::Prepare() {
    if (Arguments.empty())
        return false;
    Params.Clear();
    for (const std::string& parameter : Arguments)
        Params.Add(parameter);
    LogFileName = GetParamValue("logfile");
    // Created even without a log file; it then writes nothing.
    LogAppender = std::make_unique<TFileLogAppender>(LogFileName, llInfo);
    Logger->AddAppender(LogAppender.get());
    if (LogFileName.empty()) {
        ConsoleAppender = std::make_unique<TConsoleLogAppender>(ProgramName());
        Logger->AddAppender(ConsoleAppender.get());
        // The console appender also goes on the default logger, so that logger's messages reach
        // standard error when there is no log file.
        TLog::GetLogger().AddAppender(ConsoleAppender.get());
    }
    Logger->Log(StartNotes);
    return true;
}

std::string TCmdLineProcessor::GetParamValue(std::string_view name) const {
    return ParamValue(Params, name);
}

std::string TCmdLineProcessor::ParamValue(const TStringList& params, std::string_view name) {
    int index = params.IndexOfName(name);
    // IndexOfName finds the first entry of that name; a missing name gives an empty string rather
    // than an error.
    return index < 0 ? std::string() : Trim(params.ValueFromIndex(index));
}

void TCmdLineProcessor::Warn(std::string_view text) {
    Log().Log(llWarn, text);
    TConsole::WriteLine(ProgramName() + ": warning: " + std::string(text));
}

void TCmdLineProcessor::NoteExitCode(int code) {
    // The maximum keeps the worst outcome, so a 1 noted after a 2 leaves 2. FailureCount grows for
    // every non-success even when ExitCode does not change.
    ExitCode = std::max(ExitCode, code);
    if (code != ceSuccess)
        ++FailureCount;
}

} // namespace zandolin
