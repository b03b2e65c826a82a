#pragma once
// "About Zandolin": the program's version and the versions of the libraries it runs with.

#include <QDialog>

namespace zandolin {

class TAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAboutDlg(QWidget* parent = nullptr);
    static void Execute(QWidget* parent);
};

} // namespace zandolin
