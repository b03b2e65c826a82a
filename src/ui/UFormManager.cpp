#include "ui/UFormManager.h"

#include "ui/UMDIPager.h"

namespace zandolin {

TMDIFormManager::TMDIFormManager(QMainWindow* mainForm, QMdiArea* area)
    : MainForm(mainForm), FPager(new TMDIPager(mainForm, area)) {}

TMDIFormManager::~TMDIFormManager() = default;

void TMDIFormManager::ActivateChild(int index) {
    FPager->ActivateChild(index);
}

int TMDIFormManager::ChildCount() const {
    return FPager->ChildCount();
}

bool TMDIFormManager::CloseAll() {
    return FPager->CloseAll();
}

} // namespace zandolin
