// How the window run feels: the time from the start of the process to the first painted main window,
// and the longest pause of the event loop while the logon window connects to each side. The logons
// go through the logon windows' own controls and buttons, as a user's would.
//
//   zandolin-bench-window STARTED_NS PORT USER PASSWORD DATABASE SQLITE_FILE
//
// STARTED_NS is the wall clock (ns since the epoch) just before the process was started.
#include "PauseMeter.h"
#include "app/UZandolin.h"
#include "app/UZandolinClassInit.h"
#include "base/UDebugHelper.h"
#include "base/ULog.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "support/gui/LogonWindowInput.h"
#include "ui/UDBToDBLogonForm.h"
#include "ui/UGuiApplication.h"
#include "ui/UMainForm.h"
#include "ui/UWindowRun.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>

namespace zandolin {
namespace {

double SecondsSince(long long startedNs) {
    long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return static_cast<double>(now - startedNs) / 1e9;
}

// Notes when the window is painted for the first time.
class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(long long startedNs) : StartedNs(startedNs) {}
    double Seconds = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && Seconds < 0)
            Seconds = SecondsSince(StartedNs);
        return QObject::eventFilter(watched, event);
    }

private:
    long long StartedNs;
};

// Clicks the page's Connect button from the event loop and runs the loop until the side is
// connected (or a minute passed); returns the longest pause meanwhile.
double PauseWhileConnecting(QWidget* page, TDBLogon* logon) {
    bench::TPauseMeter meter;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer waited;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (logon->IsConnected() || waited.elapsed() > 60000)
            loop.quit();
    });
    meter.Start();
    waited.start();
    QTimer::singleShot(20, page, [page] { test::ClickConnect(page); });
    poll.start(10);
    loop.exec();
    double pause = meter.Stop();
    if (!logon->IsConnected()) {
        std::fprintf(stderr, "the logon did not connect\n");
        std::exit(1);
    }
    return pause;
}

int Run(long long startedNs, char** argv) {
    RegisterZandolinClasses();
    InstallWindowRun();
    TZandolin* app = TZandolin::Instance({});
    TGuiApplication gui(*app);
    TFirstPaint firstPaint(startedNs);
    TMainForm mainForm(*app);
    mainForm.LogonOnFirstShow = false;
    mainForm.installEventFilter(&firstPaint);
    mainForm.show();
    while (firstPaint.Seconds < 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    TDBToDBLogonForm logon(app->GetSourceDBObjectFactory(), app->GetDestDBObjectFactory(), &mainForm);
    logon.show();
    auto* source = logon.findChild<QWidget*>("MsSqlLogonForm");
    test::TypeMsSqlLogon(source, {std::atoi(argv[2]), argv[3], argv[4], argv[5]});
    double sourcePause = PauseWhileConnecting(source, app->GetSourceDBObjectFactory()->GetLogon());

    auto* target = logon.findChild<QWidget*>("SqliteLogonForm");
    test::TypeSqliteLogon(target, argv[6]);
    double targetPause = PauseWhileConnecting(target, app->GetDestDBObjectFactory()->GetLogon());

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %.3f %.3f %.1f\n", firstPaint.Seconds, sourcePause, targetPause,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

} // namespace
} // namespace zandolin

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s STARTED_NS PORT USER PASSWORD DATABASE SQLITE_FILE\n", argv[0]);
        return 2;
    }
    zandolin::TLog::GetLogger();
    zandolin::TDebugHelper::Start();
    return zandolin::Run(std::atoll(argv[1]), argv);
}
