/*
 * Runs the Task Scheduler dialog, which owns a TTaskScheduler and shows the scheduler's task list
 * through a TTaskListModel in a table. Refresh reloads that list each time the form is shown and
 * after every save or delete, and SelectTask then finds the saved task again by name. Run starts a
 * half-second timer that polls the scheduler for ended runs, reports them in the status label and
 * stops once nothing runs. The Properties, Run and Delete buttons are found by object name in
 * UpdateButtons and follow the number of selected rows.
 */
#include "ui/UTaskListForm.h"

#include "base/UFolders.h"
#include "ui/UHelp.h"
#include "ui/UQtText.h"
#include "ui/UTaskListModel.h"
#include "ui/UTaskPropertiesDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace zandolin {

namespace {

constexpr const char* Caption = "Task Scheduler";
// How often running tasks are asked whether they have ended.
constexpr int RunPollMilliseconds = 500;

// One name is quoted in the question; several give only their count, e.g. three names give "Delete
// the 3 selected tasks?".
QString DeleteQuestion(const std::vector<std::string>& names) {
    if (names.size() == 1)
        return "Delete the task \"" + ToQString(names[0]) + "\"?";
    return QString("Delete the %1 selected tasks?").arg(names.size());
}

// The result "killed" means a signal ended the run; any other string is shown as the exit code,
// e.g. "2" gives "ended with exit code 2.".
QString EndText(const std::string& name, const std::string& result) {
    const QString task = "Task \"" + ToQString(name) + "\" ";
    return result == "killed" ? task + "was ended by a signal."
                              : task + "ended with exit code " + ToQString(result) + ".";
}

} // namespace

TTaskListForm::TTaskListForm(QWidget* parent, TTaskSchedulerSettings settings)
    : QDialog(parent), FScheduler(std::make_unique<TTaskScheduler>(std::move(settings))) {
    setObjectName("TTaskListForm");
    setWindowTitle(Caption);
    resize(820, 360);

    // Created after FScheduler because the model keeps a reference to it.
    FModel = new TTaskListModel(*FScheduler, this);
    lvTasks = new QTableView(this);
    lvTasks->setObjectName("lvTasks");
    lvTasks->setModel(FModel);
    lvTasks->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvTasks->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are never edited in place; every change goes through the properties dialog.
    lvTasks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTasks->verticalHeader()->hide();
    lvTasks->horizontalHeader()->setStretchLastSection(true);
    lvTasks->setColumnWidth(TTaskListModel::colName, 160);
    lvTasks->setColumnWidth(TTaskListModel::colTrigger, 260);
    lvTasks->setColumnWidth(TTaskListModel::colNextRunTime, 130);
    lvTasks->setColumnWidth(TTaskListModel::colLastResult, 90);
    // Keeps the enabled state of the buttons in step with the selection.
    connect(lvTasks->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TTaskListForm::UpdateButtons);
    // A double-click opens the properties, but only when exactly one row is selected at that
    // moment.
    connect(lvTasks, &QTableView::doubleClicked, this, &TTaskListForm::PropertiesClicked);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName("lblStatus");

    auto* buttons = new QHBoxLayout;
    // Buttons are added left to right in call order; the button is returned so that its clicked
    // signal can be connected.
    auto add = [&](const char* name, const QString& text) {
        QPushButton* button = AddButton(name, text);
        buttons->addWidget(button);
        return button;
    };
    connect(add("btnRefresh", "&Refresh"), &QPushButton::clicked, this, &TTaskListForm::Refresh);
    connect(add("btnProperties", "&Properties"), &QPushButton::clicked, this,
            &TTaskListForm::PropertiesClicked);
    // A lambda is needed because clicked passes a bool that cannot go to NewTask's string
    // parameter; the default program, the running executable, is used.
    connect(add("btnNewTask", "&New Task"), &QPushButton::clicked, this, [this] { NewTask(); });
    connect(add("btnRun", "R&un"), &QPushButton::clicked, this, &TTaskListForm::RunClicked);
    connect(add("btnDelete", "&Delete"), &QPushButton::clicked, this, &TTaskListForm::DeleteClicked);
    // The stretch pushes Close to the right end, apart from the task buttons.
    buttons->addStretch();
    connect(add("btnClose", "&Close"), &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvTasks, 1);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);

    FRunTimer = new QTimer(this);
    FRunTimer->setInterval(RunPollMilliseconds);
    // Only RunClicked starts this timer, and only CheckRuns stops it.
    connect(FRunTimer, &QTimer::timeout, this, &TTaskListForm::CheckRuns);
    // No rows are selected yet, so Properties, Run and Delete start disabled.
    UpdateButtons();
    InstallHelpKey(this, "scheduled_tasks.html");
}

TTaskListForm::~TTaskListForm() = default;

QPushButton* TTaskListForm::AddButton(const char* name, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    // With auto-default off, pressing Enter does not click whichever button has focus.
    button->setAutoDefault(false);
    return button;
}

// Reloading on every show brings in tasks that changed while the form was hidden.
void TTaskListForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Refresh();
}

// Each call builds a new form with the default settings, so the scheduler lives only as long as
// the modal loop.
void TTaskListForm::ShowTaskList(QWidget* parent) {
    TTaskListForm form(parent);
    form.exec();
}

// When the list cannot be read, the model is emptied so no stale rows remain behind the error box.
void TTaskListForm::Refresh() {
    std::vector<TScheduledTask> tasks;
    try {
        tasks = FScheduler->ListTasks();
    } catch (const Exception& e) {
        FModel->SetTasks({});
        QMessageBox::critical(this, Caption, ToQString(e.Message()));
        return;
    }
    // The model reset clears the selection, so the buttons are updated afterwards.
    FModel->SetTasks(std::move(tasks));
    UpdateButtons();
}

// An accepted dialog has already saved the task; the list is reloaded and the new row is selected
// by the name it was saved under.
bool TTaskListForm::NewTask(const std::string& program) {
    TTaskPropertiesDlg dialog(
        *FScheduler, NewTaskFor(*FScheduler, program.empty() ? GetExecutablePath() : program), true, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Refresh();
    SelectTask(dialog.SavedName());
    return true;
}

// selectedRows returns only rows whose whole width is selected. Sorting gives top-to-bottom order,
// so Run and Delete handle tasks in the order shown.
std::vector<int> TTaskListForm::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : lvTasks->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Every row with a matching name is selected; a name with no row selects nothing.
void TTaskListForm::SelectTask(const std::string& name) {
    for (int row = 0; row < FModel->rowCount(); ++row)
        if (FModel->Task(row).Name == name)
            lvTasks->selectRow(row);
}

// findChild looks the buttons up by the object names given in AddButton, so those names must stay
// unique in the form.
void TTaskListForm::UpdateButtons() {
    const size_t selected = SelectedRows().size();
    findChild<QPushButton*>("btnProperties")->setEnabled(selected == 1);
    findChild<QPushButton*>("btnRun")->setEnabled(selected > 0);
    findChild<QPushButton*>("btnDelete")->setEnabled(selected > 0);
}

// A cancelled dialog saved nothing, so the list is not reloaded.
void TTaskListForm::PropertiesClicked() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    TTaskPropertiesDlg dialog(*FScheduler, FModel->Task(rows[0]), false, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Refresh();
    SelectTask(dialog.SavedName());
}

// Tasks start one at a time; a failure is reported and the loop goes on, and the status label
// keeps the last task that started.
void TTaskListForm::RunClicked() {
    for (int row : SelectedRows()) {
        const TScheduledTask& task = FModel->Task(row);
        try {
            FScheduler->RunTask(task);
            lblStatus->setText("Task \"" + ToQString(task.Name) + "\" started.");
        } catch (const Exception& e) {
            QMessageBox::critical(this, Caption, ToQString(e.Message()));
        }
    }
    FModel->RunsChanged();
    // The timer starts even when every start failed; its first tick then finds nothing running and
    // stops it.
    FRunTimer->start();
}

void TTaskListForm::CheckRuns() {
    // PollRuns yields the tasks whose runs ended; each one overwrites the status, so the last one
    // stays visible. A task with no recorded result passes an empty string.
    for (const std::string& name : FScheduler->PollRuns())
        lblStatus->setText(EndText(name, FScheduler->LastResult(name).value_or("")));
    // Repaints Last Result and State for runs that are still going and for runs that just ended.
    FModel->RunsChanged();
    if (!FScheduler->AnyRunning())
        FRunTimer->stop();
}

void TTaskListForm::DeleteClicked() {
    std::vector<std::string> names;
    // Names are collected before the question because deletion goes by name, not by row.
    for (int row : SelectedRows())
        names.push_back(FModel->Task(row).Name);
    // The question defaults to No; nothing selected, or any answer other than Yes, deletes
    // nothing.
    if (names.empty() ||
        QMessageBox::question(this, Caption, DeleteQuestion(names), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    try {
        FScheduler->DeleteTasks(names);
    } catch (const Exception& e) {
        QMessageBox::critical(this, Caption, ToQString(e.Message()));
    }
    // The list is reloaded even after a failed delete, so it shows what the scheduler now holds.
    Refresh();
}

} // namespace zandolin
