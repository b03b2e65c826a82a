#include "app/UDBToDB.h"

#include "cmdline/UCmdLineProcessor.h"
#include "cmdline/UCmdLineUsage.h"
#include "session/UDBToDBSessionObjectFactory.h"

#include <cstdio>

namespace zandolin {

void TDBToDB::CreateSessionObjectFactory() {
    SessionObjectFactory = std::make_unique<TDBToDBSessionObjectFactory>();
}

void TDBToDB::RunWindow() {
    std::fprintf(stderr, "%s: the window run is not available in this build.\n%s", AppName().c_str(),
                 CmdLineShortUsage(AppName()).c_str());
    SetExitCode(ceSetupFailed);
}

} // namespace zandolin
