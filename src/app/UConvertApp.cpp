/*
 * Keeps one conversion application object per process behind a file-level pointer. Construct
 * builds its parts once the derived overrides can run, and Destroy releases them. Adopt and Run
 * let a class-level accessor hand over ownership, so the object is freed at the end of its own
 * run.
 */
#include "app/UConvertApp.h"

#include "base/UException.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/USessionManager.h"

#include <exception>
#include <utility>

namespace zandolin {

namespace {

TConvertApp* TheConvertApp = nullptr;
std::unique_ptr<TConvertApp> AdoptedApp;

} // namespace

TConvertApp::TConvertApp(std::vector<std::string> parameters) : TApp(std::move(parameters)) {}

TConvertApp::~TConvertApp() {
    Destroy();
}

TConvertApp& TConvertApp::Instance() {
    if (TheConvertApp == nullptr)
        throw Exception("TConvertApp not create.");
    return *TheConvertApp;
}

TConvertSessionObjectFactory* TConvertApp::ProcessSessionObjectFactory() {
    return TheConvertApp ? TheConvertApp->SessionObjectFactory.get() : nullptr;
}

bool TConvertApp::Construct() {
    // False when a different TApp object was made first, because the TApp constructor records only
    // the first one.
    if (TheConvertApp != nullptr || &TApp::Instance() != this)
        return false;
    TheConvertApp = this;
    try {
        BuildParts();
        Built = true;
        return true;
    } catch (const std::exception& e) {
        ShowExceptionReport(e.what());
    }
    // Built is set so that Destroy, which skips unbuilt objects, frees whatever BuildParts made
    // before it raised and clears the process-wide pointer.
    Built = true; // whatever was built is released again
    Destroy();
    return false;
}

void TConvertApp::BuildParts() {
    CreateSessionObjectFactory();
    // Init runs before the logon options are read below, because those options come from the
    // factories a derived Init builds.
    Init();
    SetDateTimeAsText(WantsDateTimeAsText());
    LogonBatchFileCreator = std::make_unique<TLogonBatchFileCreator>();
    LogonBatchFileCreator->SourceLogonOption = GetSourceLogonOption();
    LogonBatchFileCreator->TargetLogonOption = GetDestLogonOption();
    TLogonBatchFileCreator* creator = LogonBatchFileCreator.get();
    SessionManager = std::make_unique<TSessionManager>(
        [creator](const std::string& sessionFile) { creator->ShowDialogForSession(sessionFile); });
}

void TConvertApp::Destroy() {
    // Makes a second call a no-op, as when the derived and the base destructor both call Destroy.
    if (!Built)
        return;
    Built = false;
    SessionObjectFactory.reset();
    Done();
    // The manager is released before the script maker, whose raw pointer its callback holds.
    SessionManager.reset();
    LogonBatchFileCreator.reset();
    if (TheConvertApp == this)
        TheConvertApp = nullptr;
}

int TConvertApp::Run() {
    const int exitCode = TApp::Run();
    if (AdoptedApp.get() == this)
        AdoptedApp.reset(); // nothing of this object is touched after this line
    return exitCode;
}

void TConvertApp::Adopt(std::unique_ptr<TConvertApp> app) {
    AdoptedApp = std::move(app);
}

TConvertApp* TConvertApp::Adopted() {
    return AdoptedApp.get();
}

} // namespace zandolin
