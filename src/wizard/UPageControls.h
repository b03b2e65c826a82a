#pragma once
// The controls the wizard pages are built from, each under the object name its UI package looks up.
#include <QString>

class QHBoxLayout;
class QLabel;
class QSpinBox;
class QTableView;
class QTableWidget;
class QWidget;

namespace zandolin {

template <class T> T* Named(QWidget* parent, const char* name) {
    auto* widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

// A read-only grid of two empty columns, without row headers.
QTableWidget* NewGrid(QWidget* parent, const char* name);
// A grid of whole rows over a model the page's controller gives it.
QTableView* NewItemGrid(QWidget* parent, const char* name);
// A count of rows from 0 up.
QSpinBox* NewCountEdit(QWidget* parent, const char* name);
// "Select All" and "Select None" (btnSelectAll, btnSelectNone), left in a row that the caller may
// continue after its stretch.
QHBoxLayout* NewSelectButtons(QWidget* parent);
// A quiet line of explanation.
QLabel* NewNote(QWidget* parent, const QString& text);

} // namespace zandolin
