/*
 * A table model over its own copy of the task list, built from a vector that SetTasks replaces by
 * a full reset. Cells are worked out on every data call from the task and the scheduler's live
 * state, so Last Result and State change without a reset once RunsChanged signals them. The
 * tooltip of every cell is the task's shell command.
 */
#include "ui/UTaskListModel.h"

#include "platform/cron/UTaskScheduler.h"
#include "ui/UQtText.h"

#include <QDateTime>
#include <array>

namespace zandolin {

namespace {

// The order must match TColumn, since a section number indexes this array.
constexpr std::array<const char*, TTaskListModel::ColumnCount> Headers = {"Name", "Trigger", "Next Run Time",
                                                                          "Last Result", "State"};

// Startup and logon triggers have no clock time, so the kind's name is shown; other kinds show the
// next time after now, or "Never" when there is none.
QString NextRunText(const TTaskTrigger& trigger) {
    if (trigger.Kind == tkSystemStart || trigger.Kind == tkLogon)
        return TriggerKindName(trigger.Kind);
    const std::optional<std::time_t> next = NextRunTime(trigger, std::time(nullptr));
    return next ? QDateTime::fromSecsSinceEpoch(*next).toString("yyyy-MM-dd HH:mm") : QString("Never");
}

} // namespace

TTaskListModel::TTaskListModel(const TTaskScheduler& scheduler, QObject* parent)
    : QAbstractTableModel(parent), FScheduler(scheduler) {}

void TTaskListModel::SetTasks(std::vector<TScheduledTask> tasks) {
    beginResetModel();
    FTasks = std::move(tasks);
    endResetModel();
}

void TTaskListModel::RunsChanged() {
    // Marks Last Result through State for every row; an empty list is skipped because rowCount() -
    // 1 would be -1.
    if (!FTasks.empty())
        emit dataChanged(index(0, colLastResult), index(rowCount() - 1, colState));
}

int TTaskListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(FTasks.size());
}

int TTaskListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString TTaskListModel::CellText(const TScheduledTask& task, int column) const {
    switch (column) {
    case colName:
        return ToQString(task.Name);
    case colTrigger:
        return ToQString(DescribeTrigger(task.Trigger));
    case colNextRunTime:
        return NextRunText(task.Trigger);
    case colLastResult:
        return ToQString(FScheduler.LastResult(task.Name).value_or(""));
    // The default branch serves colState: a running task shows "Running" before its trigger is
    // checked for expiry.
    default:
        if (FScheduler.IsRunning(task.Name))
            return "Running";
        return IsExpired(task.Trigger, std::time(nullptr)) ? "Expired" : "Ready";
    }
}

QVariant TTaskListModel::data(const QModelIndex& index, int role) const {
    // Only display text and tooltips are provided; every other role gets an empty QVariant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const TScheduledTask& task = Task(index.row());
    if (role == Qt::ToolTipRole)
        return ToQString(task.ShellCommand());
    return CellText(task, index.column());
}

QVariant TTaskListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers inside 0..ColumnCount-1 have text, which keeps Headers within
    // bounds.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString(Headers[static_cast<size_t>(section)]);
}

} // namespace zandolin
