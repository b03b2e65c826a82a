#include "ui/UPickListDelegate.h"

#include <QComboBox>

namespace zandolin {

TPickListDelegate::TPickListDelegate(bool allowsOtherText, QObject* parent)
    : QStyledItemDelegate(parent), AllowsOtherText(allowsOtherText) {}

QWidget* TPickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    auto* editor = new QComboBox(parent);
    editor->setObjectName("cbbPickList");
    editor->setEditable(AllowsOtherText);
    editor->setInsertPolicy(QComboBox::NoInsert);
    editor->addItems(Items);
    // A pick from the fixed list is a complete edit, so the cell takes it at once; a list that
    // also takes typed text hands it over when the edit ends.
    if (!AllowsOtherText)
        connect(editor, &QComboBox::activated, this,
                [this, editor] { emit const_cast<TPickListDelegate*>(this)->commitData(editor); });
    return editor;
}

void TPickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    const int item = combo->findText(text);
    if (item >= 0)
        combo->setCurrentIndex(item);
    else if (AllowsOtherText)
        combo->setEditText(text);
}

void TPickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

} // namespace zandolin
