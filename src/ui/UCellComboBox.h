#pragma once
// A drop-down that sits in a grid's cell, one per row (the column map's table field and format). A
// screen reader hears it by the name it is given ("Table Field for Order Date") and its value: Qt's
// own interface on Linux would speak the chosen text as the name, and the grid's cell behind it, which
// is all that a walk through the grid finds, would be empty, so the cell carries the chosen text too.

#include <QComboBox>

class QTableWidget;

namespace zandolin {

class TCellComboBox : public QComboBox {
    Q_OBJECT
public:
    // Puts the drop-down into the grid's cell; the cell's accessible text follows its text.
    TCellComboBox(QTableWidget& grid, int row, int column);
};

} // namespace zandolin
