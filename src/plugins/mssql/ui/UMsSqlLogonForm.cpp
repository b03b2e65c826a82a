/*
 * Builds the SQL Server logon dialog with Qt and moves values between its controls and a
 * TMsSqlDBLogonOption. ShowOption fills the controls from an option and StoreOption writes them
 * back, trimming every text field except the SSH password. The authentication box enables the user
 * name, password and save-password controls only for SQL Server authentication. Opening the
 * database list connects without a database, reads the server's database names and logs off again;
 * it repeats this only when the typed text has changed since the last listing.
 */
#include "plugins/mssql/ui/UMsSqlLogonForm.h"

#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "db/USSHConnectionOption.h"
#include "db/USavedPassword.h"
#include "plugins/mssql/UMsSqlDBDictionary.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "ui/UAccessibleComboBox.h"
#include "ui/UQtText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zandolin {

namespace {

// Index 0 and 1 of the authentication box, in this order; ShowOption and cbbAuthenticationChange
// rely on those indexes.
const char* const WindowsAuthentication = "Windows Authentication";
const char* const ServerAuthentication = "SQL Server Authentication";
constexpr int DefaultPort = 1433;
constexpr int DefaultSSHPort = 22;

std::string Trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

} // namespace

// Emits DropDown before the list opens, so a handler can refill the items first.
void TDropDownComboBox::showPopup() {
    emit DropDown();
    QComboBox::showPopup();
}

TMsSqlLogonForm::TMsSqlLogonForm(TComponent* owner) : TDBLogonForm(owner) {
    setObjectName("MsSqlLogonForm");
    setWindowTitle("SQL Server Logon");
    BuildControls();
    SetFormUseMode(fumMultiLogon);
}

void TMsSqlLogonForm::BuildControls() {
    cbbRecentDatabases = Named(new QComboBox(this), "cbbRecentDatabases");
    // Shown until InitControls runs, which sets localhost when no recent logon is loaded.
    edServer = Named(new QLineEdit("127.0.0.1", this), "edServer");
    edtPort = Named(new QSpinBox(this), "edtPort");
    edtPort->setRange(0, 65535);
    edtPort->setValue(DefaultPort);
    cbbAuthentication = Named(new QComboBox(this), "cbbAuthentication");
    cbbAuthentication->addItems({WindowsAuthentication, ServerAuthentication});
    TakeItemsSelectedWhileClosed(cbbAuthentication);
    edUsername = Named(new QLineEdit(this), "edUsername");
    edPassword = Named(new QLineEdit(this), "edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    chkSavePassword = Named(new QCheckBox("Save Password", this), "chkSavePassword");
    cbbDatabase = Named(new TDropDownComboBox(this), "cbbDatabase");
    cbbDatabase->setEditable(true);
    // "master" is offered before any listing; NoInsert keeps typed names out of the item list.
    cbbDatabase->addItem("master");
    cbbDatabase->setInsertPolicy(QComboBox::NoInsert);
    auto* lblConnect = Named(new QLabel("Not Connected", this), "lblConnect");
    auto* btnHelp = Named(new QPushButton("Help", this), "btnHelp");
    auto* btnConnect = Named(new QPushButton("Connect", this), "btnConnect");
    btnConnect->setDefault(true);

    auto* form = new QFormLayout;
    AddRow(form, "&Recent Databases", cbbRecentDatabases);
    AddRow(form, "&Server", edServer);
    AddRow(form, "P&ort", edtPort);
    AddRow(form, "&Authentication", cbbAuthentication);
    AddRow(form, "&Username", edUsername);
    AddRow(form, "Pass&word", edPassword);
    form->addRow(QString(), chkSavePassword);
    // Where a saved password goes: the keyring, or the settings file readable by its owner only.
    form->addRow(QString(),
                 Named(new QLabel(QString::fromStdString(SavedPasswordPlace()), this), "lblPasswordPlace"));
    AddRow(form, "&Database", cbbDatabase);
    // The casts give the initializer list a single element type.
    for (QWidget* field : {static_cast<QWidget*>(cbbRecentDatabases), static_cast<QWidget*>(edServer),
                           static_cast<QWidget*>(cbbDatabase)})
        field->setMinimumWidth(260);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblConnect, 1);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnConnect);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(BuildSSHControls());
    layout->addLayout(buttons);
    // Fixed size: the dialog takes its contents' size, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cbbAuthentication, &QComboBox::currentIndexChanged, this,
            &TMsSqlLogonForm::cbbAuthenticationChange);
    connect(cbbDatabase, &TDropDownComboBox::DropDown, this, &TMsSqlLogonForm::cbbDatabaseDropDown);
    // Called once, so the credential controls start disabled for Windows Authentication at index
    // 0.
    cbbAuthenticationChange();
}

QGroupBox* TMsSqlLogonForm::BuildSSHControls() {
    grpSSH = Named(new QGroupBox("Connect through an SSH tu&nnel", this), "grpSSH");
    grpSSH->setCheckable(true);
    // A checkable group box that is unchecked disables its child controls, so the tunnel fields
    // start unusable.
    grpSSH->setChecked(false);
    edSSHHost = Named(new QLineEdit(grpSSH), "edSSHHost");
    edSSHPort = Named(new QSpinBox(grpSSH), "edSSHPort");
    edSSHPort->setRange(1, 65535);
    edSSHPort->setValue(DefaultSSHPort);
    edSSHUserName = Named(new QLineEdit(grpSSH), "edSSHUserName");
    edSSHPassword = Named(new QLineEdit(grpSSH), "edSSHPassword");
    edSSHPassword->setEchoMode(QLineEdit::Password);
    edSSHPassword->setPlaceholderText("empty: your SSH keys");
    chkSSHSavePassword = Named(new QCheckBox("Sa&ve SSH password", grpSSH), "chkSSHSavePassword");
    auto* form = new QFormLayout(grpSSH);
    AddRow(form, "SSH &host", edSSHHost);
    AddRow(form, "SSH por&t", edSSHPort);
    AddRow(form, "SSH us&er", edSSHUserName);
    AddRow(form, "SSH &password", edSSHPassword);
    form->addRow(QString(), chkSSHSavePassword);
    return grpSSH;
}

void TMsSqlLogonForm::InitControls() {
    if (!LoadRecentLogons())
        edServer->setText("localhost");
}

bool TMsSqlLogonForm::CheckInput() {
    if (edServer->text().trimmed().isEmpty()) {
        ShowInputMessage("Please input Server.", edServer);
        return false;
    }
    // The SSH host is required only while the tunnel group is checked.
    if (grpSSH->isChecked() && edSSHHost->text().trimmed().isEmpty()) {
        ShowInputMessage("Please input the SSH host.", edSSHHost);
        return false;
    }
    return true;
}

void TMsSqlLogonForm::ShowOption(TDBLogonOption& option) {
    // A reference dynamic_cast throws std::bad_cast when the option is of another type.
    auto& mssql = dynamic_cast<TMsSqlDBLogonOption&>(option);
    edUsername->setText(ToQString(mssql.UserName));
    edPassword->setText(ToQString(mssql.Password));
    chkSavePassword->setChecked(mssql.SavePassword);
    edServer->setText(ToQString(mssql.Server));
    // A port that is not a number is shown as 1433.
    edtPort->setValue(TryStrToInt(mssql.Port).value_or(DefaultPort));
    cbbDatabase->setEditText(ToQString(mssql.Database));
    // The way the connection reads it: "server" from a command line is SQL Server authentication too.
    cbbAuthentication->setCurrentIndex(mssql.IsServerAuthentication() ? 1 : 0);
    // Called directly because setCurrentIndex emits no change when the index stays the same.
    cbbAuthenticationChange();
    const TSSHConnectionOption& ssh = mssql.SSHOption();
    grpSSH->setChecked(mssql.UseSSH);
    edSSHHost->setText(ToQString(ssh.Host));
    edSSHPort->setValue(ssh.Port > 0 ? ssh.Port : DefaultSSHPort);
    edSSHUserName->setText(ToQString(ssh.UserName));
    edSSHPassword->setText(ToQString(ssh.Password));
    chkSSHSavePassword->setChecked(ssh.SavePassword);
}

void TMsSqlLogonForm::StoreOption(TDBLogonOption& option) {
    auto& mssql = dynamic_cast<TMsSqlDBLogonOption&>(option);
    mssql.UserName = Trimmed(edUsername->text());
    // Unlike the SSH password, the logon password is trimmed.
    mssql.Password = Trimmed(edPassword->text());
    mssql.Server = Trimmed(edServer->text());
    mssql.Database = Trimmed(cbbDatabase->currentText());
    mssql.SavePassword = chkSavePassword->isChecked();
    mssql.Port = std::to_string(edtPort->value());
    // Stores the full mode name from the box, which IsServerAuthentication accepts.
    mssql.Authentication = cbbAuthentication->currentText().toStdString();
    TSSHConnectionOption& ssh = mssql.SSHOption();
    mssql.UseSSH = grpSSH->isChecked();
    ssh.Host = Trimmed(edSSHHost->text());
    ssh.Port = edSSHPort->value();
    ssh.UserName = Trimmed(edSSHUserName->text());
    ssh.Password = edSSHPassword->text().toStdString();
    ssh.SavePassword = chkSSHSavePassword->isChecked();
}

void TMsSqlLogonForm::cbbAuthenticationChange() {
    // Compared by index, so the displayed names are not matched as text.
    bool server = cbbAuthentication->currentIndex() == 1;
    edUsername->setEnabled(server);
    edPassword->setEnabled(server);
    chkSavePassword->setEnabled(server);
}

void TMsSqlLogonForm::cbbDatabaseDropDown() {
    QString text = cbbDatabase->currentText();
    // E.g. opening the list twice with "master" typed lists once; typing "sales" before opening it
    // again lists anew.
    if (FDatabasesListed && text == FListedDatabaseText)
        return;
    ListDatabases();
    FDatabasesListed = true;
    FListedDatabaseText = text;
}

void TMsSqlLogonForm::ListDatabases() {
    // When the connection fails, nothing is listed and the items stay as they were.
    if (!ConnectWithoutDatabase())
        return;
    TMsSqlDBDictionary dictionary;
    dictionary.SetConnection(Connection());
    std::unique_ptr<TStringList> names;
    try {
        names = dictionary.GetDatabases();
    } catch (...) {
        // Logs off before rethrowing, so a failed listing leaves no connection open.
        Logon()->Logoff();
        throw;
    }
    Logon()->Logoff();
    QString current = cbbDatabase->currentText();
    cbbDatabase->clear();
    for (const std::string& name : *names)
        cbbDatabase->addItem(ToQString(name));
    // Keeps the typed name selected if the server lists it; otherwise the first listed name is
    // chosen.
    int index = cbbDatabase->findText(current);
    cbbDatabase->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace zandolin
