#include "ui/UMainForm.h"

namespace zandolin {

TMainForm::TMainForm(TDBToDB& app, QWidget* parent) : QMainWindow(parent), App(app) {
    setObjectName("MainForm");
    setWindowTitle("Zandolin");
}

} // namespace zandolin
