/*
 * Supplies the DB-to-DB session object factory and runs the window through a runner the window
 * layer installs, falling back to a usage message when none is installed.
 */
#include "app/UDBToDB.h"

#include "cmdline/UCmdLineProcessor.h"
#include "cmdline/UCmdLineUsage.h"
#include "session/UDBToDBSessionObjectFactory.h"

#include <cstdio>

namespace zandolin {

namespace {

TDBToDB::TWindowRunner& WindowRunner() {
    // A function-local static exists from its first use, so SetWindowRunner works whatever order
    // statics start in.
    static TDBToDB::TWindowRunner runner;
    return runner;
}

} // namespace

void TDBToDB::SetWindowRunner(TWindowRunner runner) {
    WindowRunner() = std::move(runner);
}

void TDBToDB::CreateSessionObjectFactory() {
    SessionObjectFactory = std::make_unique<TDBToDBSessionObjectFactory>();
}

void TDBToDB::RunWindow() {
    if (WindowRunner()) {
        SetExitCode(WindowRunner()(*this));
        return;
    }
    std::fprintf(stderr, "%s: the window run is not available in this build.\n%s", AppName().c_str(),
                 CmdLineShortUsage(AppName()).c_str());
    SetExitCode(ceSetupFailed);
}

} // namespace zandolin
