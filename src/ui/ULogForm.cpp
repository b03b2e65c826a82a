#include "ui/ULogForm.h"

namespace zandolin {

TLogForm::TLogForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TLogForm");
    setWindowTitle("Log");
}

void TLogForm::ShowLog(QWidget* parent) {
    TLogForm form(parent);
    form.exec();
}

} // namespace zandolin
