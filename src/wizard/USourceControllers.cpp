/*
 * Builds the views and controllers of the single-item source pages, and the sample grid. A table
 * source pairs a schema controller with a table controller: a schema change only reloads the table
 * list, while a table change updates the options and is passed up when a table name remains. A
 * query source passes every change of its SQL view straight up. T1ItemSourceSetController chooses
 * between the two by kind, refills the optional sample grid and forwards the change. Views that
 * read the database take the source side's dictionary and throw when there is none.
 */
#include "wizard/USourceControllers.h"

#include "base/UException.h"
#include "base/URttiUtil.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "session/UQuerySourceOptions.h"
#include "session/USourceQueryOptions.h"
#include "session/USourceSchemaOptions.h"
#include "session/USourceSetOptions.h"
#include "session/USourceTableOptions.h"
#include "session/UTableSourceOptions.h"
#include "ui/UQtText.h"
#include "wizard/UUIPackage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <Qsci/qsciscintilla.h>

namespace zandolin {

// Throws when there is no source factory or it has no dictionary, so a view that needs one fails
// while it is being built.
TDBDictionary& SourceDictionary() {
    TDBObjectFactory* factory = TSourceOptions::SideFactory();
    if (!factory || !factory->GetDictionary())
        throw Exception("Please logon source database first.");
    return *factory->GetDictionary();
}

// --- views -------------------------------------------------------------------------------------

TSourceSchemaView::TSourceSchemaView(QWidget& page, TDBDictionary& dictionary)
    : Schema(FindControl<QComboBox>(page, "cbbSourceSchema")),
      ShowViews(FindControl<QCheckBox>(page, "chkShowViews")) {
    // For a database that is not a server database, the schema row is hidden but still filled, so
    // UpdateModel reads it as usual.
    auto* label = FindControl<QLabel>(page, "lblSourceSchema");
    if (!dictionary.IsServerDatabase()) {
        label->hide();
        Schema->hide();
    }
    Schema->addItems(ToQStrings(*dictionary.GetSchemas()));
    // Opens on the dictionary's SelectedSchema, or on its default schema when none is selected.
    std::string first =
        dictionary.SelectedSchema.empty() ? dictionary.GetDefaultSchema() : dictionary.SelectedSchema;
    SelectText(*Schema, first);
    RegisterEvent(Schema, "OnChange");
    RegisterEvent(ShowViews, "OnClick");
    // currentIndexChanged also fires for selections made in code; the SelectText above runs before
    // this connect and so raises no change.
    QObject::connect(Schema, &QComboBox::currentIndexChanged, Schema, [this] { DoChange(Schema); });
    QObject::connect(ShowViews, &QCheckBox::clicked, ShowViews, [this] { DoChange(ShowViews); });
}

// An empty name keeps the current selection; an unknown name is reported through Refuse, whose
// result is ignored here.
void TSourceSchemaView::SelectSchema(const std::string& name) {
    if (name.empty())
        return;
    if (!SelectText(*Schema, name))
        Refuse(Schema, QString("Source DB Schema: \"%1\" not exists.").arg(QString::fromStdString(name)));
}

// A choice is required only when the list has entries; a database without schemas passes with
// empty text.
bool TSourceSchemaView::Validate() {
    if (Schema->count() > 0 && Schema->currentText().isEmpty())
        return Refuse(Schema, "choice or input schema name");
    return true;
}

TSourceTableView::TSourceTableView(QWidget& page, TDBDictionary& dictionary)
    : Table(FindControl<QComboBox>(page, "cbbSourceTable")), Dictionary(dictionary) {
    FindControl<QLabel>(page, "lblSourceTable");
    // Uses the same schema rule as the schema view, then clears the selection so that the user
    // picks a table.
    Schema = dictionary.SelectedSchema.empty() ? dictionary.GetDefaultSchema() : dictionary.SelectedSchema;
    ReloadTables();
    Table->setCurrentIndex(-1);
    RegisterEvent(Table, "OnChange");
    QObject::connect(Table, &QComboBox::currentIndexChanged, Table, [this] { DoChange(Table); });
}

// Reloads only when the schema or the views choice actually differs, so repeated calls keep both
// the list and its selection.
void TSourceTableView::SetSchema(const std::string& schema, bool showViews) {
    if (schema == Schema && showViews == ShowViews)
        return;
    Schema = schema;
    ShowViews = showViews;
    ReloadTables();
}

// Keeps the selected text across the reload and restores it if the new list contains it. The
// blocker lasts to the end, so neither clear, addItems nor SelectText reaches DoChange.
void TSourceTableView::ReloadTables() {
    const std::string remembered = Text(*Table);
    QSignalBlocker silence(Table);
    Table->clear();
    Table->addItems(ToQStrings(*Dictionary.GetTables(Schema)));
    if (ShowViews)
        Table->addItems(ToQStrings(*Dictionary.GetViews(Schema)));
    SelectText(*Table, remembered);
}

void TSourceTableView::SelectTable(const std::string& name) {
    if (!SelectText(*Table, name))
        Refuse(Table, QString("Source DB Table: \"%1\" not exists.").arg(QString::fromStdString(name)));
}

bool TSourceTableView::Validate() {
    if (Table->currentText().isEmpty())
        return Refuse(Table, "choice or input table name\nChoose a table of the source database from the "
                             "list, or type its name.");
    return true;
}

// The Get Fields button is optional; when the page has one, its click is reported as a change sent
// by that button.
TSourceQueryView::TSourceQueryView(QWidget& page) : Sql(FindControl<QsciScintilla>(page, "edtSql")) {
    if (auto* showData = FindOptionalControl<QPushButton>(page, "btnGetFields"))
        QObject::connect(showData, &QPushButton::clicked, showData, [this, showData] { DoChange(showData); });
}

bool TSourceQueryView::Validate() {
    if (Sql->text().trimmed().isEmpty())
        return Refuse(Sql, "Please input query.");
    return true;
}

// --- sample grid -------------------------------------------------------------------------------

namespace {

constexpr int MaxFittedWidth = 200;

// Widens a column to its text, up to a limit; a column already wider is brought back to the limit.
void FitColumn(QTableWidget& grid, int column, const QString& text) {
    // With the limit of 200: a column 40 wide whose text is 100 pixels wide grows to 112; text 300
    // wide stops at 200; a column already 250 wide is cut to 200 whatever its text.
    const int wanted = grid.fontMetrics().horizontalAdvance(text) + 12;
    const int width = grid.columnWidth(column);
    if (width > MaxFittedWidth)
        grid.setColumnWidth(column, MaxFittedWidth);
    else if (wanted > width)
        grid.setColumnWidth(column, std::min(wanted, MaxFittedWidth));
}

} // namespace

// Column 0 numbers the rows from 1, and the source columns follow; each starts 40 wide and is then
// fitted to its header and its cells. A sample row shorter than the column list leaves its last
// cells empty, and extra values are dropped.
void FillSampleGrid(QTableWidget& grid, const TSourceOptions& source) {
    const int columns = source.OriginColumns.Count();
    const int rows = static_cast<int>(source.SampleRows.size());
    grid.clear();
    grid.setColumnCount(columns + 1);
    grid.setRowCount(rows);
    QStringList headers{""};
    headers << ToQStrings(source.OriginColumns);
    grid.setHorizontalHeaderLabels(headers);
    grid.setColumnWidth(0, 30);
    for (int c = 1; c <= columns; ++c) {
        grid.setColumnWidth(c, 40);
        FitColumn(grid, c, headers[c]);
    }
    for (int r = 0; r < rows; ++r) {
        grid.setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        const auto& sample = source.SampleRows[r];
        for (int c = 0; c < columns && c < static_cast<int>(sample.size()); ++c) {
            QString text = QString::fromStdString(sample[c]);
            grid.setItem(r, c + 1, new QTableWidgetItem(text));
            FitColumn(grid, c + 1, text);
        }
    }
}

// --- table source --------------------------------------------------------------------------------

TSourceSchemaOptions& TSourceSchemaController::Options() const {
    return ModelAs<TSourceSchemaOptions>(Model);
}

TSourceSchemaView& TSourceSchemaController::SchemaView() const {
    return static_cast<TSourceSchemaView&>(*View);
}

void TSourceSchemaController::UpdateModel() {
    Options().SourceSchema = Text(*SchemaView().Schema);
    Options().ShowViews = SchemaView().ShowViews->isChecked();
}

void TSourceSchemaController::UpdateView() {
    ShowSilently([this] {
        SchemaView().SelectSchema(Options().SourceSchema);
        SchemaView().ShowViews->setChecked(Options().ShowViews);
    });
}

// The view is built against the source dictionary, so Init throws when the source side has none.
void TSourceSchemaController::InitUI(QWidget& page) {
    View = std::make_unique<TSourceSchemaView>(page, SourceDictionary());
}

// The table part of a table source; it keeps the view's table text and its current views choice in
// the table options.
class TTableSourceController::TTableController : public TDataConvertController {
public:
    const char* ClassName() const override { return "TSourceTableController"; }
    TSourceTableOptions& Options() const { return ModelAs<TSourceTableOptions>(Model); }
    TSourceTableView& TableView() const { return static_cast<TSourceTableView&>(*View); }
    void UpdateModel() override {
        Options().SourceTable = Text(*TableView().Table);
        Options().ShowViews = TableView().ShowingViews();
    }
    void UpdateView() override {
        ShowSilently([this] {
            // SetSchema runs before SelectTable, so the name is looked up in the list of the
            // stored schema.
            TableView().SetSchema(Options().SourceSchema, Options().ShowViews);
            TableView().SelectTable(Options().SourceTable);
        });
    }

protected:
    void InitUI(QWidget& page) override {
        View = std::make_unique<TSourceTableView>(page, SourceDictionary());
    }
};

// The schema's change is handled locally; only the table's change can reach this controller's own
// OnChange.
TTableSourceController::TTableSourceController()
    : Schema(std::make_unique<TSourceSchemaController>()), Table(std::make_unique<TTableController>()) {
    AddSubController(*Schema);
    AddSubController(*Table);
    Schema->OnChange = [this](QObject*) { SchemaChanged(); };
    Table->OnChange = [this](QObject* sender) { TableChanged(sender); };
}

TTableSourceController::~TTableSourceController() = default;

TSourceOptions& TTableSourceController::SourceOptions() const {
    return ModelAs<TTableSourceOptions>(Model);
}

// Both the base and the children read the same TTableSourceOptions; each child gets its own part
// of it.
void TTableSourceController::SetModel(TDataConvertModel* model) {
    auto& options = ModelAs<TTableSourceOptions>(model);
    TDataConvertController::SetModel(model);
    Schema->SetModel(&options.GetSchemaOptions());
    Table->SetModel(&options.GetTableOptions());
}

void TTableSourceController::InitUIForSubControllers(QWidget& page) {
    Schema->Init(page);
    Table->Init(page);
}

// The table list follows the schema and the views choice; nothing further up hears of it.
void TTableSourceController::SchemaChanged() {
    // Stores the new schema and views choice and reloads the list; the view's reload keeps the
    // chosen table if the new list still has it.
    auto& options = static_cast<TTableSourceOptions&>(SourceOptions());
    options.SetSchema(options.GetSchemaOptions().SourceSchema);
    options.SetShowViews(options.GetSchemaOptions().ShowViews);
    Table->TableView().SetSchema(options.GetSchema(), options.GetSchemaOptions().ShowViews);
}

// Reads the schema as shown first, so the options hold the schema the table list came from, then
// the trimmed table name. A blank name stops here, so only a real table name is passed up.
void TTableSourceController::TableChanged(QObject* sender) {
    auto& options = static_cast<TTableSourceOptions&>(SourceOptions());
    Schema->UpdateModel();
    options.SetSchema(options.GetSchemaOptions().SourceSchema);
    options.SetItemName(Trim(options.GetTableOptions().SourceTable));
    if (options.GetTable().empty())
        return;
    Changed(sender);
}

// --- query source --------------------------------------------------------------------------------

class TQuerySourceController::TQueryController : public TDataConvertController {
public:
    const char* ClassName() const override { return "TSourceQueryController"; }
    TSourceQueryOptions& Options() const { return ModelAs<TSourceQueryOptions>(Model); }
    TSourceQueryView& QueryView() const { return static_cast<TSourceQueryView&>(*View); }
    void UpdateModel() override { Options().Sql = QueryView().Sql->text().toStdString(); }
    void UpdateView() override { QueryView().Sql->setText(QString::fromStdString(Options().Sql)); }

protected:
    void InitUI(QWidget& page) override { View = std::make_unique<TSourceQueryView>(page); }
};

TQuerySourceController::TQuerySourceController() : Query(std::make_unique<TQueryController>()) {
    AddSubController(*Query);
    // Every change of the query view, such as a Get Fields click, goes straight up.
    Query->OnChange = [this](QObject* sender) { Changed(sender); };
}

TQuerySourceController::~TQuerySourceController() = default;

TSourceOptions& TQuerySourceController::SourceOptions() const {
    return ModelAs<TQuerySourceOptions>(Model);
}

void TQuerySourceController::SetModel(TDataConvertModel* model) {
    auto& options = ModelAs<TQuerySourceOptions>(model);
    TDataConvertController::SetModel(model);
    Query->SetModel(&options.GetQueryOptions());
}

void TQuerySourceController::InitUIForSubControllers(QWidget& page) {
    Query->Init(page);
}

// --- source set ----------------------------------------------------------------------------------

T1ItemSourceSetController::T1ItemSourceSetController(const std::string& kind) {
    // kind must be "Table" or "Query"; any other kind throws before any child is registered.
    if (kind == "Table")
        Source = std::make_unique<TTableSourceController>();
    else if (kind == "Query")
        Source = std::make_unique<TQuerySourceController>();
    else
        throw Exception("Error ItemType/DlgType: " + kind + "/Source");
    AddSubController(*Source);
    Source->OnChange = [this](QObject* sender) { SourceChanged(sender); };
}

T1ItemSourceSetController::~T1ItemSourceSetController() = default;

TSourceSetOptions& T1ItemSourceSetController::SourceSet() const {
    return ModelAs<TSourceSetOptions>(Model);
}

void T1ItemSourceSetController::SetModel(TDataConvertModel* model) {
    TDataConvertController::SetModel(model);
    Source->SetModel(&SourceSet().GetSourceOptions());
}

// The sample grid is optional; on pages without grdData, Grid stays null and the fills are
// skipped.
void T1ItemSourceSetController::InitUIForSubControllers(QWidget& page) {
    Source->Init(page);
    Grid = FindOptionalControl<QTableWidget>(page, "grdData");
}

void T1ItemSourceSetController::UpdateView() {
    if (Grid)
        FillSampleGrid(*Grid, SourceSet().GetSourceOptions());
}

// Refills the grid from the source options' current samples, then passes the change up through
// ViewChanged.
void T1ItemSourceSetController::SourceChanged(QObject* sender) {
    if (Grid)
        FillSampleGrid(*Grid, SourceSet().GetSourceOptions());
    ViewChanged(sender);
}

} // namespace zandolin
