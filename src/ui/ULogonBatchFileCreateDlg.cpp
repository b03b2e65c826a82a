/*
 * Builds the dialog in which the user names a session file, a log file and a script file, and sees
 * each logon's kind and command-line option string. The creator supplies the options object and
 * the panel texts. The three file edits are copied into the options by CopyFileNames, and
 * CreateScript validates the options and writes through them. OK then shows the new script, while
 * the schedule button hands its path to the task list. RegisterBatchFileDialog installs a factory,
 * so the creator builds this dialog when the application asks for one.
 */
#include "ui/ULogonBatchFileCreateDlg.h"

#include "cmdline/ULogonBatchFileCreator.h"
#include "cmdline/ULogonBatchOptions.h"
#include "ui/UDesktop.h"
#include "ui/UFileNameEdit.h"
#include "ui/UHelp.h"
#include "ui/UTaskListForm.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

namespace zandolin {

namespace {

constexpr const char* Caption = "Create Batch File";

// One row of the file form: the edit's and the label's object names, the shown label with its
// mnemonic, the default extension, the file dialog filter, and whether browsing opens or saves.
struct TFileField {
    const char* Name;
    const char* LabelName;
    const char* Label;
    const char* DefaultExt;
    const char* Filter;
    TFileNameEdit::TDialogKind Kind;
};

// The session file is an input, so its browser is an open dialog; the log and script are outputs,
// so theirs are save dialogs.
const TFileField SessionField = {"edtSessionFile",
                                 "lblSessionFile",
                                 "&Session File",
                                 "uld",
                                 "Session files (*.uld *.ulq *.ula *.uls);;All files (*)",
                                 TFileNameEdit::dkOpen};
const TFileField LogField = {"edtLogFile", "lblLogFile",        "&Log File",
                             "log",        "Log files (*.log)", TFileNameEdit::dkSave};
const TFileField BatchField = {"edtBatchFile", "lblBatchFile",         "&Batch File",
                               "sh",           "Shell scripts (*.sh)", TFileNameEdit::dkSave};

// The label takes the edit as its buddy, so the label's mnemonic moves the focus to the edit; both
// go into the form as one row.
TFileNameEdit* AddFileField(QWidget* parent, QFormLayout* form, const TFileField& field) {
    auto* edit = new TFileNameEdit(parent);
    edit->setObjectName(field.Name);
    edit->SetDefaultExt(field.DefaultExt);
    edit->SetFilter(field.Filter);
    edit->SetDialogKind(field.Kind);
    edit->setMinimumWidth(420);
    auto* label = new QLabel(field.Label, parent);
    label->setObjectName(field.LabelName);
    label->setBuddy(edit);
    form->addRow(label, edit);
    return edit;
}

QLabel* NewPanelLabel(QWidget* parent, const QString& name, const std::string& text) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // The text can be selected and copied with the mouse, but not edited.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// One side's logon: its kind and its command-line form, the password masked.
// namePrefix: "Source" or "Dest", as the controls are named; side: "Source" or "Target", as shown.
QFrame* NewLogonPanel(QWidget* parent, const QString& namePrefix, const char* side,
                      const TDBLogonOption* option) {
    const TLogonPanelTexts texts = TLogonBatchFileCreator::GetPanelTexts(option, side);
    auto* panel = new QFrame(parent);
    panel->setObjectName("pnl" + namePrefix + "DB");
    panel->setFrameShape(QFrame::StyledPanel);
    QLabel* type = NewPanelLabel(panel, "lbl" + namePrefix + "DBType", texts.DBType);
    QFont bold = type->font();
    bold.setBold(true);
    type->setFont(bold);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(type);
    layout->addWidget(NewPanelLabel(panel, "lbl" + namePrefix + "DBOptionString", texts.OptionString));
    return panel;
}

QPushButton* AddButton(QDialogButtonBox* buttons, const char* name, const QString& text,
                       QDialogButtonBox::ButtonRole role) {
    QPushButton* button = buttons->addButton(text, role);
    button->setObjectName(name);
    return button;
}

} // namespace

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(const TLogonBatchFileCreator& creator, QWidget* parent)
    : QDialog(parent), FOptions(creator.NewBatchOptions()) {
    setObjectName("TLogonBatchFileCreateDlg");
    setWindowTitle(Caption);

    auto* form = new QFormLayout;
    edtSessionFile = AddFileField(this, form, SessionField);
    // findChild finds the label by the object name AddFileField gave it; for a task key the same
    // field is relabelled as a task file.
    if (creator.IsTaskKey())
        findChild<QLabel*>(SessionField.LabelName)->setText("&Task File");
    edtLogFile = AddFileField(this, form, LogField);
    edtBatchFile = AddFileField(this, form, BatchField);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* btnOK = AddButton(buttons, "btnOK", "OK", QDialogButtonBox::AcceptRole);
    // "&&" shows a literal ampersand instead of marking a mnemonic.
    QPushButton* btnScheduleTask =
        AddButton(buttons, "btnScheduleTask", "Create && Schedule Task", QDialogButtonBox::ActionRole);
    AddButton(buttons, "btnCancel", "Cancel", QDialogButtonBox::RejectRole);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TLogonBatchFileCreateDlg::OkClicked);
    connect(btnScheduleTask, &QPushButton::clicked, this, &TLogonBatchFileCreateDlg::ScheduleTaskClicked);
    // Only Cancel has the reject role; OK and the schedule button go to their own slots, which
    // call accept only after a script was written.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(NewLogonPanel(this, "Source", "Source", creator.SourceLogonOption));
    layout->addWidget(NewLogonPanel(this, "Dest", "Target", creator.TargetLogonOption));
    layout->addStretch();
    layout->addWidget(buttons);
    setTabOrder(edtSessionFile, edtLogFile);
    setTabOrder(edtLogFile, edtBatchFile);
    InstallHelpKey(this, "create_batch_file.html");
}

TLogonBatchFileCreateDlg::~TLogonBatchFileCreateDlg() = default;

void TLogonBatchFileCreateDlg::PresetFromSessionFile(std::string_view sessionFile) {
    // ProposeFileNames derives all three names from the session file, and the results overwrite
    // whatever the edits held.
    const TBatchFileNames names = TBatchFileCreator::ProposeFileNames(sessionFile);
    edtSessionFile->SetFileName(QString::fromStdString(names.SessionFile));
    edtLogFile->SetFileName(QString::fromStdString(names.LogFile));
    edtBatchFile->SetFileName(QString::fromStdString(names.BatchFile));
}

bool TLogonBatchFileCreateDlg::ShowModal() {
    return exec() == QDialog::Accepted;
}

void TLogonBatchFileCreateDlg::CopyFileNames() {
    FOptions->SessionFile = edtSessionFile->FileName().toStdString();
    // The session file is taken as typed, while the log and script names pass through
    // WithDefaultExt with their fields' default extensions, "log" and "sh".
    FOptions->LogFile = edtLogFile->WithDefaultExt(edtLogFile->FileName()).toStdString();
    FOptions->BatchFile = edtBatchFile->WithDefaultExt(edtBatchFile->FileName()).toStdString();
}

bool TLogonBatchFileCreateDlg::CreateScript() {
    // The edits are copied again on each attempt, so a retry after a validation warning uses the
    // corrected names.
    CopyFileNames();
    // On failure the options' error message is shown and the dialog stays open; nothing has been
    // written.
    if (!FOptions->Validate()) {
        QMessageBox::warning(this, Caption, QString::fromStdString(FOptions->ErrorMessage));
        return false;
    }
    FOptions->WriteBatchFile(); // a write failure reaches the application's error report
    return true;
}

void TLogonBatchFileCreateDlg::OkClicked() {
    if (!CreateScript())
        return;
    const QString batchFile = QString::fromStdString(FOptions->BatchFile);
    QMessageBox::information(this, Caption, "File " + batchFile + " Created.");
    // The new script is handed to the desktop's handler before accept closes the dialog.
    OpenFileWithDesktop(batchFile);
    accept();
}

// The script is written first: whatever happens to the task, the script stays.
void TLogonBatchFileCreateDlg::ScheduleTaskClicked() {
    if (!CreateScript())
        return;
    TTaskListForm taskList(this);
    // The task gets an absolute, normalised path, so it does not depend on the current directory;
    // for example "./out/../run.sh" under /home/u becomes "/home/u/run.sh".
    taskList.NewTask(std::filesystem::absolute(FOptions->BatchFile).lexically_normal().string());
    taskList.exec();
    // The dialog is accepted when the task list closes, whether or not a task was saved there.
    accept();
}

void RegisterBatchFileDialog() {
    // Each dialog is parented to the window that is active when the creator asks for it, and the
    // unique_ptr hands ownership to the creator.
    TLogonBatchFileCreator::SetDialogCreator([](TLogonBatchFileCreator& creator) {
        return std::make_unique<TLogonBatchFileCreateDlg>(creator, QApplication::activeWindow());
    });
}

} // namespace zandolin
