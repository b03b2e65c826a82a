/*
 * Shows the column map as a grid with one row per source column: an include check, the source
 * name, a drop-down of destination fields, an editable format drop-down and a NULLIF text.
 * TTableFieldMapController fills the rows from the source's OriginColumns and the field choices
 * from TTableDestOptions, or from the source's own columns for a table still to be created. It
 * then maps rows automatically whenever the source or the destination changes. UpdateModel writes
 * the included rows as selected source columns and destination items in row order, and UpdateView
 * reads them back. A user's pick of a field in a row guesses that row's format from the source's
 * sample rows.
 */
#include "wizard/UFieldMapController.h"

#include "app/UConvertApp.h"
#include "base/UStrUtil.h"
#include "engine/UTableStruct.h"
#include "session/UColumnPairing.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/USourceOptions.h"
#include "session/UTableDestOptions.h"
#include "ui/UCellComboBox.h"
#include "wizard/UUIPackage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <set>

namespace zandolin {

namespace {

// No null text unless the user sets one: a source text "NULL" stays a text, a real NULL stays NULL.
constexpr const char* NullText = "";

// Null when the cell holds no widget, or a widget that is not a combo box.
QComboBox* CellCombo(const QTableWidget& grid, int row, int column) {
    return qobject_cast<QComboBox*>(grid.cellWidget(row, column));
}

// A cell without an item reads as empty text.
std::string ItemText(const QTableWidget& grid, int row, int column) {
    QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text().toStdString() : std::string();
}

} // namespace

TTableFieldMapView::TTableFieldMapView(QWidget& page, const std::vector<std::string>& formats,
                                       bool withNullIf)
    : Grid(FindControl<QTableWidget>(page, "grdFields")) {
    auto* all = FindControl<QPushButton>(page, "btnSelectAll");
    auto* none = FindControl<QPushButton>(page, "btnSelectNone");
    for (const std::string& format : formats)
        Formats << QString::fromStdString(format);
    Grid->setColumnCount(fcCount);
    Grid->setHorizontalHeaderLabels(
        {"Include", "Source Column", "Table Field", "Date/Number Format", "NULLIF"});
    Grid->setColumnWidth(fcInclude, 56);
    Grid->setColumnWidth(fcSource, 120);
    Grid->setColumnWidth(fcField, 120);
    // The format column shows only when formats are offered, and NULLIF only when the caller
    // allows it.
    Grid->setColumnHidden(fcFormat, Formats.isEmpty());
    Grid->setColumnHidden(fcNullIf, !withNullIf);
    Grid->setColumnWidth(fcFormat, 150);
    // The rightmost visible column stretches to fill the grid. Example: without NULLIF but with
    // formats, the format column stretches.
    const int lastShown = withNullIf ? fcNullIf : Formats.isEmpty() ? fcField : fcFormat;
    Grid->horizontalHeader()->setSectionResizeMode(lastShown, QHeaderView::Stretch);
    Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Only check states change here; a single DoChange follows the whole loop rather than one per
    // row.
    auto checkAll = [this](bool checked) {
        for (int row = 0; row < RowCount(); ++row)
            SetIncluded(row, checked);
    };
    QObject::connect(all, &QPushButton::clicked, all, [this, all, checkAll] {
        checkAll(true);
        DoChange(all);
    });
    QObject::connect(none, &QPushButton::clicked, none, [this, none, checkAll] {
        checkAll(false);
        DoChange(none);
    });
}

int TTableFieldMapView::RowCount() const {
    return Grid->rowCount();
}

void TTableFieldMapView::SetRowCount(int rows) {
    // Dropping to zero first discards all old items and cell widgets, so every row is rebuilt:
    // included, empty source, no field or format chosen, and NULLIF set to NullText.
    Grid->setRowCount(0);
    Grid->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        auto* include = new QTableWidgetItem;
        include->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        include->setCheckState(Qt::Checked);
        Grid->setItem(row, fcInclude, include);
        auto* source = new QTableWidgetItem;
        source->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Grid->setItem(row, fcSource, source);
        // Built on the grid's own cell. Object names number rows from 1, so row 0 is "cbbField1".
        auto* field = new TCellComboBox(*Grid, row, fcField);
        field->setObjectName(QString("cbbField%1").arg(row + 1));
        field->addItems(Fields);
        field->setCurrentIndex(-1);
        // activated fires only on a user's pick, not on SetDestField, so only user choices start a
        // format guess.
        QObject::connect(field, &QComboBox::activated, field, [this, row, field] {
            if (OnFieldChosen)
                OnFieldChosen(row, field->currentText().toStdString());
        });
        auto* format = new TCellComboBox(*Grid, row, fcFormat);
        format->setObjectName(QString("cbbFormat%1").arg(row + 1));
        format->setEditable(true);
        format->addItems(Formats);
        format->setCurrentIndex(-1);
        Grid->setItem(row, fcNullIf, new QTableWidgetItem(NullText));
    }
}

void TTableFieldMapView::SetSource(int row, const std::string& name) {
    // Expects the row built by SetRowCount, whose source item and combos exist.
    const QString column = QString::fromStdString(name);
    Grid->item(row, fcSource)->setText(column);
    // a screen reader names each drop-down by its row's column
    for (int cell : {fcField, fcFormat})
        Grid->cellWidget(row, cell)->setAccessibleName(Grid->horizontalHeaderItem(cell)->text() + " for " +
                                                       column);
}

std::string TTableFieldMapView::GetSource(int row) const {
    return ItemText(*Grid, row, fcSource);
}

void TTableFieldMapView::SetFieldChoices(const QStringList& fields) {
    // Fields is kept so rows built later get the same list. Each combo is refilled under a blocker
    // and ends with no field chosen, so earlier choices must be set again.
    Fields = fields;
    for (int row = 0; row < RowCount(); ++row) {
        QComboBox* combo = CellCombo(*Grid, row, fcField);
        QSignalBlocker silence(combo);
        combo->clear();
        combo->addItems(Fields);
        combo->setCurrentIndex(-1);
    }
}

std::string TTableFieldMapView::GetDestField(int row) const {
    return CellCombo(*Grid, row, fcField)->currentText().toStdString();
}

void TTableFieldMapView::SetDestField(int row, const std::string& name) {
    QComboBox* combo = CellCombo(*Grid, row, fcField);
    // findText gives -1 for an unknown or empty name, and index -1 clears the cell. That is how
    // MapAutomatically resets a row.
    combo->setCurrentIndex(combo->findText(QString::fromStdString(name), Qt::MatchExactly));
}

std::string TTableFieldMapView::GetFormat(int row) const {
    return CellCombo(*Grid, row, fcFormat)->currentText().toStdString();
}

void TTableFieldMapView::SetFormat(int row, const std::string& format) {
    // The format combo is editable, so any text is accepted, listed or not.
    CellCombo(*Grid, row, fcFormat)->setEditText(QString::fromStdString(format));
}

std::string TTableFieldMapView::GetNullText(int row) const {
    return ItemText(*Grid, row, fcNullIf);
}

void TTableFieldMapView::SetNullText(int row, const std::string& text) {
    Grid->item(row, fcNullIf)->setText(QString::fromStdString(text));
}

bool TTableFieldMapView::IsIncluded(int row) const {
    return Grid->item(row, fcInclude)->checkState() == Qt::Checked;
}

void TTableFieldMapView::SetIncluded(int row, bool included) {
    Grid->item(row, fcInclude)->setCheckState(included ? Qt::Checked : Qt::Unchecked);
}

bool TTableFieldMapView::Validate() {
    // Checks in turn: at least one included row, a field on every included row, and no field
    // shared by two included rows.
    std::vector<int> included;
    for (int row = 0; row < RowCount(); ++row)
        if (IsIncluded(row))
            included.push_back(row);
    if (included.empty())
        return Refuse(Grid, "please select table fields.");
    for (int row : included) {
        if (GetDestField(row).empty()) {
            Grid->setCurrentCell(row, fcField);
            return Refuse(Grid, QString("please config field #%1").arg(row + 1));
        }
    }
    // Example: rows 2 and 5 both mapped to NAME meet at i=1, j=4. Row 5's field cell is selected,
    // and the message names #5 against #2.
    for (int i : included)
        for (int j : included)
            if (i != j && GetDestField(i) == GetDestField(j)) {
                Grid->setCurrentCell(j, fcField);
                return Refuse(Grid, QString("field #%1 should not same as field #%2 please change it.\n"
                                            "Rows %2 and %1 both go into the table field \"%3\": choose "
                                            "another field for one of them, or clear its Include box.")
                                        .arg(j + 1)
                                        .arg(i + 1)
                                        .arg(QString::fromStdString(GetDestField(j))));
            }
    return true;
}

// --- controller ----------------------------------------------------------------------------------

TTableFieldMapController::TTableFieldMapController(TSourceOptions& source, TTableDestOptions& dest)
    : Source(source), Dest(dest) {}

void TTableFieldMapController::InitUI(QWidget& page) {
    // Formats come from the destination's date format matcher. NULLIF is offered only when a
    // process session factory exists and supports it.
    const TConvertSessionObjectFactory* factory = TConvertApp::ProcessSessionObjectFactory();
    View = std::make_unique<TTableFieldMapView>(page, Dest.GetDateFormatMatcher().LayoutChoices(),
                                                factory && factory->SupportsNullIf());
    FieldView().OnFieldChosen = [this](int row, const std::string& field) { GuessFormat(row, field); };
}

void TTableFieldMapController::FillSourceColumns() {
    TTableFieldMapView& view = FieldView();
    // One row per source column, in source order; rebuilding drops every choice in the grid.
    view.SetRowCount(Source.OriginColumns.Count());
    for (int row = 0; row < view.RowCount(); ++row)
        view.SetSource(row, Source.OriginColumns[row]);
}

// A table that does not exist yet is created from the source: its fields are the source's columns.
TStringList TTableFieldMapController::DestFieldNames() const {
    // No known fields together with a non-blank table name gives the source's columns; a blank
    // name gives the empty list.
    const TStringList& fields = Dest.GetTableFieldNames();
    if (fields.IsEmpty() && !Trim(Dest.GetTable()).empty())
        return Source.OriginColumns;
    return fields;
}

void TTableFieldMapController::FillDestFields() {
    QStringList fields;
    for (const std::string& field : DestFieldNames())
        fields << QString::fromStdString(field);
    FieldView().SetFieldChoices(fields);
}

void TTableFieldMapController::GuessFormat(int row, const std::string& field) {
    // The row also serves as the source column's index into the sample rows.
    FieldView().SetFormat(row, Dest.GetDateFormatMatcher().MatchColumn(field, row, Source.SampleRows));
}

// By name, then by the name with "." ":" "\" "/" made "_", then by position when both sides have
// as many columns.
void TTableFieldMapController::MapAutomatically() {
    TTableFieldMapView& view = FieldView();
    const TStringList fields = DestFieldNames();
    const int rows = view.RowCount();
    // Nothing is mapped with no fields, no rows, or fewer source columns than rows.
    if (fields.IsEmpty() || rows == 0 || Source.OriginColumns.Count() < rows)
        return;
    for (int row = 0; row < rows; ++row) {
        // Each row is reset first, so a row without a match ends cleared rather than keeping an
        // old choice.
        view.SetDestField(row, "");
        view.SetFormat(row, "");
        view.SetNullText(row, NullText);
        std::string name = Trim(view.GetSource(row));
        std::string field;
        // Example: source "a.b" with fields a_b and x matches through Underscored. Source c1, c2
        // with unmatched fields f1, f2 maps by position, c1 to f1 and c2 to f2.
        if (fields.Contains(name))
            field = name;
        else if (fields.Contains(Underscored(name)))
            field = Underscored(name);
        else if (fields.Count() == rows)
            field = fields[row];
        if (field.empty())
            continue;
        view.SetDestField(row, field);
        // The format is guessed only for rows that got a field.
        GuessFormat(row, field);
    }
}

void TTableFieldMapController::SourceChanged() {
    // Rows and field choices must both be filled before the automatic mapping runs.
    FillSourceColumns();
    FillDestFields();
    MapAutomatically();
}

void TTableFieldMapController::DestChanged() {
    // Same full rebuild as a source change, since new field choices invalidate every row's choice.
    FillSourceColumns();
    FillDestFields();
    MapAutomatically();
}

void TTableFieldMapController::UpdateModel() {
    TTableFieldMapView& view = FieldView();
    // The selection and the dest items are rebuilt together, so the k-th selected column pairs
    // with the k-th dest item. Excluded rows leave no trace.
    Source.MapColumns = true;
    Source.ClearColumnSelection();
    Dest.ClearDestItems();
    for (int row = 0; row < view.RowCount(); ++row) {
        if (!view.IsIncluded(row))
            continue;
        Source.AddSelectedColumn(row, view.GetSource(row));
        Dest.AddDestItem({view.GetDestField(row), view.GetFormat(row), view.GetNullText(row), false});
    }
}

void TTableFieldMapController::UpdateView() {
    ShowSilently([this] {
        TTableFieldMapView& view = FieldView();
        FillSourceColumns();
        FillDestFields();
        // With no saved selection every row is included and items are taken in order.
        const bool anySelection = Source.SelectedColumnCount() > 0;
        const bool fewerItems = Dest.GetDestItemCount() < view.RowCount();
        int k = 0;
        for (int row = 0; row < view.RowCount(); ++row) {
            if (anySelection && !Source.IsColumnSelected(row)) {
                view.SetIncluded(row, false);
                view.SetDestField(row, "");
                continue;
            }
            view.SetIncluded(row, true);
            // Items are taken by running count k when there are fewer items than rows or no
            // selection; otherwise by IndexOfSelectedColumn. Example: rows 0 and 2 of 3 selected
            // with two items gives row 0 item 0, row 1 unchecked, row 2 item 1.
            const int item = fewerItems || !anySelection ? k : Source.IndexOfSelectedColumn(row);
            // An out-of-range index leaves the row included but with no field, as FillDestFields
            // left it.
            if (item >= 0 && item < Dest.GetDestItemCount()) {
                view.SetDestField(row, Dest.GetFieldName(item));
                view.SetFormat(row, Dest.GetDateFormat(item));
                view.SetNullText(row, Dest.GetNullValue(item));
            }
            ++k;
        }
    });
}

// Every column of the key is a field written: one name, or several joined by "," (a field whose
// name holds a "," is one column), as the run reads the key.
bool TTableFieldMapController::IsValid() {
    // A blank key needs no columns.
    const std::string key = Trim(Dest.GetUpdateKey());
    if (key.empty())
        return true;
    TTableFieldMapView& view = FieldView();
    std::set<std::string> written;
    for (int row = 0; row < view.RowCount(); ++row)
        if (view.IsIncluded(row))
            written.insert(view.GetDestField(row));
    // The whole key is tried first as one field, so a field named "a,b" passes on its own.
    // Otherwise every non-blank trimmed part must be written. Example: "id, code" passes with id
    // and code included, and fails with only id.
    bool complete = written.count(key) > 0;
    if (!complete) {
        complete = true;
        for (const std::string& part : SplitText(key, ','))
            complete = complete && (Trim(part).empty() || written.count(Trim(part)) > 0);
    }
    if (complete)
        return true;
    // The failing key is shown in a message box over the grid's window, and false is returned.
    QMessageBox::information(view.Grid->window(), "Zandolin",
                             QString::fromStdString("Please check Update Key: " + key));
    return false;
}

} // namespace zandolin
