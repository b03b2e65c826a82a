#pragma once
// Runs the wizard's session on the convert page: the progress of the pair being converted, and for
// a batch also the progress over the pairs and each pair's outcome in the page's grid.
#include <memory>

class QStandardItemModel;
class QWidget;

namespace zandolin {

class TBatchOutputer;
class TConvertSession;
class TConvertSessionExecutor;
class TGridBatchOutputer;
class TProgressBatchOutputer;
class TProgressConvertOutputer;

class TConvertSessionExecuteController {
public:
    // The page's batch controls are used when it has them.
    TConvertSessionExecuteController(TConvertSession& session, QWidget& convertPage);
    ~TConvertSessionExecuteController();

    // Checks both connections, then runs every pair; false when it could not start or failed.
    bool Execute();
    void Stop();
    // The grid's rows: one per pair, with its source and destination (null without a grid).
    QStandardItemModel* Results() const { return ResultRows.get(); }

private:
    void LogStart();
    void BindBatch(QWidget& convertPage);
    void FillResults();

    TConvertSession& Session;
    std::unique_ptr<TProgressConvertOutputer> Outputer;
    std::unique_ptr<TConvertSessionExecutor> Executor;
    std::unique_ptr<TProgressBatchOutputer> BatchProgress;
    std::unique_ptr<QStandardItemModel> ResultRows;
    std::unique_ptr<TGridBatchOutputer> BatchGrid;
    std::unique_ptr<TBatchOutputer> BatchOutputers; // both of the above
};

} // namespace zandolin
