#pragma once
// "Task Scheduler": the user's scheduled tasks with their trigger, next run time, last result and
// state; new tasks, their properties, running one now and deleting one or several.

#include "platform/cron/UTaskScheduler.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace zandolin {

class TTaskListModel;

class TTaskListForm : public QDialog {
    Q_OBJECT
public:
    explicit TTaskListForm(QWidget* parent = nullptr,
                           TTaskSchedulerSettings settings = DefaultTaskSchedulerSettings());
    ~TTaskListForm() override;

    // Reads the tasks again; a crontab that cannot be read is reported and leaves the list empty.
    void Refresh();
    // The new-task dialog for the program (the program's own executable when empty); true when the
    // task was created.
    bool NewTask(const std::string& program = {});
    // Shows the list modally over parent.
    static void ShowTaskList(QWidget* parent);

    TTaskScheduler& Scheduler() { return *FScheduler; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* AddButton(const char* name, const QString& text);
    std::vector<int> SelectedRows() const;
    void UpdateButtons();
    void PropertiesClicked();
    void RunClicked();
    void DeleteClicked();
    void CheckRuns();
    void SelectTask(const std::string& name);

    std::unique_ptr<TTaskScheduler> FScheduler;
    TTaskListModel* FModel;
    QTableView* lvTasks;
    QLabel* lblStatus;
    QTimer* FRunTimer;
};

} // namespace zandolin
