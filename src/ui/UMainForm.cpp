/*
 * Builds the main window: menus and a tool bar made from the shared actions, and a splitter with
 * the source and target object trees on the left and the MDI area of child windows on the right.
 * Each side's factory, facade and controls form one TSide, so logon, logoff, SQL files and table
 * views run the same code for both sides. A logon through the dialog and a logon from a session
 * file's sections both end in ApplyLoggedOn, which switches the logged-on controls and attaches
 * both trees. Logoff and closing the window first close every child window. The window geometry
 * and the left panel width are kept in a registry key.
 */
#include "ui/UMainForm.h"

#include "app/UDBToDB.h"
#include "base/UAppSettings.h"
#include "base/UFolders.h"
#include "base/UMyIniFile.h"
#include "base/URegistry.h"
#include "base/USqlMruList.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "db/UDBDictionary.h"
#include "db/UDBFacade.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "db/UDBUtil.h"
#include "ui/UAboutDlg.h"
#include "ui/UConvertFormManager.h"
#include "ui/UDBInfoDlg.h"
#include "ui/UDBObjectView.h"
#include "ui/UDBToDBLogonForm.h"
#include "ui/UDesktop.h"
#include "ui/UHelp.h"
#include "ui/UIcons.h"
#include "ui/UMDIPager.h"
#include "ui/UMainActions.h"
#include "ui/UQtText.h"
#include "wizard/UWizardRunner.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace zandolin {

namespace {

// The key under which the window geometry and the left panel width are kept between runs.
const char* const WindowSettingsKey = "Software\\Pellucor\\Zandolin\\MainForm";

// The open dialog of each kind of session file: caption, default extension, filter.
struct TSessionFileKind {
    const char* WizardAction;
    const char* Title;
    const char* DefaultExt;
    const char* Filter;
};

// Indexed by TStartTaskDlg::TSessionKind, so the rows must follow that enum's order:
// ConnectActions casts 0 to 3 to kinds, and OpenSession indexes the table by kind.
const TSessionFileKind SessionFileKinds[] = {
    // each wizard has one name: the menu's, also in the start dialog and the session files' filters
    {"actTableToTable", "Table To Table", "uld", "Table To Table Session File (*.uld)"},
    {"actQueryToTable", "Query To Table", "ulq", "Query To Table Session File (*.ulq)"},
    {"actTablesToTables", "Tables To Tables", "ula", "Tables To Tables Session File (*.ula)"},
    {"actTablesToTable", "Similar Tables To 1 Table", "uls",
     "Similar Tables To 1 Table Session File (*.uls)"},
};

// Asks for one file to open; empty when the user cancels.
QString ChooseFileToOpen(QWidget* parent, const QString& title, const QString& defaultExt,
                         const QString& filter) {
    // The dialog starts in the program's documents folder and accepts only a file that exists.
    QFileDialog dialog(parent, title, GetDocumentsAppFolder().c_str(), filter);
    dialog.setObjectName("dlgOpenForm");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A name typed without an extension gets the default suffix of this file kind.
    dialog.setDefaultSuffix(defaultExt);
    // A cancelled dialog and an accepted one without a selection both give an empty string, which
    // callers take as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

// The controls and objects of one side (source or target).
struct TMainForm::TSide {
    // The factory belongs to the application and may be null; ProviderName then gives an empty
    // string.
    TDBObjectFactory* Factory = nullptr;
    TDBFacade Facade;
    QWidget* Page = nullptr;
    QLabel* SchemaLabel = nullptr;
    QComboBox* SchemaCombo = nullptr;
    QTreeWidget* Tree = nullptr;
    QMenu* PopupMenu = nullptr;
    TDBObjectView* View = nullptr;   // the tree's object view, a child of the main window
    const char* Word = "";           // "Source", "Target"
    const char* ViewDataAction = ""; // its "View Table Data" action

    std::string ProviderName() const {
        return Factory ? GetProviderName(GetDBTypeName(Factory->GetDBType())) : "";
    }
    // For example, Word "Source" and a provider name P give "Source P:"; without a factory the
    // prefix is "Source :".
    std::string Prefix() const { return std::string(Word) + " " + ProviderName() + ":"; }
};

TMainForm::TMainForm(TDBToDB& app, QWidget* parent)
    : QMainWindow(parent), App(app), Source(std::make_unique<TSide>()), Target(std::make_unique<TSide>()),
      FActions(new TMainActions(this)) {
    setObjectName("MainForm");
    setWindowTitle("Zandolin");
    setWindowIcon(AppIcon());
    // The factories are set before the logon dialog and the views are built, because both of them
    // take the factories.
    Source->Factory = app.GetSourceDBObjectFactory();
    Source->Facade.SetFactory(Source->Factory);
    Source->Word = "Source";
    Source->ViewDataAction = "actSourceViewTableData";
    Target->Factory = app.GetDestDBObjectFactory();
    Target->Facade.SetFactory(Target->Factory);
    Target->Word = "Target";
    Target->ViewDataAction = "actTargetViewTableData";

    // The logon dialog is built once and reused by Logon and LogonForSession.
    LogonDialog = std::make_unique<TDBToDBLogonForm>(Source->Factory, Target->Factory, this);
    // The menus come before the tool bar, because the Session button reuses OpenSessionMenu, which
    // BuildMenus creates.
    BuildMenus();
    BuildToolBar();
    // BuildCentralArea creates MdiArea and each side's tree, schema controls and pop-up menu,
    // which the form manager and the views below need.
    BuildCentralArea();
    InstallHelpKey(this, "main_window.html");
    FFormManager = std::make_unique<TDBConvertFormManager>(this, MdiArea);
    for (TSide* side : {Source.get(), Target.get()}) {
        // A ViewDataRequested from the view triggers the side's "View Table Data" action, so a
        // request from the tree takes the same path as the menu item.
        side->View =
            new TDBObjectView(side->Tree, side->SchemaLabel, side->SchemaCombo, side->PopupMenu, this);
        connect(side->View, &TDBObjectView::ViewDataRequested, Actions().Action(side->ViewDataAction),
                &QAction::trigger);
    }
    // SetLoggedOnControls runs after the actions are connected and DropDownButtons is filled, so
    // every button gets the logged-off state.
    ConnectActions();
    SetLoggedOnControls(false);
    statusBar()->showMessage("Not logged on");
    // The settings are restored last, once Splitter exists.
    RestoreWindowSettings();
}

TMainForm::~TMainForm() = default;

TDBObjectView& TMainForm::SourceView() const {
    return *Source->View;
}

TDBObjectView& TMainForm::TargetView() const {
    return *Target->View;
}

void TMainForm::BuildMenus() {
    menuBar()->setObjectName("mmMain");
    // A "-" in the list adds a separator; any other name must be an existing action, or Action
    // throws.
    auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (*name == '-')
                menu->addSeparator();
            else
                menu->addAction(Actions().Action(name));
        }
    };
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuFile");
    add(file, {"actTableToTable", "actQueryToTable", "actTablesToTables", "actTablesToTable", "-",
               "actQuerySource", "actQueryTarget", "actOpenSourceSql", "actOpenTargetSql"});
    QMenu* recentSql = file->addMenu("&Recent Sql Files");
    recentSql->setObjectName("mnuRecentSql");
    // The submenu is rebuilt from TSqlMruList each time it opens, so it shows the current list;
    // while logged off its entries are disabled.
    connect(recentSql, &QMenu::aboutToShow, this, [this, recentSql] {
        recentSql->clear();
        for (const std::string& fileName : TSqlMruList().Items()) {
            QAction* entry = recentSql->addAction(QString::fromStdString(fileName));
            entry->setEnabled(LoggedOn);
            // The file name is captured by value, and the prefixes are computed when the entry is
            // triggered, not when the submenu was built.
            connect(entry, &QAction::triggered, this, [this, fileName] {
                FormManager().OpenRecentSqlFile(SourcePrefix(), TargetPrefix(), fileName);
            });
        }
    });
    file->addSeparator();
    // Kept as a member because the tool bar's Session button shows this same menu, and
    // SetLoggedOnControls recognises that button by it.
    OpenSessionMenu = file->addMenu("&Open Session");
    OpenSessionMenu->setObjectName("mnuOpenSession");
    add(OpenSessionMenu, {"actTableToTableSession", "actQueryToTableSession", "actTablesToTablesSession",
                          "actTablesToTableSession"});
    add(file, {"-", "actExit"});

    QMenu* database = menuBar()->addMenu("&Database");
    database->setObjectName("mnuDatabase");
    add(database, {"actLogon", "actLogoff", "-", "actDBInfo"});
    QMenu* tools = menuBar()->addMenu("&Tools");
    tools->setObjectName("mnuTools");
    add(tools, {"actCreateBatchFile", "actScheduledTasks"});
    QMenu* window = menuBar()->addMenu("&Window");
    window->setObjectName("mnuWindow");
    add(window, {"actArrange", "actCascade", "actCloseChild", "actMinimizeAll", "actTileHorizontally",
                 "actTileVertically"});
    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuHelp");
    add(help, {"actContent", "-", "actShowLog", "actOpenExceptionFile", "-", "actHomepage", "actSupportEmail",
               "-", "actCheckUpdate", "actAbout"});
}

QToolButton* TMainForm::NewDropDownButton(const char* name, const QString& caption, const QString& hint,
                                          const char* icon, QMenu* menu) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(ThemeIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Clicking the button itself opens its menu.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    // DropDownButtons holds the buttons that SetLoggedOnControls enables and disables.
    DropDownButtons.append(button);
    return button;
}

void TMainForm::BuildToolBar() {
    QToolBar* toolBar = addToolBar("Main");
    toolBar->setObjectName("tlbMain");
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addAction(Actions().Action("actLogon"));
    toolBar->addAction(Actions().Action("actLogoff"));
    toolBar->addSeparator();

    auto* wizards = new QMenu(this);
    for (const char* name : {"actTableToTable", "actQueryToTable", "actTablesToTables", "actTablesToTable"})
        wizards->addAction(Actions().Action(name));
    toolBar->addWidget(NewDropDownButton("btnExport", "Convert", "Convert", "document-import", wizards));

    auto* queries = new QMenu(this);
    queries->addAction(Actions().Action("actQuerySource"));
    queries->addAction(Actions().Action("actQueryTarget"));
    toolBar->addWidget(
        NewDropDownButton("btnQuery", "Sql Query", "Sql Query", "utilities-terminal", queries));

    toolBar->addWidget(
        NewDropDownButton("btnSession", "Session", "Open Session File", "document-open", OpenSessionMenu));

    auto* taskList = new QToolButton(this);
    taskList->setObjectName("btnTaskList");
    taskList->setText("Tasks");
    taskList->setToolTip("Select Task");
    taskList->setIcon(ThemeIcon("view-list-details"));
    taskList->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The Tasks button has no menu; a click opens the start dialog, and the button is still listed
    // so a logoff disables it.
    connect(taskList, &QToolButton::clicked, this, &TMainForm::ShowStartDialog);
    DropDownButtons.append(taskList);
    toolBar->addWidget(taskList);
}

QWidget* TMainForm::BuildSidePage(TSide& side, const QString& prefix) {
    auto* page = new QWidget(this);
    page->setObjectName("ts" + prefix + "DB");
    side.Page = page;
    side.SchemaCombo = new QComboBox(page);
    side.SchemaCombo->setObjectName("cbb" + prefix + "Schema");
    side.SchemaCombo->setEnabled(false);
    side.SchemaCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    side.SchemaLabel = new QLabel("&Schema", page);
    side.SchemaLabel->setObjectName("lbl" + prefix + "Schema");
    // The buddy lets the "&Schema" mnemonic move the focus to the combo box.
    side.SchemaLabel->setBuddy(side.SchemaCombo);
    side.Tree = new QTreeWidget(page);
    side.Tree->setObjectName("tv" + prefix + "DB");
    side.Tree->setAccessibleName(prefix + " database objects");
    // The pop-up menu lists the four wizard actions and is handed to the side's view in the
    // constructor.
    side.PopupMenu = new QMenu(side.Tree);
    side.PopupMenu->setObjectName("pm" + prefix + "DBTree");
    for (const char* name : {"actTableToTable", "actQueryToTable", "actTablesToTables", "actTablesToTable"})
        side.PopupMenu->addAction(Actions().Action(name));

    auto* schemaRow = new QHBoxLayout;
    schemaRow->addWidget(side.SchemaLabel);
    schemaRow->addWidget(side.SchemaCombo, 1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(schemaRow);
    layout->addWidget(side.Tree, 1);
    return page;
}

void TMainForm::BuildCentralArea() {
    auto* panel = new QWidget(this);
    panel->setObjectName("pnlBg");
    pgDBs = new QTabWidget(panel);
    pgDBs->setObjectName("pgDBs");
    // Once logged on, AttachSide finds these tabs by their pages and adds the provider name to
    // their texts.
    pgDBs->addTab(BuildSidePage(*Source, "Source"), "Source DB");
    pgDBs->addTab(BuildSidePage(*Target, "Target"), "Target DB");
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(pgDBs);

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName("MdiArea");
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName("splLeft");
    Splitter->addWidget(panel);
    Splitter->addWidget(MdiArea);
    // The MDI area takes the extra width when the window grows, and neither pane can be collapsed
    // to nothing.
    Splitter->setStretchFactor(1, 1);
    Splitter->setChildrenCollapsible(false);
    Splitter->setSizes({260, 740});
    setCentralWidget(Splitter);
}

void TMainForm::ConnectActions() {
    auto on = [this](const char* name, auto handler) {
        connect(Actions().Action(name), &QAction::triggered, this, handler);
    };
    on("actLogon", [this] { Logon(); });
    on("actLogoff", [this] { Logoff(); });
    // The four wizard actions come from SessionFileKinds in enum order, so kind 0 to 3 runs the
    // wizard of that row.
    for (int kind = 0; kind < 4; ++kind) {
        auto sessionKind = static_cast<TStartTaskDlg::TSessionKind>(kind);
        on(SessionFileKinds[kind].WizardAction, [this, sessionKind] { RunWizard(sessionKind); });
    }
    on("actTableToTableSession", [this] { OpenSession(TStartTaskDlg::skTable); });
    on("actQueryToTableSession", [this] { OpenSession(TStartTaskDlg::skQuery); });
    on("actTablesToTablesSession", [this] { OpenSession(TStartTaskDlg::skAllTables); });
    on("actTablesToTableSession", [this] { OpenSession(TStartTaskDlg::skSimilarTables); });
    on("actQuerySource", [this] { FormManager().NewSourceQuery(SourcePrefix()); });
    on("actQueryTarget", [this] { FormManager().NewTargetQuery(TargetPrefix()); });
    on("actOpenSourceSql", [this] { OpenSqlFile(*Source); });
    on("actOpenTargetSql", [this] { OpenSqlFile(*Target); });
    on("actSourceViewTableData", [this] { ViewTableData(*Source); });
    on("actTargetViewTableData", [this] { ViewTableData(*Target); });
    on("actExit", [this] { close(); });
    on("actDBInfo", [this] { TDBInfoDlg::Execute(this); });
    on("actCreateBatchFile", [this] { App.GetLogonBatchFileCreator()->ShowDialog(); });
    on("actScheduledTasks", [this] { FormManager().ShowTaskList(); });
    on("actArrange", [this] { FormManager().Pager().ShowAsTabs(); });
    on("actCascade", [this] { FormManager().Pager().Cascade(); });
    // ActiveIndex gives -1 when no child is active, and CloseChild treats that as already closed.
    on("actCloseChild", [this] { FormManager().Pager().CloseChild(FormManager().Pager().ActiveIndex()); });
    on("actMinimizeAll", [this] { FormManager().Pager().MinimizeAll(); });
    on("actTileHorizontally", [this] { FormManager().Pager().Tile(Qt::Vertical); });
    on("actTileVertically", [this] { FormManager().Pager().Tile(Qt::Horizontal); });
    on("actContent", [this] { ShowHelpTopic(this, "index.html"); });
    on("actShowLog", [this] { FormManager().ShowLog(); });
    on("actOpenExceptionFile", [this] { OpenExceptionFile(); });
    on("actHomepage", [this] { ShowHelpTopic(this, "index.html"); });
    on("actSupportEmail", [this] { ShowSupportInfo(this); });
    on("actCheckUpdate", [this] { ShowUpdateInfo(this); });
    on("actAbout", [this] { TAboutDlg::Execute(this); });
}

void TMainForm::showEvent(QShowEvent* event) {
    // The base class handles the event first; the Shown flag makes the rest run only on the first
    // show, not when the window is shown again later.
    QMainWindow::showEvent(event);
    if (Shown)
        return;
    Shown = true;
    // After the first paint, so the window is on the screen behind the logon dialog.
    if (LogonOnFirstShow)
        QTimer::singleShot(0, this, &TMainForm::FirstShow);
}

void TMainForm::FirstShow() {
    // The logon dialog opens unless both facades are already connected.
    if (!Source->Facade.IsConnected() || !Target->Facade.IsConnected())
        Logon();
    // The start dialog is offered at most once per window, only after a successful logon and only
    // when the setting allows it.
    if (LoggedOn && !StartDialogShown && TAppSettings::ShowLaunch()) {
        StartDialogShown = true;
        ShowStartDialog();
    }
}

void TMainForm::Logon() {
    // A cancelled logon dialog leaves every control as it was.
    if (!LogonDialog->Execute())
        return;
    ApplyLoggedOn();
}

void TMainForm::ApplyLoggedOn() {
    // The controls are enabled and both trees attached before the title is built from both
    // facades' connection descriptions.
    SetLoggedOnControls(true);
    AttachSide(*Source, " (Source)");
    AttachSide(*Target, " (Target)");
    setWindowTitle(LoggedOnCaption());
    statusBar()->showMessage("Logged on");
}

void TMainForm::AttachSide(TSide& side, const char* tabSuffix) {
    side.View->AttachDatabase(side.Factory);
    // For example, a provider name P on the source side gives the tab text "P (Source)".
    pgDBs->setTabText(pgDBs->indexOf(side.Page), ToQString(side.ProviderName() + tabSuffix));
}

QString TMainForm::LoggedOnCaption() const {
    return ToQString("Zandolin -- Source " + Source->ProviderName() + ": " +
                     Source->Facade.GetConnectionDescription() + "  Target " + Target->ProviderName() + ": " +
                     Target->Facade.GetConnectionDescription());
}

void TMainForm::Logoff() {
    // the windows first: one may keep itself open for unsaved text, and a running one stops
    if (!FormManager().CloseAll())
        return;
    Source->Facade.Logoff();
    Target->Facade.Logoff();
    // If either side is still connected, the window stays in the logged-on state.
    if (Source->Facade.IsConnected() || Target->Facade.IsConnected())
        return;
    SetLoggedOnControls(false);
    SourceView().DetachDatabase();
    TargetView().DetachDatabase();
    setWindowTitle("Zandolin -- Not Logged On");
    statusBar()->showMessage("Not logged on");
}

void TMainForm::SetLoggedOnControls(bool loggedOn) {
    LoggedOn = loggedOn;
    Actions().SetLoggedOn(loggedOn);
    // a session logs on from its own logons: opening one needs no logon first
    for (QToolButton* button : DropDownButtons)
        button->setEnabled(loggedOn || button->menu() == OpenSessionMenu);
}

void TMainForm::ShowStartDialog() {
    // The start dialog gets three callbacks: run a wizard of a kind, choose a session file of a
    // kind, or open a given session file.
    TStartTaskDlg dialog(
        {[this](TStartTaskDlg::TSessionKind kind) { RunWizard(kind); },
         [this](TStartTaskDlg::TSessionKind kind) { OpenSession(kind); },
         [this](TStartTaskDlg::TSessionKind kind, const QString& file) { OpenSessionFile(kind, file); }},
        this);
    dialog.exec();
}

void TMainForm::RunWizard(TStartTaskDlg::TSessionKind kind) {
    // After the wizard, both trees are reloaded and the main window is brought back to the front.
    RunConvertWizard(kind);
    ReloadTrees();
    raise();
    activateWindow();
}

void TMainForm::OpenSession(TStartTaskDlg::TSessionKind kind) {
    const TSessionFileKind& fileKind = SessionFileKinds[kind];
    // The kind picks the dialog's default extension and filter from SessionFileKinds.
    QString fileName = ChooseFileToOpen(this, "Open Session", fileKind.DefaultExt, fileKind.Filter);
    if (!fileName.isEmpty())
        OpenSessionFile(kind, fileName);
}

void TMainForm::OpenSessionFile(TStartTaskDlg::TSessionKind kind, const QString& fileName) {
    // While logged off, the session's own logon sections are tried first; a failed or cancelled
    // logon opens nothing.
    if (!LoggedOn && !LogonForSession(fileName.toStdString()))
        return;
    RunConvertWizard(kind, fileName.toStdString());
    ReloadTrees();
    raise();
    activateWindow();
}

// A session holds its own logons: a window not logged on yet logs on from them, and asks (the logon
// dialog) only for a side they do not log on, after saying why.
bool TMainForm::LogonForSession(const std::string& fileName) {
    const TMyIniFile ini(fileName);
    QStringList failures;
    for (auto [side, section] : {std::pair{Source.get(), "SourceDB"}, std::pair{Target.get(), "TargetDB"}}) {
        // A side that is already connected, or that has no section in the file, is left as it is.
        if (side->Facade.IsConnected() || !ini.SectionExists(section))
            continue;
        try {
            // A failure is collected and the loop goes on, so one side's failure does not stop the
            // other side's logon.
            side->Factory->GetLogon()->LogonByIni(fileName, section);
        } catch (const std::exception& e) {
            failures << ToQString(std::string(side->Word) + ": " + e.what());
        }
    }
    if (!failures.isEmpty())
        QMessageBox::warning(this, "Zandolin",
                             "The session's logon failed; please log on.\n\n" + failures.join("\n"));
    // The dialog is shown only when a side is still not connected; cancelling it returns false,
    // and when both sides logged on from the file, ApplyLoggedOn runs without it.
    if ((!Source->Facade.IsConnected() || !Target->Facade.IsConnected()) && !LogonDialog->Execute())
        return false;
    ApplyLoggedOn();
    return true;
}

// A wizard may have created tables on either side.
void TMainForm::ReloadTrees() {
    // Nothing is reloaded while logged off, since no database is attached to the trees.
    if (!LoggedOn)
        return;
    SourceView().ReloadObjects();
    TargetView().ReloadObjects();
}

void TMainForm::OpenSqlFile(TSide& side) {
    QString fileName = ChooseFileToOpen(this, "Open Sql File", "sql", "Sql File (*.sql)");
    if (fileName.isEmpty())
        return;
    // The side is told apart by its address, which picks the source or the target form.
    if (&side == Source.get())
        FormManager().OpenSourceSqlFile(SourcePrefix(), fileName.toStdString());
    else
        FormManager().OpenTargetSqlFile(TargetPrefix(), fileName.toStdString());
}

void TMainForm::ViewTableData(TSide& side) {
    TDBObjectView& view = *side.View;
    std::string object = view.GetSelectedObject();
    // An empty name means no table or view is selected; the message names the side's provider.
    if (object.empty()) {
        QMessageBox::information(this, "Zandolin",
                                 ToQString("Please select a " + side.ProviderName() + " table or view."));
        return;
    }
    // The query selects every column of the object, with the name qualified for the view's current
    // schema by the side's dictionary.
    std::string sql = "select * from " + view.GetDictionary()->QualifyName(view.GetSchema(), object);
    if (&side == Source.get())
        FormManager().ShowSourceTableData(SourcePrefix(), sql);
    else
        FormManager().ShowTargetTableData(TargetPrefix(), sql);
}

void TMainForm::OpenExceptionFile() {
    std::string path = TApp::ExceptionLogFileName();
    // the file is made by the first error: before that there is nothing to open, so say so
    if (path.empty() || !QFileInfo::exists(ToQString(path))) {
        QMessageBox::information(this, "Zandolin", "No error has been logged yet.");
        return;
    }
    // When OpenWithDesktop returns false, a warning names the file's path.
    if (!OpenWithDesktop(QUrl::fromLocalFile(ToQString(path))))
        QMessageBox::warning(this, "Zandolin", ToQString("Can not open the exception file " + path + "."));
}

std::string TMainForm::SourcePrefix() const {
    return Source->Prefix();
}

std::string TMainForm::TargetPrefix() const {
    return Target->Prefix();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The settings are saved only when every child window closed; otherwise nothing is saved and
    // the window stays open.
    if (!FormManager().CloseAll()) {
        event->ignore(); // a child window kept itself open (unsaved work)
        return;
    }
    SaveWindowSettings();
    event->accept();
}

void TMainForm::RestoreWindowSettings() {
    // The default size is 1100x720, limited to 90% of the primary screen's available size; on a
    // 1000x700 screen that gives 900x630.
    QSize preferred(1100, 720);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        preferred = preferred.boundedTo(screen->availableSize() * 0.9);
    resize(preferred);
    TRegistry registry;
    // Without the key, the default size is kept.
    if (!registry.OpenKeyReadOnly(WindowSettingsKey))
        return;
    // The geometry is stored as base64 text; a missing or empty value leaves the default size.
    QByteArray geometry = QByteArray::fromBase64(registry.ReadString("Geometry").c_str());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    if (registry.ValueExists("LeftPanelWidth")) {
        int width = registry.ReadInteger("LeftPanelWidth");
        // The left panel keeps its saved width and the MDI area gets the rest, at least 1 pixel; a
        // width of 300 in an 1100-pixel window gives 300 and 800.
        if (width > 0)
            Splitter->setSizes({width, std::max(1, this->width() - width)});
    }
}

void TMainForm::SaveWindowSettings() const {
    TRegistry registry;
    registry.OpenKey(WindowSettingsKey, true);
    registry.WriteString("Geometry", saveGeometry().toBase64().toStdString());
    // value(0) gives 0 when the splitter reports no sizes, and the restore ignores a width of 0 or
    // less.
    registry.WriteInteger("LeftPanelWidth", Splitter->sizes().value(0));
}

} // namespace zandolin
