/*
 * Writes each batch pair's outcome into cells of a bound item model. SetSourceItem picks the row
 * by its source name, and the later setters write into that row's status, records and destination
 * columns. Bind resets the current row to -1. While the row is -1, or a column index is -1, the
 * setters do nothing.
 */
#include "wizard/UGridBatchOutputer.h"

#include "execute/UConvertSessionExecutor.h"
#include "ui/UQtText.h"

#include <QAbstractItemModel>

namespace zandolin {

void TGridBatchOutputer::Bind(QAbstractItemModel* grid, const TColumns& columns) {
    Grid = grid;
    Columns = columns;
    CurrentRow = -1;
}

void TGridBatchOutputer::SetSourceItem(std::string_view name) {
    if (!Grid)
        return;
    const QString wanted = ToQString(name);
    // Every row is tried for an exact match before any row is tried case-insensitively, so
    // "Orders" is chosen over an earlier "ORDERS".
    for (Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (int row = 0; row < Grid->rowCount(); ++row)
            if (Grid->index(row, Columns.Source).data().toString().compare(wanted, sensitivity) == 0) {
                CurrentRow = row;
                return;
            }
}

void TGridBatchOutputer::SetStatus(std::string_view status) {
    SetCell(Columns.Status, ToQString(status));
    // The status text is coloured through the foreground role of the same cell.
    if (Grid && CurrentRow >= 0 && Columns.Status >= 0)
        Grid->setData(Grid->index(CurrentRow, Columns.Status), StatusColor(status), Qt::ForegroundRole);
}

void TGridBatchOutputer::SetRecords(int64_t count) {
    SetCell(Columns.Records, QString::number(count));
}

void TGridBatchOutputer::SetDestItem(std::string_view name) {
    SetCell(Columns.Dest, ToQString(name));
}

void TGridBatchOutputer::Clear() {
    if (!Grid)
        return;
    // Only the status and records cells are emptied; the source and destination columns keep their
    // text.
    for (int row = 0; row < Grid->rowCount(); ++row)
        for (int column : {Columns.Status, Columns.Records})
            if (column >= 0)
                Grid->setData(Grid->index(row, column), QString());
}

QColor TGridBatchOutputer::StatusColor(std::string_view status) {
    if (status == TConvertSessionExecutor::StatusFailed)
        return Qt::red;
    if (status == TConvertSessionExecutor::StatusPartly)
        return QColor(128, 0, 128);
    if (status == TConvertSessionExecutor::StatusSuccess)
        return QColor(0, 128, 0);
    // Olive covers every other status, including an empty one.
    return QColor(128, 128, 0);
}

void TGridBatchOutputer::SetCell(int column, const QString& text) {
    if (Grid && CurrentRow >= 0 && column >= 0)
        Grid->setData(Grid->index(CurrentRow, column), text);
}

} // namespace zandolin
