#pragma once
// The one application object: decides between the command-line run (any parameter) and the window
// run, guards the command-line run against escaping exceptions, keeps the exception log of the
// window run and describes the system for error reports.

#include "base/ULogger.h"
#include "base/UObject.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TFileLogAppender;

class TApp : public TObject {
    ZANDOLIN_CLASS(TApp)
public:
    ~TApp() override;

    // The application object; raises "TApp not create." when there is none.
    static TApp& Instance();
    // True while an application object exists and its window run has begun.
    static bool IsGUI();
    // Whether readers render date and time values in the fixed text formats rather than the
    // locale's; set by the application classes at construction.
    static bool DateTimeAsText() { return FDateTimeAsText; }

    // The process-wide session object factory and the source and target database factories are
    // reached through here as well; the application classes that own them add their accessors.

    virtual bool IsCommandLineRun() const;
    // Logs "Start " + AppName, then runs one of the two modes. Returns the process exit code:
    // what the command-line run set, or 2 when an exception escaped it.
    virtual int Run();
    // Does nothing in the base; returns whether the run succeeded.
    virtual bool RunCommandLine();
    virtual void RunWindow() = 0;
    // Operating system, language and decimal separator, one per line.
    virtual std::string GetSystemInfo() const;

    // The handler of exceptions that reach the window framework's event loop: logs the message,
    // reports it in a window run and clears the error statistics.
    void HandleException(const std::exception& error);

    // Shows the error report of a window run: the message and the system information. The window
    // layer installs it; without one the report goes to standard error.
    using TExceptionReporter = std::function<void(std::string_view message, const std::string& systemInfo)>;
    static void SetExceptionReporter(TExceptionReporter reporter);

    const std::string& AppName() const { return FAppName; }
    bool GUIMode() const { return FGUIMode; }
    const std::vector<std::string>& Parameters() const { return FParameters; }
    int ExitCode() const { return FExitCode; }
    // What the program did before any log was open (files moved at start-up): Run logs it, the
    // command-line run also into its log file.
    void SetStartNotes(std::vector<TLogNote> notes) { FStartNotes = std::move(notes); }
    const std::vector<TLogNote>& StartNotes() const { return FStartNotes; }
    TFileLogAppender* ExceptionLogAppender() const { return FExceptionLogAppender.get(); }
    // The exception log of the running window run; empty outside one.
    static std::string ExceptionLogFileName();

    // The executable's file name without folder and with the first ".exe" (case-sensitive) removed.
    static std::string AppNameOf(std::string_view executablePath);
    // The process's own parameters, without the program name.
    static std::vector<std::string> ProcessParameters();

protected:
    // Takes the process's parameters.
    TApp();
    explicit TApp(std::vector<std::string> parameters);

    // Shows an error report with the message and the system information; the base writes both to
    // standard error, the window run shows a dialog.
    virtual void ShowExceptionReport(std::string_view message);

    void SetExitCode(int code) { FExitCode = code; }
    static void SetDateTimeAsText(bool value) { FDateTimeAsText = value; }

private:
    void RunCommandLineGuarded();
    void RunWindowMode();
    void StartExceptionLog();
    void StopExceptionLog();

    bool FGUIMode = false;
    std::unique_ptr<TFileLogAppender> FExceptionLogAppender;
    std::string FAppName;
    std::vector<std::string> FParameters;
    std::vector<TLogNote> FStartNotes;
    int FExitCode = 0;

    static TApp* FInstance;
    static bool FDateTimeAsText;
};

// Operating system description: PRETTY_NAME of /etc/os-release and the kernel's name, release,
// version and machine.
std::string GetOSDescription();
// Display name of the language of a locale name ("en_US.UTF-8" -> "English (United States)"); the
// locale name itself when its language is not known.
std::string LanguageDisplayName(std::string_view localeName);
// The locale that messages are shown in: LC_ALL, else LC_MESSAGES, else LANG; "C" when none is set.
std::string GetSystemLocaleName();

} // namespace zandolin
