/*
 * Keeps the first application object as the process-wide instance and takes its parameters from
 * /proc/self/cmdline. It runs the object on the command line when any parameter is given,
 * otherwise in window mode with an error-level exception log. It also gathers the system
 * information for exception reports: the OS description from /etc/os-release and uname, the
 * locale's language and country names from two tables, and the decimal separator.
 */
#include "base/UApp.h"

#include "base/UException.h"
#include "base/UExceptionStat.h"
#include "base/UFileLogAppender.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/ULogger.h"
#include "base/UStrUtil.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/utsname.h>
#include <utility>

namespace zandolin {

namespace {

using TNames = std::array<std::pair<std::string_view, std::string_view>, 24>;

constexpr TNames LanguageNames = {{
    {"en", "English"},    {"de", "German"}, {"fr", "French"},  {"es", "Spanish"}, {"it", "Italian"},
    {"pt", "Portuguese"}, {"nl", "Dutch"},  {"ru", "Russian"}, {"zh", "Chinese"}, {"ja", "Japanese"},
    {"ko", "Korean"},     {"pl", "Polish"}, {"sv", "Swedish"}, {"da", "Danish"},  {"fi", "Finnish"},
    {"nb", "Norwegian"},  {"cs", "Czech"},  {"tr", "Turkish"}, {"el", "Greek"},   {"hu", "Hungarian"},
    {"uk", "Ukrainian"},  {"ar", "Arabic"}, {"he", "Hebrew"},  {"hi", "Hindi"},
}};

constexpr TNames CountryNames = {{
    {"US", "United States"}, {"GB", "United Kingdom"}, {"DE", "Germany"}, {"AT", "Austria"},
    {"CH", "Switzerland"},   {"FR", "France"},         {"CA", "Canada"},  {"BE", "Belgium"},
    {"ES", "Spain"},         {"MX", "Mexico"},         {"IT", "Italy"},   {"BR", "Brazil"},
    {"PT", "Portugal"},      {"NL", "Netherlands"},    {"RU", "Russia"},  {"CN", "China"},
    {"TW", "Taiwan"},        {"JP", "Japan"},          {"KR", "Korea"},   {"PL", "Poland"},
    {"AU", "Australia"},     {"IN", "India"},          {"IE", "Ireland"}, {"SE", "Sweden"},
}};

// Linear search; an empty view means the code is not in the table, which LanguageDisplayName uses
// to fall back to the code itself.
std::string_view Lookup(const TNames& names, std::string_view code) {
    for (const auto& [key, name] : names)
        if (key == code)
            return name;
    return {};
}

std::string OSReleasePrettyName() {
    std::ifstream file("/etc/os-release");
    std::string line;
    while (std::getline(file, line)) {
        if (!line.starts_with("PRETTY_NAME="))
            continue;
        // 12 is the length of "PRETTY_NAME="; a value such as "Example OS 1.0" in matching double
        // or single quotes loses them, while an unquoted value or one with mismatched quotes is
        // kept as written.
        std::string value = line.substr(12);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

std::string NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and one set to empty both come back empty, which GetSystemLocaleName
    // treats as absent.
    return value ? value : "";
}

} // namespace

TApp* TApp::FInstance = nullptr;
bool TApp::FDateTimeAsText = false;

TApp::TApp() : TApp(ProcessParameters()) {}

// The window framework's exception handler is bound to HandleException by the window run.
TApp::TApp(std::vector<std::string> parameters)
    : FAppName(AppNameOf(GetExecutablePath())), FParameters(std::move(parameters)) {
    if (FAppName.empty())
        FAppName = "zandolin"; // messages need a name even when /proc is not mounted
    // Only the first TApp becomes the instance; later objects leave it as it is.
    if (FInstance == nullptr)
        FInstance = this;
}

TApp::~TApp() {
    StopExceptionLog();
    if (FInstance == this)
        FInstance = nullptr;
}

TApp& TApp::Instance() {
    if (FInstance == nullptr)
        throw Exception("TApp not create.");
    return *FInstance;
}

bool TApp::IsGUI() {
    return FInstance != nullptr && FInstance->FGUIMode;
}

bool TApp::IsCommandLineRun() const {
    return !FParameters.empty();
}

int TApp::Run() {
    TLog::GetLogger().Debug("Start " + FAppName);
    TLog::GetLogger().Log(FStartNotes);
    // Any parameter at all makes a command-line run; none opens the window.
    if (IsCommandLineRun())
        RunCommandLineGuarded();
    else
        RunWindowMode();
    return FExitCode;
}

bool TApp::RunCommandLine() {
    return false;
}

void TApp::RunCommandLineGuarded() {
    std::string failure;
    try {
        // The boolean result is not used; the override sets the exit code itself.
        RunCommandLine();
        return;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "Unknown exception";
    }
    // The run ends normally, but neither a script nor cron may mistake it for a success.
    TLog::GetLogger().Debug(failure);
    std::fprintf(stderr, "%s\n", failure.c_str());
    // An exit code the run already set is kept; only zero becomes 2.
    if (FExitCode == 0)
        FExitCode = 2;
}

void TApp::RunWindowMode() {
    // Set before the log starts, so IsGUI, HandleException and ExceptionLogFileName treat the run
    // as a window run.
    FGUIMode = true;
    StartExceptionLog(); // the destructor stops it when the window run raises
    RunWindow();
    StopExceptionLog();
}

void TApp::StartExceptionLog() {
    FExceptionLogAppender = std::make_unique<TFileLogAppender>(GetConfigFolder() + "exception.log");
    FExceptionLogAppender->Level = llError;
    TLog::GetLogger().AddAppender(FExceptionLogAppender.get());
    TExceptionStat::Start();
}

void TApp::StopExceptionLog() {
    // Makes the call harmless when no log runs, as in the destructor after a normal window run.
    if (!FExceptionLogAppender)
        return;
    TLog::GetLogger().RemoveAppender(FExceptionLogAppender.get());
    FExceptionLogAppender.reset();
    TExceptionStat::Stop();
}

std::string TApp::ExceptionLogFileName() {
    if (!IsGUI() || !FInstance->FExceptionLogAppender)
        return {};
    return FInstance->FExceptionLogAppender->FileName;
}

void TApp::HandleException(const std::exception& error) {
    TLog::GetLogger().Error(error.what());
    if (FGUIMode)
        ShowExceptionReport(error.what());
    TExceptionStat::Clear();
}

namespace {

TApp::TExceptionReporter& ExceptionReporter() {
    static TApp::TExceptionReporter reporter;
    return reporter;
}

} // namespace

void TApp::SetExceptionReporter(TExceptionReporter reporter) {
    ExceptionReporter() = std::move(reporter);
}

void TApp::ShowExceptionReport(std::string_view message) {
    if (ExceptionReporter()) {
        ExceptionReporter()(message, GetSystemInfo());
        return;
    }
    // Without an installed reporter, the message, a blank line and the system information go to
    // stderr; the precision form prints the view without needing a terminating NUL.
    std::fprintf(stderr, "%.*s\n\n%s\n", static_cast<int>(message.size()), message.data(),
                 GetSystemInfo().c_str());
}

std::string TApp::GetSystemInfo() const {
    return GetOSDescription() + "\r\n" + "System Language: " + LanguageDisplayName(GetSystemLocaleName()) +
           "\r\n" + "System Decimal Separator: " + GetRegionalDecimalSeparator();
}

std::string TApp::AppNameOf(std::string_view executablePath) {
    std::string name = std::filesystem::path(executablePath).filename().string();
    // The first ".exe" anywhere in the name is cut, so "tool.exe" becomes "tool" and "a.exe.b"
    // becomes "a.b".
    size_t at = name.find(".exe");
    if (at != std::string::npos)
        name.erase(at, 4);
    return name;
}

std::vector<std::string> TApp::ProcessParameters() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> parameters;
    std::string parameter;
    while (std::getline(file, parameter, '\0'))
        parameters.push_back(parameter);
    if (!parameters.empty())
        parameters.erase(parameters.begin()); // the program itself
    return parameters;
}

std::string GetOSDescription() {
    std::string description = OSReleasePrettyName();
    utsname system{};
    if (uname(&system) == 0) {
        // The uname fields follow the pretty name, each after one space; when uname fails only the
        // pretty name remains.
        for (const char* field : {system.sysname, system.release, system.version, system.machine})
            description += (description.empty() ? "" : " ") + std::string(field);
    }
    return description;
}

std::string LanguageDisplayName(std::string_view localeName) {
    // Encoding and modifier are cut first: "de_AT.UTF-8" gives name "de_AT", language "de"
    // (German) and country "AT" (Austria), so the result is "German (Austria)".
    std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
    std::string_view language = name.substr(0, name.find('_'));
    std::string_view languageName = Lookup(LanguageNames, language);
    // An unknown language returns the locale name whole, encoding included, as for "C".
    if (languageName.empty())
        return std::string(localeName);
    if (name.size() == language.size())
        return std::string(languageName);
    std::string_view country = name.substr(language.size() + 1);
    std::string_view countryName = Lookup(CountryNames, country);
    // An unknown country keeps its code: "pt_XX" gives "Portuguese (XX)".
    return std::string(languageName) + " (" + std::string(countryName.empty() ? country : countryName) + ")";
}

std::string GetSystemLocaleName() {
    // LC_ALL wins over LC_MESSAGES, which wins over LANG; with none of them set the locale is "C".
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = NonEmptyEnv(variable);
        if (!value.empty())
            return value;
    }
    return "C";
}

} // namespace zandolin
