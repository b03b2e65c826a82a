// The main window and the dialogs of the window run.
#include "ScreenshotContext.h"
#include "cmdline/UBatchFileCreator.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "platform/ssh/USSHServerKey.h"
#include "support/gui/TestApplication.h"
#include "ui/UAboutDlg.h"
#include "ui/UExceptionReportDlg.h"
#include "ui/ULogForm.h"
#include "ui/UMainForm.h"
#include "ui/USSHHostKeyDlg.h"
#include "ui/UStartTaskDlg.h"

#include <QTreeWidget>

namespace zandolin {

void DrawWindowRun(TScreenshotContext& context) {
    TMainForm& mainForm = context.MainForm;
    // The source tree is expanded so the main window picture shows its tables, not just the top
    // node.
    mainForm.findChild<QTreeWidget*>("tvSourceDB")->expandAll();
    context.Shots.Save(&mainForm, "main-window");

    // Three do-nothing callbacks let the start dialog be built and shown without acting on
    // anything.
    TStartTaskDlg start({[](auto) {}, [](auto) {}, [](auto, const QString&) {}}, &mainForm);
    context.Shots.Save(&start, "start-dialog");
    start.hide();

    TLogForm log(&mainForm);
    context.Shots.Save(&log, "log");
    log.hide();

    TAboutDlg about(&mainForm);
    context.Shots.Save(&about, "about");
    about.hide();

    // The dialog is shown with a sample logon failure message and the application's system
    // information.
    TExceptionReportDlg report(&mainForm, "Can not via ini login database shop. Login failed for user 'sa'.",
                               context.App.GetSystemInfo());
    context.Shots.Save(&report, "exception-report");
    report.hide();

    std::unique_ptr<TBatchFileDialog> batch = context.App.GetLogonBatchFileCreator()->CreateDialog();
    batch->PresetFromSessionFile((context.Scratch / "nightly.ula").string());
    // The dialog comes back as a TBatchFileDialog; if it is not also a QWidget, dynamic_cast gives
    // null and no picture is taken.
    if (auto* window = dynamic_cast<QWidget*>(batch.get())) {
        context.Shots.Save(window, "create-batch-file");
        window->hide();
    }

    TSSHServerKey key{"db-gateway.example.org",
                      22,
                      "ssh-ed25519",
                      "SHA256:3mZkq1pX6w0vYb7Vt2cN8rJ5hL4gF9dS1aQ0eW7yU2I",
                      256,
                      ""};
    // Question is derived from the other key fields and filled in before the dialog is built from
    // the key.
    key.Question = ServerKeyQuestion(key);
    TSSHHostKeyDlg hostKey(key, &mainForm);
    context.Shots.Save(&hostKey, "ssh-host-key");
    hostKey.hide();
}

} // namespace zandolin
