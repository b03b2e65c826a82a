#pragma once
// The database-to-database application: its sessions are those of the DB-to-DB session object
// factory, its readers render dates as fixed texts, and it has a window run.

#include "app/UDBConvertApp.h"

#include <functional>

namespace zandolin {

class TDBToDB : public TDBConvertApp {
    ZANDOLIN_CLASS(TDBToDB)
public:
    // The window run: opens the main window and returns the exit code once it has closed. The
    // window layer installs it, so the core and a build without windows never need Qt.
    using TWindowRunner = std::function<int(TDBToDB& app)>;
    static void SetWindowRunner(TWindowRunner runner);

    void CreateSessionObjectFactory() override;
    bool WantsDateTimeAsText() const override { return true; }
    // Runs the installed window run; without one (a build without windows) says how to run a
    // session instead and ends with exit code 2.
    void RunWindow() override;

protected:
    using TDBConvertApp::TDBConvertApp;
};

} // namespace zandolin
