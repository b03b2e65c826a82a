/*
 * A flat table model over TItemMapRow entries, with columns for an include check box, the source
 * name, the destination choice and a "..." cell that acts as a button. In the view, only the
 * include and destination columns can change. SetIncluded and SetDest emit dataChanged for the
 * whole row. A destination edit is accepted only when it is one of DestChoices, and a changed
 * destination emits DestChosen. TItemChoiceDelegate edits the destination through a combo box
 * filled from the model's choices.
 */
#include "wizard/UItemMapModel.h"

#include <QComboBox>

namespace zandolin {

int TItemMapModel::rowCount(const QModelIndex& parent) const {
    // A valid parent gets no rows, which keeps the model a flat list.
    return parent.isValid() ? 0 : static_cast<int>(Items.size());
}

int TItemMapModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : imColumnCount;
}

QVariant TItemMapModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TItemMapRow& item = Items[index.row()];
    switch (index.column()) {
    case imInclude:
        // Include is shown only as a check state, with no text.
        return role == Qt::CheckStateRole ? QVariant(item.Include ? Qt::Checked : Qt::Unchecked) : QVariant();
    case imSource:
        if (role == Qt::ToolTipRole)
            return QString("Double-click to see the rows of this table");
        return role == Qt::DisplayRole ? QVariant(item.Source) : QVariant();
    case imDest:
        // EditRole returns the destination too, so the delegate can select it in the combo.
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(item.Dest) : QVariant();
    case imFields:
        if (role == Qt::DisplayRole)
            return QString("...");
        if (role == Qt::ToolTipRole)
            return QString("Map the columns of this table");
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    default:
        return {};
    }
}

QVariant TItemMapModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const Captions[imColumnCount] = {"Include", "Source Item", "Destination Item",
                                                        "Fields"};
    // Any other orientation, role or section gets an empty header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= imColumnCount)
        return {};
    return QString(Captions[section]);
}

Qt::ItemFlags TItemMapModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == imInclude)
        flags |= Qt::ItemIsUserCheckable;
    // The Fields cell is not editable; the controller handles its clicks.
    if (index.column() == imDest)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TItemMapModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    if (index.column() == imInclude && role == Qt::CheckStateRole) {
        // Goes through SetIncluded so the row's dataChanged is emitted.
        SetIncluded(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
        return true;
    }
    // Text that is not a choice is refused and the old destination stays.
    if (index.column() == imDest && role == Qt::EditRole && DestChoices.contains(value.toString())) {
        // Choosing the same destination again is accepted without emitting DestChosen, so its
        // stored column map survives.
        if (value.toString() != Items[index.row()].Dest) {
            SetDest(index.row(), value.toString());
            emit DestChosen(index.row());
        }
        return true;
    }
    return false;
}

void TItemMapModel::SetRows(std::vector<TItemMapRow> rows) {
    beginResetModel();
    Items = std::move(rows);
    endResetModel();
}

void TItemMapModel::SetIncluded(int row, bool include) {
    // row must be an index into Items.
    Items[row].Include = include;
    RowChanged(row);
}

void TItemMapModel::SetDest(int row, const QString& dest) {
    Items[row].Dest = dest;
    RowChanged(row);
}

void TItemMapModel::SetChoices(const QStringList& choices) {
    // Existing destinations are left as they are, even when they are no longer among the choices.
    DestChoices = choices;
}

void TItemMapModel::RowChanged(int row) {
    // Covers every column, since a change to one field may alter how the row is shown.
    emit dataChanged(index(row, 0), index(row, imColumnCount - 1));
}

QWidget* TItemChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
    auto* combo = new QComboBox(parent);
    combo->setObjectName("cbbDestItem");
    // A model of another type leaves the combo empty.
    if (const auto* model = qobject_cast<const TItemMapModel*>(index.model()))
        combo->addItems(model->Choices());
    return combo;
}

void TItemChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    // A destination missing from the choices gives index -1, which leaves the combo with nothing
    // selected.
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
}

void TItemChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
    // Goes through setData, so the choice check applies and DestChosen can be emitted.
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

} // namespace zandolin
