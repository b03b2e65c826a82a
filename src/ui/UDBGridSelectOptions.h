#pragma once
// What the user chose to copy from the result grid: a column (its title clicked), a row (its number
// clicked), a cell, or everything (the top-left corner), and the text each choice copies.

#include <QString>

namespace zandolin {

class TQueryResultModel;

class TDBGridSelectOptions {
public:
    enum TMode { smNone, smColumn, smRow, smCell, smAll };

    TMode Mode() const { return FMode; }
    int Column() const { return FColumn; }
    int Row() const { return FRow; }
    void Select(TMode mode, int row, int column);
    void Clear() { Select(smNone, -1, -1); }

    // The text the choice copies (lines end with CR LF, values are joined by TAB); empty when nothing
    // is chosen or the result has no rows. `current` is the current row of the grid.
    QString CopyText(TQueryResultModel& model, int current) const;

private:
    TMode FMode = smNone;
    int FColumn = -1;
    int FRow = -1;
};

} // namespace zandolin
