#pragma once
// The rows of the item-map page: each source table with its Include mark, its destination table
// (one of the destination's tables, or "To Be Created") and the button that edits its column map.
#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <vector>

namespace zandolin {

struct TItemMapRow {
    bool Include = true;
    QString Source;
    QString Dest;
};

class TItemMapModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { imInclude, imSource, imDest, imFields, imColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Include by its check state; the destination only as one of the choices.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void SetRows(std::vector<TItemMapRow> rows);
    const std::vector<TItemMapRow>& Rows() const { return Items; }
    const TItemMapRow& Row(int row) const { return Items[row]; }
    void SetIncluded(int row, bool include);
    void SetDest(int row, const QString& dest);
    // The destination's tables, then "To Be Created".
    void SetChoices(const QStringList& choices);
    const QStringList& Choices() const { return DestChoices; }

signals:
    // The user chose another destination for the row.
    void DestChosen(int row);

private:
    void RowChanged(int row);
    std::vector<TItemMapRow> Items;
    QStringList DestChoices;
};

// The destination cell is edited in a list of the model's choices.
class TItemChoiceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

} // namespace zandolin
