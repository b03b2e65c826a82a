/*
 * Builds the destination pages of the conversion wizard: a schema combo box and a table view with
 * load type, update key and keep-not-null controls, each paired with a controller that copies
 * between those widgets and option objects. TTableDestController owns one schema and one table
 * sub-controller, hands each its part of the TTableDestOptions in SetModel, and relays their
 * changes. A schema change re-lists the table combo, while a table change first pushes the shown
 * schema into the options. Update key choices come from the target dictionary for an existing
 * table, or through the SourceKeys callback from the source for a name typed in.
 * T1ItemDestSetController wraps one TTableDestController and forwards source events to it.
 */
#include "wizard/UDestControllers.h"

#include "base/UException.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "schema/UTableInfo.h"
#include "session/UDestSchemaOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UDestTableOptions.h"
#include "session/USourceOptions.h"
#include "session/UTableDestOptions.h"
#include "session/UTableSourceOptions.h"
#include "ui/UQtText.h"
#include "ui/UWaitCursor.h"
#include "wizard/UUIPackage.h"
#include "wizard/UWizardTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

namespace zandolin {

// A missing factory and a factory without a dictionary both count as not logged on, so a caller
// gets either a usable reference or an exception.
TDBDictionary& DestDictionary() {
    TDBObjectFactory* factory = TDestOptions::SideFactory();
    if (!factory || !factory->GetDictionary())
        throw Exception("Please logon target database first.");
    return *factory->GetDictionary();
}

namespace {

// Only these two load types require a key, and Validate refuses them without one.
bool UsesUpdateKey(const QString& loadType) {
    return loadType == "Update" || loadType == "Upsert";
}

// Refresh finds rows by the key too; without one, by the table's primary key.
bool OffersUpdateKey(const QString& loadType) {
    return UsesUpdateKey(loadType) || loadType == "Refresh";
}

} // namespace

// Duplicates are dropped by exact text, so a key that is also an index or a column name appears
// once, at its first place. Example: primary key id and columns id, a, b give "id", "a", "b".
QStringList KeyChoices(const TTableInfo& info) {
    QStringList keys;
    const auto add = [&keys](const std::string& key) {
        const QString text = ToQString(key);
        if (!text.isEmpty() && !keys.contains(text))
            keys << text;
    };
    // Key columns are joined by "," with no spaces. A table without a primary key gives an empty
    // string, which add skips.
    std::string primary;
    for (const std::string& column : info.KeyColumns())
        primary += (primary.empty() ? "" : ",") + column;
    add(primary);
    // IndexKinds pairs an index name with its kind. Only UNIQUE entries are offered, and their
    // columns are looked up in IndexFields under the same name.
    for (int i = 0; i < info.IndexKinds.Count(); ++i)
        if (info.IndexKinds.ValueFromIndex(i) == "UNIQUE")
            add(info.IndexFields.Values(info.IndexKinds.Names(i)));
    for (int i = 0; i < info.FieldNames.Count(); ++i)
        add(info.FieldNames[i]);
    return keys;
}

// Tables comes from an optional lookup and may be null, which ListTables checks.
TDestSchemaView::TDestSchemaView(QWidget& page, TDBDictionary& dictionary)
    : Schema(FindControl<QComboBox>(page, "cbbDestSchema")),
      Tables(FindOptionalControl<QTableWidget>(page, "grdTableList")), Dictionary(dictionary) {
    auto* label = FindControl<QLabel>(page, "lblDestSchema");
    // Without a server database the label and combo are hidden, but the combo is still filled and
    // set to the dictionary's default, so Text(*Schema) keeps a value.
    if (!dictionary.IsServerDatabase()) {
        label->hide();
        Schema->hide();
    }
    Schema->addItems(ToQStrings(*dictionary.GetSchemas()));
    SelectText(*Schema, dictionary.GetDefaultSchema());
    // The list is filled before the change signal is connected, so this first fill raises no
    // change.
    ListTables();
    RegisterEvent(Schema, "OnChange");
    // A user's pick re-lists the schema's tables before DoChange, so listeners see the new list.
    QObject::connect(Schema, &QComboBox::currentIndexChanged, Schema, [this] {
        TWaitCursor wait;
        ListTables();
        DoChange(Schema);
    });
}

void TDestSchemaView::SelectSchema(const std::string& name) {
    // A name that is not listed falls back to the first schema only when it is non-empty; an empty
    // name leaves the selection as it was. Either way the table list is read again.
    if (!SelectText(*Schema, name) && !name.empty() && Schema->count() > 0)
        Schema->setCurrentIndex(0);
    ListTables();
}

void TDestSchemaView::ListTables() {
    if (!Tables)
        return;
    const QStringList names = ToQStrings(*Dictionary.GetPickableTables(Text(*Schema)));
    // Dropping to zero rows first discards every old item before the new count is set.
    Tables->setRowCount(0);
    Tables->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < names.size(); ++row)
        Tables->setItem(row, 0, new QTableWidgetItem(names[row]));
}

// Schema starts as the dictionary's default until SetSchema replaces it.
TDestTableView::TDestTableView(QWidget& page, TDBDictionary& dictionary)
    : Table(FindControl<QComboBox>(page, "cbbDestTable")),
      LoadType(FindControl<QComboBox>(page, "cbbLoadType")),
      UpdateKey(FindControl<QComboBox>(page, "cbbUpdateKey")),
      KeepNotNull(FindControl<QCheckBox>(page, "chkKeepNotNull")), Dictionary(dictionary),
      UpdateKeyLabel(FindControl<QLabel>(page, "lblUpdateKey")), Schema(dictionary.GetDefaultSchema()) {
    auto* newTable = FindControl<QToolButton>(page, "btnNewTable");
    auto* refresh = FindControl<QToolButton>(page, "btnRefreshTables");
    // The remembered text is empty here; clearing the index afterwards makes the page start with
    // no table chosen.
    RefreshTables();
    Table->setCurrentIndex(-1);
    for (QObject* control : {static_cast<QObject*>(newTable), static_cast<QObject*>(refresh)})
        RegisterEvent(control, "OnClick");
    for (QObject* control : {Table, LoadType, UpdateKey})
        RegisterEvent(control, "OnChange");
    QObject::connect(Table, &QComboBox::currentIndexChanged, Table, [this] { TableChanged(); });
    // A typed name of a table that does not exist yet is a table the run creates.
    if (QLineEdit* edit = Table->lineEdit())
        QObject::connect(edit, &QLineEdit::editingFinished, Table, [this] {
            // editingFinished also fires when nothing changed, and a listed pick has already
            // raised TableChanged through the index signal. Comparing against ChangedTable keeps
            // it to one change per name.
            if (Table->currentText() != ChangedTable)
                TableChanged();
        });
    QObject::connect(LoadType, &QComboBox::currentIndexChanged, LoadType, [this] {
        LoadTypeChanged();
        DoChange(LoadType);
    });
    // a key typed in (several columns joined by ",") counts as one chosen
    QObject::connect(UpdateKey, &QComboBox::currentTextChanged, UpdateKey, [this] { DoChange(UpdateKey); });
    QObject::connect(refresh, &QToolButton::clicked, refresh, [this] { RefreshTables(); });
    QObject::connect(newTable, &QToolButton::clicked, newTable, [this] { CreateTableClicked(); });
}

void TDestTableView::TableChanged() {
    // Recorded first, so the edit-finished handler knows this name has already been announced.
    ChangedTable = Table->currentText();
    ReloadUpdateKeys();
    DoChange(Table);
}

void TDestTableView::SetSchema(const std::string& schema) {
    // An unchanged schema returns early, so repeated UpdateView calls do not read the table list
    // again.
    if (schema == Schema)
        return;
    Schema = schema;
    RefreshTables();
}

void TDestTableView::RefreshTables() {
    // The chosen or typed text is kept across the clear. The blocker also covers SelectTable, so
    // the refill and the restore raise no change; SelectTable types the name back in if it is no
    // longer listed.
    const std::string remembered = Text(*Table);
    QSignalBlocker silence(Table);
    Table->clear();
    Table->addItems(ToQStrings(*Dictionary.GetPickableTables(Schema)));
    SelectTable(remembered);
}

// The new table is the one the list did not have before.
void TDestTableView::CreateTableClicked() {
    if (!OnCreateTable)
        return;
    // Names are copied before the dialog so that the new table can be found by difference after
    // the refresh.
    QStringList before;
    for (int i = 0; i < Table->count(); ++i)
        before << Table->itemText(i);
    if (!OnCreateTable())
        return;
    RefreshTables();
    // The first name not seen before is selected. If no name is new, the selection stays as
    // RefreshTables restored it.
    for (int i = 0; i < Table->count(); ++i) {
        if (!before.contains(Table->itemText(i))) {
            Table->setCurrentIndex(i);
            break;
        }
    }
    // Raised even when no new name was selected, so listeners read the table again after the
    // dialog.
    DoChange(Table);
}

void TDestTableView::SelectTable(const std::string& name) {
    // An unlisted name stays as typed text only on an editable combo; that marks a table the run
    // creates. ChangedTable and the keys are updated, but no change is raised.
    if (!SelectText(*Table, name) && Table->isEditable())
        Table->setEditText(ToQString(name));
    ChangedTable = Table->currentText();
    ReloadUpdateKeys();
}

void TDestTableView::SelectLoadType(const std::string& loadType) {
    SelectText(*LoadType, loadType);
    // Called directly, so the key's visibility follows the model even when the selection did not
    // move and no signal fired.
    LoadTypeChanged();
}

void TDestTableView::SelectUpdateKey(const std::string& key) {
    // A key that is not offered, such as columns typed in, is kept as edit text; an empty key
    // leaves the cleared selection.
    if (!SelectText(*UpdateKey, key) && !key.empty())
        UpdateKey->setEditText(QString::fromStdString(key));
}

// The table's keys, or for a table the run creates, the source's.
void TDestTableView::ReloadUpdateKeys() {
    // Blocked so that clearing and refilling raise no key change.
    QSignalBlocker silence(UpdateKey);
    UpdateKey->clear();
    const std::string table = Text(*Table);
    if (table.empty())
        return;
    // MatchFixedString compares without case, so a typed name that differs from a listed table
    // only in case counts as existing and reads that table's keys.
    const bool exists = Table->findText(ToQString(table), Qt::MatchFixedString) >= 0;
    if (exists)
        UpdateKey->addItems(KeyChoices(*Dictionary.GetTableInfo(Schema, table)));
    else if (SourceKeys)
        UpdateKey->addItems(SourceKeys());
    // No key is preselected; SelectUpdateKey or the user picks one.
    UpdateKey->setCurrentIndex(-1);
}

void TDestTableView::LoadTypeChanged() {
    // Refresh shows the key as well, but Validate does not require one for it.
    const bool visible = OffersUpdateKey(LoadType->currentText());
    UpdateKeyLabel->setVisible(visible);
    UpdateKey->setVisible(visible);
}

bool TDestTableView::Validate() {
    // Checks run in form order and stop at the first refusal, whose result is returned.
    if (Table->currentText().trimmed().isEmpty())
        return Refuse(Table, "select table name");
    if (LoadType->currentText().trimmed().isEmpty())
        return Refuse(LoadType, "select load type");
    // The key text is not trimmed, so only a truly empty key is refused.
    if (UsesUpdateKey(LoadType->currentText()) && UpdateKey->currentText().isEmpty())
        return Refuse(UpdateKey, "select update key\nUpdate and Upsert find the row to change by this key: "
                                 "choose the column that identifies a row.");
    return true;
}

// --- controllers ---------------------------------------------------------------------------------

TDestSchemaOptions& TDestSchemaController::Options() const {
    return ModelAs<TDestSchemaOptions>(Model);
}

TDestSchemaView& TDestSchemaController::SchemaView() const {
    return static_cast<TDestSchemaView&>(*View);
}

void TDestSchemaController::UpdateModel() {
    Options().DestSchema = Text(*SchemaView().Schema);
}

void TDestSchemaController::UpdateView() {
    // Selecting the schema also re-lists its tables.
    ShowSilently([this] { SchemaView().SelectSchema(Options().DestSchema); });
}

void TDestSchemaController::InitUI(QWidget& page) {
    // DestDictionary throws before logon, so the page cannot be built until the target is logged
    // on.
    View = std::make_unique<TDestSchemaView>(page, DestDictionary());
}

// Table sub-controller of TTableDestController. Its ClassName string is "TDestTableController",
// not the nested class name.
class TTableDestController::TTableController : public TDataConvertController {
public:
    const char* ClassName() const override { return "TDestTableController"; }
    TDestTableOptions& Options() const { return static_cast<TDestTableOptions&>(*Model); }
    TDestTableView& TableView() const { return static_cast<TDestTableView&>(*View); }
    void UpdateModel() override {
        Options().DestTable = Text(*TableView().Table);
        Options().LoadType = Text(*TableView().LoadType);
        Options().UpdateKey = Text(*TableView().UpdateKey);
        Options().KeepNotNull = TableView().KeepNotNull->isChecked();
    }
    void UpdateView() override {
        // Order matters: the schema decides which tables are listed, the table decides the key
        // choices, and the load type decides whether the key is shown.
        ShowSilently([this] {
            TableView().SetSchema(Options().DestSchema);
            TableView().SelectTable(Options().DestTable);
            TableView().SelectLoadType(Options().LoadType);
            TableView().SelectUpdateKey(Options().UpdateKey);
            TableView().KeepNotNull->setChecked(Options().KeepNotNull);
        });
    }

protected:
    void InitUI(QWidget& page) override { View = std::make_unique<TDestTableView>(page, DestDictionary()); }
};

TTableDestController::TTableDestController()
    : Schema(std::make_unique<TDestSchemaController>()), Table(std::make_unique<TTableController>()) {
    AddSubController(*Schema);
    AddSubController(*Table);
    // A schema change only re-lists tables; it is not passed on as a destination change.
    Schema->OnChange = [this](QObject*) { SchemaChanged(); };
    Table->OnChange = [this](QObject* sender) {
        // The structure is read in the schema the page shows, even before the schema was touched.
        Schema->UpdateModel();
        // Copies the schema page's value into the table options' schema before listeners read the
        // table.
        Options().SetSchema(Options().GetSchemaOptions().DestSchema);
        ViewChanged(sender);
    };
}

TTableDestController::~TTableDestController() = default;

TTableDestOptions& TTableDestController::Options() const {
    // A checked cast; the exception names the model's real class, or nil when there is no model.
    auto* options = dynamic_cast<TTableDestOptions*>(Model);
    if (!options)
        throw Exception("Cast Error: TDestOptions to TTableDestOptions, Real type: " +
                        (Model ? std::string(Model->ClassName()) : std::string("nil")));
    return *options;
}

void TTableDestController::SetModel(TDataConvertModel* model) {
    // The base stores the model first, so Options() can hand each sub-controller its part.
    TDataConvertController::SetModel(model);
    Schema->SetModel(&Options().GetSchemaOptions());
    Table->SetModel(&Options().GetTableOptions());
}

void TTableDestController::InitUIForSubControllers(QWidget& page) {
    Schema->Init(page);
    Table->Init(page);
    // The callbacks are set after Init because Init creates the view that holds them.
    Table->TableView().OnCreateTable = [this] { return CreateTable(); };
    Table->TableView().SourceKeys = [this] { return SourceKeyChoices(); };
}

// A table's key and unique columns; a query's columns.
QStringList TTableDestController::SourceKeyChoices() const {
    // Without a source no keys are offered.
    if (!Source)
        return {};
    TDBObjectFactory* factory = TSourceOptions::SideFactory();
    // A table source with the source dictionary available gets full key choices. Any other source,
    // such as a query, offers only its column names, one per choice.
    const auto* table = dynamic_cast<const TTableSourceOptions*>(Source);
    if (table && factory && factory->GetDictionary())
        return KeyChoices(*factory->GetDictionary()->GetTableInfo(table->GetSchema(), table->GetTable()));
    TTableInfo columns;
    columns.FieldNames = Source->OriginColumns;
    return KeyChoices(columns);
}

bool TTableDestController::CreateTable() {
    // The dialog returns whether a table was created, which CreateTableClicked uses to decide on
    // refreshing.
    if (!Source) // the source page comes first: without a source there is nothing to design from
        return false;
    return ShowCreateTableDialog(*Source, Table->TableView().GetSchema(), Source->ItemTitle);
}

void TTableDestController::SchemaChanged() {
    // Same cascade as a table change, minus the change event.
    Options().SetSchema(Options().GetSchemaOptions().DestSchema);
    Table->TableView().SetSchema(Options().GetSchema());
}

void TTableDestController::SourceChanged(TSourceOptions& source) {
    // Kept so that later key lookups and "New..." can use this source.
    Source = &source;
    // Only an existing table is chosen for the source; a new one is the user's to name.
    TDestTableView& view = Table->TableView();
    // The match is exact and case-sensitive. Example: a source titled ORDERS selects ORDERS when
    // listed; otherwise an empty name is selected.
    const bool exists = view.Table->findText(ToQString(source.ItemTitle), Qt::MatchExactly) >= 0;
    view.SelectTable(exists ? source.ItemTitle : std::string());
    // SelectTable raises no change, so one is raised here; an emptied selection raises none.
    if (exists)
        view.DoChange(view.Table);
}

T1ItemDestSetController::T1ItemDestSetController() : Dest(std::make_unique<TTableDestController>()) {
    AddSubController(*Dest);
    Dest->OnChange = [this](QObject* sender) { ViewChanged(sender); };
}

T1ItemDestSetController::~T1ItemDestSetController() = default;

void T1ItemDestSetController::SetModel(TDataConvertModel* model) {
    TDataConvertController::SetModel(model);
    // The static_cast takes the model to be a TDestSetOptions, whose dest options the inner
    // controller gets.
    Dest->SetModel(&static_cast<TDestSetOptions*>(model)->GetDestOptions());
}

} // namespace zandolin
