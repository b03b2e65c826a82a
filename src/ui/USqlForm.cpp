/*
 * The query window: an SQL editor over a result area, a vertical tool bar beside them and a status
 * bar below. Run prepares the text (the selection if there is one) on the GUI thread, then
 * StartWork hands execution to a TSqlRunner on a worker thread. The worker posts its outcome back,
 * and there EndWork joins it before Finish shows rows, counts and errors. Each result set becomes
 * a TQueryResultModel in Results, shown as a tab of its own before a Messages tab; Model is the
 * one currently in the grid. Running allows one worker at a time, and ReleaseResult deletes every
 * model and closes the query before a new run or database. Cells and rows are written back through
 * a TResultRowWriter when the dictionary can tie the statement to one table by its key.
 */
#include "ui/USqlForm.h"

#include "base/UException.h"
#include "base/UTextFile.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "db/UResultRowWriter.h"
#include "db/USqlRunner.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "ui/UHelp.h"
#include "ui/UQueryResultModel.h"
#include "ui/UTextViewForm.h"
#include "ui/UWaitCursor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

namespace zandolin {

namespace {

// Cap in pixels applied after the columns are sized to their contents, so one long value cannot
// stretch its column across the view.
constexpr int MaxColumnWidth = 200;
// Serves as both the read-only reason and the status note of result sets read whole. Those models
// get no row writer, so CanEdit shows this text.
const char* const WholeResultNote = "Read-only: the result of one of several statements";
const char* SqlFilter = "Sql file (*.sql)";

// For example, 1500 ms gives "1.5". The default 'g' format keeps 6 significant digits, so
// 123456789 ms gives "123457".
QString Seconds(int64_t milliseconds) {
    return QString::number(static_cast<double>(milliseconds) / 1000.0);
}

// The desktop theme's icon, else one of the style's own.
QIcon Icon(const char* name, QStyle::StandardPixmap fallback) {
    // fromTheme returns the fallback when the theme has no icon of that name.
    return QIcon::fromTheme(name, QApplication::style()->standardIcon(fallback));
}

// The action has `owner` as its parent and is deleted with it.
QAction* NewAction(QWidget* owner, const char* name, const QString& caption, const QString& hint,
                   const QIcon& icon) {
    auto* action = new QAction(icon, caption, owner);
    action->setObjectName(name);
    action->setToolTip(hint);
    return action;
}

} // namespace

// The grid panel must be built before BuildGridMenu and ConnectGrid, which use SqlGrid. The
// actions must exist before UpdateActions enables them.
TSqlForm::TSqlForm(QWidget* parent) : QWidget(parent) {
    setObjectName("SqlForm");
    setWindowTitle("Query");
    InstallHelpKey(this, "sql_window.html");

    edtSql = new QsciScintilla(this);
    edtSql->setObjectName("edtSql");
    edtSql->setAccessibleName("SQL");
    // The lexer's parent is the editor, so it is deleted with the editor.
    auto* lexer = new QsciLexerSQL(edtSql);
    lexer->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edtSql->setLexer(lexer);
    // The document is held as UTF-8, so characters outside Latin-1 survive both editing and the
    // text handed to the runner.
    edtSql->setUtf8(true);
    edtSql->setMarginLineNumbers(0, true);
    // The margin is as wide as five digits, so line numbers up to 99999 fit.
    edtSql->setMarginWidth(0, "00000");
    edtSql->setFocusPolicy(Qt::StrongFocus);
    edtSql->setScrollWidth(1); // grows with the longest line instead of a fixed width
    edtSql->setScrollWidthTracking(true);

    // Panels holds the grid panel and the message panel, and shows one at a time. BuildInfoPanel
    // sets pnlInfo, which is used just below.
    Panels = new QStackedWidget(this);
    Panels->setObjectName("pnlResult");
    Panels->addWidget(BuildGridPanel());
    Panels->addWidget(BuildInfoPanel());
    Panels->setCurrentWidget(pnlInfo);
    // the results of a text of several statements, one tab each, and their messages
    tabResults = new QTabBar(this);
    tabResults->setObjectName("tabResults");
    tabResults->setAccessibleName("Results");
    tabResults->setDocumentMode(true);
    tabResults->hide();
    // ReleaseResult and ShowTabs rebuild the tabs with this signal blocked, so ShowResultTab runs
    // only for the final current tab.
    connect(tabResults, &QTabBar::currentChanged, this, &TSqlForm::ShowResultTab);
    auto* resultArea = new QWidget(this);
    auto* resultLayout = new QVBoxLayout(resultArea);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->setSpacing(0);
    resultLayout->addWidget(tabResults);
    resultLayout->addWidget(Panels, 1);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("splSql");
    splitter->addWidget(edtSql);
    splitter->addWidget(resultArea);
    // The result area gets twice the editor's share of any extra height.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);

    SqlStatusBar = new QStatusBar(this);
    SqlStatusBar->setObjectName("SqlStatusBar");
    SqlStatusBar->setSizeGripEnabled(false);
    StatusPanel = new QLabel(SqlStatusBar);
    StatusPanel->setObjectName("StatusPanel");
    StatusPanel->setMinimumWidth(50);
    SqlStatusBar->addWidget(StatusPanel);
    // a label of its own: a status bar message would hide the record count and the time
    StatusMessage = new QLabel(SqlStatusBar);
    StatusMessage->setObjectName("StatusMessage");
    SqlStatusBar->addWidget(StatusMessage, 1);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(splitter, 1);
    right->addWidget(SqlStatusBar);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // The tool bar goes to the left of the editor and the results.
    layout->addWidget(BuildToolBar());
    layout->addLayout(right, 1);

    BuildGridMenu();
    ConnectGrid();
    UpdateActions();
    edtSql->setFocus();
}

// The worker thread captures `this` and uses Runner. Stop asks it to end, and join waits for it,
// so it cannot outlive the form. Destroying a std::thread that can still be joined would call
// std::terminate.
TSqlForm::~TSqlForm() {
    if (Worker.joinable()) {
        Runner->Stop();
        Worker.join();
    }
    ReleaseResult();
}

QWidget* TSqlForm::BuildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName("tlbSql");
    bar->setOrientation(Qt::Vertical);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    actLoad = NewAction(this, "tbLoad", "Open Sql File", "Open Sql File",
                        Icon("document-open", QStyle::SP_DialogOpenButton));
    actSave =
        NewAction(this, "tbSave", "Save Sql", "Save Sql", Icon("document-save", QStyle::SP_DialogSaveButton));
    actClear =
        NewAction(this, "tbClear", "Clear", "Clear Text", Icon("edit-clear", QStyle::SP_DialogResetButton));
    actRunSql =
        NewAction(this, "actRunSql", "Run", "Execute", Icon("media-playback-start", QStyle::SP_MediaPlay));
    // F8 and F5 both run. The shortcut context limits them to this form and its children, so
    // several query windows do not compete for the keys.
    actRunSql->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
    actRunSql->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actStop = NewAction(this, "actStop", "Stop", "Stop the running statement",
                        Icon("process-stop", QStyle::SP_BrowserStop));
    actWrap = NewAction(this, "btnWrap", "Word Wrap", "Word Wrap",
                        Icon("format-justify-left", QStyle::SP_FileDialogDetailedView));
    actWrap->setCheckable(true);
    // Each action is added to the form too, so its shortcut works while focus is anywhere inside
    // the form, not only on the tool bar.
    for (QAction* action : {actLoad, actSave, actClear, actRunSql, actStop, actWrap}) {
        addAction(action);
        bar->addAction(action);
    }
    // Object names for the buttons that show these two actions.
    bar->widgetForAction(actRunSql)->setObjectName("tbRun");
    bar->widgetForAction(actStop)->setObjectName("tbStop");
    connect(actLoad, &QAction::triggered, this, &TSqlForm::ChooseAndLoad);
    connect(actSave, &QAction::triggered, this, &TSqlForm::ChooseAndSave);
    connect(actClear, &QAction::triggered, edtSql, &QsciScintilla::clear);
    connect(actRunSql, &QAction::triggered, this, &TSqlForm::Run);
    connect(actStop, &QAction::triggered, this, &TSqlForm::Stop);
    connect(actWrap, &QAction::toggled, this,
            [this](bool on) { edtSql->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone); });
    return bar;
}

// The navigator buttons act on Model, the result currently in the grid.
QWidget* TSqlForm::BuildGridPanel() {
    pnlGrid = new QWidget(this);
    pnlGrid->setObjectName("pnlGrid");
    auto* navigator = new QToolBar(pnlGrid);
    navigator->setObjectName("navSql");
    navigator->setIconSize(QSize(16, 16));
    navigator->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SqlGrid = new QTableView(pnlGrid);
    SqlGrid->setObjectName("SqlGrid");
    SqlGrid->setAccessibleName("Result");
    // Typing any key over a cell starts an edit, just as a double-click or the edit key does.
    SqlGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    // Every row takes one height (the font height plus 6 pixels), and the user cannot resize rows.
    SqlGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SqlGrid->verticalHeader()->setDefaultSectionSize(SqlGrid->fontMetrics().height() + 6);
    // resizeColumnsToContents measures no more than about 100 rows, which keeps sizing quick on a
    // large result.
    SqlGrid->horizontalHeader()->setResizeContentsPrecision(100);
    SqlGrid->setWordWrap(false);

    // Builds a navigator action that moves to the row that target computes from the current row,
    // keeping the current column (column 0 when there is no current cell). The current row passed
    // in is -1 when there is none. The action does nothing without a model or rows.
    auto move = [this](const char* name, const QString& caption, const QIcon& icon, auto target) {
        QAction* action = NewAction(pnlGrid, name, caption, caption, icon);
        connect(action, &QAction::triggered, this, [this, target] {
            if (!Model || Model->rowCount() == 0)
                return;
            int column = std::max(SqlGrid->currentIndex().column(), 0);
            SqlGrid->setCurrentIndex(Model->index(target(SqlGrid->currentIndex().row(), Model), column));
        });
        return action;
    };
    // Keeps a row index inside 0..rowCount-1. With 10 rows, Next on row 9 gives clamp(10, 0, 9) =
    // 9, and Prior with no current row gives clamp(-2, 0, 9) = 0.
    auto clampRow = [](int row, TQueryResultModel* model) {
        return std::clamp(row, 0, model->rowCount() - 1);
    };
    navigator->addAction(move("navFirst", "First", Icon("go-first", QStyle::SP_MediaSkipBackward),
                              [](int, TQueryResultModel*) { return 0; }));
    navigator->addAction(move("navPrior", "Prior", Icon("go-previous", QStyle::SP_ArrowLeft),
                              [=](int row, TQueryResultModel* model) { return clampRow(row - 1, model); }));
    navigator->addAction(move("navNext", "Next", Icon("go-next", QStyle::SP_ArrowRight),
                              [=](int row, TQueryResultModel* model) { return clampRow(row + 1, model); }));
    // the rows up to the last are read in the background; the last row is chosen when they are there
    navigator->addAction(move("navLast", "Last", Icon("go-last", QStyle::SP_MediaSkipForward),
                              [this](int, TQueryResultModel* model) {
                                  // The current row moves to the last row at once; that row may
                                  // show empty until its chunk has been read. The flag makes
                                  // ReadingChanged select the last row again once the reading
                                  // ends.
                                  GoToLastWhenRead = true;
                                  model->ReadToEnd();
                                  return model->rowCount() - 1;
                              }));
    QAction* edit = NewAction(pnlGrid, "navEdit", "Edit", "Edit the current value",
                              Icon("document-edit", QStyle::SP_FileDialogContentsView));
    connect(edit, &QAction::triggered, this, [this] { SqlGrid->edit(SqlGrid->currentIndex()); });
    navigator->addAction(edit);
    // Each of these actions calls a member slot of the form.
    auto rowAction = [&](const char* name, const QString& caption, const QIcon& icon,
                         void (TSqlForm::*slot)()) {
        QAction* action = NewAction(pnlGrid, name, caption, caption, icon);
        connect(action, &QAction::triggered, this, slot);
        navigator->addAction(action);
    };
    rowAction("navInsert", "Insert", Icon("list-add", QStyle::SP_FileIcon), &TSqlForm::InsertRow);
    rowAction("navDelete", "Delete", Icon("list-remove", QStyle::SP_TrashIcon), &TSqlForm::DeleteRow);
    rowAction("navPost", "Post", Icon("dialog-ok-apply", QStyle::SP_DialogApplyButton), &TSqlForm::PostRow);
    rowAction("navCancel", "Cancel", Icon("dialog-cancel", QStyle::SP_DialogCancelButton),
              &TSqlForm::CancelRow);
    // Refresh is the same as Run: the result is released and the whole text runs again.
    QAction* refresh = NewAction(pnlGrid, "navRefresh", "Refresh", "Run the query again",
                                 Icon("view-refresh", QStyle::SP_BrowserReload));
    connect(refresh, &QAction::triggered, this, &TSqlForm::Run);
    navigator->addAction(refresh);

    auto* layout = new QVBoxLayout(pnlGrid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(navigator);
    layout->addWidget(SqlGrid, 1);
    return pnlGrid;
}

QWidget* TSqlForm::BuildInfoPanel() {
    pnlInfo = new QWidget(this);
    pnlInfo->setObjectName("pnlInfo");
    memInfo = new QPlainTextEdit(pnlInfo);
    memInfo->setObjectName("memInfo");
    memInfo->setAccessibleName("Messages");
    memInfo->setReadOnly(true);
    memInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(pnlInfo);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memInfo);
    return pnlInfo;
}

// A right-click opens the menu. The request's position is in viewport coordinates, so it is mapped
// from the viewport to global coordinates.
void TSqlForm::BuildGridMenu() {
    auto* menu = new QMenu(SqlGrid);
    menu->setObjectName("pmGrid");
    QAction* font = menu->addAction("Font");
    font->setObjectName("actGridFont");
    connect(font, &QAction::triggered, this, &TSqlForm::ChooseGridFont);
    QAction* copy = NewAction(menu, "actCopyGrid", "Copy", "Copy From Grid", QIcon::fromTheme("edit-copy"));
    QAction* paste =
        NewAction(menu, "actPasteGrid", "Paste", "Paste To Grid", QIcon::fromTheme("edit-paste"));
    connect(copy, &QAction::triggered, this, &TSqlForm::CopySelection);
    connect(paste, &QAction::triggered, this, &TSqlForm::PasteToGrid);
    menu->addAction(copy);
    menu->addAction(paste);
    SqlGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SqlGrid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(SqlGrid->viewport()->mapToGlobal(at)); });
}

// Clicks on the headers and the corner set GridSelect's mode, and CopySelection later copies by
// that mode. Pressing a row header also makes that row current.
void TSqlForm::ConnectGrid() {
    using TMode = TDBGridSelectOptions::TMode;
    connect(SqlGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { GridSelect.Select(TMode::smColumn, -1, column); });
    connect(SqlGrid->verticalHeader(), &QHeaderView::sectionPressed, this, [this](int row) {
        GridSelect.Select(TMode::smRow, row, -1);
        SqlGrid->setCurrentIndex(Model->index(row, std::max(SqlGrid->currentIndex().column(), 0)));
    });
    connect(SqlGrid, &QTableView::clicked, this, &TSqlForm::CellClicked);
    // The grid's corner button, taken as its first button child, selects all cells. Without one,
    // the all-cells mode cannot be chosen from there.
    if (auto* corner = SqlGrid->findChild<QAbstractButton*>())
        connect(corner, &QAbstractButton::clicked, this, [this] { GridSelect.Select(TMode::smAll, -1, -1); });
}

// Long text and binary cells also open a viewer window with the value as text, hexadecimal digits
// for binary. The window is deleted when it closes.
void TSqlForm::CellClicked(const QModelIndex& index) {
    GridSelect.Select(TDBGridSelectOptions::smCell, index.row(), index.column());
    if (!Model || !(Model->IsLongText(index.column()) || Model->IsBinary(index.column())))
        return;
    auto* viewer = new TTextViewForm(Model->Text(index.row(), index.column()), this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->open();
}

// While a statement runs, Run, Load and Clear are disabled and the editor is read-only, so the
// text cannot change under the runner. Stop also serves the model's background reading.
void TSqlForm::UpdateActions() {
    for (QAction* action : {actRunSql, actLoad, actClear})
        action->setEnabled(!Running);
    actStop->setEnabled(Running || (Model && Model->IsReading()));
    edtSql->setReadOnly(Running);
}

// The old result and the runner go first, because they hold the old query, connection and helper.
void TSqlForm::SetDatabase(TDBObjectFactory* factory) {
    ReleaseResult();
    // Runner is reset before OwnConnection and Helper are replaced, because it was built on
    // references to both.
    Runner.reset();
    Factory = factory;
    TUniConnection& shared = *factory->GetConnection();
    OwnConnection = TSqlRunner::OwnConnectionFor(shared);
    try {
        // The own connection is opened only when the shared one is open. If opening it fails, the
        // runner shares the connection instead.
        if (OwnConnection && shared.Connected())
            OwnConnection->Connect();
    } catch (const Exception&) {
        OwnConnection.reset(); // a tunnel that forwards one connection only: share the side's connection
    }
    Helper = TDBObjectFactory::CreateDBHelper(shared.ProviderName());
    Runner = std::make_unique<TSqlRunner>(OwnConnection ? *OwnConnection : shared, *Helper);
    // The prompt is called from Prepare, which Run calls on the GUI thread before the worker
    // starts, so the input dialog opens from the GUI thread. A cancelled prompt gives an empty
    // value.
    Runner->Parser().Prompt = [this](const std::string& name) {
        return AskValue(QString::fromStdString(name)).toStdString();
    };
}

void TSqlForm::SetSql(const QString& text) {
    edtSql->setText(text);
    edtSql->setModified(false); // the program's text, not the user's
}

QString TSqlForm::Sql() const {
    return edtSql->text();
}

// The grid is detached first, so the view keeps no pointer to the models deleted below. Model is
// one of the models in Results, so it is cleared rather than deleted separately.
void TSqlForm::ReleaseResult() {
    SqlGrid->setModel(nullptr);
    {
        // Signals are blocked so that removing tabs cannot call ShowResultTab while Results still
        // holds the models about to be deleted.
        QSignalBlocker quiet(tabResults);
        while (tabResults->count() > 0)
            tabResults->removeTab(0);
    }
    tabResults->hide();
    Model = nullptr;
    for (const TResultTab& result : Results)
        delete result.Model;
    Results.clear();
    RowWriter.reset();
    GridSelect.Clear();
    GoToLastWhenRead = false;
    GoToLastReadWhenStopped = false;
    ReadOnlyReason.clear();
    // Closes the result that the last statement left open, so a further result cannot be read from
    // it.
    if (Runner)
        Runner->Query().Close();
    UpdateActions();
}

// A second Run while one is going is ignored.
void TSqlForm::Run() {
    if (Running || !Runner)
        return;
    ReleaseResult();
    StatusPanel->clear();
    StatusMessage->clear();
    memInfo->setPlainText("Executing...");
    SetInfoColor(Qt::black);
    Panels->setCurrentWidget(pnlInfo);
    // The runner's progress callback is called on the worker thread. It posts a queued call to the
    // GUI thread, which overwrites the "Executing..." line with the count; Finish removes that
    // line.
    Runner->Prepare(TextToRun().toStdString()); // may ask the user for macro values
    Runner->OnProgress = [this](int64_t affected) {
        QMetaObject::invokeMethod(
            this, [this, affected] { SetFirstInfoLine(QString("Executing... %1 Affected").arg(affected)); },
            Qt::QueuedConnection);
    };
    StartWork([this] { return Runner->Execute(); }, &TSqlForm::Finish);
}

// The callers check Running, and EndWork joins before clearing it, so Worker is never still
// running when it is assigned here. Assigning to a thread that can still be joined would call
// std::terminate. The outcome is passed to `done` through a queued call with the form as its
// context, so `done` runs on the GUI thread.
void TSqlForm::StartWork(std::function<TSqlRunOutcome()> work,
                         void (TSqlForm::*done)(const TSqlRunOutcome&)) {
    Running = true;
    UpdateActions();
    edtSql->viewport()->setCursor(Qt::BusyCursor);
    Worker = std::thread([this, work = std::move(work), done] {
        TSqlRunOutcome outcome = work();
        QMetaObject::invokeMethod(
            this, [this, done, outcome] { (this->*done)(outcome); }, Qt::QueuedConnection);
    });
}

// The worker's last step is posting the call that leads here, so join does not wait long.
void TSqlForm::EndWork() {
    Worker.join();
    Running = false;
    UpdateActions();
    edtSql->viewport()->unsetCursor();
}

// The selection as the editor holds it now: the widget's own selection flag stays set after text is
// typed over a selection, and its selected text is then empty, so a statement typed over the old one
// would run as nothing.
QString TSqlForm::TextToRun() const {
    // Scintilla's selection start and end, as positions in the editor's text. Equal positions mean
    // no selection, and the whole text runs.
    const auto from = edtSql->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const auto to = edtSql->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    return from == to ? edtSql->text() : edtSql->text(static_cast<int>(from), static_cast<int>(to));
}

// While a statement runs, the runner is asked to stop. Otherwise the model's background reading is
// stopped, and the view moves to the last row read instead of the last row.
void TSqlForm::Stop() {
    if (Running)
        Runner->Stop();
    else if (Model && Model->IsReading()) {
        GoToLastWhenRead = false;
        GoToLastReadWhenStopped = true;
        Model->StopReading();
    }
}

// ReadingChanged(true) only updates the actions. When reading ends, std::exchange reads each flag
// and clears it, so a flag acts only once. A Stop takes precedence over a pending Last. For
// example, after Stop with 5000 of 1000000 counted rows read, row 4999 becomes current.
void TSqlForm::ReadingChanged(bool reading) {
    UpdateActions();
    if (reading)
        return;
    // after a Stop the view leaves the rows not read, so it shows where the reading ended
    int64_t lastRow = std::exchange(GoToLastReadWhenStopped, false) ? Model->FetchedRows() - 1
                      : std::exchange(GoToLastWhenRead, false)      ? Model->rowCount() - 1
                                                                    : -1;
    if (lastRow < 0)
        return;
    int column = std::max(SqlGrid->currentIndex().column(), 0);
    SqlGrid->setCurrentIndex(Model->index(static_cast<int>(lastRow), column));
}

// Events are processed until the queued call that runs EndWork clears Running. WaitForMoreEvents
// sleeps between events instead of spinning.
void TSqlForm::StopAndWait() {
    if (!Running)
        return;
    Stop();
    while (Running)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs on the GUI thread, posted by the worker. RunAffected and RunMilliseconds are kept so that
// FurtherResultsRead can show totals later.
void TSqlForm::Finish(const TSqlRunOutcome& outcome) {
    EndWork();
    RunAffected = outcome.Affected;
    RunMilliseconds = outcome.Milliseconds;
    AppendMessages(outcome);
    RemoveFirstInfoLine();
    // ShowResult adds the open result to Results first; ShowResultTabs then puts the results read
    // whole before it. Without any result, only the affected count is shown.
    if (outcome.HasResult)
        ShowResult(outcome.RecordCount, outcome.RecordCountOn, outcome.Milliseconds);
    if (!outcome.Results.empty())
        ShowResultTabs(outcome);
    else if (!outcome.HasResult)
        ShowAffected(outcome.Affected, outcome.Milliseconds);
    emit RunFinished();
}

// Called when the open result reaches its end. It acts only while that model is still the last
// entry in Results, which ReleaseResult and later runs would change, and while no work is running.
void TSqlForm::ReadFurtherResults(TQueryResultModel* openResult) {
    if (Running || Results.empty() || Results.back().Model != openResult)
        return;
    openResult->LeaveQuery(); // its rows are all there; the query moves on
    StartWork([this] { return Runner->ReadFurtherResults(); }, &TSqlForm::FurtherResultsRead);
}

// A statement of one result set changes nothing here; the result sets of any other follow its first
// in tabs of their own, the tab in sight staying unless an error ended the reading.
void TSqlForm::FurtherResultsRead(const TSqlRunOutcome& outcome) {
    // When there are no tabs yet, the Messages tab gets the first run's counts with both times
    // added, for example 120 ms and 30 ms shown as "0.15 seconds".
    EndWork();
    if (outcome.Results.empty() && outcome.Errors.empty() && !outcome.Stopped)
        return;
    const bool firstTabs = tabResults->count() == 0;
    AppendMessages(outcome);
    if (firstTabs)
        ShowAffected(RunAffected, RunMilliseconds + outcome.Milliseconds);
    for (const auto& store : outcome.Results)
        Results.push_back({WireModel(new TQueryResultModel(store, this)), WholeResultNote, WholeResultNote});
    // Without an error, the current tab stays (tab 0 when none is current). With an error,
    // Messages is shown; its index is the number of results.
    ShowTabs(outcome.Errors.empty() ? std::max(tabResults->currentIndex(), 0)
                                    : static_cast<int>(Results.size()));
}

// A text that is not a single query is a script, so each error is followed by a blank line to keep
// errors apart. The palette colours all of memInfo's text, so after any error every line shows red
// until Run sets it to black again.
void TSqlForm::AppendMessages(const TSqlRunOutcome& outcome) {
    bool script = !IsQueryText(Runner->LastSql());
    for (const std::string& error : outcome.Errors) {
        memInfo->appendPlainText(QString::fromStdString(error));
        if (script)
            memInfo->appendPlainText("");
        SetInfoColor(Qt::red);
    }
    if (outcome.Stopped)
        memInfo->appendPlainText("Stopped");
}

// The result sets read whole go before the result left open (the last statement's), read-only; a tab
// with their messages (the rows affected, an error that ended the run) follows them, and an error
// shows first: the results before it stay a tab away.
void TSqlForm::ShowResultTabs(const TSqlRunOutcome& outcome) {
    // For example, two results read whole plus the open one give the tabs Result 1 to Result 3,
    // and Messages at index 3.
    ShowAffected(outcome.Affected, outcome.Milliseconds);
    std::vector<TResultTab> whole;
    for (const auto& store : outcome.Results)
        whole.push_back({WireModel(new TQueryResultModel(store, this)), WholeResultNote, WholeResultNote});
    // Inserting at the front keeps the open result last, and ReadFurtherResults depends on that.
    Results.insert(Results.begin(), whole.begin(), whole.end());
    ShowTabs(outcome.Errors.empty() ? 0 : static_cast<int>(Results.size()));
}

// A tab for each result and the Messages tab after them.
void TSqlForm::ShowTabs(int current) {
    {
        // Signals stay blocked while the tabs are rebuilt, and ShowResultTab is then called once
        // for `current`. Tabs are numbered from 1.
        QSignalBlocker quiet(tabResults);
        while (tabResults->count() > 0)
            tabResults->removeTab(0);
        for (int i = 1; i <= static_cast<int>(Results.size()); ++i)
            tabResults->addTab(QString("Result %1").arg(i));
        tabResults->addTab("Messages");
        tabResults->setCurrentIndex(current);
    }
    tabResults->show();
    ShowResultTab(current);
}

// Any index past Results is the Messages tab.
void TSqlForm::ShowResultTab(int tab) {
    if (tab < 0 || tab >= static_cast<int>(Results.size())) {
        Panels->setCurrentWidget(pnlInfo);
        return;
    }
    const TResultTab& result = Results[tab];
    Model = result.Model;
    // When the same model is already in the grid, ShowModel is skipped, because it would reset the
    // view.
    if (SqlGrid->model() == Model) // the rows in sight stay where they are
        Panels->setCurrentWidget(pnlGrid);
    else
        ShowModel();
    ReadOnlyReason = result.ReadOnlyReason;
    StatusMessage->setText(result.Note);
    // For a result without a count, rowCount is the number of rows read so far.
    StatusPanel->setText(QString::number(Model->rowCount()) + " record(s)");
}

void TSqlForm::ShowResult(int64_t recordCount, bool counted, int64_t milliseconds) {
    // A counted result passes its count; -1 makes the model grow a chunk at a time instead.
    Model = WireModel(new TQueryResultModel(Runner->Query(), counted ? recordCount : -1, ChunkRows, this));
    if (Runner->Query().CanOpenNextResult()) {
        TQueryResultModel* openResult = Model;
        connect(openResult, &TQueryResultModel::EndReached, this,
                [this, openResult] { ReadFurtherResults(openResult); });
    }
    ShowModel();
    EnableEditing();
    // EnableEditing has already set ReadOnlyReason and the status text, so this entry restores
    // them whenever its tab is shown again.
    Results.push_back({Model, ReadOnlyReason, StatusMessage->text()});
    QString status = counted ? QString::number(recordCount) + " record(s)  " : QString();
    StatusPanel->setText(status + Seconds(milliseconds) + " second(s)");
}

TQueryResultModel* TSqlForm::WireModel(TQueryResultModel* model) {
    // Connects each model's failure and reading signals to the form.
    connect(model, &TQueryResultModel::FetchFailed, this, &TSqlForm::ShowError);
    connect(model, &TQueryResultModel::PostFailed, this, &TSqlForm::PostFailed);
    // The failure can arise while the current row is moving (leaving the new row posts it). A
    // queued return waits until that move has ended. The persistent index follows the row if rows
    // shift, and becomes invalid if the row is gone.
    connect(model, &TQueryResultModel::RowChangeFailed, this, [this](int row, const QString& message) {
        ShowError(message);
        // back to the row, once the move that posted it has ended
        QPersistentModelIndex kept(Model->index(row, std::max(SqlGrid->currentIndex().column(), 0)));
        QTimer::singleShot(0, this, [this, kept] {
            if (kept.isValid())
                SqlGrid->setCurrentIndex(kept);
        });
    });
    connect(model, &TQueryResultModel::ReadingChanged, this, &TSqlForm::ReadingChanged);
    return model;
}

// The current result in the grid.
void TSqlForm::ShowModel() {
    // The old selection mode belongs to the previous result, so it is cleared.
    GridSelect.Clear();
    SqlGrid->setModel(Model);
    // leaving the new row inserts it, as leaving an edited cell writes it
    connect(SqlGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                if (Model && previous.isValid() && previous.model() == Model &&
                    previous.row() == Model->NewRow())
                    Model->PostNewRow();
            });
    // Columns are sized to their contents, then capped at MaxColumnWidth.
    SqlGrid->resizeColumnsToContents();
    for (int column = 0; column < Model->columnCount(); ++column)
        if (SqlGrid->columnWidth(column) > MaxColumnWidth)
            SqlGrid->setColumnWidth(column, MaxColumnWidth);
    Panels->setCurrentWidget(pnlGrid);
    UpdateActions();
}

// Without a dictionary the result stays read-only with no reason given, and CanEdit then shows a
// general message.
void TSqlForm::EnableEditing() {
    TDBDictionary* dictionary = Factory ? Factory->GetDictionary() : nullptr;
    if (!dictionary)
        return;
    std::vector<std::string> columns;
    for (int column = 0; column < Model->columnCount(); ++column)
        columns.push_back(Model->Column(column).Name);
    std::string reason;
    try {
        // Create either returns a writer, or returns null with `reason` filled, or throws. Both
        // failures lead to the same "Read-only:" message.
        RowWriter = TResultRowWriter::Create(*dictionary, Runner->LastSql(), columns, reason);
    } catch (const Exception& e) {
        reason = e.Message();
    }
    if (!RowWriter) {
        ReadOnlyReason = QString::fromStdString("Read-only: " + reason);
        StatusMessage->setText(ReadOnlyReason);
        return;
    }
    // The writer functions use RowWriter through `this`. ReleaseResult resets RowWriter and
    // deletes the models together.
    Model->SetRowWriter({
        [this](const TResultRow& oldRow, const TResultRow& newRow) { RowWriter->Write(oldRow, newRow); },
        [this](const TResultRow& row) { return RowWriter->Insert(row); },
        [this](const TResultRow& row) { RowWriter->Delete(row); },
    });
    StatusMessage->setText(
        QString::fromStdString("Changes are written to " + RowWriter->TableName() + " by its key"));
}

// Shows the message panel and adds the count and time lines.
void TSqlForm::ShowAffected(int64_t affected, int64_t milliseconds) {
    Panels->setCurrentWidget(pnlInfo);
    memInfo->appendPlainText(QString::number(affected) + " Affected");
    memInfo->appendPlainText(Seconds(milliseconds) + " seconds. ");
}

void TSqlForm::SetInfoColor(const QColor& color) {
    QPalette palette = memInfo->palette();
    palette.setColor(QPalette::Text, color);
    memInfo->setPalette(palette);
}

// Replaces the text of the first line, the "Executing..." line written by Run.
void TSqlForm::SetFirstInfoLine(const QString& line) {
    QTextCursor cursor(memInfo->document()->firstBlock());
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.insertText(line);
}

// The selection runs from the start of the text to the start of the next line, so the first line
// and its line break go. For example, "Executing...\nerror" becomes "error". When there is only
// one line, there is no next line, and the line itself is selected instead.
void TSqlForm::RemoveFirstInfoLine() {
    QTextCursor cursor(memInfo->document()->firstBlock());
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    if (!cursor.hasSelection() || cursor.position() == 0)
        cursor.select(QTextCursor::BlockUnderCursor);
    cursor.removeSelectedText();
}

// A cancelled prompt gives the same empty value as an empty entry.
QString TSqlForm::AskValue(const QString& name) {
    bool ok = false;
    QString value = QInputDialog::getText(this, "Set Value", "Enter value for \"" + name + "\"",
                                          QLineEdit::Normal, {}, &ok);
    return ok ? value : QString();
}

// The form leaves its parent and becomes an application-modal top-level window centred on the
// primary screen. It runs the text, then waits in a local loop until closeEvent emits Closed.
void TSqlForm::ShowModalResult() {
    setParent(nullptr);
    setWindowFlags(Qt::Window);
    setWindowModality(Qt::ApplicationModal);
    resize(900, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    Run();
    QEventLoop loop;
    connect(this, &TSqlForm::Closed, &loop, &QEventLoop::quit);
    // If the window was already closed while the run started (a macro prompt can take the user's
    // input there), Closed has already been emitted and the loop would never quit.
    if (isVisible())
        loop.exec();
}

// Cancelling the save question keeps the window open. The worker is stopped and waited for before
// the result is released, so it cannot use the query while it closes.
void TSqlForm::closeEvent(QCloseEvent* event) {
    if (!AskToSaveText()) {
        event->ignore();
        return;
    }
    StopAndWait();
    ReleaseResult();
    QWidget::closeEvent(event);
    emit Closed();
}

// The loaded text counts as unmodified, so closing does not ask to save it. The file is added to
// the recent files list.
void TSqlForm::LoadFile(const QString& fileName) {
    edtSql->setText(QString::fromStdString(ReadTextFile(fileName.toStdString())));
    edtSql->setModified(false);
    SqlFileName = fileName;
    MruList.Add(fileName.toStdString());
    emit SqlFileUsed(fileName);
}

// An empty text is not written, and the file name stays as it was.
void TSqlForm::SaveFile(const QString& fileName) {
    if (edtSql->text().isEmpty())
        return;
    WriteTextFileAtomic(fileName.toStdString(), edtSql->text().toStdString());
    edtSql->setModified(false);
    SqlFileName = fileName;
    MruList.Add(fileName.toStdString());
    emit SqlFileUsed(fileName);
}

// Only an existing file can be chosen.
void TSqlForm::ChooseAndLoad() {
    QFileDialog dialog(this, "Open Sql File", {}, SqlFilter);
    dialog.setObjectName("dlgOpenSql");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("sql");
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        LoadFile(dialog.selectedFiles().first());
}

// True means the close may go on. An empty text has nothing to save, and a cancelled dialog
// returns false.
bool TSqlForm::ChooseAndSave() {
    if (edtSql->text().isEmpty())
        return true;
    QFileDialog dialog(this, "Save Sql", {}, SqlFilter);
    dialog.setObjectName("dlgSaveSql");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("sql");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString fileName = dialog.selectedFiles().first();
    SaveFile(fileName);
    QMessageBox::information(this, "Zandolin", "Sql File \"" + fileName + "\" Saved");
    return true;
}

// Text made only of white space does not count as unsaved.
bool TSqlForm::HasUnsavedText() const {
    return edtSql->isModified() && !edtSql->text().trimmed().isEmpty();
}

// Discard lets the close go on. Cancel, Escape or closing the question box stops it. Save goes to
// the file dialog when the text has no file yet. A failed save shows the error and keeps the
// window open.
bool TSqlForm::AskToSaveText() {
    if (!HasUnsavedText())
        return true;
    QMessageBox box(QMessageBox::Question, "Zandolin",
                    "Save the changes to \"" + windowTitle() + "\" before closing?",
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName("dlgSaveChanges");
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Discard:
        return true;
    case QMessageBox::Save:
        break;
    default:
        return false;
    }
    if (SqlFileName.isEmpty())
        return ChooseAndSave();
    try {
        SaveFile(SqlFileName);
        return true;
    } catch (const Exception& e) {
        ShowError(QString::fromStdString(e.Message()));
        return false;
    }
}

// The font applies only to the grid.
void TSqlForm::ChooseGridFont() {
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, SqlGrid->font(), this, "Font");
    if (ok)
        SqlGrid->setFont(font);
}

// Copying a whole column or the whole result can mean reading the remaining rows first, hence the
// wait cursor.
void TSqlForm::CopySelection() {
    if (!Model)
        return;
    TWaitCursor wait;
    QString text = GridSelect.CopyText(*Model, SqlGrid->currentIndex().row());
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

// A read-only result shows its reason. Without a model, this returns false without a message.
bool TSqlForm::CanEdit() {
    if (Model && !Model->IsEditable())
        ShowError(ReadOnlyReason.isEmpty() ? "The result cannot be edited." : ReadOnlyReason);
    return Model && Model->IsEditable();
}

bool TSqlForm::CanChangeRows() {
    if (!CanEdit())
        return false;
    // Inserting or deleting a row shifts row indexes while the reader is still filling rows in.
    if (Model->IsReading()) // rows would move under the reader
        ShowError("The rows are being read: wait until they are there, or press Stop.");
    return !Model->IsReading();
}

// The clipboard text goes into the current cell as one value. A refusal comes back through
// PostFailed.
void TSqlForm::PasteToGrid() {
    QModelIndex current = SqlGrid->currentIndex();
    if (current.isValid() && CanEdit())
        Model->setData(current, QGuiApplication::clipboard()->text());
}

// When a new row already exists, the grid moves to it. Otherwise one is inserted before the
// current row (row 0 when none is current). An editable model has a writer set by EnableEditing,
// so RowWriter is set here.
void TSqlForm::InsertRow() {
    if (!CanChangeRows())
        return;
    int row = Model->NewRow();
    if (row < 0) {
        row = std::max(SqlGrid->currentIndex().row(), 0);
        if (!Model->InsertNewRow(row))
            return ShowError("A new row can only go before a row that was read.");
    }
    SqlGrid->setCurrentIndex(Model->index(row, std::max(SqlGrid->currentIndex().column(), 0)));
    StatusMessage->setText("New row: type its values; Post or another row inserts it into " +
                           QString::fromStdString(RowWriter->TableName()));
}

// The unposted new row is only in the result, so it is removed without asking.
void TSqlForm::DeleteRow() {
    QModelIndex current = SqlGrid->currentIndex();
    if (!current.isValid() || !CanChangeRows())
        return;
    if (current.row() != Model->NewRow() &&
        QMessageBox::question(
            this, "Zandolin",
            QString("Delete the current row from %1?").arg(QString::fromStdString(RowWriter->TableName()))) !=
            QMessageBox::Yes)
        return;
    if (Model->DeleteRow(current.row()))
        StatusMessage->setText("The row was deleted");
}

void TSqlForm::PostRow() {
    SqlGrid->setFocus(); // an open editor gives its value to the row first
    if (Model && Model->NewRow() >= 0 && Model->PostNewRow())
        StatusMessage->setText("The row was inserted into " + QString::fromStdString(RowWriter->TableName()));
}

// Takes out the unposted new row, if there is one.
void TSqlForm::CancelRow() {
    if (Model)
        Model->CancelNewRow();
}

// The message also stays in the status bar. The box is not modal and is deleted when closed.
void TSqlForm::ShowError(const QString& message) {
    StatusMessage->setText(message);
    auto* box = new QMessageBox(QMessageBox::Warning, "Zandolin", message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// The failure is reported while the refused editor is still closing, so the cell is reopened on
// the next pass of the event loop. The first line edit inside the viewport is taken as the new
// editor and gets the refused text back.
void TSqlForm::PostFailed(const QModelIndex& index, const QVariant& value, const QString& message) {
    ShowError(message);
    // the refused value goes back into the cell for correction, once the refused editor has closed
    QPersistentModelIndex cell(index);
    QTimer::singleShot(0, this, [this, cell, value] {
        if (!cell.isValid())
            return;
        SqlGrid->setCurrentIndex(cell);
        SqlGrid->edit(cell);
        if (auto* editor = SqlGrid->viewport()->findChild<QLineEdit*>())
            editor->setText(value.toString());
    });
}

} // namespace zandolin
