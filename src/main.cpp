// Program entry: prepares logging, settings and the class registry, then lets the application
// object decide between the command-line run and the window run.
#include "app/UApp.h"
#include "app/UDBImportSettings.h"
#include "app/UDBReadSettings.h"
#include "app/UDebugHelper.h"
#include "app/ULog.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

using namespace zandolin;

constexpr const char* Usage = "Usage: zandolin [--help] [--version]\n";

// The application until the conversion machinery exists: it answers --help and --version and says
// plainly that it cannot convert yet.
class TBasicApp : public TApp {
public:
    TBasicApp() { SetDateTimeAsText(true); }

    bool RunCommandLine() override {
        const std::string& first = Parameters().front();
        if (first == "--version") {
            std::printf("zandolin %s\n", ZANDOLIN_VERSION);
            return true;
        }
        if (first == "--help") {
            std::printf("%sCopies SQL Server data into SQLite files.\n", Usage);
            return true;
        }
        std::fprintf(stderr, "zandolin: conversions are not available in this build yet.\n%s", Usage);
        SetExitCode(2);
        return false;
    }

    void RunWindow() override {
        std::printf("zandolin: the window is not available in this build yet.\n%s", Usage);
    }
};

} // namespace

int main() {
    TLog::GetLogger(); // the logger registry comes first: everything after may log
    TDebugHelper::Start();
    TDBImportSettings::Load();
    TDBReadSettings::Load();
    // The plug-ins register their classes with the class registry here.
    int exitCode = 2;
    try {
        TBasicApp app;
        exitCode = app.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zandolin: %s\n", e.what());
    }
    TDebugHelper::Stop();
    return exitCode;
}
