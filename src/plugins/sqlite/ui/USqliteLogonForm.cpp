/*
 * Builds the SQLite logon window's widgets in code and moves settings between them and a
 * TSqliteDBLogonOption. On the destination side, CheckInput asks before a missing file may be
 * created. BeforeConnect then creates that file with the typed password, and after that the base
 * class connects. The New button's save dialog goes through CreateNewFile, which puts the chosen
 * name into the file field and creates the file at once. FileName and Password trim what was
 * typed, so the check, the creation and the stored option all see the same text.
 */
#include "plugins/sqlite/ui/USqliteLogonForm.h"

#include "base/UStrUtil.h"
#include "db/USavedPassword.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"
#include "plugins/sqlite/USqliteFile.h"
#include "ui/UFileNameEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

namespace zandolin {

namespace {

// The file field and the New dialog both use this as their default extension, so the two ways of
// naming a file agree.
const char* const DefaultExt = "db";
const char* const FileFilter = "SQLite DB Files (*.db *.db3 *.sqlite)";

} // namespace

TSqliteLogonForm::TSqliteLogonForm(TComponent* owner) : TDBLogonForm(owner) {
    setObjectName("SqliteLogonForm");
    setWindowTitle("SQLite Logon");
    BuildControls();
    SetFormUseMode(fumMultiLogon);
}

void TSqliteLogonForm::BuildControls() {
    cbbRecentDatabases = Named(new QComboBox(this), "cbbRecentDatabases");
    edtSqliteFile = Named(new TFileNameEdit(this), "edtSqliteFile");
    edtSqliteFile->SetDefaultExt(DefaultExt);
    edtSqliteFile->SetFilter(FileFilter);
    edtPassword = Named(new QLineEdit(this), "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    chkSavePassword = Named(new QCheckBox("Save Password", this), "chkSavePassword");
    chkUseUnicode = Named(new QCheckBox("Use Unicode", this), "chkUseUnicode");
    // A fresh form starts with Unicode on; ShowOption later sets it from the stored option, where
    // a text that is not a boolean counts as off.
    chkUseUnicode->setChecked(true);
    btnNew = Named(new QPushButton("New ", this), "btnNew");
    btnNew->setToolTip("Create a new SQLite database file");
    // Hidden until InitControls, which shows it on the destination side only.
    btnNew->hide();
    auto* lblConnect = Named(new QLabel("Not Connected", this), "lblConnect");
    auto* btnHelp = Named(new QPushButton("Help", this), "btnHelp");
    auto* btnConnect = Named(new QPushButton("Connect", this), "btnConnect");
    btnConnect->setDefault(true);

    auto* form = new QFormLayout;
    AddRow(form, "&Recent Databases", cbbRecentDatabases);
    AddRow(form, "Sqlite &File", edtSqliteFile);
    AddRow(form, "Pass&word", edtPassword);
    form->addRow(QString(), chkSavePassword);
    // Where a saved password goes: the keyring, or the settings file readable by its owner only.
    form->addRow(QString(),
                 Named(new QLabel(QString::fromStdString(SavedPasswordPlace()), this), "lblPasswordPlace"));
    form->addRow(QString(), chkUseUnicode);
    cbbRecentDatabases->setMinimumWidth(320);
    edtSqliteFile->setMinimumWidth(320);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblConnect, 1);
    buttons->addWidget(btnNew);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnConnect);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // With a fixed size constraint the window follows its layout's size hint, so it regrows when
    // InitControls shows or hides btnNew.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnNew, &QPushButton::clicked, this, &TSqliteLogonForm::btnNewClick);
}

std::string TSqliteLogonForm::FileName() const {
    // The name is trimmed, so "  a.db " becomes "a.db" and a field of only spaces counts as empty
    // in CheckInput.
    return edtSqliteFile->FileName().trimmed().toStdString();
}

std::string TSqliteLogonForm::Password() const {
    // Spaces around the typed password are dropped before it is stored or used as the file's key.
    return edtPassword->text().trimmed().toStdString();
}

void TSqliteLogonForm::InitControls() {
    LoadRecentLogons();
    btnNew->setVisible(IsDestSide());
}

// The target side creates a file that is not there, once the user has agreed: a mistyped name must
// not leave a stray empty database behind.
bool TSqliteLogonForm::CheckInput() {
    // The name is empty after trimming, so nothing further is checked.
    if (FileName().empty()) {
        ShowInputMessage("Please input Sqlite file name.", edtSqliteFile);
        return false;
    }
    // The source side never creates files, and an existing file needs no question, so both pass
    // here.
    if (!IsDestSide() || FileExists())
        return true;
    const QString question = "The file " + QString::fromStdString(FileName()) +
                             " does not exist.\n\nCreate a new SQLite database there?";
    // No is the default button, so Enter alone does not create a file; answering No fails the
    // check like bad input.
    return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void TSqliteLogonForm::BeforeConnect() {
    // The existence test is repeated rather than trusted from CheckInput, so the file is created
    // only if it is still absent when the connection starts.
    if (IsDestSide() && !FileExists())
        CreateSqliteFile(FileName(), Password());
}

bool TSqliteLogonForm::FileExists() const {
    // The error_code overload does not throw: a path that cannot be examined reports false and is
    // treated as missing.
    std::error_code error;
    return std::filesystem::exists(FileName(), error);
}

void TSqliteLogonForm::Connect() {
    // A SQLite file is never reached through a tunnel. The password that ApplyTo put on the
    // connection is the file's key: every encryption algorithm name opens the same SQLCipher format,
    // so there is nothing to try one after another.
    DBLogonOption()->UseSSH = false;
    TDBLogonForm::Connect();
}

std::string TSqliteLogonForm::GetErrorHint() const {
    // Names the trimmed path that was tried, so an error message shows which file failed.
    return "  Sqlite file: " + FileName();
}

void TSqliteLogonForm::ShowOption(TDBLogonOption& option) {
    // A reference dynamic_cast throws std::bad_cast when the option is not a SQLite option.
    auto& sqlite = dynamic_cast<TSqliteDBLogonOption&>(option);
    edtSqliteFile->SetFileName(QString::fromStdString(sqlite.Database));
    chkUseUnicode->setChecked(StrToBoolDef(sqlite.UseUnicode, false));
    edtPassword->setText(QString::fromStdString(sqlite.Password));
    chkSavePassword->setChecked(sqlite.SavePassword);
}

void TSqliteLogonForm::StoreOption(TDBLogonOption& option) {
    auto& sqlite = dynamic_cast<TSqliteDBLogonOption&>(option);
    sqlite.Database = FileName();
    sqlite.Password = Password();
    sqlite.SavePassword = chkSavePassword->isChecked();
    // Stored as the text "True" or "False", which is what ShowOption reads back through
    // StrToBoolDef.
    sqlite.UseUnicode = chkUseUnicode->isChecked() ? "True" : "False";
}

void TSqliteLogonForm::btnNewClick() {
    QFileDialog dialog(this, "New SQLite File", QString(), FileFilter);
    dialog.setObjectName("dlgNewSqliteFile");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(DefaultExt);
    // Cancelling, or accepting with no file selected, leaves the file field as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A failure while creating is shown as a warning box instead of leaving the slot; the name
    // already put into the field stays there.
    try {
        CreateNewFile(dialog.selectedFiles().first());
    } catch (const std::exception& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.what()));
    }
}

void TSqliteLogonForm::CreateNewFile(const QString& fileName) {
    edtSqliteFile->SetFileName(fileName);
    // The name is read back through FileName, so the trimmed field text is what gets created,
    // keyed with the current password.
    CreateSqliteFile(FileName(), Password());
}

} // namespace zandolin
