#include "ui/UExceptionReportDlg.h"

#include <QApplication>

namespace zandolin {

TExceptionReportDlg::TExceptionReportDlg(QWidget* parent, std::string_view, const std::string&)
    : QDialog(parent) {
    setObjectName("TExceptionReportDlg");
}

void TExceptionReportDlg::Show(std::string_view message, const std::string& systemInfo) {
    TExceptionReportDlg dialog(QApplication::activeWindow(), message, systemInfo);
    dialog.exec();
}

} // namespace zandolin
