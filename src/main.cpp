// Program entry: prepares logging, settings and the class registry, then lets the application
// object decide between the command-line run and the window run.
#include "app/UZandolin.h"
#include "app/UZandolinClassInit.h"
#include "base/UDBImportSettings.h"
#include "base/UDBReadSettings.h"
#include "base/UDebugHelper.h"
#include "base/ULog.h"
#include "platform/UConfigFolderMove.h"
#include "platform/USecretServiceStore.h"
#ifdef ZANDOLIN_WITH_GUI
#include "ui/UWindowRun.h"
#endif

#include <cstdio>
#include <exception>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <utility>
#include <vector>

namespace {

using namespace zandolin;

// The classes that the factories create by name, the desktop's keyring for saved logons, and the
// windows when the build has them.
void RegisterClasses() {
    RegisterZandolinClasses();
    TSecretStore::SetCurrent(std::make_unique<TSecretServiceStore>());
#ifdef ZANDOLIN_WITH_GUI
    InstallWindowRun();
#endif
}

int RunApplication(std::vector<TLogNote> startNotes) {
    TZandolin* app = TZandolin::Instance();
    if (!app)
        return 2; // the reason was shown while it was built
    app->SetStartNotes(std::move(startNotes));
    return app->Run();
}

} // namespace

int main() {
#ifdef __GLIBC__
    // Two malloc arenas instead of one per thread and core: a batch reads its tables on a thread
    // each, and every arena keeps what its thread freed (80 MB instead of 50 MB for four readers;
    // the speed of a conversion is the same).
    mallopt(M_ARENA_MAX, 2);
#endif
    TLog::GetLogger(); // the logger registry comes first: everything after may log
    TDebugHelper::Start();
    // Before anything reads or creates a file of the configuration folder.
    std::vector<TLogNote> startNotes = MoveEarlierConfigFiles();
    TDBImportSettings::Load();
    TDBReadSettings::Load();
    int exitCode = 2;
    try {
        RegisterClasses();
        exitCode = RunApplication(std::move(startNotes));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zandolin: %s\n", e.what());
    }
    TDebugHelper::Stop();
    return exitCode;
}
