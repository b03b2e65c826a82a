#pragma once
// The new-task dialog and the properties of a task: the program to run, who made it and why, the
// account (the user's own) and one trigger. OK saves the task; a name that another task has is
// replaced only after the user confirms.

#include "platform/cron/UScheduledTask.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;
class QTimeEdit;

namespace zandolin {

class TFileNameEdit;
class TTaskScheduler;

class TTaskPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    // isNew: "New Task" (a new task, even when it has a name); else the properties of the task
    // named task.Name.
    TTaskPropertiesDlg(TTaskScheduler& scheduler, const TScheduledTask& task, bool isNew,
                       QWidget* parent = nullptr);

    // The task as the fields describe it.
    TScheduledTask Task() const;
    // The name the task was saved under after OK.
    const std::string& SavedName() const { return FSavedName; }

private:
    QWidget* NewTaskGroup();
    QWidget* NewTriggerGroup();
    QWidget* NewWeekDaysRow();
    QWidget* NewAccountGroup();
    void ShowTask(const TScheduledTask& task);
    void TriggerKindChanged();
    void OkClicked();
    bool ConfirmReplace(const TScheduledTask& task);

    TTaskScheduler& FScheduler;
    std::string FOriginalName; // empty for a new task
    std::string FSavedName;
    QLineEdit* edtTaskName;
    TFileNameEdit* edtProgram;
    QLineEdit* edtParameters;
    QLineEdit* edtWorkingDirectory;
    QLineEdit* edtCreator;
    QLineEdit* edtComment;
    QComboBox* cmbTrigger;
    QDateEdit* dtpStartDate;
    QTimeEdit* tmeStartTime;
    QSpinBox* spnEvery;
    std::array<QCheckBox*, 7> chkWeekDays;
    QLineEdit* edtMonthDays;
    QLineEdit* edtAccount;
    QCheckBox* chkHighestPrivileges;
};

// A new task for the program: named after its file, made by and run as the scheduler's account,
// daily at the next full hour.
TScheduledTask NewTaskFor(const TTaskScheduler& scheduler, const std::string& program);

} // namespace zandolin
