/*
 * These are the concrete wizard pages built on TWizardDlg: opening a source table or query,
 * choosing the destination table and load type, the summary, and the conversion progress.
 * Constructors only create, name and lay out controls. The controllers find the controls later by
 * object name through FindControl, so renaming one here raises "Can not find" there. Helpers at
 * the top build the grids, count boxes, select buttons and notes shared by several pages.
 * TConvertDlg also tracks whether a run is going: it enables its buttons to match and guards
 * closing the page.
 */
#include "wizard/UWizardPages.h"

#include "ui/UAccessibleComboBox.h"
#include "ui/UFileNameEdit.h"
#include "ui/UIcons.h"
#include "ui/USqlMessageForm.h"
#include "wizard/UPageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>
#include <limits>

namespace zandolin {

// The grid starts at two columns and two rows, with no row header, and cannot be edited in place.
QTableWidget* NewGrid(QWidget* parent, const char* name) {
    auto* grid = Named<QTableWidget>(parent, name);
    grid->setColumnCount(2);
    grid->setRowCount(2);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

// Whole rows are selected, one at a time, and the last column takes the spare width.
QTableView* NewItemGrid(QWidget* parent, const char* name) {
    auto* grid = Named<QTableView>(parent, name);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QSpinBox* NewCountEdit(QWidget* parent, const char* name) {
    auto* edit = Named<QSpinBox>(parent, name);
    // Counts run from 0 to the int maximum. Because 0 is the minimum, a special value text set on
    // the box replaces the 0.
    edit->setRange(0, std::numeric_limits<int>::max());
    edit->setMinimumWidth(100);
    return edit;
}

QHBoxLayout* NewSelectButtons(QWidget* parent) {
    auto* buttons = new QHBoxLayout;
    // The names are fixed, so a page holds only one pair; a lookup by name finds the first.
    auto* all = Named<QPushButton>(parent, "btnSelectAll");
    all->setText("Select &All");
    all->setAutoDefault(false);
    auto* none = Named<QPushButton>(parent, "btnSelectNone");
    none->setText("Select N&one");
    none->setAutoDefault(false);
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    return buttons;
}

QLabel* NewNote(QWidget* parent, const QString& text) {
    auto* note = new QLabel(text, parent);
    note->setObjectName("lblNote");
    // The note is disabled so it shows greyed, as a hint and not a control.
    note->setEnabled(false);
    return note;
}

TOpenTableDlg::TOpenTableDlg(QWidget* parent) : TWizardDlg("OpenTableDlg", parent) {
    auto* grid = new QGridLayout(Work());
    grid->setContentsMargins(0, 0, 0, 0);
    auto* schema = Named<QComboBox>(Work(), "cbbSourceSchema");
    auto* showViews = Named<QCheckBox>(Work(), "chkShowViews");
    showViews->setText("Show &Views");
    auto* table = Named<QComboBox>(Work(), "cbbSourceTable");
    table->setMinimumWidth(240);
    for (QComboBox* list : {schema, table})
        TakeItemsSelectedWhileClosed(list);
    AddRow(grid, 0, "lblSourceSchema", "&Schema", schema);
    // Show Views sits in column 2 of the schema row, so the table row spans two columns to reach
    // the same right edge.
    grid->addWidget(showViews, 0, 2);
    AddRow(grid, 1, "lblSourceTable", "&Table", table, 2);
    grid->addWidget(
        NewNote(Work(), "Max show 10 records in this grid: a preview, the conversion copies every row."), 2,
        0, 1, 3);
    grid->addWidget(NewGrid(Work(), "grdData"), 3, 0, 1, 3);
    // The grid was created a line above and is found again by name to give it an accessible name.
    findChild<QTableWidget*>("grdData")->setAccessibleName("First rows");
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    AddNavigationButtons();
    // Tab moves from the schema to Show Views to the table, following the visual rows.
    setTabOrder(schema, showViews);
    setTabOrder(showViews, table);
}

TOpenQueryDlg::TOpenQueryDlg(QWidget* parent) : TWizardDlg("OpenQueryDlg", parent) {
    auto* grid = new QGridLayout(Work());
    grid->setContentsMargins(0, 0, 0, 0);
    // The SQL viewer of the message window, made editable: same highlighting, same pop-up menu.
    QsciScintilla* sql = NewSqlViewer(Work(), "edtSql");
    // The viewer is made editable, so the query is typed into it.
    sql->setReadOnly(false);
    auto* label = new QLabel("&Query", Work());
    label->setObjectName("lblSql");
    label->setBuddy(sql);
    auto* wrap = Named<QToolButton>(Work(), "tbWrap");
    wrap->setText("Word Wrap");
    wrap->setCheckable(true);
    // The button starts unchecked, and each toggle switches the editor between word wrap and none.
    connect(wrap, &QToolButton::toggled, sql,
            [sql](bool on) { sql->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone); });
    auto* showData = Named<QPushButton>(Work(), "btnGetFields");
    showData->setText("Show &Data");
    showData->setAutoDefault(false);
    grid->addWidget(label, 0, 0);
    grid->addWidget(wrap, 0, 2);
    grid->addWidget(showData, 0, 3);
    // The editor spans all four columns under the row holding its label, the wrap button and Show
    // Data.
    grid->addWidget(sql, 1, 0, 1, 4);
    grid->addWidget(
        NewNote(Work(), "Max show 10 records in this grid: a preview, the conversion copies every row."), 2,
        0, 1, 4);
    grid->addWidget(NewGrid(Work(), "grdData"), 3, 0, 1, 4);
    findChild<QTableWidget*>("grdData")->setAccessibleName("First rows");
    grid->setColumnStretch(1, 1);
    // The editor and the data grid share the spare height.
    grid->setRowStretch(1, 1);
    grid->setRowStretch(3, 1);
    AddNavigationButtons();
}

TSetTableDlg::TSetTableDlg(QWidget* parent) : TWizardDlg("SetTableDlg", parent) {
    auto* grid = new QGridLayout(Work());
    grid->setContentsMargins(0, 0, 0, 0);
    auto* schema = Named<QComboBox>(Work(), "cbbDestSchema");
    auto* table = Named<QComboBox>(Work(), "cbbDestTable");
    table->setMinimumWidth(220);
    table->setEditable(true); // a new name is created by the run
    // With NoInsert, a typed name stays only as the edit text and is not added to the list.
    table->setInsertPolicy(QComboBox::NoInsert);
    auto* newTable = Named<QToolButton>(Work(), "btnNewTable");
    newTable->setIcon(ThemeIcon("document-new"));
    newTable->setText("Ne&w...");
    newTable->setToolTip("Create New Table");
    newTable->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* refresh = Named<QToolButton>(Work(), "btnRefreshTables");
    refresh->setIcon(ThemeIcon("view-refresh"));
    refresh->setText("&Refresh");
    refresh->setToolTip("Refresh Tables");
    refresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* loadType = Named<QComboBox>(Work(), "cbbLoadType");
    // Load types are matched by their text, so these captions are also the stored values.
    loadType->addItems({"Append", "Replace", "Update", "Upsert", "Refresh"});
    TakeItemsSelectedWhileClosed(loadType);
    auto* updateKey = Named<QComboBox>(Work(), "cbbUpdateKey");
    updateKey->setEditable(true); // several columns are typed joined by ","
    updateKey->setInsertPolicy(QComboBox::NoInsert);
    AddRow(grid, 0, "lblDestSchema", "&Schema", schema, 3);
    AddRow(grid, 1, "lblDestTable", "&Table", table);
    grid->addWidget(newTable, 1, 2);
    grid->addWidget(refresh, 1, 3);
    AddRow(grid, 2, "lblLoadType", "&Load Type ", loadType, 3);
    // AddRow returns the label, so both the label and the field of the update key start hidden.
    AddRow(grid, 3, "lblUpdateKey", "Update &Key", updateKey, 3)->hide();
    updateKey->hide();
    auto* keepNotNull = Named<QCheckBox>(Work(), "chkKeepNotNull");
    keepNotNull->setText("Keep NOT N&ULL of the source");
    keepNotNull->setToolTip("A table created from the source table keeps the NOT NULL of the source's "
                            "columns; otherwise only key columns are NOT NULL");
    // The check box sits under the fields, from column 1 across three columns.
    grid->addWidget(keepNotNull, 4, 1, 1, 3);
    auto* fields = Named<QTableWidget>(Work(), "grdFields");
    fields->verticalHeader()->hide();
    auto* fieldsLabel = new QLabel("Columns &Map", Work());
    fieldsLabel->setObjectName("lblFields");
    fieldsLabel->setBuddy(fields);
    grid->addWidget(fieldsLabel, 5, 0, 1, 4);
    grid->addWidget(fields, 6, 0, 1, 4);
    // Select All and Select None sit under the columns map.
    grid->addLayout(NewSelectButtons(Work()), 7, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
    AddNavigationButtons();
}

TSummaryDlg::TSummaryDlg(const QString& name, bool withPreview, QWidget* parent) : TWizardDlg(name, parent) {
    auto* grid = new QGridLayout(Work());
    grid->setContentsMargins(0, 0, 0, 0);
    auto* summary = Named<QPlainTextEdit>(Work(), "memSummary");
    summary->setReadOnly(true);
    int row = 0;
    AddRow(grid, row++, "lblSummary", "S&ummary", summary, 4)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (withPreview) {
        // every line of what the run will do shows without scrolling, the preview below it
        const int lines = 8;
        // The height fits eight lines plus the frame and document margin on both sides. Example:
        // line spacing 16, frame 1 and margin 4 give 16 × 8 + 2 × (1 + 4) = 138 pixels.
        summary->setFixedHeight(
            summary->fontMetrics().lineSpacing() * lines +
            2 * (summary->frameWidth() + static_cast<int>(summary->document()->documentMargin())));
        auto* preview = NewGrid(Work(), "grdPreview");
        AddRow(grid, row++, "lblPreview", "&Preview", preview, 4)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // Row - 1 is the last row added: 1 (the preview) with a preview, or 0 (the summary) without
    // one.
    grid->setRowStretch(row - 1, 1); // the preview, else the summary, takes the height
    auto* convertRows = Named<QComboBox>(Work(), "cbbConvertRows");
    // These texts are what TRowsSelectView and TConvertRowsSelectController compare against
    // ("Part" and "All"), so they must match exactly.
    convertRows->addItems({"All", "Part"});
    auto* rows = NewCountEdit(Work(), "edtConvertRows");
    // Only the count starts hidden here; the skip box and its label are hidden by the controller's
    // InitUI.
    rows->hide();
    auto* skip = NewCountEdit(Work(), "edtSkipRows");
    // The combo box is in column 1, the count in 2, the skip label in 3 and the skip box in 4.
    AddRow(grid, row, "lblConvertRows", "Convert &Rows ", convertRows);
    grid->addWidget(rows, row, 2);
    auto* skipLabel = new QLabel("S&kip Rows", Work());
    skipLabel->setObjectName("lblSkipRows");
    skipLabel->setBuddy(skip);
    grid->addWidget(skipLabel, row, 3);
    grid->addWidget(skip, row++, 4);
    auto* errors = NewCountEdit(Work(), "edtErrorsToAllow");
    // At 0, the spin box's minimum, the box shows "No limit" instead of the number.
    errors->setSpecialValueText("No limit");
    errors->setToolTip("An item stops once more rows than this have failed; 0 means no limit.");
    AddRow(grid, row++, "lblErrorsToAllow", "&Errors to allow", errors);
    auto* logFile = Named<TFileNameEdit>(Work(), "edtLogFile");
    logFile->SetDialogKind(TFileNameEdit::dkSave);
    logFile->SetDefaultExt("log");
    logFile->SetFilter("Log Files (*.log);;All Files (*)");
    AddRow(grid, row++, "lblLogFile", "Log &File", logFile, 4);
    grid->setColumnStretch(4, 1);
    AddNavigationButtons();
    // Only the caption changes; the button stays "btnNext", so a click still reaches OnNext.
    findChild<QPushButton*>("btnNext")->setText("&Convert");
}

void TSummaryDlg::ShowSummary(const std::string& description) {
    // Each call replaces the whole summary text.
    findChild<QPlainTextEdit*>("memSummary")->setPlainText(QString::fromStdString(description));
}

namespace {

// The object names of one progress display let the batch display and the per-item display sit on
// one page without clashing.
struct TProgressNames {
    const char* Notify;
    const char* Bar;
    const char* Percent;
    const char* Message;
};

// The notify line, the bar with its percentage, and the message line of one progress display.
void AddProgress(QWidget* work, QVBoxLayout* layout, const TProgressNames& names) {
    auto* notify = Named<QLabel>(work, names.Notify);
    notify->setWordWrap(true);
    layout->addWidget(notify);
    auto* bar = new QHBoxLayout;
    auto* progress = Named<QProgressBar>(work, names.Bar);
    // The bar hides its own text; the percentage goes in the separate label beside it.
    progress->setTextVisible(false);
    bar->addWidget(progress, 1);
    auto* percent = Named<QLabel>(work, names.Percent);
    percent->setMinimumWidth(48);
    bar->addWidget(percent);
    layout->addLayout(bar);
    layout->addWidget(Named<QLabel>(work, names.Message));
}

} // namespace

TConvertDlg::TConvertDlg(const QString& name, bool batch, QWidget* parent) : TWizardDlg(name, parent) {
    auto* layout = new QVBoxLayout(Work());
    layout->setContentsMargins(0, 0, 0, 0);
    // A batch page adds the overall progress and the tables grid above the per-item progress, and
    // it is made larger to fit them.
    if (batch) {
        resize(720, 560);
        AddProgress(Work(), layout, {"lblBatchNotify", "pbBatch", "lblBatchPercent", "lblBatchMessage"});
        auto* tables = NewItemGrid(Work(), "grdTables");
        tables->setEditTriggers(QAbstractItemView::NoEditTriggers);
        auto* tablesLabel = new QLabel("&Tables", Work());
        tablesLabel->setObjectName("lblTables");
        tablesLabel->setBuddy(tables);
        layout->addWidget(tablesLabel);
        layout->addWidget(tables, 2);
    }
    AddProgress(Work(), layout, {"lblNotify", "pbConvert", "lblPercent", "lblMessage"});
    auto* output = Named<QPlainTextEdit>(Work(), "memOutput");
    output->setReadOnly(true);
    auto* outputLabel = new QLabel("&Output", Work());
    outputLabel->setObjectName("lblOutput");
    outputLabel->setBuddy(output);
    layout->addWidget(outputLabel);
    layout->addWidget(output, 1);
    QPushButton* back = AddButton("btnBack", "&Back");
    QPushButton* stop = AddButton("btnStop", "&Stop");
    QPushButton* closeButton = AddButton("btnClose", "C&lose");
    closeButton->setToolTip("Close wizard and see import results");
    QPushButton* save = AddButton("btnSaveConfig", "Save Sess&ion");
    QPushButton* view = AddButton("btnView", "&View");
    // Stop and View stay disabled until SetConverting or another caller changes them.
    stop->setEnabled(false);
    view->setEnabled(false);
    connect(back, &QPushButton::clicked, this, [this] {
        if (OnBack)
            OnBack(*this);
    });
    connect(stop, &QPushButton::clicked, this, &TConvertDlg::StopClicked);
    // Close goes through closeEvent, so CanCloseNow decides whether the page really closes.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(save, &QPushButton::clicked, this, [this] {
        if (OnSaveSession)
            OnSaveSession(*this);
    });
    connect(view, &QPushButton::clicked, this, [this] {
        if (OnView)
            OnView(*this);
    });
}

void TConvertDlg::BeginConvert() {
    SetConverting(true);
}

void TConvertDlg::EndConvert() {
    SetConverting(false);
}

void TConvertDlg::SetConverting(bool converting) {
    IsConverting = converting;
    // While converting, only Stop is enabled; when idle, Back, Close, Save Session and View are
    // enabled and Stop is disabled.
    for (const char* name : {"btnBack", "btnClose", "btnSaveConfig", "btnView"})
        findChild<QPushButton*>(name)->setEnabled(!converting);
    findChild<QPushButton*>("btnStop")->setEnabled(converting);
}

void TConvertDlg::StopClicked() {
    if (OnStop)
        OnStop(*this);
    // IsConverting is left unchanged until EndConvert runs. Close is enabled at once so the page
    // can be left without waiting for the run to finish.
    findChild<QPlainTextEdit*>("memOutput")->appendPlainText("Stopped");
    findChild<QPushButton*>("btnClose")->setEnabled(true);
}

// A running conversion is asked to stop first; an idle page asks whether to save the session.
bool TConvertDlg::CanCloseNow() {
    if (!isVisible())
        return true; // closed along with the page the user closed
    // During a run, only a Yes stops it and allows the close; any other answer keeps the page
    // open.
    if (IsConverting) {
        if (QMessageBox::question(this, "Zandolin", "Stop converting and close?") != QMessageBox::Yes)
            return false;
        StopClicked();
        return true;
    }
    // Without OnCanClose, an idle page always closes.
    return !OnCanClose || OnCanClose();
}

} // namespace zandolin
