/*
 * The new-task and task-properties dialog, built from three groups and filled by ShowTask. On OK,
 * Task turns the fields back into a task, which is validated, checked for a name clash and saved
 * through the scheduler. TriggerKindChanged enables only the fields that the chosen trigger kind
 * uses, and Task keeps only those values. WeekDays maps the Monday-first checkboxes to cron's day
 * numbers, and NewTaskFor supplies the defaults of a new task.
 */
#include "ui/UTaskPropertiesDlg.h"

#include "platform/cron/UTaskScheduler.h"
#include "ui/UFileNameEdit.h"
#include "ui/UHelp.h"
#include "ui/UQtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <filesystem>

namespace zandolin {

namespace {

// Monday first, as the week is shown; the numbers are cron's (Sunday 0).
struct TWeekDay {
    const char* Name;
    const char* Text;
    // Index into the trigger's DaysOfWeek: Sunday 0, Monday 1 to Saturday 6.
    int CronDay;
};
// For example, Sunday is checkbox 6 but reads and writes DaysOfWeek[0].
constexpr std::array<TWeekDay, 7> WeekDays = {{{"chkMonday", "Mon", 1},
                                               {"chkTuesday", "Tue", 2},
                                               {"chkWednesday", "Wed", 3},
                                               {"chkThursday", "Thu", 4},
                                               {"chkFriday", "Fri", 5},
                                               {"chkSaturday", "Sat", 6},
                                               {"chkSunday", "Sun", 0}}};

// A field with its label as buddy, added to the form.
template <typename TField>
TField* AddField(QFormLayout* form, TField* field, const char* name, const char* label) {
    field->setObjectName(name);
    auto* caption = new QLabel(label);
    // The label's name replaces the field's first three characters with "lbl", so "edtTaskName"
    // gives "lblTaskName" and "cmbTrigger" gives "lblTrigger".
    caption->setObjectName(QString(name).replace(0, 3, "lbl"));
    caption->setBuddy(field);
    // The label is created without a parent; addRow places it in the form's widget.
    form->addRow(caption, field);
    return field;
}

// A titled group of fields; the fields go into the form returned.
QFormLayout* NewGroup(QWidget* parent, const char* name, const char* title) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    // The form is installed on the group box, so callers get the group back through the form's
    // parentWidget.
    return new QFormLayout(group);
}

QString KindText(TTriggerKind kind) {
    QString text = TriggerKindName(kind);
    // Unavailable kinds keep their row with a note, so the combo row still equals the kind's
    // value.
    return TriggerKindAvailable(kind) ? text : text + " (not available on this system)";
}

QString ProgramName(const std::string& program) {
    // stem drops the folders and the last extension, e.g. "/opt/tools/backup.sh" gives "backup".
    return ToQString(std::filesystem::path(program).stem().string());
}

} // namespace

TScheduledTask NewTaskFor(const TTaskScheduler& scheduler, const std::string& program) {
    TScheduledTask task;
    task.Name = ProgramName(program).toStdString();
    task.Program = program;
    task.Creator = scheduler.Account();
    task.Trigger.Kind = tkDaily;
    // Hour and start date come from one hour from now, so at 23:40 the hour is 0 and the date is
    // tomorrow's.
    const QDateTime next = QDateTime::currentDateTime().addSecs(3600);
    task.Trigger.Hour = next.time().hour();
    task.Trigger.StartDate = {next.date().year(), next.date().month(), next.date().day()};
    return task;
}

TTaskPropertiesDlg::TTaskPropertiesDlg(TTaskScheduler& scheduler, const TScheduledTask& task, bool isNew,
                                       QWidget* parent)
    : QDialog(parent), FScheduler(scheduler), FOriginalName(isNew ? std::string() : task.Name) {
    setObjectName("TTaskPropertiesDlg");
    setWindowTitle(isNew ? "New Task" : "Task Properties");

    // Made in the order of the tab key: the fields top to bottom, then the buttons.
    auto* layout = new QVBoxLayout(this);
    // The groups are created top to bottom so that tab order follows the layout.
    layout->addWidget(NewTaskGroup());
    layout->addWidget(NewTriggerGroup());
    layout->addWidget(NewAccountGroup());
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TTaskPropertiesDlg::OkClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Filled only after every widget exists; ShowTask ends by enabling the fields that fit the
    // trigger kind.
    ShowTask(task);
    InstallHelpKey(this, "scheduled_tasks.html");
}

QWidget* TTaskPropertiesDlg::NewTaskGroup() {
    QFormLayout* form = NewGroup(this, "grpTask", "Task");
    edtTaskName = AddField(form, new QLineEdit, "edtTaskName", "&Name");
    edtProgram = AddField(form, new TFileNameEdit, "edtProgram", "&Program");
    edtProgram->SetFilter("Shell scripts (*.sh);;All files (*)");
    edtProgram->setMinimumWidth(420);
    edtParameters = AddField(form, new QLineEdit, "edtParameters", "P&arameters");
    edtWorkingDirectory = AddField(form, new QLineEdit, "edtWorkingDirectory", "Wor&king directory");
    // An empty working directory shows the placeholder "the home folder".
    edtWorkingDirectory->setPlaceholderText("the home folder");
    edtCreator = AddField(form, new QLineEdit, "edtCreator", "C&reator");
    edtComment = AddField(form, new QLineEdit, "edtComment", "Co&mment");
    return form->parentWidget();
}

QWidget* TTaskPropertiesDlg::NewTriggerGroup() {
    QFormLayout* form = NewGroup(this, "grpTrigger", "Trigger");
    // Dates, times and day lists are short: full-width fields would only look empty.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    cmbTrigger = AddField(form, new QComboBox, "cmbTrigger", "&Start the task");
    // A QStandardItemModel lets each kind be disabled separately; row i holds kind i, so the
    // current index casts straight to TTriggerKind.
    auto* kinds = new QStandardItemModel(cmbTrigger);
    for (int kind = 0; kind < TriggerKindCount; ++kind) {
        auto* item = new QStandardItem(KindText(static_cast<TTriggerKind>(kind)));
        item->setEnabled(TriggerKindAvailable(static_cast<TTriggerKind>(kind)));
        kinds->appendRow(item);
    }
    cmbTrigger->setModel(kinds);
    // a one-time task's day, the first day of a repeated one
    dtpStartDate = AddField(form, new QDateEdit, "dtpStartDate", "Start &date");
    dtpStartDate->setCalendarPopup(true);
    dtpStartDate->setDisplayFormat("yyyy-MM-dd");
    tmeStartTime = AddField(form, new QTimeEdit, "tmeStartTime", "T&ime");
    tmeStartTime->setDisplayFormat("HH:mm");
    spnEvery = AddField(form, new QSpinBox, "spnEvery", "E&very");
    // An interval of 0 cannot be entered: "every" counts from 1 to 99.
    spnEvery->setRange(1, 99);

    auto* daysLabel = new QLabel("Days of the w&eek");
    daysLabel->setObjectName("lblWeekDays");
    form->addRow(daysLabel, NewWeekDaysRow());
    // The buddy is set after NewWeekDaysRow has made the checkboxes; the mnemonic focuses Monday.
    daysLabel->setBuddy(chkWeekDays[0]);
    edtMonthDays = AddField(form, new QLineEdit, "edtMonthDays", "Days of the mon&th");
    edtMonthDays->setPlaceholderText("e.g. 1, 15");
    edtMonthDays->setMinimumWidth(200);
    // Connected after the combo is filled; ShowTask still calls TriggerKindChanged itself, because
    // setting an index the combo already shows emits no change.
    connect(cmbTrigger, &QComboBox::currentIndexChanged, this, &TTaskPropertiesDlg::TriggerKindChanged);
    return form->parentWidget();
}

QWidget* TTaskPropertiesDlg::NewWeekDaysRow() {
    auto* days = new QWidget;
    days->setObjectName("pnlWeekDays");
    auto* row = new QHBoxLayout(days);
    // Zero margins line the checkbox row up with the other fields.
    row->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < WeekDays.size(); ++i) {
        chkWeekDays[i] = new QCheckBox(WeekDays[i].Text, days);
        chkWeekDays[i]->setObjectName(WeekDays[i].Name);
        row->addWidget(chkWeekDays[i]);
    }
    row->addStretch();
    return days;
}

QWidget* TTaskPropertiesDlg::NewAccountGroup() {
    QFormLayout* form = NewGroup(this, "grpAccount", "Security options");
    // Cron runs a user's tasks as that user: the account is the user's own.
    edtAccount = AddField(form, new QLineEdit, "edtAccount", "Run as &user");
    edtAccount->setReadOnly(true);
    QPalette readOnly = edtAccount->palette();
    readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window)); // shown as not editable
    edtAccount->setPalette(readOnly);
    edtAccount->setText(ToQString(FScheduler.Account()));
    // Always disabled; it is shown only to say the option is not offered here.
    chkHighestPrivileges = new QCheckBox("Run with highest privileges (not available on this system)");
    chkHighestPrivileges->setObjectName("chkHighestPrivileges");
    chkHighestPrivileges->setEnabled(false);
    // An empty label puts the checkbox in the field column.
    form->addRow(QString(), chkHighestPrivileges);
    return form->parentWidget();
}

void TTaskPropertiesDlg::ShowTask(const TScheduledTask& task) {
    edtTaskName->setText(ToQString(task.Name));
    edtProgram->SetFileName(ToQString(task.Program));
    edtParameters->setText(ToQString(task.Parameters));
    edtWorkingDirectory->setText(ToQString(task.WorkingDirectory));
    edtCreator->setText(ToQString(task.Creator));
    edtComment->setText(ToQString(task.Comment));
    const TTaskTrigger& trigger = task.Trigger;
    // Relies on the combo row equalling the kind's enum value.
    cmbTrigger->setCurrentIndex(trigger.Kind);
    const QDate date(trigger.StartDate.Year, trigger.StartDate.Month, trigger.StartDate.Day);
    // A start date that is not a valid date, such as all zeros, shows today instead.
    dtpStartDate->setDate(date.isValid() ? date : QDate::currentDate());
    tmeStartTime->setTime(QTime(trigger.Hour, trigger.Minute));
    spnEvery->setValue(trigger.Every);
    for (size_t i = 0; i < WeekDays.size(); ++i)
        chkWeekDays[i]->setChecked(trigger.DaysOfWeek[WeekDays[i].CronDay]);
    edtMonthDays->setText(ToQString(DaysOfMonthText(trigger.DaysOfMonth)));
    TriggerKindChanged();
}

void TTaskPropertiesDlg::TriggerKindChanged() {
    const int kind = cmbTrigger->currentIndex();
    // Relies on enum order: only the kinds up to tkMonthly use a start date and time.
    dtpStartDate->setEnabled(kind <= tkMonthly);
    tmeStartTime->setEnabled(kind <= tkMonthly);
    spnEvery->setEnabled(kind == tkDaily || kind == tkWeekly);
    // The suffix names the unit of "every": weeks for weekly, days otherwise.
    spnEvery->setSuffix(kind == tkWeekly ? " week(s)" : " day(s)");
    for (QCheckBox* day : chkWeekDays)
        day->setEnabled(kind == tkWeekly);
    edtMonthDays->setEnabled(kind == tkMonthly);
}

TScheduledTask TTaskPropertiesDlg::Task() const {
    TScheduledTask task;
    task.Name = edtTaskName->text().trimmed().toStdString();
    task.Program = edtProgram->FileName().trimmed().toStdString();
    task.Parameters = edtParameters->text().toStdString();
    task.WorkingDirectory = edtWorkingDirectory->text().trimmed().toStdString();
    task.Creator = edtCreator->text().toStdString();
    task.Comment = edtComment->text().toStdString();
    // Only what the kind of trigger uses is kept.
    TTaskTrigger& trigger = task.Trigger;
    // Every keeps its default unless the kind is daily or weekly.
    trigger.Kind = static_cast<TTriggerKind>(cmbTrigger->currentIndex());
    if (trigger.Kind == tkDaily || trigger.Kind == tkWeekly)
        trigger.Every = spnEvery->value();
    // a start date that has come changes nothing unless "every n" counts from it
    const QDate start = dtpStartDate->date();
    // A one-time task always keeps its date. Other dated kinds keep it only when it is after today
    // or "every" is above 1; e.g. weekly every 2 weeks from a past date keeps it, while daily
    // every 1 day dated today drops it.
    if (trigger.Kind == tkOnce ||
        (trigger.Kind <= tkMonthly && (trigger.Every > 1 || start > QDate::currentDate())))
        trigger.StartDate = {start.year(), start.month(), start.day()};
    if (trigger.Kind <= tkMonthly) {
        trigger.Hour = tmeStartTime->time().hour();
        trigger.Minute = tmeStartTime->time().minute();
    }
    for (size_t i = 0; i < WeekDays.size(); ++i)
        trigger.DaysOfWeek[WeekDays[i].CronDay] = trigger.Kind == tkWeekly && chkWeekDays[i]->isChecked();
    if (trigger.Kind == tkMonthly)
        trigger.DaysOfMonth =
            ParseDaysOfMonth(edtMonthDays->text().toStdString()).value_or(std::bitset<32>());
    return task;
}

bool TTaskPropertiesDlg::ConfirmReplace(const TScheduledTask& task) {
    // No question is asked when the name is unchanged or no task has it; renaming onto another
    // task's name does ask, and the question defaults to No.
    if (task.Name == FOriginalName || !FScheduler.TaskExists(task.Name))
        return true;
    return QMessageBox::question(this, windowTitle(),
                                 "A task named \"" + ToQString(task.Name) +
                                     "\" exists already.\n\nReplace it?",
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void TTaskPropertiesDlg::OkClicked() {
    const TScheduledTask task = Task();
    std::string error = task.Validate();
    // Task() turned unreadable month days into an empty set, so the text itself is parsed again to
    // catch it.
    if (error.empty() && task.Trigger.Kind == tkMonthly &&
        !ParseDaysOfMonth(edtMonthDays->text().toStdString()))
        error = "Please enter the days of the month as numbers from 1 to 31.";
    if (!error.empty()) {
        QMessageBox::warning(this, windowTitle(), ToQString(error));
        return;
    }
    // ConfirmReplace is inside the try, so an Exception from its lookup also keeps the dialog
    // open.
    try {
        if (!ConfirmReplace(task))
            return;
        // The name the dialog was opened with is passed along, empty for a new task.
        FScheduler.SaveTask(task, FOriginalName, true);
    } catch (const Exception& e) {
        // The crontab refused: the dialog stays open with what the user typed.
        QMessageBox::critical(this, windowTitle(), ToQString(e.Message()));
        return;
    }
    // Set only after a successful save; the task list selects the saved row by this name.
    FSavedName = task.Name;
    accept();
}

} // namespace zandolin
