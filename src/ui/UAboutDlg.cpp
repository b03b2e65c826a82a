#include "ui/UAboutDlg.h"

namespace zandolin {

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TAboutDlg");
    setWindowTitle("About Zandolin");
}

void TAboutDlg::Execute(QWidget* parent) {
    TAboutDlg dialog(parent);
    dialog.exec();
}

} // namespace zandolin
