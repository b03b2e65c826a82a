#pragma once
// Base of the command-line run: keeps the parameters (name=value, names without regard to case),
// opens the log of the run on "logfile" and attaches it to the "cmdline" logger, and guards the
// run so that whatever escapes it is logged. Without a log file, error lines go to standard error.
//
// The run also ends with an exit code for scripts and cron: 0 when everything succeeded, 1 when an
// item failed or was only partly converted, 2 when logon, a file or the parameters failed.

#include "base/ULogger.h"
#include "base/UObject.h"
#include "base/UStringList.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TConsoleLogAppender;
class TConvertSessionObjectFactory;
class TFileLogAppender;
class TLogger;

enum TCmdLineExitCode : int { ceSuccess = 0, ceItemsFailed = 1, ceSetupFailed = 2 };

// The name of the running program for messages on standard error ("zandolin").
std::string ProgramName();

class TCmdLineProcessor : public TObject {
    ZANDOLIN_CLASS(TCmdLineProcessor)
public:
    explicit TCmdLineProcessor(std::vector<std::string> parameters);
    ~TCmdLineProcessor() override;

    // Prepare, then DoExecute inside a guard that logs an escaping exception at error level.
    bool Execute();
    virtual bool CanExecute() { return true; }
    // False without parameters; otherwise takes them and opens the log of the run.
    bool Prepare();

    // Lines that Prepare writes to the run's log first.
    void SetStartNotes(std::vector<TLogNote> notes) { StartNotes = std::move(notes); }
    void SetSessionObjectFactory(TConvertSessionObjectFactory* factory) { SessionObjectFactory = factory; }
    // The value of the first parameter of that name, trimmed; empty when there is none.
    std::string GetParamValue(std::string_view name) const;
    static std::string ParamValue(const TStringList& params, std::string_view name);
    const TStringList& GetParams() const { return Params; }
    const std::string& GetLogFileName() const { return LogFileName; }
    int GetExitCode() const { return ExitCode; }
    // How often a failure was noted: a part of a run failed when this grew while it ran.
    int GetFailureCount() const { return FailureCount; }

protected:
    virtual bool DoExecute() { return false; }
    // Keeps the most serious outcome of the run.
    void NoteExitCode(int code);
    // A warning goes to the log and always to standard error: the run goes on, but not quite as written.
    void Warn(std::string_view text);
    TLogger& Log() const { return *Logger; }

    TStringList Params;
    std::string LogFileName;
    TConvertSessionObjectFactory* SessionObjectFactory = nullptr; // not owned
    TLogger* Logger = nullptr;                                    // the "cmdline" logger

private:
    std::vector<std::string> Arguments;
    std::unique_ptr<TFileLogAppender> LogAppender;
    std::unique_ptr<TConsoleLogAppender> ConsoleAppender;
    std::vector<TLogNote> StartNotes;
    int ExitCode = ceSuccess;
    int FailureCount = 0;
};

} // namespace zandolin
