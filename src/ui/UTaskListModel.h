#pragma once
// The rows of the task list: each task's name, trigger, next run time, last result and state.

#include "platform/cron/UScheduledTask.h"

#include <QAbstractTableModel>
#include <vector>

namespace zandolin {

class TTaskScheduler;

class TTaskListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colName, colTrigger, colNextRunTime, colLastResult, colState, ColumnCount };

    explicit TTaskListModel(const TTaskScheduler& scheduler, QObject* parent = nullptr);

    void SetTasks(std::vector<TScheduledTask> tasks);
    const TScheduledTask& Task(int row) const { return FTasks[static_cast<size_t>(row)]; }
    // Repaints the columns that change while tasks run.
    void RunsChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString CellText(const TScheduledTask& task, int column) const;

    const TTaskScheduler& FScheduler;
    std::vector<TScheduledTask> FTasks;
};

} // namespace zandolin
