#pragma once
// "Log": the in-memory debug log of this run, read-only.

#include <QDialog>

namespace zandolin {

class TLogForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogForm(QWidget* parent = nullptr);
    // Shows the log modally.
    static void ShowLog(QWidget* parent);
};

} // namespace zandolin
