/*
 * Base logic shared by the database logon windows. It finds the connect button, status label, help
 * button and recent-logon list by object name in the derived form, and fills the form from saved
 * logons. A connect stores the controls into the logon option and applies it to the connection and
 * SSH tunnel. It then opens the driver session on a detached thread while a local event loop keeps
 * the window responsive and the connect button reads Cancel. A successful logon is remembered by
 * name per side, and the status label reports each outcome. SetConnection and SetLogon must come
 * before any connect.
 */
#include "ui/UDBLogonForm.h"

#include "base/ULog.h"
#include "base/URttiUtil.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "db/UDBLogonOption.h"
#include "db/UDBUtil.h"
#include "db/ULogonSide.h"
#include "db/USSHConnection.h"
#include "platform/ssh/USSHSession.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniError.h"
#include "plugins/mssql/ui/UMsSqlLogonForm.h"
#include "plugins/sqlite/ui/USqliteLogonForm.h"
#include "session/UDestOptions.h"
#include "session/USourceOptions.h"
#include "ui/UFileNameEdit.h"
#include "ui/UHelp.h"
#include "ui/USSHHostKeyDlg.h"
#include "ui/UWaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <exception>
#include <mutex>
#include <thread>

namespace zandolin {

namespace {

// The user gave a connect up with "Cancel".
class EConnectCancelled : public Exception {
public:
    EConnectCancelled() : Exception("Cancelled") {}
};

// The interval at which the waiting event loop checks whether the background open has finished; it
// bounds how late completion is noticed.
constexpr int ConnectPollMs = 10;

const QColor ConnectedColor(0, 128, 0);
const QColor FailedColor(Qt::red);

// An unknown SSH server key is put to the user in a window while the window connects; the tunnel
// must not keep asking a window that may be gone.
class TServerKeyQuestion {
public:
    TServerKeyQuestion(TSSHConnection& ssh, QWidget* parent) : FSSH(ssh) {
        // While the host-key dialog is up the override cursor is lifted, then put back, so the
        // question gets a normal pointer in the middle of a connect.
        FSSH.SetConfirmServerKey([parent](const TSSHServerKey& key) {
            QApplication::restoreOverrideCursor();
            TSSHKeyTrust trust = TSSHHostKeyDlg::Ask(key, parent);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return trust;
        });
    }
    // Clearing the callback on destruction means a later connect never calls into the parent
    // captured here.
    ~TServerKeyQuestion() { FSSH.SetConfirmServerKey({}); }
    TServerKeyQuestion(const TServerKeyQuestion&) = delete;
    TServerKeyQuestion& operator=(const TServerKeyQuestion&) = delete;

private:
    TSSHConnection& FSSH;
};

} // namespace

// Lower-cases the provider name, maps "sql server" to "mssql", and builds the page path; e.g.
// "SQLite" gives "logon/sqlite_logon.html".
QString LogonHelpTopic(const std::string& providerName) {
    std::string name = LowerCase(providerName);
    if (name == "sql server")
        name = "mssql";
    return QString::fromStdString("logon/" + name + "_logon.html");
}

TDBLogonForm::TDBLogonForm(TComponent* owner) : TDBLogonFormBase(owner) {}

TDBLogonForm::~TDBLogonForm() = default;

void TDBLogonForm::SetLogon(TDBLogon* logon) {
    FLogon = logon;
}

TSSHConnection* TDBLogonForm::SSHConnection() const {
    return FLogon ? FLogon->GetSSHConnection() : nullptr;
}

TDBLogonOption* TDBLogonForm::DBLogonOption() const {
    return FLogon ? FLogon->GetLogonOption() : nullptr;
}

void TDBLogonForm::SetConnection(TUniConnection* connection) {
    FConnection = connection;
    BindControls();
    InitControls();
    ShowConnectionState();
}

void TDBLogonForm::SetSideFactories(const TDBObjectFactory* source, const TDBObjectFactory* dest) {
    FSideFactoriesSet = true;
    FSourceFactory = source;
    FDestFactory = dest;
}

// Once SetSideFactories has been called its factories are used even if null; before that, the
// source and target options' own factories decide the side.
std::string TDBLogonForm::LogonSide() const {
    if (FSideFactoriesSet)
        return GetLogonSide(FConnection, FSourceFactory, FDestFactory);
    return GetLogonSide(FConnection, TSourceOptions::SideFactory(), TDestOptions::SideFactory());
}

bool TDBLogonForm::IsDestSide() const {
    return IsDestConnection(FConnection, FSideFactoriesSet ? FDestFactory : TDestOptions::SideFactory());
}

template <class TControl> TControl* TDBLogonForm::FindControl(const char* name) const {
    auto* control = findChild<TControl*>(name);
    if (!control)
        throw Exception("Can not find '" + std::string(name) + "' in '" + objectName().toStdString() + "'");
    return control;
}

void TDBLogonForm::BindControls() {
    // btnConnect doubles as the bound flag, so the lookups and signal connections happen once;
    // FindControl throws if a derived form lacks one of the named controls.
    if (btnConnect)
        return;
    lblConnect = FindControl<QLabel>("lblConnect");
    btnHelp = FindControl<QPushButton>("btnHelp");
    cbbRecentDatabases = FindControl<QComboBox>("cbbRecentDatabases");
    btnConnect = FindControl<QPushButton>("btnConnect");
    // The natural width is measured before any caption change; config mode widens the button from
    // it by 16 pixels.
    FConnectButtonWidth = btnConnect->sizeHint().width();
    connect(btnConnect, &QPushButton::clicked, this, &TDBLogonForm::btnConnectClick);
    connect(btnHelp, &QPushButton::clicked, this, &TDBLogonForm::btnHelpClick);
    connect(cbbRecentDatabases, &QComboBox::currentIndexChanged, this,
            &TDBLogonForm::cbbRecentDatabasesChange);
}

void TDBLogonForm::SetFormUseMode(TFormUseMode mode) {
    BindControls();
    FFormUseMode = mode;
    bool config = mode == fumConfig;
    btnConnect->setMinimumWidth(config ? FConnectButtonWidth + 16 : 0);
    if (mode == fumSingleLogon)
        setWindowTitle("Logon - Zandolin");
    bool switching = mode == fumSwitchLogon;
    btnConnect->setVisible(!switching);
    btnHelp->setVisible(!switching);
    lblConnect->setVisible(!switching);
    ShowStatus(config ? "" : "Not Connected.", palette().color(QPalette::WindowText));
    btnConnect->setText(config ? "Test Connection" : "Connect");
}

void TDBLogonForm::AddRow(QFormLayout* form, const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    form->addRow(label, field);
    // a screen reader names the file's edit by the row, from the start
    if (auto* file = qobject_cast<TFileNameEdit*>(field))
        file->LineEdit()->setAccessibleName(QString(caption).remove('&'));
}

bool TDBLogonForm::LoadRecentLogons() {
    TDBLogonOption* option = DBLogonOption();
    if (!option)
        return false;
    TStringList names;
    option->GetSavedNames(names);
    {
        // The blocker keeps clear(), addItem() and setCurrentIndex() from firing
        // cbbRecentDatabasesChange; the handler runs once, explicitly, after the selection is
        // settled.
        QSignalBlocker blocker(cbbRecentDatabases);
        cbbRecentDatabases->clear();
        for (const std::string& name : names)
            cbbRecentDatabases->addItem(QString::fromStdString(name));
        // With no saved names the list stays empty and nothing is loaded; the blocker is released
        // as the function returns.
        if (names.IsEmpty())
            return false;
        // Selects the name last used on this side, or the first entry if that name is not in the
        // list.
        int last = names.IndexOf(option->GetLastName(LogonSide()));
        cbbRecentDatabases->setCurrentIndex(last >= 0 ? last : 0);
    }
    cbbRecentDatabasesChange(cbbRecentDatabases->currentIndex());
    return true;
}

void TDBLogonForm::cbbRecentDatabasesChange(int index) {
    TDBLogonOption* option = DBLogonOption();
    if (!option || index < 0)
        return;
    option->LoadFromRegistry(cbbRecentDatabases->itemText(index).toStdString());
    ShowOption(*option);
}

void TDBLogonForm::RequireLogon() const {
    if (!FLogon)
        throw Exception("The logon window " + objectName().toStdString() + " has no logon to connect with.");
}

bool TDBLogonForm::ConnectByControls() {
    RequireLogon();
    BindControls();
    // A connect that is already waiting, or input that fails the check, ends here without touching
    // the status.
    if (FConnectWait || !CheckInput())
        return false;
    ShowStatus("Connecting ...", palette().color(QPalette::WindowText));
    TWaitCursor wait;
    try {
        // The controls are stored into the option before it is applied to the connection and the
        // SSH tunnel, so the connect uses what is on screen.
        BeforeConnect();
        StoreOption(*DBLogonOption());
        DBLogonOption()->ApplyTo(*FConnection, *SSHConnection());
        Connect();
    } catch (const EConnectCancelled&) {
        ShowStatus("Not Connected.", palette().color(QPalette::WindowText));
        return false;
    } catch (const std::exception& e) {
        ShowStatus("Cannot Connect.", FailedColor);
        // Any other failure is rethrown as a logon error with the form's hint appended;
        // btnConnectClick shows it as a warning.
        throw ELogonError(e.what() + GetErrorHint());
    }
    // Only a connect that succeeded is saved and marked as the side's last logon.
    RememberLogon();
    ShowStatus(FFormUseMode == fumConfig ? "Successful!" : "Connected.", ConnectedColor);
    if (FFormUseMode == fumSingleLogon)
        accept();
    return true;
}

// Like ConnectByControls, but the database name is cleared after the option is applied and the
// status label is left alone. Connection and SSH errors are shown here in a box and give false,
// while any other exception reaches the caller.
bool TDBLogonForm::ConnectWithoutDatabase() {
    RequireLogon();
    BindControls();
    if (FConnectWait || !CheckInput())
        return false;
    TWaitCursor wait;
    try {
        StoreOption(*DBLogonOption());
        DBLogonOption()->ApplyTo(*FConnection, *SSHConnection());
        FConnection->SetDatabase("");
        Connect();
        return true;
    } catch (const EConnectCancelled&) {
        return false;
    } catch (const EUniError& e) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(e.what()), QMessageBox::Ok);
    } catch (const ESSHError& e) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(e.what()), QMessageBox::Ok);
    }
    return false;
}

void TDBLogonForm::Connect() {
    RequireLogon();
    // The host-key callback stays installed for the span of this connect and is removed when
    // question goes out of scope, even if BeginConnect, the open or FinishConnect throws.
    TServerKeyQuestion question(*SSHConnection(), this);
    FLogon->FinishConnect(OpenInBackground(FLogon->BeginConnect()));
}

std::unique_ptr<TUniDriverConnection> TDBLogonForm::OpenInBackground(TUniConnectRequest request) {
    // shared with the thread, which may outlive a cancelled wait: it then drops its session itself
    struct TAttempt {
        std::mutex Mutex;
        bool Done = false;
        std::unique_ptr<TUniDriverConnection> Session;
        std::exception_ptr Failure;
    };
    // Both sides hold the state through shared_ptr: after a cancel this function returns while the
    // thread still runs, and the thread's copy keeps the state alive until it ends.
    auto attempt = std::make_shared<TAttempt>();
    std::thread([attempt, request = std::move(request)] {
        std::unique_ptr<TUniDriverConnection> session;
        std::exception_ptr failure;
        try {
            session = request.Open();
        } catch (...) {
            // Any exception from the open is captured and rethrown on the GUI thread, so none
            // escapes the detached thread.
            failure = std::current_exception();
        }
        // Done, Session and Failure are published together under the mutex that the poll and the
        // final read also take.
        std::lock_guard lock(attempt->Mutex);
        attempt->Session = std::move(session);
        attempt->Failure = failure;
        attempt->Done = true;
    }).detach();

    QEventLoop loop;
    QTimer poll;
    // Each tick checks Done under the lock and ends the local loop once the open has finished.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        std::lock_guard lock(attempt->Mutex);
        if (attempt->Done)
            loop.quit();
    });
    poll.start(ConnectPollMs);
    QString caption = btnConnect->text();
    btnConnect->setText("Cancel");
    // FConnectWait marks a connect in progress: btnConnectClick uses it to cancel, and both
    // connect methods refuse to start another while it is set.
    FConnectWait = &loop;
    FConnectCancelled = false;
    QApplication::setOverrideCursor(Qt::BusyCursor); // the window answers meanwhile
    // Events keep flowing during the wait, so the window repaints and a Cancel click reaches
    // btnConnectClick, which quits this loop.
    loop.exec();
    QApplication::restoreOverrideCursor();
    FConnectWait = nullptr;
    btnConnect->setText(caption);
    // On cancel the attempt's outcome is never read, and EConnectCancelled reaches the callers'
    // cancel handlers.
    if (FConnectCancelled)
        throw EConnectCancelled();
    std::lock_guard lock(attempt->Mutex);
    if (attempt->Failure)
        std::rethrow_exception(attempt->Failure);
    // After a normal finish with no stored failure, Session holds the session the thread opened.
    return std::move(attempt->Session);
}

// Saves the option under the name it derives from the connection and records that name as this
// side's last one, which LoadRecentLogons selects next time.
void TDBLogonForm::RememberLogon() {
    TDBLogonOption& option = *DBLogonOption();
    std::string name = option.GetLogonName(*FConnection);
    option.SaveToRegistry(name);
    option.SetLastName(name, LogonSide());
    TLog::GetLogger().Debug("{}", option.GetDescription());
}

void TDBLogonForm::btnConnectClick() {
    if (FConnectWait) { // the button says "Cancel" now
        FConnectCancelled = true;
        FConnectWait->quit();
        return;
    }
    try {
        ConnectByControls();
    } catch (const std::exception& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.what()));
    }
}

void TDBLogonForm::btnHelpClick() {
    ShowHelpTopic(this, LogonHelpTopic(FConnection ? FConnection->ProviderName() : ""));
}

void TDBLogonForm::ShowInputMessage(const QString& message, QWidget* control) {
    QMessageBox::information(this, windowTitle(), message);
    control->setFocus();
}

// The colour is set on a copy of the label's palette, so only the label's text colour changes.
void TDBLogonForm::ShowStatus(const QString& text, const QColor& color) {
    QPalette palette = lblConnect->palette();
    palette.setColor(QPalette::WindowText, color);
    lblConnect->setPalette(palette);
    lblConnect->setText(text);
    // a window whose connect blocks (a SQLite file) shows the status before it
    lblConnect->repaint();
}

void TDBLogonForm::ShowConnectionState() {
    if (FConnection && FConnection->Connected())
        ShowStatus("Connected.", ConnectedColor);
    else
        ShowStatus(FFormUseMode == fumConfig ? "" : "Not Connected.", palette().color(QPalette::WindowText));
}

void TDBLogonForm::showEvent(QShowEvent* event) {
    // Binding here too covers forms shown before SetConnection or SetFormUseMode ran.
    BindControls();
    ShowConnectionState();
    QDialog::showEvent(event);
}

void TDBLogonForm::keyPressEvent(QKeyEvent* event) {
    // On a page of the two-sided dialog Escape belongs to that dialog, not to the embedded window.
    if (!isWindow() && event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RegisterLogonForms() {
    TRttiUtil::RegisterClass<TMsSqlLogonForm>("UMsSqlLogonForm");
    TRttiUtil::RegisterClass<TSqliteLogonForm>("USqliteLogonForm");
    // The form class is created by the name the logon's database type gives with "LogonForm", so
    // each type needs a class registered under that name; the form is tied to the logon before it
    // is returned.
    TDBLogon::SetLogonFormCreator([](TDBLogon& logon) -> std::unique_ptr<TDBLogonFormBase> {
        std::unique_ptr<TComponent> component(
            TRttiUtil::CreateComponent(GetDBClassName(logon.GetDBType(), "LogonForm"), nullptr));
        auto form = TRttiUtil::Cast<TDBLogonForm>(std::move(component));
        form->SetLogon(&logon);
        return form;
    });
}

} // namespace zandolin
