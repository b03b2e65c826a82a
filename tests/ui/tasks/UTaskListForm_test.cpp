// The task list and the new-task dialog, driven through their named controls, on the crontab of a
// scratch user (the real crontab program) and an autostart folder of the test's own.
#include "base/UFolders.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "platform/cron/ScratchCrontab.h"
#include "platform/cron/UCrontabText.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"
#include "support/gui/TestApplication.h"
#include "ui/UFileNameEdit.h"
#include "ui/ULogonBatchFileCreateDlg.h"
#include "ui/UMainForm.h"
#include "ui/UTaskListForm.h"
#include "ui/UTaskPropertiesDlg.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

namespace zandolin::test {
namespace {

// Crontab content that the program did not create: a comment, a blank line, an environment line
// and a job. Every expected crontab starts with it unchanged, so writes must keep it in front of
// the task lines.
const std::string Foreign = "# keep me\n\nMAILTO=\"\"\n5 4 * * * /usr/bin/foreign-job\n";

// Builds a daily task at the given hour that the scratch user created; the minute keeps its
// default. The expected crontab texts are built from these tasks.
TScheduledTask Task(const std::string& name, int hour, const std::string& program = "/usr/bin/true") {
    TScheduledTask task;
    task.Name = name;
    task.Program = program;
    task.Creator = ScratchCronUser;
    task.Trigger.Kind = tkDaily;
    task.Trigger.Hour = hour;
    return task;
}

// Expected crontab text: the foreign part followed by each task's lines in vector order. Because
// of this, the tests also assert the order of the tasks.
std::string CrontabWith(const std::vector<TScheduledTask>& tasks) {
    std::string text = Foreign;
    for (const TScheduledTask& task : tasks)
        text += TaskCrontabLines(task);
    return text;
}

// If the control is missing, a non-fatal failure naming it is recorded and null is returned.
template <typename T = QWidget> T* Child(QWidget* parent, const char* name) {
    auto* child = parent->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Where the widget (or the control it passes its focus to) comes when the tab key goes round.
int FocusChainPosition(QWidget* window, QWidget* widget) {
    // Positions count from the window's successor, so a target right after the window is 0. The
    // loop walks the circular chain until it comes back to the window and returns -1 if the target
    // never appears.
    QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
    int position = 0;
    for (QWidget* next = window->nextInFocusChain(); next != window;
         next = next->nextInFocusChain(), ++position)
        if (next == target)
            return position;
    return -1;
}

void Click(QWidget* parent, const char* button) {
    QTest::mouseClick(Child<QPushButton>(parent, button), Qt::LeftButton);
}

QString Cell(TTaskListForm& form, int row, int column) {
    QAbstractItemModel* model = Child<QTableView>(&form, "lvTasks")->model();
    // Reads the display text of the cell.
    return model->data(model->index(row, column)).toString();
}

int Rows(TTaskListForm& form) {
    return Child<QTableView>(&form, "lvTasks")->model()->rowCount();
}

class TaskListFormTest : public ScratchCrontabTest {
protected:
    // Answers the next message box with the button and keeps its text.
    void AnswerMessageBox(QMessageBox::StandardButton button) {
        AnswerNextModal([this, button](QWidget* dialog) {
            Messages.push_back(MessageBoxText(dialog));
            auto* box = qobject_cast<QMessageBox*>(dialog);
            // If the dialog is not a message box, or lacks the button, it is closed instead.
            if (box && box->button(button))
                box->button(button)->click(); // the static questions answer with the button clicked
            else
                dialog->close();
        });
    }
    // Texts of the answered message boxes, in the order they appeared; the tests index them by
    // that order.
    std::vector<QString> Messages;
};

TEST_F(TaskListFormTest, ListsTheTasksWithTheirColumnsAndOffersTheButtons) {
    TScheduledTask expired = Task("expired once", 0);
    // A once trigger with a start date in the past; the form must list it as Expired with no next
    // run.
    expired.Trigger.Kind = tkOnce;
    expired.Trigger.StartDate = {2024, 1, 2};
    InstallCrontab(ScratchCronUser, CrontabWith({Task("nightly", 2), expired}));
    TTaskListForm form;
    form.show();

    EXPECT_EQ(form.windowTitle(), "Task Scheduler");
    ASSERT_EQ(Rows(form), 2);
    QAbstractItemModel* model = Child<QTableView>(&form, "lvTasks")->model();
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Name", "Trigger", "Next Run Time", "Last Result", "State"}));
    EXPECT_EQ(Cell(form, 0, 0), "nightly");
    EXPECT_EQ(Cell(form, 0, 1), "Daily at 02:00");
    // Only the time is checked, because the date of the next run depends on today.
    EXPECT_TRUE(Cell(form, 0, 2).endsWith(" 02:00")) << Cell(form, 0, 2).toStdString();
    // The task has never run, so it has no last result.
    EXPECT_EQ(Cell(form, 0, 3), "");
    EXPECT_EQ(Cell(form, 0, 4), "Ready");
    EXPECT_EQ(Cell(form, 1, 1), "Once on 2024-01-02 at 00:00");
    EXPECT_EQ(Cell(form, 1, 2), "Never");
    EXPECT_EQ(Cell(form, 1, 4), "Expired");

    const std::pair<const char*, const char*> buttons[] = {
        {"btnRefresh", "&Refresh"}, {"btnProperties", "&Properties"}, {"btnNewTask", "&New Task"},
        {"btnRun", "R&un"},         {"btnDelete", "&Delete"},         {"btnClose", "&Close"}};
    for (const auto& [name, text] : buttons)
        EXPECT_EQ(Child<QPushButton>(&form, name)->text(), text);
    // Properties stays disabled until a row is selected.
    EXPECT_FALSE(Child<QPushButton>(&form, "btnProperties")->isEnabled()) << "nothing selected";
    Child<QTableView>(&form, "lvTasks")->selectRow(0);
    EXPECT_TRUE(Child<QPushButton>(&form, "btnProperties")->isEnabled());

    // A change made elsewhere shows after Refresh.
    InstallCrontab(ScratchCronUser, CrontabWith({Task("nightly", 2)}));
    Click(&form, "btnRefresh");
    EXPECT_EQ(Rows(form), 1);
}

TEST_F(TaskListFormTest, NewTaskPresetsTheProgramItselfAndTheAccountAndSavesTheTrigger) {
    InstallCrontab(ScratchCronUser, Foreign);
    TTaskListForm form;
    form.show();
    // The handler is queued before the click because the dialog runs modally and blocks the click
    // until it closes.
    AnswerNextModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "TTaskPropertiesDlg");
        EXPECT_EQ(dialog->windowTitle(), "New Task");
        EXPECT_EQ(Child<TFileNameEdit>(dialog, "edtProgram")->FileName().toStdString(), GetExecutablePath());
        EXPECT_EQ(Child<QLineEdit>(dialog, "edtTaskName")->text().toStdString(),
                  std::filesystem::path(GetExecutablePath()).stem().string());
        auto* account = Child<QLineEdit>(dialog, "edtAccount");
        EXPECT_EQ(account->text().toStdString(), ScratchCronUser);
        EXPECT_TRUE(account->isReadOnly());
        EXPECT_EQ(Child<QLineEdit>(dialog, "edtCreator")->text().toStdString(), ScratchCronUser);
        EXPECT_FALSE(Child<QCheckBox>(dialog, "chkHighestPrivileges")->isEnabled());
        auto* trigger = Child<QComboBox>(dialog, "cmbTrigger");
        auto* kinds = qobject_cast<QStandardItemModel*>(trigger->model());
        // The trigger kinds serve as combo indexes here, so the combo's item order must follow the
        // enum.
        EXPECT_TRUE(kinds->item(tkLogon)->isEnabled());
        EXPECT_FALSE(kinds->item(tkWorkstationLock)->isEnabled());
        EXPECT_EQ(kinds->item(tkIdle)->text(), "On idle (not available on this system)");
        // Every field has its label as buddy, a mnemonic of its own, and the tab key goes top to bottom.
        const char* const fields[] = {"edtTaskName",  "edtProgram", "edtParameters", "edtWorkingDirectory",
                                      "edtCreator",   "edtComment", "cmbTrigger",    "dtpStartDate",
                                      "tmeStartTime", "spnEvery",   "edtMonthDays",  "edtAccount"};
        QSet<QChar> mnemonics;
        int lastPosition = -1;
        for (const char* name : fields) {
            // The label name comes from replacing the three-letter prefix, e.g. edtTaskName gives
            // lblTaskName and cmbTrigger gives lblTrigger.
            auto* label = dialog->findChild<QLabel*>(QString(name).replace(0, 3, "lbl"));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_EQ(label->buddy(), Child(dialog, name)) << name;
            const qsizetype amp = label->text().indexOf('&');
            ASSERT_GE(amp, 0) << name;
            // The character after the ampersand is the mnemonic. It is lowercased so that "&N" and
            // "&n" count as the same key.
            EXPECT_FALSE(mnemonics.contains(label->text()[amp + 1].toLower())) << name;
            mnemonics.insert(label->text()[amp + 1].toLower());
            const int position = FocusChainPosition(dialog, Child(dialog, name));
            // Strictly rising positions mean the tab key visits the fields in the listed order.
            EXPECT_GT(position, lastPosition) << name;
            lastPosition = position;
        }
        // OK must come after the last field in the tab order.
        EXPECT_GT(FocusChainPosition(dialog, Child(dialog, "btnOK")), lastPosition);

        Child<QLineEdit>(dialog, "edtTaskName")->setText("orders");
        Child<TFileNameEdit>(dialog, "edtProgram")->SetFileName("/usr/bin/true");
        Child<QLineEdit>(dialog, "edtComment")->setText("twice a week");
        trigger->setCurrentIndex(tkWeekly);
        // Month days only apply to other trigger kinds, so a weekly trigger disables them.
        EXPECT_FALSE(Child(dialog, "edtMonthDays")->isEnabled());
        Child<QTimeEdit>(dialog, "tmeStartTime")->setTime(QTime(6, 15));
        Child<QCheckBox>(dialog, "chkMonday")->setChecked(true);
        Child<QCheckBox>(dialog, "chkFriday")->setChecked(true);
        Child<QDateEdit>(dialog, "dtpStartDate")->setDate(QDate(2027, 1, 30));
        auto* every = Child<QSpinBox>(dialog, "spnEvery");
        EXPECT_TRUE(every->isEnabled());
        EXPECT_EQ(every->suffix(), " week(s)");
        every->setValue(2);
        Click(dialog, "btnOK");
    });
    Click(&form, "btnNewTask");

    TScheduledTask expected = Task("orders", 6);
    expected.Comment = "twice a week";
    expected.Trigger.Kind = tkWeekly;
    expected.Trigger.Minute = 15;
    // The Monday and Friday boxes are expected to land at indexes 1 and 5.
    expected.Trigger.DaysOfWeek[1] = expected.Trigger.DaysOfWeek[5] = true;
    expected.Trigger.StartDate = {2027, 1, 30};
    expected.Trigger.Every = 2;
    // The new task's lines are appended after the foreign part, which stays as it was.
    EXPECT_EQ(Crontab(), Foreign + TaskCrontabLines(expected));
    ASSERT_EQ(Rows(form), 1);
    EXPECT_EQ(Cell(form, 0, 1), "Every 2 weeks on Mon, Fri at 06:15 from 2027-01-30");
}

TEST_F(TaskListFormTest, ATaskOfTheSameNameIsReplacedOnlyAfterConfirmation) {
    InstallCrontab(ScratchCronUser, CrontabWith({Task("nightly", 2)}));
    TTaskListForm form;
    form.show();
    AnswerNextModal([this](QWidget* dialog) {
        Child<QLineEdit>(dialog, "edtTaskName")->setText("nightly");
        Child<TFileNameEdit>(dialog, "edtProgram")->SetFileName("/usr/bin/false");
        Child<QTimeEdit>(dialog, "tmeStartTime")->setTime(QTime(5, 0));
        // The confirmation is modal inside the dialog, so its answer is queued before each OK.
        AnswerMessageBox(QMessageBox::No);
        Click(dialog, "btnOK");
        // After No the dialog stays open and the crontab is left untouched.
        EXPECT_TRUE(dialog->isVisible()) << "No keeps the dialog open";
        EXPECT_EQ(Crontab(), CrontabWith({Task("nightly", 2)}));
        AnswerMessageBox(QMessageBox::Yes);
        Click(dialog, "btnOK");
    });
    Click(&form, "btnNewTask");
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0], "A task named \"nightly\" exists already.\n\nReplace it?");
    // After Yes there is still just one "nightly", now with the new hour and program.
    EXPECT_EQ(Crontab(), CrontabWith({Task("nightly", 5, "/usr/bin/false")}));
}

TEST_F(TaskListFormTest, PropertiesChangeTheSelectedTaskInItsPlace) {
    InstallCrontab(ScratchCronUser, CrontabWith({Task("a", 1), Task("b", 2), Task("c", 3)}));
    TTaskListForm form;
    form.show();
    Child<QTableView>(&form, "lvTasks")->selectRow(1);
    AnswerNextModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Task Properties");
        EXPECT_EQ(Child<QLineEdit>(dialog, "edtTaskName")->text(), "b");
        Child<QLineEdit>(dialog, "edtTaskName")->setText("b renamed");
        Child<QComboBox>(dialog, "cmbTrigger")->setCurrentIndex(tkSystemStart);
        Click(dialog, "btnOK");
    });
    Click(&form, "btnProperties");
    TScheduledTask renamed = Task("b renamed", 0);
    renamed.Trigger.Kind = tkSystemStart;
    // The edited task keeps its place between a and c.
    EXPECT_EQ(Crontab(), CrontabWith({Task("a", 1), renamed, Task("c", 3)}));
}

TEST_F(TaskListFormTest, DeleteAsksOnceForSeveralTasks) {
    InstallCrontab(ScratchCronUser, CrontabWith({Task("a", 1), Task("b", 2), Task("c", 3)}));
    TTaskListForm form;
    form.show();
    auto* view = Child<QTableView>(&form, "lvTasks");
    view->selectRow(0);
    // Adds row 2 to the selection, so rows 0 and 2 are selected.
    view->selectionModel()->select(view->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The first answer is No, so nothing is deleted.
    AnswerMessageBox(QMessageBox::No);
    Click(&form, "btnDelete");
    EXPECT_EQ(Crontab(), CrontabWith({Task("a", 1), Task("b", 2), Task("c", 3)}));

    AnswerMessageBox(QMessageBox::Yes);
    Click(&form, "btnDelete");
    ASSERT_EQ(Messages.size(), 2u);
    // A single question names the count of both selected tasks.
    EXPECT_EQ(Messages[1], "Delete the 2 selected tasks?");
    EXPECT_EQ(Crontab(), CrontabWith({Task("b", 2)}));
    EXPECT_EQ(Rows(form), 1);
}

TEST_F(TaskListFormTest, RunShowsTheExitStatusWhenTheTaskEnds) {
    TScheduledTask task = Task("fails", 1, "/bin/sh");
    // /bin/sh runs "exit 4", so the task ends with exit code 4.
    task.Parameters = "-c 'exit 4'";
    InstallCrontab(ScratchCronUser, CrontabWith({task}));
    TTaskListForm form;
    form.show();
    Child<QTableView>(&form, "lvTasks")->selectRow(0);
    Click(&form, "btnRun");
    // Run returns before the task ends, so the test waits until the status label reports the end.
    EXPECT_TRUE(WaitFor([&] { return Child<QLabel>(&form, "lblStatus")->text().contains("ended"); }));
    EXPECT_EQ(Child<QLabel>(&form, "lblStatus")->text(), "Task \"fails\" ended with exit code 4.");
    // The Last Result column shows the exit code.
    EXPECT_EQ(Cell(form, 0, 3), "4");
}

TEST_F(TaskListFormTest, ARefusedCrontabIsShownWithCrontabsMessage) {
    ASSERT_EQ(EnsureUser(DeniedCronUser), "");
    EnsureDenied(DeniedCronUser);
    // A copy of the fixture's settings, with the crontab command swapped for the denied user's.
    TTaskSchedulerSettings denied = Settings;
    denied.CrontabCommand = CrontabOf(DeniedCronUser);
    TTaskListForm form(nullptr, denied);
    // The refusal is raised while the form is being shown, so its answer must be queued before
    // show.
    AnswerMessageBox(QMessageBox::Ok);
    form.show();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "The user zandolin-cron-denied cannot use this program (crontab)");
    EXPECT_EQ(Rows(form), 0);

    AnswerNextModal([this](QWidget* dialog) {
        Child<QLineEdit>(dialog, "edtTaskName")->setText("refused");
        AnswerMessageBox(QMessageBox::Ok);
        Click(dialog, "btnOK");
        // After the refusal the dialog stays open, so the handler has to close it itself.
        EXPECT_TRUE(dialog->isVisible());
        dialog->close();
    });
    // NewTask reports false when the task could not be saved.
    EXPECT_FALSE(form.NewTask("/usr/bin/true"));
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[1], "The user zandolin-cron-denied cannot use this program (crontab)");
}

TEST_F(TaskListFormTest, CreateAndScheduleTaskWritesTheScriptThenSchedulesIt) {
    InstallCrontab(ScratchCronUser, Foreign);
    // Binary mode keeps the CRLF line ends exactly as written.
    std::ofstream(File("shop.uld"), std::ios::binary) << "[Load]\r\nSourceTable=Orders\r\n";
    TSqliteDBLogonOption target;
    target.Database = File("shop.sqlite");
    // Creates an empty file to serve as the target database.
    std::ofstream(target.Database) << "";
    TLogonBatchFileCreator creator;
    creator.TargetLogonOption = &target;
    TLogonBatchFileCreateDlg batchDialog(creator);
    batchDialog.PresetFromSessionFile(File("shop.uld"));
    batchDialog.show();

    bool listShown = false;
    AnswerNextModal([&](QWidget* dialog) {
        EXPECT_TRUE(std::filesystem::exists(File("shop.sh"))) << "the script is written first";
        EXPECT_EQ(dialog->windowTitle(), "New Task");
        EXPECT_EQ(Child<TFileNameEdit>(dialog, "edtProgram")->FileName().toStdString(), File("shop.sh"));
        EXPECT_EQ(Child<QLineEdit>(dialog, "edtTaskName")->text(), "shop");
        Child<QTimeEdit>(dialog, "tmeStartTime")->setTime(QTime(3, 30));
        // The task list opens as a modal after OK, so its handler is queued from inside the New
        // Task handler before OK is clicked.
        AnswerNextModal([&](QWidget* list) {
            listShown = true;
            EXPECT_EQ(list->windowTitle(), "Task Scheduler");
            EXPECT_EQ(qobject_cast<QTableView*>(Child(list, "lvTasks"))->model()->rowCount(), 1);
            Click(list, "btnClose");
        });
        Click(dialog, "btnOK");
    });
    Click(&batchDialog, "btnScheduleTask");

    EXPECT_TRUE(listShown);
    // Scheduling the task accepts the batch dialog.
    EXPECT_EQ(batchDialog.result(), QDialog::Accepted);
    TScheduledTask expected = Task("shop", 3, File("shop.sh"));
    expected.Trigger.Minute = 30;
    EXPECT_EQ(Crontab(), Foreign + TaskCrontabLines(expected));
}

TEST_F(TaskListFormTest, ToolsScheduledTasksOpensTheTaskList) {
    TTestZandolin app;
    TMainForm mainForm(app);
    mainForm.LogonOnFirstShow = false;
    mainForm.show();
    bool shown = false;
    AnswerNextModal([&](QWidget* dialog) {
        // qobject_cast yields null for any other kind of dialog, so shown stays false if some
        // other dialog opens.
        shown = qobject_cast<TTaskListForm*>(dialog) != nullptr;
        Click(dialog, "btnClose");
    });
    mainForm.findChild<QAction*>("actScheduledTasks")->trigger();
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace zandolin::test
