#pragma once
// The tab strip of the child windows: every child of the MDI area is maximised and has one tab.
// Closing a child activates the tab before it (the last one when the first closed); a right click
// on a tab offers "Close" and "Rename".

#include <QList>
#include <QObject>
#include <QPointer>

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;

namespace zandolin {

class TMDIPager : public QObject {
    Q_OBJECT
public:
    TMDIPager(QMainWindow* mainForm, QMdiArea* area);

    // Puts the window into the MDI area under the caption, maximised, and gives it a tab. The
    // pager frees it when it closes.
    QMdiSubWindow* OpenChild(QWidget* child, const QString& caption);
    int ChildCount() const { return static_cast<int>(Children.size()); }
    QMdiSubWindow* Child(int index) const;
    int ActiveIndex() const;
    void ActivateChild(int index);
    // False when the child refused to close.
    bool CloseChild(int index);
    // Closes every child, from the last to the first; false when one refused.
    bool CloseAll();
    // A blank name leaves the caption as it is.
    void RenameChild(int index, const QString& name);
    // The Window menu: back to tabs, or the children as windows cascaded, minimised, or tiled one
    // above the other (Qt::Vertical, "Tile Horizontally") or side by side (Qt::Horizontal).
    void ShowAsTabs();
    void Cascade();
    void MinimizeAll();
    void Tile(Qt::Orientation orientation);
    // The tab strip ("pgcChild"); hidden while there is no child.
    QTabBar* TabBar() const;

private:
    // Takes a closed child out of the tabs and activates the tab before it.
    void Forget(QObject* child);
    void ShowTabMenu(const QPoint& position);
    void RenameTabClicked();
    void UpdateTabBar();

    QMainWindow* MainForm;
    QMdiArea* Area;
    QMenu* TabMenu;
    QList<QMdiSubWindow*> Children; // in tab order
    int MenuTabIndex = -1;          // the tab last right-clicked
};

} // namespace zandolin
