#include "support/gui/TestApplication.h"

#include "app/UZandolinClassInit.h"
#include "base/UStringList.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "support/TestSqlServer.h"
#include "ui/UWindowRun.h"

#include <QApplication>
#include <QCoreApplication>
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

namespace {

const char* const ModalAnswerName = "AnswerNextModal";

} // namespace

void AnswerNextModal(std::function<void(QWidget* dialog)> answer) {
    // A timer owned by the application: one still waiting when a test ends goes with it.
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setObjectName(ModalAnswerName);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
}

void StopAnsweringModals() {
    for (QTimer* poll : QCoreApplication::instance()->findChildren<QTimer*>(ModalAnswerName))
        delete poll;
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
