/*
 * Runs the batch item-map page. TItemMapView binds the page's table view to a TItemMapModel and to
 * the select buttons. TNToNItemMapController keeps that model in step with the N-to-N map options.
 * The destination choices are the destination schema's existing tables followed by "To Be
 * Created". Column maps are stored per source name in FieldsMaps and produced by one lazily made
 * TFieldsMapper. That mapper works on shared options, so SelectPair must point them at a row
 * first. Source, destination and run changes rebuild the rows; MapDefaults then fills maps, and
 * UpdateModel writes the rows back.
 */
#include "wizard/UItemMapController.h"

#include "base/UStrUtil.h"
#include "db/UDBObjectFactory.h"
#include "schema/UTableCreator.h"
#include "session/UDestOptions.h"
#include "session/UItemMapItem.h"
#include "session/UNItemDestSetOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/UNToNItemMapOptions.h"
#include "session/USchemaChoiceOptions.h"
#include "session/USchemaContainOptions.h"
#include "session/USourceSetChoiceOptions.h"
#include "session/UTableDestOptions.h"
#include "session/UTableItemMapDestColumnOptions.h"
#include "ui/UQtText.h"
#include "wizard/UFieldsMapper.h"
#include "wizard/UItemMapModel.h"
#include "wizard/UUIPackage.h"
#include "wizard/UWizardTools.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

namespace zandolin {

namespace {

// Built once from ToBeCreated. IsToBeCreated compares case-insensitively, so a stored "to be
// created" also counts.
const QString ToBeCreatedText = ToQString(ToBeCreated);

bool IsToBeCreated(const QString& dest) {
    return dest.compare(ToBeCreatedText, Qt::CaseInsensitive) == 0;
}

} // namespace

// --- view ----------------------------------------------------------------------------------------

TItemMapView::TItemMapView(QWidget& page)
    : Grid(FindControl<QTableView>(page, "grdTables")), Model(std::make_unique<TItemMapModel>()) {
    auto* all = FindControl<QPushButton>(page, "btnSelectAll");
    auto* none = FindControl<QPushButton>(page, "btnSelectNone");
    Grid->setModel(Model.get());
    // The grid becomes the delegate's Qt parent and deletes it.
    Grid->setItemDelegateForColumn(TItemMapModel::imDest, new TItemChoiceDelegate(Grid));
    // Lets the destination combo open on any edit trigger, not only on a double click.
    Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    QHeaderView* header = Grid->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(TItemMapModel::imSource, QHeaderView::Stretch);
    header->setSectionResizeMode(TItemMapModel::imDest, QHeaderView::Stretch);
    Grid->setColumnWidth(TItemMapModel::imInclude, 60);
    Grid->setColumnWidth(TItemMapModel::imFields, 56);
    auto checkAll = [this](bool include) {
        for (int row = 0; row < Model->rowCount(); ++row)
            Model->SetIncluded(row, include);
    };
    // The button is the context object, so each connection ends when its button is destroyed.
    QObject::connect(all, &QPushButton::clicked, all, [checkAll] { checkAll(true); });
    QObject::connect(none, &QPushButton::clicked, none, [checkAll] { checkAll(false); });
}

TItemMapView::~TItemMapView() {
    // The model is detached first because Model is destroyed with this object while the grid may
    // live on.
    if (Grid)
        Grid->setModel(nullptr);
}

// At least one included row is required.
bool TItemMapView::Validate() {
    for (const TItemMapRow& row : Model->Rows())
        if (row.Include)
            return true;
    return Refuse(Grid, "please select items");
}

bool TItemMapView::RefuseRow(int row, const QString& message) {
    Grid->selectRow(row);
    return Refuse(Grid, message);
}

// --- controller ----------------------------------------------------------------------------------

TNToNItemMapController::TNToNItemMapController() = default;
TNToNItemMapController::~TNToNItemMapController() = default;

TNToNItemMapOptions& TNToNItemMapController::Options() const {
    return ModelAs<TNToNItemMapOptions>(Model);
}

TNItemSourceSetOptions& TNToNItemMapController::SourceSet() const {
    return *TRttiUtil::Cast<TNItemSourceSetOptions>(Options().GetSourceSet());
}

TNItemDestSetOptions& TNToNItemMapController::DestSet() const {
    return *TRttiUtil::Cast<TNItemDestSetOptions>(Options().GetDestSet());
}

TTableItemMapDestColumnOptions& TNToNItemMapController::DestColumns() const {
    return *TRttiUtil::Cast<TTableItemMapDestColumnOptions>(&Options().GetDestColumns());
}

void TNToNItemMapController::InitUI(QWidget& page) {
    Page = &page;
    View = std::make_unique<TItemMapView>(page);
    // Refreshed before the existing tables are read, so the choices match the destination's
    // current schema.
    DestSet().GetContainer().Refresh();
    SetChoices(TRttiUtil::Cast<TSchemaContainOptions>(&DestSet().GetContainer())->GetExistingTables());
    TItemMapView& view = MapView();
    // The "..." cell acts as a button that opens the column map editor of its row.
    QObject::connect(view.Grid, &QTableView::clicked, view.Grid, [this](const QModelIndex& index) {
        if (index.column() == TItemMapModel::imFields)
            EditFields(index.row());
    });
    // A double click on a source table shows its rows.
    QObject::connect(view.Grid, &QTableView::doubleClicked, view.Grid, [this](const QModelIndex& index) {
        if (index.column() == TItemMapModel::imSource)
            ShowSourceTableData(MapView().Grid->window(),
                                TRttiUtil::Cast<TSchemaChoiceOptions>(&SourceSet().GetChoice())
                                    ->GetSchemaOptions()
                                    .SourceSchema,
                                MapView().Model->Row(index.row()).Source.toStdString());
    });
    // A newly chosen destination replaces that row's column map, even if one is stored, and leaves
    // other rows' maps alone.
    QObject::connect(view.Model.get(), &TItemMapModel::DestChosen, view.Grid,
                     [this](int row) { MapDefaults([row](int r) { return r == row; }); });
}

void TNToNItemMapController::SetChoices(const TStringList& tables) {
    QStringList choices = ToQStrings(tables);
    // "To Be Created" is always the last choice.
    choices << ToBeCreatedText;
    MapView().Model->SetChoices(choices);
}

// The table of the source's name, else one of the name a run or the designer gives a table made of
// it ("Order Lines" -> "Order_Lines"), so that the run does not create a second table.
QString TNToNItemMapController::PairFor(const QString& source) const {
    const QStringList& choices = MapView().Model->Choices();
    const std::string name = source.toStdString();
    // Candidates are checked in order: the source name, the container's MakeDestName, then the
    // destination type's cleaned table name when a destination factory exists. The first candidate
    // that is a choice wins.
    QStringList names{source, ToQString(DestSet().GetContainer().MakeDestName(name))};
    if (TDBObjectFactory* dest = TDestOptions::SideFactory())
        names << ToQString(TDBObjectFactory::CreateTableCreator(dest->GetDBType())->CleanTableName(name));
    for (const QString& candidate : names)
        if (choices.contains(candidate) && !IsToBeCreated(candidate))
            return candidate;
    return ToBeCreatedText;
}

bool TNToNItemMapController::HasExistingDest(int row) const {
    const QString& dest = MapView().Model->Row(row).Dest;
    // A blank destination and the placeholder both count as having no existing table.
    return !dest.trimmed().isEmpty() && !IsToBeCreated(dest);
}

void TNToNItemMapController::UpdateModel() {
    TItemMapItems items;
    for (const TItemMapRow& row : MapView().Model->Rows())
        items.push_back({row.Include, row.Source.toStdString(), row.Dest.toStdString()});
    // The options' items are replaced wholesale by the rows, in grid order.
    Options().GetItems() = std::move(items);
}

// A stored "To Be Created" shows the table of the source's name once the destination has one; a
// stored table the destination no longer has shows "To Be Created".
void TNToNItemMapController::UpdateView() {
    std::vector<TItemMapRow> rows;
    const QStringList& choices = MapView().Model->Choices();
    for (const TItemMapItem& item : Options().GetItems()) {
        const QString source = ToQString(item.SourceName);
        const QString dest = ToQString(item.DestName);
        const bool shown = !IsToBeCreated(dest) && choices.contains(dest);
        rows.push_back({item.Include, source, shown ? dest : PairFor(source)});
    }
    MapView().Model->SetRows(std::move(rows));
    // Nothing is replaced here, so maps loaded with the session stay; only pairs without a stored
    // map get one.
    MapDefaults([](int) { return false; });
}

// Tables chosen before keep their pairs and column maps, so Back and Next lose nothing.
void TNToNItemMapController::SourceChanged() {
    // A copy is kept because SetRows replaces the rows it is searched in.
    const std::vector<TItemMapRow> before = MapView().Model->Rows();
    std::vector<TItemMapRow> rows;
    std::vector<bool> isNew;
    for (const std::string& name : SourceSet().GetChoice().GetItems()) {
        const QString source = ToQString(name);
        // Rows are matched by exact source name; rows for tables no longer chosen are dropped.
        auto kept = std::find_if(before.begin(), before.end(),
                                 [&source](const TItemMapRow& row) { return row.Source == source; });
        isNew.push_back(kept == before.end());
        // A new table starts included and paired by PairFor.
        rows.push_back(kept != before.end() ? *kept : TItemMapRow{true, source, PairFor(source)});
    }
    MapView().Model->SetRows(std::move(rows));
    // isNew follows row order because the rows were built in the same loop. New rows get a fresh
    // map even when one is stored under that name.
    MapDefaults([&isNew](int row) { return isNew[row]; });
    // Writes the rebuilt rows back, so the options match the grid right away.
    UpdateModel();
}

void TNToNItemMapController::DestChanged() {
    // After a destination change, every row is included again and re-paired, and every existing
    // pair's map is replaced.
    SetChoices(TRttiUtil::Cast<TSchemaContainOptions>(&DestSet().GetContainer())->GetExistingTables());
    TItemMapModel& model = *MapView().Model;
    for (int row = 0; row < model.rowCount(); ++row) {
        model.SetIncluded(row, true);
        model.SetDest(row, PairFor(model.Row(row).Source));
    }
    MapDefaults([](int) { return true; });
    UpdateModel();
}

void TNToNItemMapController::ConvertFinished() {
    TDestSetContainOptions& container = DestSet().GetContainer();
    // Refreshed so that tables created by the run appear among the choices.
    container.Refresh();
    SetChoices(TRttiUtil::Cast<TSchemaContainOptions>(&container)->GetExistingTables());
    TItemMapModel& model = *MapView().Model;
    for (int row = 0; row < model.rowCount(); ++row) {
        const TItemMapRow& item = model.Row(row);
        // Only included rows still on "To Be Created" are renamed.
        if (!item.Include || !IsToBeCreated(item.Dest))
            continue;
        // Only the name MakeDestName gives is checked; if it is not among the choices, the row
        // stays "To Be Created".
        const QString created = ToQString(container.MakeDestName(item.Source.toStdString()));
        if (model.Choices().contains(created))
            model.SetDest(row, created);
    }
    UpdateModel();
}

void TNToNItemMapController::SelectPair(int row) {
    const TItemMapRow& item = MapView().Model->Row(row);
    TNItemSourceSetOptions& sourceSet = SourceSet();
    // An unknown source name throws rather than mapping against the wrong table.
    const int index = sourceSet.IndexOfItem(item.Source.toStdString());
    if (index < 0)
        throw Exception("Source DB Table: \"" + item.Source.toStdString() + "\" not exists.");
    sourceSet.SelectItem(index);
    // The destination side is pointed at the single table named in the row.
    DestSet().ApplyItem({item.Dest.toStdString()});
}

TFieldsMapper& TNToNItemMapController::Mapper() {
    // Made on first use and reused for every row, so InitUI must have set Page beforehand.
    if (!FieldsMapper)
        FieldsMapper = std::make_unique<TFieldsMapper>(
            SourceSet().GetSourceOptions(), *TRttiUtil::Cast<TTableDestOptions>(&DestSet().GetDestOptions()),
            Page->window());
    return *FieldsMapper;
}

void TNToNItemMapController::MapDefaults(const std::function<bool(int row)>& replace) {
    TStringList& maps = DestColumns().FieldsMaps;
    for (int row = 0; row < MapView().Model->rowCount(); ++row) {
        const std::string source = MapView().Model->Row(row).Source.toStdString();
        // Rows without an existing table are skipped, and a stored map is kept unless replace
        // returns true for its row.
        if (!HasExistingDest(row) || (maps.IndexOfName(source) >= 0 && !replace(row)))
            continue;
        // SelectPair comes first because DefaultMap reads whatever pair the shared options point
        // at.
        SelectPair(row);
        maps.SetValue(source, Mapper().DefaultMap());
    }
}

void TNToNItemMapController::EditFields(int row) {
    const TItemMapRow& pair = MapView().Model->Row(row);
    if (IsToBeCreated(pair.Dest)) { // a destination is chosen: say what happens to it
        MapView().RefuseRow(row, "\"" + pair.Source +
                                     "\" is created with all its columns by the run; its columns can be "
                                     "mapped once the table exists.");
        return;
    }
    // A blank destination reaches here; the placeholder was refused just above.
    if (!HasExistingDest(row)) {
        MapView().RefuseRow(row, "You need choice a destination item before config fields.");
        return;
    }
    SelectPair(row);
    TStringList& maps = DestColumns().FieldsMaps;
    const std::string source = MapView().Model->Row(row).Source.toStdString();
    const std::string stored = maps.Values(source);
    std::string edited;
    // A stored map is passed only when its name is present, so Edit otherwise starts from the
    // default map. On Cancel the stored map is kept.
    if (Mapper().Edit(maps.IndexOfName(source) >= 0 ? &stored : nullptr, edited))
        maps.SetValue(source, edited);
}

bool TNToNItemMapController::IsValid() {
    const TItemMapModel& model = *MapView().Model;
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.Row(row).Include && model.Row(row).Dest.trimmed().isEmpty())
            return MapView().RefuseRow(row, QString("please config dest table #%1").arg(row + 1));
    return FieldsAreValid();
}

// Every pair with an existing table needs a column map whose chosen columns all have both ends.
bool TNToNItemMapController::FieldsAreValid() {
    const TItemMapModel& model = *MapView().Model;
    const TStringList& maps = DestColumns().FieldsMaps;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Rows on "To Be Created" need no map because the run creates them with all their columns.
        if (!model.Row(row).Include || !HasExistingDest(row))
            continue;
        const QString table = QString("please config table #%1 %2").arg(row + 1).arg(model.Row(row).Source);
        const std::string source = model.Row(row).Source.toStdString();
        if (maps.IndexOfName(source) < 0)
            return MapView().RefuseRow(row, table + " fields");
        // Field entries are numbered from 1 in the message; an excluded entry may have an empty
        // end.
        const TItemMapItems entries = ReadTableMaps(maps.Values(source));
        for (size_t j = 0; j < entries.size(); ++j)
            if (entries[j].Include &&
                (Trim(entries[j].SourceName).empty() || Trim(entries[j].DestName).empty()))
                return MapView().RefuseRow(
                    row, table + QString(" field #%1 %2").arg(j + 1).arg(ToQString(entries[j].SourceName)));
    }
    return true;
}

} // namespace zandolin
