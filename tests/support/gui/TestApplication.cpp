#include "support/gui/TestApplication.h"

#include "app/UStringList.h"
#include "app/UZandolinClassInit.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "support/TestSqlServer.h"
#include "ui/UWindowRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <memory>

namespace zandolin::test {

namespace {

std::vector<std::string> RegisteredNoParameters() {
    RegisterZandolinClasses();
    InstallWindowRun();
    return {};
}

} // namespace

TTestZandolin::TTestZandolin() : TZandolin(RegisteredNoParameters()) {
    if (!Construct())
        throw std::runtime_error("the application object could not be built");
}

TTestZandolin::~TTestZandolin() = default;

void TTestZandolin::LogonBothSides(const TestSqlServer& server, const std::string& sqliteFile) {
    GetSourceDBObjectFactory()->GetLogon()->LogonByCmd(
        TStringList{"mssql_server=127.0.0.1", "mssql_port=" + std::to_string(server.Port()),
                    "mssql_database=" + server.Database(), "mssql_username=" + server.User(),
                    "mssql_password=" + server.Password(), "mssql_auth=SQL Server Authentication"});
    TDBLogon* target = GetDestDBObjectFactory()->GetLogon();
    target->SetCreatesMissingDatabase(true);
    target->LogonByCmd(TStringList{"sqlite_database=" + sqliteFile});
}

void AnswerNextModal(std::function<void(QWidget* dialog)> answer) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            answer(modal);
            *poll = nullptr; // break the cycle
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

QString MessageBoxText(QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    return box ? box->text() : QString();
}

bool WaitFor(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace zandolin::test
