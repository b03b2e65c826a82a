#pragma once
// The logon window of one database kind: what is common to the SQL Server and SQLite windows. A
// window is created by name through the class registry for its logon driver, which owns it; it shows
// and stores the driver's logon option, connects through the driver (and its SSH tunnel), keeps the
// saved logons of the registry store and offers them as recent logons. It waits for the server on a
// thread of its own, answering meanwhile, and "Connect" turns into "Cancel".

#include "db/UDBLogon.h"
#include "db/UFormUseMode.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <string>

class QComboBox;
class QFormLayout;
class QEventLoop;
class QLabel;
class QPushButton;

namespace zandolin {

class TDBLogonOption;
class TDBObjectFactory;
class TSSHConnection;
class TUniConnection;
class TUniDriverConnection;
struct TUniConnectRequest;

class TDBLogonForm : public QDialog, public TDBLogonFormBase {
    Q_OBJECT
    ZANDOLIN_CLASS(TDBLogonForm)
public:
    explicit TDBLogonForm(TComponent* owner = nullptr);
    ~TDBLogonForm() override;

    // The driver whose SSH connection and logon option the window uses and through which it connects.
    void SetLogon(TDBLogon* logon);
    // Stores the connection, then InitControls.
    void SetConnection(TUniConnection* connection) override;
    // Binds the named controls (raising "Can not find ..." for a missing one) and sets them up for
    // the mode.
    void SetFormUseMode(TFormUseMode mode);
    // The two sides' factories, which tell the window which side it serves; by default the ones the
    // application object publishes.
    void SetSideFactories(const TDBObjectFactory* source, const TDBObjectFactory* dest);

    TFormUseMode FormUseMode() const { return FFormUseMode; }
    TDBLogon* Logon() const { return FLogon; }
    TUniConnection* Connection() const { return FConnection; }
    TSSHConnection* SSHConnection() const;
    TDBLogonOption* DBLogonOption() const;
    // "Source", "Dest" or "" (one side only), as the last used logons are kept.
    std::string LogonSide() const;
    bool IsDestSide() const;

    // The connect button's work. False (after saying why) when the input is incomplete; a failed
    // connect raises its message followed by the error hint.
    bool ConnectByControls();
    // Connects with the database cleared, for listing the server's databases. A failure is shown
    // in an error box and gives false.
    bool ConnectWithoutDatabase();

    virtual void InitControls() = 0;
    // Opens the connection, through the SSH tunnel when the option says so; asks about an unknown
    // server key in a window.
    virtual void Connect();
    virtual bool CheckInput() = 0;
    virtual void BeforeConnect() {}
    virtual std::string GetErrorHint() const { return {}; }
    virtual void ShowOption(TDBLogonOption& option) = 0;
    virtual void StoreOption(TDBLogonOption& option) = 0;

protected:
    // Building the subclasses' controls: a control under its component name, and a form row whose
    // label (with its mnemonic) is the field's buddy.
    template <class TControl> static TControl* Named(TControl* control, const char* name) {
        control->setObjectName(name);
        return control;
    }
    static void AddRow(QFormLayout* form, const QString& caption, QWidget* field);

    // Fills the recent logons and shows the selected one; false when there are none.
    bool LoadRecentLogons();
    // A message about the input, shown modally.
    void ShowInputMessage(const QString& message, QWidget* control);
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RequireLogon() const;
    void BindControls();
    template <class TControl> TControl* FindControl(const char* name) const;
    void btnConnectClick();
    void btnHelpClick();
    void cbbRecentDatabasesChange(int index);
    void RememberLogon();
    void ShowStatus(const QString& text, const QColor& color);
    void ShowConnectionState();

    // Opens the session on a thread of its own while the window answers; "Connect" turns into
    // "Cancel", which gives the attempt up (raising EConnectCancelled).
    std::unique_ptr<TUniDriverConnection> OpenInBackground(TUniConnectRequest request);

    TDBLogon* FLogon = nullptr;
    TUniConnection* FConnection = nullptr;
    QEventLoop* FConnectWait = nullptr; // while a connect waits for the server
    bool FConnectCancelled = false;
    TFormUseMode FFormUseMode = fumMultiLogon;
    bool FSideFactoriesSet = false;
    const TDBObjectFactory* FSourceFactory = nullptr;
    const TDBObjectFactory* FDestFactory = nullptr;

    QLabel* lblConnect = nullptr;
    QPushButton* btnConnect = nullptr;
    QPushButton* btnHelp = nullptr;
    QComboBox* cbbRecentDatabases = nullptr;
    int FConnectButtonWidth = 0;
};

// "logon/mssql_logon.html" for "SQL Server", "logon/sqlite_logon.html" for "SQLite".
QString LogonHelpTopic(const std::string& providerName);

// Registers the logon windows of both databases and installs their creation into the logon drivers.
void RegisterLogonForms();

} // namespace zandolin
