/*
 * Keeps the child windows of one MDI area in a list in tab order, matching the tabs Qt draws in
 * tabbed view, so an index from the menus or the tab bar maps to a window. OpenChild appends a
 * window and maximises it. An explicit close and the destruction of a sub-window both lead to
 * Forget, which drops the entry, activates a neighbour and updates the tab bar. The tab bar
 * belongs to the area and is found by lookup, and its context menu is wired once.
 */
#include "ui/UMDIPager.h"

#include "ui/UTabRenameDlg.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <algorithm>

namespace zandolin {

TMDIPager::TMDIPager(QMainWindow* mainForm, QMdiArea* area)
    : QObject(mainForm), MainForm(mainForm), Area(area), TabMenu(new QMenu(mainForm)) {
    // Tabs cannot be dragged, which keeps the tab order equal to the order of Children that the
    // index lookups rely on.
    Area->setViewMode(QMdiArea::TabbedView);
    Area->setTabsClosable(true);
    Area->setTabsMovable(false);
    TabMenu->setObjectName("pmChild");
    // The menu's actions work on MenuTabIndex, which ShowTabMenu sets just before the menu pops
    // up.
    TabMenu->addAction("Close", this, [this] { CloseChild(MenuTabIndex); });
    TabMenu->addAction("Rename", this, &TMDIPager::RenameTabClicked);
    // Called here in case the area already has a tab bar; otherwise the tab bar is set up when the
    // first child is opened.
    UpdateTabBar();
}

QTabBar* TMDIPager::TabBar() const {
    // The lookup finds only a QTabBar that is a direct child of the area, and it can be null, so
    // callers check the result.
    return Area->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
}

QMdiSubWindow* TMDIPager::OpenChild(QWidget* child, const QString& caption) {
    try {
        QMdiSubWindow* window = Area->addSubWindow(child);
        // WA_DeleteOnClose frees the sub-window after it closes, and its destroyed signal then
        // lets Forget drop it.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(caption);
        child->setWindowTitle(caption);
        Children.append(window);
        // A child closed by its tab's button goes when it is destroyed.
        connect(window, &QObject::destroyed, this, &TMDIPager::Forget);
        window->showMaximized();
        Area->setActiveSubWindow(window);
        UpdateTabBar();
        return window;
    } catch (const std::exception&) {
        QMessageBox::critical(MainForm, "System Error",
                              "Form create error, please send mail to the address in Help > Support Email.");
        // The exception is rethrown after the message, so the caller still sees the failure.
        throw;
    }
}

QMdiSubWindow* TMDIPager::Child(int index) const {
    return index >= 0 && index < ChildCount() ? Children[index] : nullptr;
}

int TMDIPager::ActiveIndex() const {
    // indexOf gives -1 when no sub-window is active or the active one is not in the list.
    return static_cast<int>(Children.indexOf(Area->activeSubWindow()));
}

void TMDIPager::ActivateChild(int index) {
    if (QMdiSubWindow* window = Child(index))
        Area->setActiveSubWindow(window);
}

bool TMDIPager::CloseChild(int index) {
    QMdiSubWindow* window = Child(index);
    // An out-of-range index counts as already closed, so CloseAll and the Close action need no
    // checks of their own.
    if (!window)
        return true;
    // close() returns false when the child ignores its close event; the child then stays in the
    // list and keeps its tab.
    if (!window->close())
        return false;
    // The entry is dropped now rather than when the window is destroyed; when the destroyed signal
    // arrives later, Forget finds nothing and returns.
    Forget(window);
    return true;
}

bool TMDIPager::CloseAll() {
    bool closed = true;
    // CloseChild is called first so that every child is still asked after one refuses; going from
    // the last child backwards keeps the remaining indexes valid as entries are removed.
    for (int index = ChildCount() - 1; index >= 0; --index)
        closed = CloseChild(index) && closed;
    return closed;
}

void TMDIPager::RenameChild(int index, const QString& name) {
    QMdiSubWindow* window = Child(index);
    if (!window || name.trimmed().isEmpty())
        return;
    window->setWindowTitle(name);
    if (window->widget())
        window->widget()->setWindowTitle(name);
}

void TMDIPager::ShowAsTabs() {
    Area->setViewMode(QMdiArea::TabbedView);
    if (QMdiSubWindow* active = Area->activeSubWindow())
        active->showMaximized();
}

void TMDIPager::Cascade() {
    Area->setViewMode(QMdiArea::SubWindowView);
    Area->cascadeSubWindows();
}

void TMDIPager::MinimizeAll() {
    Area->setViewMode(QMdiArea::SubWindowView);
    for (QMdiSubWindow* window : Children)
        window->showMinimized();
}

void TMDIPager::Tile(Qt::Orientation orientation) {
    Area->setViewMode(QMdiArea::SubWindowView);
    if (Children.isEmpty())
        return;
    // The tab strip is gone now, but the viewport learns that only at its next layout.
    QRect area(QPoint(0, 0), Area->contentsRect().size());
    int count = ChildCount();
    for (int i = 0; i < count; ++i) {
        QRect cell = orientation == Qt::Vertical
                         ? QRect(0, area.height() * i / count, area.width(), area.height() / count)
                         : QRect(area.width() * i / count, 0, area.width() / count, area.height());
        // Each child leaves the maximised or minimised state before its geometry is set.
        Children[i]->showNormal();
        Children[i]->setGeometry(cell);
    }
}

void TMDIPager::Forget(QObject* child) {
    // A child being destroyed is no longer a QMdiSubWindow: compare addresses only.
    auto found = std::find_if(Children.begin(), Children.end(), [child](const QMdiSubWindow* window) {
        return static_cast<const QObject*>(window) == child;
    });
    if (found == Children.end())
        return;
    qsizetype index = found - Children.begin();
    Children.removeAt(index);
    // The child before the removed index becomes active; removing index 2 activates index 1, and
    // removing index 0 activates the new last child.
    if (!Children.isEmpty())
        ActivateChild(index > 0 ? static_cast<int>(index) - 1 : ChildCount() - 1);
    UpdateTabBar();
}

void TMDIPager::UpdateTabBar() {
    QTabBar* tabBar = TabBar();
    if (!tabBar)
        return;
    // An empty object name marks a tab bar that has not been set up yet, so the name, the menu
    // policy and the connection are applied once to each tab bar.
    if (tabBar->objectName().isEmpty()) {
        tabBar->setObjectName("pgcChild");
        tabBar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tabBar, &QWidget::customContextMenuRequested, this, &TMDIPager::ShowTabMenu);
    }
    tabBar->setVisible(!Children.isEmpty());
}

void TMDIPager::ShowTabMenu(const QPoint& position) {
    QTabBar* tabBar = TabBar();
    // tabAt gives -1 for a point that is not on a tab, and then no menu is shown.
    MenuTabIndex = tabBar->tabAt(position);
    if (MenuTabIndex < 0)
        return;
    // The clicked tab is activated first, so the menu works on the child that is now shown.
    ActivateChild(MenuTabIndex);
    TabMenu->popup(tabBar->mapToGlobal(position));
}

void TMDIPager::RenameTabClicked() {
    QMdiSubWindow* window = Child(MenuTabIndex);
    if (!window)
        return;
    // The dialog starts with the current title; RenameChild ignores a new name that is blank.
    TTabRenameDlg dialog(window->windowTitle(), MainForm);
    if (dialog.exec() == QDialog::Accepted)
        RenameChild(MenuTabIndex, dialog.NewName());
}

} // namespace zandolin
