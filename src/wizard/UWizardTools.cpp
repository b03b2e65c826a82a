#include "wizard/UWizardTools.h"

#include "ui/UNotYetAvailable.h"

namespace zandolin {

void ShowCreateTableDialog(QWidget* parent) {
    ShowNotYetAvailable(parent, "Create Table");
}

void ShowTableData(QWidget* parent) {
    ShowNotYetAvailable(parent, "View Data");
}

} // namespace zandolin
