#pragma once
// The outcome of each pair of a batch in the convert page's grid: its status, in the colour of the
// status, its records and its destination.
#include "execute/UBatchOutputer.h"

#include <QColor>
#include <QPointer>

class QAbstractItemModel;

namespace zandolin {

class TGridBatchOutputer : public TBatchOutputer {
    ZANDOLIN_CLASS(TGridBatchOutputer)
public:
    struct TColumns {
        int Source;
        int Status;
        int Records;
        int Dest; // -1 for none
    };

    // The grid's rows are the pairs, their source names in the source column.
    void Bind(QAbstractItemModel* grid, const TColumns& columns);
    // Finds the pair's row: the first of exactly that source name, else of it in any letter case.
    void SetSourceItem(std::string_view name) override;
    void SetStatus(std::string_view status) override;
    void SetRecords(int64_t count) override;
    void SetDestItem(std::string_view name) override;
    // Empties the status and records of every row.
    void Clear() override;
    void SetItemCount(int) override {}
    void Finish(int64_t) override {}
    void ShowMessage(std::string_view) override {}

    // "Failed" red, "Partly" purple, "Success" green, anything else olive.
    static QColor StatusColor(std::string_view status);

private:
    void SetCell(int column, const QString& text);
    QPointer<QAbstractItemModel> Grid;
    TColumns Columns{-1, -1, -1, -1};
    int CurrentRow = -1;
};

} // namespace zandolin
