#pragma once
// The database-to-database application: its sessions are those of the DB-to-DB session object
// factory, its readers render dates as fixed texts, and it has a window run.

#include "app/UDBConvertApp.h"

namespace zandolin {

class TDBToDB : public TDBConvertApp {
    ZANDOLIN_CLASS(TDBToDB)
public:
    void CreateSessionObjectFactory() override;
    bool WantsDateTimeAsText() const override { return true; }
    // Until the windows exist: says how to run a session instead, and ends with exit code 2.
    void RunWindow() override;

protected:
    using TDBConvertApp::TDBConvertApp;
};

} // namespace zandolin
