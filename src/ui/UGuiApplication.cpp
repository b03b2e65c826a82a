/*
 * Creates the Qt application with a fixed identity and a fixed argument list. It catches
 * exceptions at event delivery, so one failing handler does not end the event loop. At teardown it
 * frees the logon forms of both database factories.
 */
#include "ui/UGuiApplication.h"

#include "app/UDBConvertApp.h"
#include "base/UException.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "ui/UIcons.h"

namespace zandolin {

namespace {

// QApplication keeps references to argc and argv for its whole life.
int ArgumentCount = 1;
char ProgramName[] = "zandolin";
char* Arguments[] = {ProgramName, nullptr};

} // namespace

TGuiApplication::TGuiApplication(TApp& app) : QApplication(ArgumentCount, Arguments), App(app) {
    setApplicationName("Zandolin");
    setApplicationDisplayName("Zandolin");
    setApplicationVersion(ZANDOLIN_VERSION);
    setOrganizationName("Pellucor");
    setDesktopFileName("zandolin");
    setWindowIcon(AppIcon());
}

TGuiApplication::~TGuiApplication() {
    auto* app = dynamic_cast<TDBConvertApp*>(&App);
    if (!app)
        return;
    // Either factory may be null and is then skipped.
    for (TDBObjectFactory* factory : {app->GetSourceDBObjectFactory(), app->GetDestDBObjectFactory()})
        if (factory)
            factory->GetLogon()->ReleaseLogonForm();
}

bool TGuiApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        App.HandleException(error);
    } catch (...) {
        App.HandleException(Exception("Unknown exception"));
    }
    // An event whose handler threw counts as not handled.
    return false;
}

} // namespace zandolin
