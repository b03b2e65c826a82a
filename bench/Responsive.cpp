// Whether the program keeps answering while the database makes it wait: the longest pause of the
// event loop while the SQL window runs a long statement, the time from "Stop" until the window is
// idle again, and the longest pause while the logon window connects to a host that never answers
// (and from its "Cancel" to an idle window).
//
//   zandolin-bench-responsive PORT USER PASSWORD DATABASE SQLITE_FILE SECONDS
//
// Prints one line per measurement: "what|longest pause (s)|stop to idle (s)" ("-" where it does not
// apply). SECONDS is how long the statement that runs to its end lasts.
#include "PauseMeter.h"
#include "base/ULog.h"
#include "base/UStringList.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "support/gui/LogonWindowInput.h"
#include "support/gui/TestApplication.h"
#include "ui/UDBToDBLogonForm.h"
#include "ui/USqlForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace zandolin {
namespace {

struct TMeasure {
    double Pause = 0;
    double StopToIdle = -1; // not stopped
};

void Print(const char* what, const TMeasure& measure) {
    if (measure.StopToIdle < 0)
        std::printf("%s|%.3f|-\n", what, measure.Pause);
    else
        std::printf("%s|%.3f|%.3f\n", what, measure.Pause, measure.StopToIdle);
    std::fflush(stdout);
}

// Runs the text in the window; with `stopAfterMs` >= 0 clicks Stop that long after the start.
TMeasure RunInWindow(TSqlForm& form, const QString& text, int stopAfterMs) {
    form.SetSql(text);
    bench::TPauseMeter meter;
    QEventLoop loop;
    QObject::connect(&form, &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
    QElapsedTimer sinceStop;
    if (stopAfterMs >= 0)
        QTimer::singleShot(stopAfterMs, &form, [&] {
            sinceStop.start();
            form.Stop();
        });
    meter.Start();
    form.Run();
    loop.exec();
    TMeasure measure;
    measure.Pause = meter.Stop();
    if (sinceStop.isValid())
        measure.StopToIdle = static_cast<double>(sinceStop.nsecsElapsed()) / 1e9;
    return measure;
}

// A port that takes connections (the kernel completes them) and never answers.
int SilentPort(int& fd) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("silent port");
        std::exit(1);
    }
    return ntohs(address.sin_port);
}

// Clicks Connect on the logon window's SQL Server page for a silent host and runs the loop until the
// logon has given up (the login timeout), or with `cancelAfterMs` >= 0 clicks Cancel that long after.
TMeasure LogonToSilentHost(test::TTestZandolin& app, const std::string& user, const std::string& password,
                           int cancelAfterMs) {
    int fd = -1;
    int port = SilentPort(fd);
    TDBToDBLogonForm logon(app.GetSourceDBObjectFactory(), app.GetDestDBObjectFactory());
    auto* page = logon.findChild<QWidget*>("MsSqlLogonForm");
    test::TypeMsSqlLogon(page, {port, user, password, "master"});
    bench::TPauseMeter meter;
    QElapsedTimer sinceCancel;
    QEventLoop loop;
    QTimer::singleShot(20, page, [&] {
        if (cancelAfterMs >= 0)
            QTimer::singleShot(cancelAfterMs, page, [&] {
                sinceCancel.start();
                test::ClickConnect(page); // the button says "Cancel" now
            });
        else
            test::AnswerNextModal([](QWidget* dialog) { dialog->close(); }); // "Cannot Connect" message
        test::ClickConnect(page);
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    meter.Start();
    loop.exec();
    TMeasure measure;
    if (sinceCancel.isValid())
        measure.StopToIdle = static_cast<double>(sinceCancel.nsecsElapsed()) / 1e9;
    measure.Pause = meter.Stop();
    close(fd);
    return measure;
}

int Measure(char** argv) {
    test::TTestZandolin app;
    app.GetSourceDBObjectFactory()->GetLogon()->LogonByCmd(
        TStringList{"mssql_server=127.0.0.1", std::string("mssql_port=") + argv[1],
                    std::string("mssql_database=") + argv[4], std::string("mssql_username=") + argv[2],
                    std::string("mssql_password=") + argv[3], "mssql_auth=SQL Server Authentication"});
    app.GetDestDBObjectFactory()->GetLogon()->LogonByCmd(
        TStringList{std::string("sqlite_database=") + argv[5]});
    int seconds = std::atoi(argv[6]);

    TSqlForm source;
    source.SetDatabase(app.GetSourceDBObjectFactory());
    source.resize(1000, 700);
    source.show();
    QApplication::processEvents(); // the first paint is not the statement's
    QString wait = QString("WAITFOR DELAY '00:%1:%2'")
                       .arg(seconds / 60, 2, 10, QChar('0'))
                       .arg(seconds % 60, 2, 10, QChar('0'));
    Print(qPrintable(QString("SQL Server, %1 s statement to its end").arg(seconds)),
          RunInWindow(source, wait, -1));
    Print("SQL Server, 10 min statement, Stop after 1 s",
          RunInWindow(source, "WAITFOR DELAY '00:10:00'", 1000));

    TSqlForm target;
    target.SetDatabase(app.GetDestDBObjectFactory());
    target.resize(1000, 700);
    target.show();
    QApplication::processEvents();
    Print("SQLite, endless query (its row count first), Stop after 1 s",
          RunInWindow(target,
                      "select sum(x) from (with recursive c(x) as (select 1 union all select x + 1 from c) "
                      "select x from c)",
                      1000));
    Print("SQL Server logon window, Connect to a silent host until the login timeout",
          LogonToSilentHost(app, argv[2], argv[3], -1));
    Print("SQL Server logon window, Connect to a silent host, Cancel after 1 s",
          LogonToSilentHost(app, argv[2], argv[3], 1000));
    return 0;
}

} // namespace
} // namespace zandolin

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "zandolin-bench-responsive PORT USER PASSWORD DATABASE SQLITE_FILE SECONDS\n");
        return 2;
    }
    zandolin::TLog::GetLogger();
    QApplication application(argc, argv);
    return zandolin::Measure(argv);
}
