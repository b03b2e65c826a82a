#include "ui/UFormManager.h"

#include "ui/UMDIPager.h"

namespace zandolin {

TMDIFormManager::TMDIFormManager(QMainWindow* mainForm, QMdiArea* area)
    : MainForm(mainForm), FPager(new TMDIPager(mainForm, area)) {}

// The pager goes first: the children it tracks are destroyed with the MDI area afterwards, and
// must not be activated on an area that is half gone.
TMDIFormManager::~TMDIFormManager() {
    delete FPager;
}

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
