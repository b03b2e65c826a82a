#pragma once
// What window tests share: the application object with both sides' factories, logons to the test
// SQL Server and to a SQLite file through the core, and a way to answer a modal dialog.

#include "app/UZandolin.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QWidget;

namespace zandolin::test {

class TestSqlServer;

// The product's application object, built as the program builds it (classes registered), freed at
// the end of the test.
class TTestZandolin : public TZandolin {
public:
    TTestZandolin();
    ~TTestZandolin() override;
    // Logs the source on to the server and the target on to the SQLite file (created when missing).
    void LogonBothSides(const TestSqlServer& server, const std::string& sqliteFile);
};

// Calls answer with the next modal dialog once it is open (and the event loop runs). Use before
// the call that opens the dialog.
void AnswerNextModal(std::function<void(QWidget* dialog)> answer);
// Answers every modal window as it opens, by its objectName (a message box without one as
// "QMessageBox"), until StopAnsweringModals: the order in which they come does not matter. A window
// still open when it is looked at again (its answer did not take) is answered again; one without an
// answer is rejected, so that no test waits on it. Gives the names of the windows seen, in the order
// they came, each once.
std::shared_ptr<QStringList>
AnswerModalsByName(std::map<QString, std::function<void(QWidget* dialog)>> answers);
// Forgets the answers still waiting for a dialog (one that was expected not to open).
void StopAnsweringModals();
// Chooses `file` in an open file dialog and accepts it. The dialog leaves its file name field alone
// while that field has the focus, which it gets at a moment of its own: the focus is taken first.
void ChooseFileAndAccept(QWidget* fileDialog, const QString& file);
// The text of a message box, for assertions.
QString MessageBoxText(QWidget* dialog);
// Runs the event loop until the condition holds (a safety bound of a minute keeps a broken test from
// hanging).
bool WaitFor(const std::function<bool()>& condition);

} // namespace zandolin::test
