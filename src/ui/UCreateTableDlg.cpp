/*
 * Edits a TTableDesign through three grid models (columns, indexes, foreign keys) and creates the
 * table with a TTableCreator. Callers set the creator before filling, because it supplies the type
 * choices and the supported columns, and a dictionary to offer schemas; then they fill from column
 * names or a table's info and call ShowModal. A stacked widget switches between the form and the
 * SQL view, which gathers the design and has the creator build its statements. OK validates the
 * design, creates the table, shows the statements with the outcome, and leaves Result true only
 * when the table was created.
 */
#include "ui/UCreateTableDlg.h"

#include "base/UException.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "schema/UTableCreator.h"
#include "schema/UTableInfo.h"
#include "ui/UDesignGridModel.h"
#include "ui/UHelp.h"
#include "ui/UIcons.h"
#include "ui/UPickListDelegate.h"
#include "ui/UQtText.h"
#include "ui/USqlMessageForm.h"
#include "ui/UWaitCursor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace zandolin {

namespace {

// Each caption serves as both the button text and the text of a menu action.
const char* const ViewFormCaption = "View Form";
const char* const ViewSqlCaption = "View SQL";
// TPage values are the tab indexes in the order the constructor adds the tabs, and TView values
// are the stack indexes; the order of the tabs must match.
enum TPage { tpColumns, tpIndexes, tpForeignKeys };
enum TView { tvForm, tvSql };

QStringList ToQStringList(const TStringList& list) {
    QStringList items;
    for (const std::string& item : list)
        items << ToQString(item);
    return items;
}

// The buddy lets the label's mnemonic move focus to its field.
QLabel* NewBuddyLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

void ShowMessage(QWidget* parent, const std::string& message) {
    QMessageBox::warning(parent, "Zandolin", ToQString(message));
}

} // namespace

TCreateTableDlg::TCreateTableDlg(QWidget* parent)
    : QDialog(parent), SqlMessage(std::make_unique<TSqlMessageForm>(this)) {
    setObjectName("TCreateTableDlg");
    setWindowTitle("Create Table");
    resize(820, 480);

    pcTable = new QTabWidget(this);
    pcTable->setObjectName("pcTable");
    pcTable->addTab(NewColumnsPage(), "&Columns");
    pcTable->addTab(NewIndexesPage(), "In&dexes");
    pcTable->addTab(NewForeignKeysPage(), "&Foreign Keys");
    synSql = NewSqlViewer(this, "synSql");
    pnlViews = new QStackedWidget(this);
    pnlViews->setObjectName("pnlViews");
    // Inserted in enum order, so tvForm is index 0 and tvSql is index 1.
    pnlViews->insertWidget(tvForm, pcTable);
    pnlViews->insertWidget(tvSql, synSql);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewHeader());
    layout->addWidget(pnlViews, 1);
    layout->addWidget(NewButtons());
    // The header is created after the pages, so without this chain its fields would come last in
    // the tab order.
    setTabOrder(cbbSchema, edtTableName);
    setTabOrder(edtTableName, cbbFieldTypeMode);
    setTabOrder(cbbFieldTypeMode, pcTable);
    InstallHelpKey(this, "create_table.html");
}

TCreateTableDlg::~TCreateTableDlg() = default;

QWidget* TCreateTableDlg::NewHeader() {
    auto* header = new QWidget(this);
    cbbSchema = new QComboBox(header);
    cbbSchema->setObjectName("cbbSchema");
    cbbSchema->setMinimumWidth(140);
    edtTableName = new QLineEdit(header);
    edtTableName->setObjectName("edtTableName");
    edtTableName->setMinimumWidth(220);
    cbbFieldTypeMode = new QComboBox(header);
    cbbFieldTypeMode->setObjectName("cbbFieldTypeMode");
    cbbFieldTypeMode->setMinimumWidth(140);
    cbbFieldTypeMode->setToolTip("Auto Detect keeps each column's own type; a type given here is set on "
                                 "every column");
    // activated fires only on a user's choice; setCurrentIndex in AfterFill does not apply a mode.
    connect(cbbFieldTypeMode, &QComboBox::activated, this, &TCreateTableDlg::FieldTypeModeChanged);

    lblSchema = NewBuddyLabel(header, "lblSchema", "&Schema", cbbSchema);
    auto* layout = new QGridLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblSchema, 0, 0);
    layout->addWidget(cbbSchema, 0, 1);
    layout->addWidget(NewBuddyLabel(header, "lblTableName", "Table &Name", edtTableName), 0, 2);
    layout->addWidget(edtTableName, 0, 3);
    layout->addWidget(NewBuddyLabel(header, "lblFieldTypeMode", "Field &Type ", cbbFieldTypeMode), 0, 4);
    layout->addWidget(cbbFieldTypeMode, 0, 5);
    // The table name field takes any extra width.
    layout->setColumnStretch(3, 1);
    return header;
}

QTableView* TCreateTableDlg::NewGrid(QWidget* parent, const char* name, TDesignGridModel* model) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Rows are the font height plus 10 pixels, which leaves room for editors.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 10);
    return grid;
}

QToolButton* TCreateTableDlg::NewGridButton(QWidget* parent, const char* name, const char* hint,
                                            const char* icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(ThemeIcon(icon));
    // When the theme has no such icon, "list-add" shows "+" and any other icon shows "-".
    if (button->icon().isNull())
        button->setText(QString(icon) == "list-add" ? "+" : "-");
    button->setAutoRaise(true);
    // Collected so SetReadOnly can hide them all.
    EditButtons << button;
    return button;
}

QWidget* TCreateTableDlg::NewColumnsPage() {
    auto* page = new QWidget(this);
    ColumnModel = new TColumnGridModel(Design, this);
    grdColumns = NewGrid(page, "grdColumns", ColumnModel);
    // Kept as a member because SetTableCreator fills its items later.
    TypeDelegate = new TPickListDelegate(true, this);
    grdColumns->setItemDelegateForColumn(TColumnGridModel::gcType, TypeDelegate);
    grdColumns->setColumnWidth(TColumnGridModel::gcName, 170);
    grdColumns->setColumnWidth(TColumnGridModel::gcType, 140);
    grdColumns->setColumnWidth(TColumnGridModel::gcDefault, 130);
    for (int column : {TColumnGridModel::gcNotNull, TColumnGridModel::gcPrimaryKey})
        grdColumns->resizeColumnToContents(column);

    QToolButton* insert = NewGridButton(page, "btnInsertColumn", "Insert Column", "list-add");
    QToolButton* remove = NewGridButton(page, "btnDeleteColumn", "Delete Column", "list-remove");
    connect(insert, &QToolButton::clicked, this, [this] { InsertRow(grdColumns, ColumnModel); });
    connect(remove, &QToolButton::clicked, this,
            [this] { DeleteRow(grdColumns, ColumnModel, "Please select the COLUMN you want to delete."); });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(insert);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(grdColumns, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* TCreateTableDlg::NewIndexesPage() {
    auto* page = new QWidget(this);
    IndexModel = new TIndexGridModel(Design, this);
    grdIndexes = NewGrid(page, "grdIndexes", IndexModel);
    // Index kind is chosen from the two kinds of the design.
    auto* kinds = new TPickListDelegate(false, this);
    kinds->SetItems({ToQString(TTableDesign::UniqueKind), ToQString(TTableDesign::NonUniqueKind)});
    grdIndexes->setItemDelegateForColumn(TIndexGridModel::icKind, kinds);
    grdIndexes->setColumnWidth(TIndexGridModel::icName, 200);
    grdIndexes->setColumnWidth(TIndexGridModel::icColumns, 280);
    grdIndexes->setToolTip("Columns: the index's columns separated by commas");

    QToolButton* insert = NewGridButton(page, "btnInsertIndex", "Insert Column", "list-add");
    QToolButton* remove = NewGridButton(page, "btnDeleteIndex", "Delete Column", "list-remove");
    connect(insert, &QToolButton::clicked, this, [this] { InsertRow(grdIndexes, IndexModel); });
    connect(remove, &QToolButton::clicked, this,
            [this] { DeleteRow(grdIndexes, IndexModel, "Please select the INDEX you want to delete."); });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(insert);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(grdIndexes, 1);
    layout->addLayout(buttons);
    return page;
}

// Shown for a table's keys; a design of new columns has none and hides the page.
QWidget* TCreateTableDlg::NewForeignKeysPage() {
    auto* page = new QWidget(this);
    ForeignKeyModel = new TForeignKeyGridModel(Design, this);
    grdForeignKeys = NewGrid(page, "grdForeignKeys", ForeignKeyModel);
    // The foreign key grid is never editable, so it needs no buttons and no read-only switch.
    grdForeignKeys->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdForeignKeys->setColumnWidth(TForeignKeyGridModel::fcName, 160);
    grdForeignKeys->setColumnWidth(TForeignKeyGridModel::fcColumns, 140);
    grdForeignKeys->setColumnWidth(TForeignKeyGridModel::fcReferencedTable, 140);
    grdForeignKeys->setColumnWidth(TForeignKeyGridModel::fcReferencedColumns, 140);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(grdForeignKeys, 1);
    return page;
}

QWidget* TCreateTableDlg::NewButtons() {
    auto* panel = new QWidget(this);
    btnChangeView = new QToolButton(panel);
    btnChangeView->setObjectName("btnChangeView");
    // the caption names what a click on it shows, as the help says
    btnChangeView->setText(ViewSqlCaption);
    btnChangeView->setToolTip("Show the statements of the design, or the design again");
    btnChangeView->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(btnChangeView);
    menu->setObjectName("pmChangeView");
    // The menu actions pick a view outright, whatever view is showing now.
    QAction* viewSql = menu->addAction(ViewSqlCaption, this, &TCreateTableDlg::ShowSqlView);
    viewSql->setObjectName("actViewSql");
    QAction* viewForm = menu->addAction(ViewFormCaption, this, &TCreateTableDlg::ShowFormView);
    viewForm->setObjectName("actViewForm");
    btnChangeView->setMenu(menu);
    // The button's own part switches to the other view.
    connect(btnChangeView, &QToolButton::clicked, this,
            [this] { pnlViews->currentIndex() == tvForm ? ShowSqlView() : ShowFormView(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, panel);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName("btnOK");
    // Default button, so Enter triggers OK.
    ok->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    // Tied to clicked rather than the box's accepted signal: the dialog stays open until OkClicked
    // calls accept itself.
    connect(ok, &QPushButton::clicked, this, &TCreateTableDlg::OkClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        Result = false;
        reject();
    });

    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(btnChangeView);
    layout->addStretch();
    layout->addWidget(buttons);
    return panel;
}

// Only the column and index models are made read-only, since the foreign key grid is never
// editable.
void TCreateTableDlg::SetReadOnly() {
    ReadOnly = true;
    for (QToolButton* button : EditButtons)
        button->hide();
    ColumnModel->SetReadOnly(true);
    IndexModel->SetReadOnly(true);
    edtTableName->setReadOnly(true);
    cbbSchema->setEnabled(false);
    cbbFieldTypeMode->setEnabled(false);
}

void TCreateTableDlg::SetTableCreator(TTableCreator* creator) {
    TableCreator = creator;
    Design.SetTableCreator(creator);
    // The creator is dereferenced here, so it must not be null.
    TypeDelegate->SetItems(ToQStringList(creator->GetFieldTypeChoices()));
    grdColumns->setColumnHidden(TColumnGridModel::gcIdentity, !creator->SupportsAutoIncrement());
    grdColumns->setColumnHidden(TColumnGridModel::gcDefault, !creator->SupportsDefaultValue());
    grdColumns->setColumnHidden(TColumnGridModel::gcNotNull, !creator->SupportsNotNull());
    pcTable->setTabVisible(tpIndexes, creator->SupportsIndexes());
    // Auto Detect is always item 0, ahead of the creator's modes; AfterFill selects it.
    cbbFieldTypeMode->clear();
    cbbFieldTypeMode->addItem(ToQString(TTableDesign::AutoDetect));
    cbbFieldTypeMode->addItems(ToQStringList(creator->GetFieldTypeModes()));
}

void TCreateTableDlg::SetDictionary(TDBDictionary* dictionary) {
    cbbSchema->clear();
    // A null dictionary counts as no server database: schema label and box are hidden and the list
    // stays empty.
    const bool serverDatabase = dictionary && dictionary->IsServerDatabase();
    lblSchema->setVisible(serverDatabase);
    cbbSchema->setVisible(serverDatabase);
    if (!serverDatabase)
        return;
    cbbSchema->addItems(ToQStringList(*dictionary->GetSchemas()));
    // The dictionary's selected schema wins; otherwise its default schema is used.
    SetSchema(dictionary->SelectedSchema.empty() ? dictionary->GetDefaultSchema()
                                                 : dictionary->SelectedSchema);
}

void TCreateTableDlg::SetSchema(std::string_view name) {
    // An unknown name gives -1, which clears the choice, so currentText becomes empty.
    cbbSchema->setCurrentIndex(cbbSchema->findText(ToQString(name)));
}

std::string TCreateTableDlg::GetSchemaText() const {
    // A hidden box yields an empty schema; isVisibleTo checks against the dialog, so this works
    // before the dialog is shown.
    return cbbSchema->isVisibleTo(this) ? cbbSchema->currentText().toStdString() : std::string();
}

void TCreateTableDlg::SetTableName(std::string_view name) {
    // The creator cleans the name once it is set; before that, the name is shown as given.
    edtTableName->setText(ToQString(TableCreator ? TableCreator->CleanTableName(name) : std::string(name)));
}

std::string TCreateTableDlg::GetTableName() const {
    return edtTableName->text().toStdString();
}

void TCreateTableDlg::FillFromColumns() {
    // With no Columns list, the design is filled from an empty list.
    Design.FillFromColumns(Columns ? *Columns : TStringList());
    AfterFill();
}

void TCreateTableDlg::FillFromTableInfo(TTableInfo& info) {
    SetSchema(info.SchemaName);
    SetTableName(info.TableName);
    Design.FillFromTableInfo(info);
    AfterFill();
}

void TCreateTableDlg::AfterFill() {
    ColumnModel->Reload();
    IndexModel->Reload();
    ForeignKeyModel->Reload();
    // The Foreign Keys tab shows only when the design holds keys.
    pcTable->setTabVisible(tpForeignKeys, !Design.ForeignKeys.empty());
    cbbFieldTypeMode->setCurrentIndex(0);
    pcTable->setCurrentIndex(tpColumns);
}

void TCreateTableDlg::ShowModal() {
    // Always opens on the form, with the button caption reset to match.
    ShowFormView();
    exec();
}

void TCreateTableDlg::FieldTypeModeChanged(int) {
    Design.ApplyFieldTypeMode(cbbFieldTypeMode->currentText().toStdString());
    ColumnModel->Refresh();
}

void TCreateTableDlg::InsertRow(QTableView* grid, TDesignGridModel* model) {
    FinishEditing();
    // With no current cell, the row goes after the last row; in an empty grid that is row -1.
    const int selected = grid->currentIndex().isValid() ? grid->currentIndex().row() : model->rowCount() - 1;
    const int row = model->InsertRowAfter(selected);
    // A negative result means no row was inserted, so focus stays where it is.
    if (row >= 0)
        FocusCell(grid, row, 0);
}

void TCreateTableDlg::DeleteRow(QTableView* grid, TDesignGridModel* model, const char* noSelectionMessage) {
    FinishEditing();
    // An empty grid has nothing to delete and gives no message.
    if (model->rowCount() == 0)
        return;
    if (!grid->selectionModel()->hasSelection()) {
        ShowMessage(this, noSelectionMessage);
        return;
    }
    // Single selection, so the first selected index gives the row.
    model->DeleteRow(grid->selectionModel()->selectedIndexes().first().row());
}

void TCreateTableDlg::ShowSqlView() {
    FinishEditing();
    // Without a creator, only the view switches and the viewer keeps its old text.
    if (TableCreator) {
        // The gathered table info is kept in Gathered, so the object handed over by pointer
        // outlives this method.
        Gathered = Design.Gather(GetSchemaText(), GetTableName());
        TableCreator->SetTableInfo(Gathered.get());
        TableCreator->Build();
        synSql->setText(SqlViewerText(TableCreator->GetSqlText()));
    }
    btnChangeView->setText(ViewFormCaption);
    pnlViews->setCurrentIndex(tvSql);
}

void TCreateTableDlg::ShowFormView() {
    btnChangeView->setText(ViewSqlCaption);
    pnlViews->setCurrentIndex(tvForm);
}

// A cell still being edited hands its text to the design before the design is read.
void TCreateTableDlg::FinishEditing() {
    // Only the current cell of each editable grid can have an open editor.
    for (QTableView* grid : {grdColumns, grdIndexes}) {
        const QModelIndex cell = grid->currentIndex();
        if (QWidget* editor = cell.isValid() ? grid->indexWidget(cell) : nullptr)
            grid->itemDelegateForIndex(cell)->setModelData(editor, grid->model(), cell);
    }
}

void TCreateTableDlg::OkClicked() {
    // A read-only dialog only closes; nothing is validated or created.
    if (ReadOnly) {
        accept();
        return;
    }
    Result = false;
    FinishEditing();
    // On a problem, the faulty place gets focus, the message is shown and the dialog stays open.
    if (std::optional<TDesignProblem> problem = Design.Validate(GetTableName())) {
        ShowProblem(*problem);
        return;
    }
    std::string error;
    const bool created = CreateDesignedTable(error);
    // For example, "Table create failed." followed by a new line and the error text; any error
    // marks the message as an error.
    std::string message = created ? "Table created." : "Table create failed.";
    if (!error.empty())
        message += "\n" + error;
    SqlMessage->SetMessage(message, !error.empty());
    // The statements are shown on success too.
    SqlMessage->SetSql(TableCreator->GetSqlText());
    SqlMessage->exec();
    Result = created;
    // On failure, the dialog stays open so the design can be corrected.
    if (created)
        accept();
}

// A failing statement is reported with the statements instead of ending the dialog, so the design
// can be corrected. An index that fails leaves the table created.
bool TCreateTableDlg::CreateDesignedTable(std::string& error) {
    // The wait cursor lasts until the method returns.
    TWaitCursor wait;
    // Gathered again, since the design may have changed after the SQL view was last built.
    Gathered = Design.Gather(GetSchemaText(), GetTableName());
    TableCreator->SetTableInfo(Gathered.get());
    bool created = false;
    try {
        // If index creation throws, created stays true, so the message says the table was created,
        // adds the error and the dialog still accepts; only Exception is caught.
        created = TableCreator->CreateTableOnly();
        if (created)
            TableCreator->CreateIndexes();
    } catch (const Exception& e) {
        error = e.Message();
    }
    return created;
}

void TCreateTableDlg::ShowProblem(const TDesignProblem& problem) {
    // A table name problem only moves focus to the name field.
    switch (problem.Place) {
    case TDesignProblem::dpTableName:
        edtTableName->setFocus();
        break;
    case TDesignProblem::dpColumns: {
        pcTable->setCurrentIndex(tpColumns);
        // Refreshed first, so the grid shows the current design before the cell is focused.
        ColumnModel->Refresh();
        // A type problem points at the type column; any other points at the name column, and for
        // indexes a type problem points at the columns column.
        const int column =
            problem.Cell == TDesignProblem::dcType ? TColumnGridModel::gcType : TColumnGridModel::gcName;
        FocusCell(grdColumns, problem.Row, column);
        break;
    }
    case TDesignProblem::dpIndexes:
        pcTable->setCurrentIndex(tpIndexes);
        FocusCell(grdIndexes, problem.Row,
                  problem.Cell == TDesignProblem::dcType ? TIndexGridModel::icColumns
                                                         : TIndexGridModel::icName);
        break;
    }
    ShowMessage(this, problem.Message);
}

void TCreateTableDlg::FocusCell(QTableView* grid, int row, int column) {
    grid->setFocus();
    // A negative row focuses the grid without choosing a cell.
    if (row < 0)
        return;
    const QModelIndex cell = grid->model()->index(row, column);
    grid->setCurrentIndex(cell);
    grid->scrollTo(cell);
}

} // namespace zandolin
