#include "plugins/mssql/ui/UMsSqlLogonForm.h"

#include "app/UStrUtil.h"
#include "app/UStringList.h"
#include "plugins/mssql/UMsSqlDBDictionary.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zandolin {

namespace {

const char* const WindowsAuthentication = "Windows Authentication";
const char* const ServerAuthentication = "SQL Server Authentication";
constexpr int DefaultPort = 1433;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

template <class TControl> TControl* Named(TControl* control, const char* name) {
    control->setObjectName(name);
    return control;
}

void AddRow(QFormLayout* form, const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    form->addRow(label, field);
}

} // namespace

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
    edServer = Named(new QLineEdit("127.0.0.1", this), "edServer");
    edtPort = Named(new QSpinBox(this), "edtPort");
    edtPort->setRange(0, 65535);
    edtPort->setValue(DefaultPort);
    cbbAuthentication = Named(new QComboBox(this), "cbbAuthentication");
    cbbAuthentication->addItems({WindowsAuthentication, ServerAuthentication});
    edUsername = Named(new QLineEdit(this), "edUsername");
    edPassword = Named(new QLineEdit(this), "edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    chkSavePassword = Named(new QCheckBox("Save Password", this), "chkSavePassword");
    cbbDatabase = Named(new TDropDownComboBox(this), "cbbDatabase");
    cbbDatabase->setEditable(true);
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
    AddRow(form, "&Database", cbbDatabase);
    for (QWidget* field : {static_cast<QWidget*>(cbbRecentDatabases), static_cast<QWidget*>(edServer),
                           static_cast<QWidget*>(cbbDatabase)})
        field->setMinimumWidth(260);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblConnect, 1);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnConnect);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cbbAuthentication, &QComboBox::currentIndexChanged, this,
            &TMsSqlLogonForm::cbbAuthenticationChange);
    connect(cbbDatabase, &TDropDownComboBox::DropDown, this, &TMsSqlLogonForm::cbbDatabaseDropDown);
    cbbAuthenticationChange();
}

void TMsSqlLogonForm::InitControls() {
    if (!LoadRecentLogons())
        edServer->setText("localhost");
}

bool TMsSqlLogonForm::CheckInput() {
    if (!edServer->text().trimmed().isEmpty())
        return true;
    ShowInputMessage("Please input Server.", edServer);
    return false;
}

void TMsSqlLogonForm::ShowOption(TDBLogonOption& option) {
    auto& mssql = dynamic_cast<TMsSqlDBLogonOption&>(option);
    edUsername->setText(Text(mssql.UserName));
    edPassword->setText(Text(mssql.Password));
    chkSavePassword->setChecked(mssql.SavePassword);
    edServer->setText(Text(mssql.Server));
    edtPort->setValue(TryStrToInt(mssql.Port).value_or(DefaultPort));
    cbbDatabase->setEditText(Text(mssql.Database));
    // The way the connection reads it: "server" from a command line is SQL Server authentication too.
    cbbAuthentication->setCurrentIndex(mssql.IsServerAuthentication() ? 1 : 0);
    cbbAuthenticationChange();
}

void TMsSqlLogonForm::StoreOption(TDBLogonOption& option) {
    auto& mssql = dynamic_cast<TMsSqlDBLogonOption&>(option);
    mssql.UserName = Trimmed(edUsername->text());
    mssql.Password = Trimmed(edPassword->text());
    mssql.Server = Trimmed(edServer->text());
    mssql.Database = Trimmed(cbbDatabase->currentText());
    mssql.SavePassword = chkSavePassword->isChecked();
    mssql.Port = std::to_string(edtPort->value());
    mssql.Authentication = cbbAuthentication->currentText().toStdString();
}

void TMsSqlLogonForm::cbbAuthenticationChange() {
    bool server = cbbAuthentication->currentIndex() == 1;
    edUsername->setEnabled(server);
    edPassword->setEnabled(server);
    chkSavePassword->setEnabled(server);
}

void TMsSqlLogonForm::cbbDatabaseDropDown() {
    QString text = cbbDatabase->currentText();
    if (FDatabasesListed && text == FListedDatabaseText)
        return;
    ListDatabases();
    FDatabasesListed = true;
    FListedDatabaseText = text;
}

void TMsSqlLogonForm::ListDatabases() {
    if (!ConnectWithoutDatabase())
        return;
    TMsSqlDBDictionary dictionary;
    dictionary.SetConnection(Connection());
    std::unique_ptr<TStringList> names;
    try {
        names = dictionary.GetDatabases();
    } catch (...) {
        Logon()->Logoff();
        throw;
    }
    Logon()->Logoff();
    QString current = cbbDatabase->currentText();
    cbbDatabase->clear();
    for (const std::string& name : *names)
        cbbDatabase->addItem(Text(name));
    int index = cbbDatabase->findText(current);
    cbbDatabase->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace zandolin
