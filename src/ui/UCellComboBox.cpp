/*
 * Gives grid drop-downs their own accessible interface and keeps each cell's accessible text in
 * step with its drop-down. The constructor installs a factory once per process; Qt asks the
 * factory for an interface and receives one only for exact TCellComboBox objects. It also places
 * an item behind the widget, and that item's text follows the drop-down's text.
 */
#include "ui/UCellComboBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTableWidget>

namespace zandolin {

namespace {

// The name the drop-down was given, its text as the value; "Press" opens its list.
class TCellComboAccessible : public QAccessibleWidget {
public:
    // Reports the ComboBox role to assistive tools.
    explicit TCellComboAccessible(QWidget* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        auto* combo = static_cast<QComboBox*>(widget());
        if (kind == QAccessible::Value)
            return combo->currentText();
        // With no accessible name set, the base class supplies the name.
        if (kind == QAccessible::Name && !combo->accessibleName().isEmpty())
            return combo->accessibleName();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override {
        // Press and ShowMenu come first, ahead of the base class's actions.
        return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() || action == showMenuAction())
            static_cast<QComboBox*>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* CellComboFactory(const QString& className, QObject* object) {
    // Only the exact class name matches, so subclasses are not covered; nullptr lets Qt try its
    // other factories.
    if (className == QLatin1String(TCellComboBox::staticMetaObject.className()) && object->isWidgetType())
        return new TCellComboAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

TCellComboBox::TCellComboBox(QTableWidget& grid, int row, int column) : QComboBox(&grid) {
    // A function-local static is initialised once, so the factory is installed once however many
    // drop-downs are created.
    static const bool installed = (QAccessible::installFactory(CellComboFactory), true);
    (void)installed;
    // The item must exist because the slot below dereferences grid.item; without ItemIsEditable,
    // typing cannot edit it.
    auto* cell = new QTableWidgetItem;
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid.setItem(row, column, cell);
    grid.setCellWidget(row, column, this);
    connect(this, &QComboBox::currentTextChanged, this, [this, &grid, row, column](const QString& text) {
        if (grid.cellWidget(row, column) == this) // not a drop-down of rows removed, waiting to go
            grid.item(row, column)->setData(Qt::AccessibleTextRole, text);
    });
}

} // namespace zandolin
