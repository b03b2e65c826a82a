/*
 * Builds the application object for window tests and gives tests ways to log both sides on, answer
 * modal dialogs and wait on the event loop. Each modal dialog is answered by an application-owned
 * QTimer that polls QApplication::activeModalWidget every 10 ms. All these timers share one
 * objectName, which StopAnsweringModals uses to find and delete the ones still running. WaitFor
 * spins the event loop so that these timers and the dialogs get to run.
 */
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
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace zandolin::test {

namespace {

// Runs as the argument of the TZandolin base constructor, so the classes are registered and the
// window runner is installed before the base object is built.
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
    // Set before the logon, so that the logon creates the SQLite file if it does not exist.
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
        // The timer is stopped before answer runs, because an answer may run an event loop in
        // which further timeouts would call it again. It uses deleteLater because the timer is
        // still inside its own slot.
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
}

std::shared_ptr<QStringList>
AnswerModalsByName(std::map<QString, std::function<void(QWidget* dialog)>> answers) {
    auto seen = std::make_shared<QStringList>();
    auto poll = new QTimer(QCoreApplication::instance());
    poll->setObjectName(ModalAnswerName);
    poll->setInterval(10);
    // A QPointer entry turns null when its window is destroyed, so a later window at the same
    // address is still recorded as new.
    auto answered = std::make_shared<std::vector<QPointer<QWidget>>>();
    QObject::connect(poll, &QTimer::timeout, poll, [seen, answered, answers = std::move(answers)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        const QString name = modal->objectName().isEmpty() && qobject_cast<QMessageBox*>(modal)
                                 ? QString("QMessageBox")
                                 : modal->objectName();
        if (std::find(answered->begin(), answered->end(), modal) == answered->end()) {
            answered->emplace_back(modal);
            seen->append(name);
        }
        auto answer = answers.find(name);
        // Runs on every tick while the window stays modal, so an answer that did not close it is
        // retried 10 ms later.
        if (answer != answers.end())
            answer->second(modal);
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    poll->start();
    return seen;
}

void ChooseFileAndAccept(QWidget* fileDialog, const QString& file) {
    auto* dialog = qobject_cast<QFileDialog*>(fileDialog);
    if (!dialog)
        throw std::runtime_error("not a file dialog: " + fileDialog->objectName().toStdString());
    if (QWidget* focused = dialog->focusWidget())
        focused->clearFocus();
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, which takes the chosen file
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
    // Each pass handles events for up to 20 ms. After 60 seconds the condition is checked once
    // more, and that result is returned.
    while (!condition() && timer.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace zandolin::test
