/*
 * Builds the clipboard text for a grid choice: a row or a cell copies only the grid's current row,
 * while a column or the whole grid brings in every row first and starts with a title line.
 */
#include "ui/UDBGridSelectOptions.h"

#include "ui/UQueryResultModel.h"

#include <QStringList>

namespace zandolin {

namespace {

const QString LineEnd = "\r\n";

QString RowText(const TQueryResultModel& model, int row) {
    QStringList values;
    for (int column = 0; column < model.columnCount(); ++column)
        values << model.Text(row, column);
    return values.join('\t');
}

QString TitleLine(const TQueryResultModel& model) {
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << model.headerData(column, Qt::Horizontal).toString();
    return titles.join('\t') + LineEnd;
}

} // namespace

void TDBGridSelectOptions::Select(TMode mode, int row, int column) {
    FMode = mode;
    FRow = row;
    FColumn = column;
}

QString TDBGridSelectOptions::CopyText(TQueryResultModel& model, int current) const {
    if (FMode == smNone || model.rowCount() == 0)
        return {};
    if (FMode == smRow || FMode == smCell) {
        if (current < 0)
            return {};
        return FMode == smRow ? RowText(model, current) : model.Text(current, FColumn);
    }
    // FetchAll runs before rowCount() is read in the loop below, so the loop counts whatever rows
    // it brings in; a row or cell copy never reaches this.
    model.FetchAll();
    QString text =
        FMode == smColumn ? model.headerData(FColumn, Qt::Horizontal).toString() + LineEnd : TitleLine(model);
    for (int row = 0; row < model.rowCount(); ++row)
        text += (FMode == smColumn ? model.Text(row, FColumn) : RowText(model, row)) + LineEnd;
    return text;
}

} // namespace zandolin
