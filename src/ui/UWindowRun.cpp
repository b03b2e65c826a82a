#include "ui/UWindowRun.h"

#include "app/UDBToDB.h"
#include "base/UAppSettings.h"
#include "base/ULog.h"
#include "ui/UDBLogonForm.h"
#include "ui/UExceptionReportDlg.h"
#include "ui/UGuiApplication.h"
#include "ui/ULogonBatchFileCreateDlg.h"
#include "ui/UMainForm.h"

#include <cstdio>
#include <cstdlib>

namespace zandolin {

namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Qt aborts with a long message when it finds no display; say it in one line instead. A platform
// chosen explicitly (offscreen, vnc ...) needs no display.
bool HasDisplay() {
    return !EnvironmentValue("DISPLAY").empty() || !EnvironmentValue("WAYLAND_DISPLAY").empty() ||
           !EnvironmentValue("QT_QPA_PLATFORM").empty();
}

int RunMainWindow(TDBToDB& app) {
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "%s: no display to open the window on (DISPLAY is not set); give a session= or "
                     "--help to run from the command line.\n",
                     app.AppName().c_str());
        return 2;
    }
    TGuiApplication gui(app);
    TAppSettings::Load();
    TMainForm mainForm(app);
    mainForm.show();
    return gui.exec();
}

} // namespace

void InstallWindowRun() {
    RegisterLogonForms();
    RegisterBatchFileDialog();
    TApp::SetExceptionReporter(&TExceptionReportDlg::Show);
    TDBToDB::SetWindowRunner(&RunMainWindow);
}

} // namespace zandolin
