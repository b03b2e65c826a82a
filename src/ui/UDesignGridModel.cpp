/*
 * Qt table models that show a TTableDesign, held by reference, in the table designer's grids. The
 * base class supplies headers, flags, read-only handling and row insertion and deletion, wrapping
 * the subclass's InsertDesignRow or DeleteDesignRow in the begin and end notifications that views
 * need. The column and index grids read and write design fields directly; the foreign key grid
 * only displays. When the design is changed outside a model, Reload or Refresh must be called for
 * views to see the change.
 */
#include "ui/UDesignGridModel.h"

#include "schema/UTableDesign.h"
#include "ui/UQtText.h"

namespace zandolin {

namespace {

// Wraps Qt::Checked or Qt::Unchecked as a QVariant for CheckStateRole.
QVariant CheckState(bool checked) {
    return checked ? Qt::Checked : Qt::Unchecked;
}

// Only Qt::Checked counts; a partially checked value reads as false.
bool IsChecked(const QVariant& value) {
    return value.toInt() == Qt::Checked;
}

} // namespace

TDesignGridModel::TDesignGridModel(TTableDesign& design, QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), Design(design), Headers(std::move(headers)) {}

void TDesignGridModel::Reload() {
    // An empty reset makes views drop and re-read every row, for when row counts changed behind
    // the model.
    beginResetModel();
    endResetModel();
}

void TDesignGridModel::Refresh() {
    // index(-1, ...) would be invalid, so an empty grid sends no signal.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TDesignGridModel::InsertRowAfter(int row) {
    if (ReadOnly)
        return -1;
    // The new row goes after the clamped row: with 3 rows, row 1 gives 2, row 7 gives 3 and row -1
    // gives 1; an empty grid gives 0.
    const int at = rowCount() == 0 ? 0 : std::clamp(row, 0, rowCount() - 1) + 1;
    beginInsertRows({}, at, at);
    InsertDesignRow(row);
    endInsertRows();
    return at;
}

void TDesignGridModel::DeleteRow(int row) {
    // Read-only grids and out-of-range rows are ignored, with no notification.
    if (ReadOnly || row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    DeleteDesignRow(row);
    endRemoveRows();
}

int TDesignGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Headers.size());
}

QVariant TDesignGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < Headers.size() ? Headers[section] : QVariant();
}

Qt::ItemFlags TDesignGridModel::flags(const QModelIndex& index) const {
    if (!IsValidRow(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Check columns change only through their check state, never through an editor; other cells
    // are editable unless the grid is read-only.
    if (IsCheckColumn(index.column()))
        flags |= Qt::ItemIsUserCheckable;
    else if (!ReadOnly)
        flags |= Qt::ItemIsEditable;
    // A read-only grid shows its check marks without letting them change.
    if (ReadOnly && IsCheckColumn(index.column()))
        flags &= ~Qt::ItemIsEnabled;
    return flags;
}

TColumnGridModel::TColumnGridModel(TTableDesign& design, QObject* parent)
    : TDesignGridModel(design,
                       {"Field Name", "Data Type", "Default ", "Not Null", "Primary Key", "Auto Increament"},
                       parent) {}

int TColumnGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Design.Columns.size());
}

QVariant TColumnGridModel::data(const QModelIndex& index, int role) const {
    if (!IsValidRow(index))
        return {};
    const TColumnDesign& column = Design.Columns[static_cast<size_t>(index.row())];
    // Check marks are answered only for CheckStateRole, and the text columns return nothing for
    // that role.
    if (role == Qt::CheckStateRole) {
        switch (index.column()) {
        case gcNotNull:
            return CheckState(column.NotNull);
        case gcPrimaryKey:
            return CheckState(column.PrimaryKey);
        case gcIdentity:
            return CheckState(column.Identity);
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case gcName:
        return ToQString(column.Name);
    case gcType:
        return ToQString(column.FieldType);
    case gcDefault:
        return ToQString(column.DefaultValue);
    default:
        return {};
    }
}

bool TColumnGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!IsValidRow(index) || ReadOnly)
        return false;
    const int row = index.row();
    TColumnDesign& column = Design.Columns[static_cast<size_t>(row)];
    if (role == Qt::CheckStateRole && IsCheckColumn(index.column())) {
        const bool checked = IsChecked(value);
        // Not Null goes through the design's SetNotNull, while PrimaryKey and Identity are written
        // directly.
        if (index.column() == gcNotNull)
            Design.SetNotNull(row, checked);
        else
            (index.column() == gcPrimaryKey ? column.PrimaryKey : column.Identity) = checked;
        // All three check columns of the row are announced, not just the clicked one.
        emit dataChanged(this->index(row, gcNotNull), this->index(row, gcIdentity), {Qt::CheckStateRole});
        return true;
    }
    // A check column cannot be edited as text.
    if (role != Qt::EditRole || IsCheckColumn(index.column()))
        return false;
    // The target field is chosen by column: gcName sets Name, gcType sets FieldType, and any other
    // column sets DefaultValue.
    const std::string text = value.toString().toStdString();
    (index.column() == gcName   ? column.Name
     : index.column() == gcType ? column.FieldType
                                : column.DefaultValue) = text;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

int TColumnGridModel::InsertDesignRow(int row) {
    return Design.InsertColumn(row);
}

void TColumnGridModel::DeleteDesignRow(int row) {
    Design.DeleteColumn(row);
}

TIndexGridModel::TIndexGridModel(TTableDesign& design, QObject* parent)
    : TDesignGridModel(design, {"Index Name", "Columns", "Index Type"}, parent) {}

int TIndexGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Design.Indexes.size());
}

QVariant TIndexGridModel::data(const QModelIndex& index, int role) const {
    if (!IsValidRow(index) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const TIndexDesign& design = Design.Indexes[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case icName:
        return ToQString(design.Name);
    case icColumns:
        return ToQString(design.Columns);
    case icKind:
        return ToQString(design.Kind);
    default:
        return {};
    }
}

bool TIndexGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only EditRole changes are taken; any column other than icName and icColumns writes Kind.
    if (!IsValidRow(index) || ReadOnly || role != Qt::EditRole)
        return false;
    TIndexDesign& design = Design.Indexes[static_cast<size_t>(index.row())];
    (index.column() == icName      ? design.Name
     : index.column() == icColumns ? design.Columns
                                   : design.Kind) = value.toString().toStdString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

int TIndexGridModel::InsertDesignRow(int row) {
    return Design.InsertIndex(row);
}

void TIndexGridModel::DeleteDesignRow(int row) {
    Design.DeleteIndex(row);
}

TForeignKeyGridModel::TForeignKeyGridModel(TTableDesign& design, QObject* parent)
    : TDesignGridModel(
          design, {"Key Name", "Columns", "Referenced Table", "Referenced Columns", "On Delete", "On Update"},
          parent) {
    // Foreign keys are only shown, so editing and row insertion or deletion are refused from the
    // start.
    SetReadOnly(true);
}

int TForeignKeyGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Design.ForeignKeys.size());
}

QVariant TForeignKeyGridModel::data(const QModelIndex& index, int role) const {
    // DisplayRole only, so no edit value is offered to an editor.
    if (!IsValidRow(index) || role != Qt::DisplayRole)
        return {};
    const TForeignKey& key = Design.ForeignKeys[static_cast<size_t>(index.row())];
    // Joins the names with ", ": {"a", "b"} shows as "a, b".
    const auto list = [](const std::vector<std::string>& names) {
        QStringList items;
        for (const std::string& name : names)
            items << ToQString(name);
        return items.join(", ");
    };
    switch (index.column()) {
    case fcName:
        return ToQString(key.Name);
    case fcColumns:
        return list(key.Columns);
    case fcReferencedTable:
        // With a schema the table name is qualified, for example "dbo" and "Orders" give
        // "dbo.Orders".
        return ToQString(key.ReferencedSchema.empty() ? key.ReferencedTable
                                                      : key.ReferencedSchema + "." + key.ReferencedTable);
    case fcReferencedColumns:
        // An empty list of referenced columns shows as "(primary key)".
        return key.ReferencedColumns.empty() ? QString("(primary key)") : list(key.ReferencedColumns);
    case fcOnDelete:
        return ToQString(std::string(ReferentialActionSql(key.OnDelete)));
    case fcOnUpdate:
        return ToQString(std::string(ReferentialActionSql(key.OnUpdate)));
    default:
        return {};
    }
}

} // namespace zandolin
