#pragma once
// The SQL Server logon window: server, port, authentication, user and password, and the database,
// whose drop-down lists the server's databases.

#include "ui/UDBLogonForm.h"

#include <QComboBox>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace zandolin {

// A combo box that says when its list is about to drop down.
class TDropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void DropDown();
};

class TMsSqlLogonForm : public TDBLogonForm {
    Q_OBJECT
    ZANDOLIN_CLASS(TMsSqlLogonForm)
public:
    explicit TMsSqlLogonForm(TComponent* owner = nullptr);

    void InitControls() override;
    bool CheckInput() override;
    void ShowOption(TDBLogonOption& option) override;
    void StoreOption(TDBLogonOption& option) override;

    // Fills the database list from the server (connecting without a database, then closing again).
    void ListDatabases();

private:
    void BuildControls();
    QGroupBox* BuildSSHControls();
    void cbbAuthenticationChange();
    void cbbDatabaseDropDown();

    QComboBox* cbbRecentDatabases;
    QLineEdit* edServer;
    QSpinBox* edtPort;
    QComboBox* cbbAuthentication;
    QLineEdit* edUsername;
    QLineEdit* edPassword;
    QCheckBox* chkSavePassword;
    TDropDownComboBox* cbbDatabase;
    // The SSH tunnel: checked when the server is reached through it.
    QGroupBox* grpSSH;
    QLineEdit* edSSHHost;
    QSpinBox* edSSHPort;
    QLineEdit* edSSHUserName;
    QLineEdit* edSSHPassword;
    QCheckBox* chkSSHSavePassword;
    bool FDatabasesListed = false;
    QString FListedDatabaseText; // the database text when the list was last filled
};

} // namespace zandolin
