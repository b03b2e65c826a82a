#pragma once
// The main window of the window run: menus and tool bar, the object trees of the source and the
// target database on the left, the child windows as tabs on the right. It logs both sides on and
// off and hands every other task to the window manager, the object views and the dialogs.

#include "ui/UStartTaskDlg.h"

#include <QMainWindow>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace zandolin {

class TDBConvertFormManager;
class TDBFacade;
class TDBObjectFactory;
class TDBObjectView;
class TDBToDB;
class TDBToDBLogonForm;
class TMainActions;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(TDBToDB& app, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Whether showing the window for the first time opens the logon dialog (tests switch it off).
    bool LogonOnFirstShow = true;

    // The logon dialog, then the logged-on state when both sides are connected.
    void Logon();
    // Logs both sides off; the logged-off state when both are closed.
    void Logoff();
    bool IsLoggedOn() const { return LoggedOn; }

    TMainActions& Actions() const { return *FActions; }
    TDBConvertFormManager& FormManager() const { return *FFormManager; }
    TDBObjectView& SourceView() const;
    TDBObjectView& TargetView() const;
    // Opens the start dialog.
    void ShowStartDialog();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct TSide;

    void BuildMenus();
    void BuildToolBar();
    QToolButton* NewDropDownButton(const char* name, const QString& caption, const QString& hint,
                                   const char* icon, QMenu* menu);
    QWidget* BuildSidePage(TSide& side, const QString& prefix);
    void BuildCentralArea();
    void ConnectActions();
    void FirstShow();
    void ApplyLoggedOn();
    void SetLoggedOnControls(bool loggedOn);
    void AttachSide(TSide& side, const char* tabSuffix);
    QString LoggedOnCaption() const;
    void RunWizard(TStartTaskDlg::TSessionKind kind);
    void OpenSession(TStartTaskDlg::TSessionKind kind);
    void OpenSessionFile(TStartTaskDlg::TSessionKind kind, const QString& fileName);
    bool LogonForSession(const std::string& fileName);
    void ReloadTrees();
    void OpenSqlFile(TSide& side);
    void ViewTableData(TSide& side);
    void OpenExceptionFile();
    void RestoreWindowSettings();
    void SaveWindowSettings() const;
    std::string SourcePrefix() const;
    std::string TargetPrefix() const;

    TDBToDB& App;
    std::unique_ptr<TSide> Source;
    std::unique_ptr<TSide> Target;
    TMainActions* FActions;
    QMdiArea* MdiArea = nullptr;
    QSplitter* Splitter = nullptr;
    QTabWidget* pgDBs = nullptr;
    QMenu* OpenSessionMenu = nullptr;
    QList<QToolButton*> DropDownButtons;
    std::unique_ptr<TDBConvertFormManager> FFormManager;
    std::unique_ptr<TDBToDBLogonForm> LogonDialog;
    bool LoggedOn = false;
    bool Shown = false;
    bool StartDialogShown = false;
};

} // namespace zandolin
