/*
 * Binds the batch source page. The root owns a schema-choice controller, which owns the source
 * schema controller and the table-list controller. The table list is refilled with every row
 * checked from the schema options' refreshed tables at four points: when a model arrives after the
 * page exists, when the page is built with a model present, when the schema changes, and on
 * UpdateView. The list controller then reads the checked names into SelectedItems or re-checks
 * rows from them. HasPage records whether Init has run, so FillItems waits until there is a view.
 */
#include "wizard/UNItemSourceControllers.h"

#include "base/UStringList.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/USchemaChoiceOptions.h"
#include "session/USourceItemsOptions.h"
#include "session/USourceSchemaOptions.h"
#include "ui/UQtText.h"
#include "wizard/UUIPackage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

namespace zandolin {

namespace {
// Grid column indexes: the mark in column 0 and the table name in column 1.
enum TItemColumn { icInclude, icName };
}

// Both buttons share one loop that captures this, so it reads the row count at click time, after
// any refill.
TSourceItemsView::TSourceItemsView(QWidget& page) : Grid(FindControl<QTableWidget>(page, "grdTableList")) {
    auto* all = FindControl<QPushButton>(page, "btnSelectAll");
    auto* none = FindControl<QPushButton>(page, "btnSelectNone");
    auto checkAll = [this](bool checked) {
        for (int row = 0; row < RowCount(); ++row)
            SetChecked(row, checked);
    };
    QObject::connect(all, &QPushButton::clicked, all, [checkAll] { checkAll(true); });
    QObject::connect(none, &QPushButton::clicked, none, [checkAll] { checkAll(false); });
}

// Setting the row count to zero first drops every old item, so no mark survives into the new list.
// Each row then gets a checkable, non-editable mark set to Checked and a read-only name. An empty
// list leaves an empty grid.
void TSourceItemsView::Fill(const TStringList& names) {
    Grid->setRowCount(0);
    Grid->setRowCount(names.Count());
    for (int row = 0; row < names.Count(); ++row) {
        auto* include = new QTableWidgetItem;
        include->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        include->setCheckState(Qt::Checked);
        Grid->setItem(row, icInclude, include);
        auto* name = new QTableWidgetItem(ToQString(names[row]));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Grid->setItem(row, icName, name);
    }
}

int TSourceItemsView::RowCount() const {
    return Grid->rowCount();
}

// Expects a row from 0 to RowCount()-1 on a grid that Fill has filled.
std::string TSourceItemsView::Name(int row) const {
    return Grid->item(row, icName)->text().toStdString();
}

bool TSourceItemsView::IsChecked(int row) const {
    return Grid->item(row, icInclude)->checkState() == Qt::Checked;
}

void TSourceItemsView::SetChecked(int row, bool checked) {
    Grid->item(row, icInclude)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Passes at the first checked row; with no rows, or none checked, the result of Refuse on the grid
// is returned.
bool TSourceItemsView::Validate() {
    for (int row = 0; row < RowCount(); ++row)
        if (IsChecked(row))
            return true;
    return Refuse(Grid, "Please select items.");
}

// --- controllers ---------------------------------------------------------------------------------

TSourceItemsOptions& TSourceItemsController::Options() const {
    return ModelAs<TSourceItemsOptions>(Model);
}

// The list is built fresh each time, so unchecked names drop out and the order follows the grid.
void TSourceItemsController::UpdateModel() {
    TStringList names;
    for (int row = 0; row < ItemsView().RowCount(); ++row)
        if (ItemsView().IsChecked(row))
            names.Add(ItemsView().Name(row));
    Options().SelectedItems = names;
}

// A row is checked exactly when its name is in SelectedItems. For example, saved {A, C} over rows
// A and B checks A, unchecks B, and ignores C.
void TSourceItemsController::UpdateView() {
    ShowSilently([this] {
        for (int row = 0; row < ItemsView().RowCount(); ++row)
            ItemsView().SetChecked(row, Options().SelectedItems.IndexOf(ItemsView().Name(row)) >= 0);
    });
}

// The schema child's change is handled here and not passed further up; it only refills the table
// list.
TSchemaChoiceController::TSchemaChoiceController()
    : Schema(std::make_unique<TSourceSchemaController>()), Items(std::make_unique<TSourceItemsController>()) {
    AddSubController(*Schema);
    AddSubController(*Items);
    Schema->OnChange = [this](QObject*) { SchemaChanged(); };
}

TSchemaChoiceController::~TSchemaChoiceController() = default;

TSchemaChoiceOptions& TSchemaChoiceController::Options() const {
    return ModelAs<TSchemaChoiceOptions>(Model);
}

// The base goes first so that Options() reads the new model; the list is refilled only once the
// page exists, because FillItems reaches the items view.
void TSchemaChoiceController::SetModel(TDataConvertModel* model) {
    TDataConvertController::SetModel(model);
    Schema->SetModel(&Options().GetSchemaOptions());
    Items->SetModel(&Options().GetItemsOptions());
    if (HasPage)
        FillItems();
}

// Schema->UpdateModel stores the schema the combo opens on, so that FillItems lists that schema's
// tables; without a model, the fill waits for SetModel.
void TSchemaChoiceController::InitUIForSubControllers(QWidget& page) {
    Schema->Init(page);
    Items->Init(page);
    HasPage = true;
    if (Model) {
        Schema->UpdateModel(); // the schema the page opens on
        FillItems();
    }
}

// A new schema discards the earlier choice: every table of it is checked.
void TSchemaChoiceController::SchemaChanged() {
    FillItems();
}

// RefreshTables reloads the schema options' Tables and Fill shows them all checked, so earlier
// marks are lost until the items controller's UpdateView reapplies SelectedItems.
void TSchemaChoiceController::FillItems() {
    TSourceSchemaOptions& schema = Options().GetSchemaOptions();
    schema.RefreshTables();
    Items->ItemsView().Fill(schema.Tables);
}

TNItemSourceSetController::TNItemSourceSetController()
    : ChoiceController(std::make_unique<TSchemaChoiceController>()) {
    AddSubController(*ChoiceController);
}

TNItemSourceSetController::~TNItemSourceSetController() = default;

TNItemSourceSetOptions& TNItemSourceSetController::SourceSet() const {
    return ModelAs<TNItemSourceSetOptions>(Model);
}

// The base goes first, then the choice controller gets the source set's choice options and hands
// its own children their parts.
void TNItemSourceSetController::SetModel(TDataConvertModel* model) {
    TDataConvertController::SetModel(model);
    ChoiceController->SetModel(&SourceSet().GetChoice());
}

} // namespace zandolin
