#pragma once
// A grid cell edited through a drop-down list: the data type of a column (a list to pick from or
// a type to type in) and the kind of an index (the list only).

#include <QStringList>
#include <QStyledItemDelegate>

namespace zandolin {

class TPickListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TPickListDelegate(bool allowsOtherText, QObject* parent);
    void SetItems(const QStringList& items) { Items = items; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList Items;
    bool AllowsOtherText;
};

} // namespace zandolin
