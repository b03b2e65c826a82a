#pragma once
// "Log": the in-memory debug log of this run, read-only.

#include <QDialog>

class QPlainTextEdit;

namespace zandolin {

class TLogForm : public QDialog {
    Q_OBJECT
public:
    // Filled with the debug log as it is when the window opens.
    explicit TLogForm(QWidget* parent = nullptr);
    // Shows the log modally.
    static void ShowLog(QWidget* parent);

private:
    QPlainTextEdit* memLog;
};

} // namespace zandolin
