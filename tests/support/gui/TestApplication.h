#pragma once
// What window tests share: the application object with both sides' factories, logons to the test
// SQL Server and to a SQLite file through the core, and a way to answer a modal dialog.

#include "app/UZandolin.h"

#include <QString>
#include <functional>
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
// Forgets the answers still waiting for a dialog (one that was expected not to open).
void StopAnsweringModals();
// The text of a message box, for assertions.
QString MessageBoxText(QWidget* dialog);
// Runs the event loop until the condition holds (a safety bound of a minute keeps a broken test from
// hanging).
bool WaitFor(const std::function<bool()>& condition);

} // namespace zandolin::test
