/*
 * Keeps one item's source column selection and sample rows, and builds the reader the conversion
 * reads through. Columns holds zero-based indexes as texts, with SelectedColumnNames parallel to
 * it. The session file stores the indexes one-based and the names joined by "|". PrepareConvert
 * takes the sample first, so the selection can be checked against the origin columns before the
 * structure and reader are set up. GetDataReader returns the raw reader when every column is
 * selected, and otherwise a column wrapper rebuilt from the names.
 */
#include "session/USourceOptions.h"

#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"
#include "engine/UDBReader.h"
#include "engine/USourcePrefetcher.h"
#include "engine/USourceSample.h"
#include "engine/UTableStruct.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace zandolin {

namespace {

// These are shared by every source model, not owned, and null until SetSideFactories is called.
TDBObjectFactory* SourceSideFactory = nullptr;
TDBConvertObjectFactory* SourceSideConvertFactory = nullptr;

// Stored one-based, so a hand-written file counts columns as people do.
std::string ColumnsToText(const TStringList& columns) {
    std::vector<std::string> oneBased;
    for (const std::string& entry : columns)
        oneBased.push_back(std::to_string(StrToIntDef(entry, -1) + 1));
    return fmt::format("{}", fmt::join(oneBased, "|"));
}

// Numbers count from 1; one below 1, or no number, stands for no column (-1 counting from 0).
void ColumnsFromText(std::string_view text, TStringList& columns) {
    columns.Clear();
    for (const std::string& piece : SplitText(text, '|')) {
        // "3" gives 2, while "0", "" or "x" gives -1.
        const int32_t number = StrToIntDef(Trim(piece), 0);
        columns.Add(std::to_string(number >= 1 ? number - 1 : -1));
    }
}

} // namespace

TSourceOptions::TSourceOptions(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory)
    : Factory(factory), ConvertFactory(convertFactory) {}

TSourceOptions::~TSourceOptions() = default;

void TSourceOptions::SetSideFactories(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory) {
    SourceSideFactory = factory;
    SourceSideConvertFactory = convertFactory;
}

TDBObjectFactory* TSourceOptions::SideFactory() {
    return SourceSideFactory;
}

TDBConvertObjectFactory* TSourceOptions::SideConvertFactory() {
    return SourceSideConvertFactory;
}

void TSourceOptions::CreateParts() {
    TableStruct = CreateTableStruct();
    DataReader = CreateDataReader();
}

TDataReader& TSourceOptions::Reader() const {
    if (!DataReader)
        throw Exception(std::string(ClassName()) + ": no source database to read from");
    return *DataReader;
}

TDBReader& TSourceOptions::DBReader() const {
    auto* reader = dynamic_cast<TDBReader*>(&Reader());
    if (!reader)
        throw Exception(std::string(ClassName()) + ": the source reader is not a database reader");
    return *reader;
}

// --- session file ------------------------------------------------------------------------------

void TSourceOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TMyIniFile ini{std::string(fileName)};
    TIniUpdate update(ini); // one file replacement for all keys
    ini.WriteString(section, "Columns", ColumnsToText(Columns));
    ini.WriteString(section, "SelectedColumnNames", fmt::format("{}", fmt::join(SelectedColumnNames, "|")));
    ini.WriteBool(section, "MapColumns", MapColumns);
}

void TSourceOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    // MapColumns is always taken from the file, defaulting to false, unlike the two lists below.
    MapColumns = ini.ReadBool(section, "MapColumns", false);
    // A missing or empty key keeps the selection the model has.
    if (std::string text = ini.ReadString(section, "Columns", ""); !text.empty())
        ColumnsFromText(text, Columns);
    if (std::string text = ini.ReadString(section, "SelectedColumnNames", ""); !text.empty())
        SplitText(text, '|', SelectedColumnNames);
}

bool TSourceOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TSourceOptions*>(&other);
    // Only the saved selection is compared; origin columns and sample rows are not.
    return same && Columns.Text() == same->Columns.Text() &&
           SelectedColumnNames.Text() == same->SelectedColumnNames.Text() && MapColumns == same->MapColumns;
}

std::string TSourceOptions::GetDesc() const {
    return TDataConvertModel::GetDesc() + "\r\nSource: " + GetSourceDesc();
}

// --- sample ------------------------------------------------------------------------------------

void TSourceOptions::ClearSample() {
    OriginColumns.Clear();
    SampleRows.clear();
    TableStruct->Clear();
}

void TSourceOptions::Refresh() {
    // ClearSample uses TableStruct, so CreateParts must have run before any refresh.
    ClearSample();
    ConfigSampleReader();
    // A read-ahead sample is used instead of opening the reader at all.
    if (TakeSampleReadAhead())
        return;
    // The reader is opened for at most SampleRowCount rows and closed once they are read.
    Reader().OpenFirst(SampleRowCount);
    TSourceSample sample = ReadSourceSample(Reader(), SampleRowCount);
    OriginColumns = std::move(sample.Columns);
    SampleRows = std::move(sample.Rows);
    Reader().Close();
}

// The sample of the same statement read ahead on another connection, when a batch has one.
bool TSourceOptions::TakeSampleReadAhead() {
    // Without a prefetcher there is no read-ahead sample; Reader() still raises when the model has
    // no reader.
    const TSourceSample* sample = ReadAhead ? ReadAhead->SampleFor(ReadAheadIndex, Reader()) : nullptr;
    if (!sample)
        return false;
    OriginColumns = sample->Columns;
    SampleRows = sample->Rows;
    return true;
}

TSampleRows TSourceOptions::GetSelectedSampleRows() const {
    TSampleRows rows;
    for (const auto& sample : SampleRows) {
        auto& row = rows.emplace_back();
        for (const std::string& entry : Columns) {
            // Columns {"2","-1"} against the row {a,b,c} gives {c,""}.
            const int index = StrToIntDef(entry, -1);
            row.push_back(index >= 0 && index < static_cast<int>(sample.size()) ? sample[index]
                                                                                : std::string());
        }
    }
    return rows;
}

// --- preparation -------------------------------------------------------------------------------

void TSourceOptions::PrepareConvert() {
    // Refresh comes before CheckSelectedColumns so that the indexes are checked against the
    // current origin columns. Only a selection that is empty after that check becomes all columns.
    BeforePrepare();
    Refresh();
    CheckSelectedColumns();
    if (Columns.IsEmpty())
        SelectAllColumns();
    FillTableStruct();
    ConfigDataReader();
}

std::unique_ptr<TTableStruct> TSourceOptions::CreateTableStruct() {
    return std::make_unique<TTableStruct>();
}

TDataReader* TSourceOptions::GetDataReader() {
    // When all columns are selected, the raw reader is returned without a wrapper.
    if (IsAllColumnsSelected())
        return &Reader();
    // Indexes are taken again from the names, so the wrapper follows each column's current
    // position; a name no longer present becomes -1.
    RebuildColumnIndexes();
    return ColumnAdapter.Wrap(&Reader(), Columns);
}

void TSourceOptions::ConfigSampleReader() {
    ConfigDataReader();
}

void TSourceOptions::FillTableStruct() {
    TableStruct->SetSelectedColumns(SelectedColumnNames);
}

void TSourceOptions::RefreshTableStruct() {
    FillTableStruct();
}

TStringList TSourceOptions::GetSelectedColumnNames() const {
    TStringList names;
    for (const std::string& entry : Columns)
        names.Add(OriginColumns[StrToIntDef(entry, -1)]);
    return names;
}

void TSourceOptions::CheckSelectedColumns() {
    const bool beyond = std::any_of(Columns.begin(), Columns.end(), [this](const std::string& entry) {
        // With 3 origin columns, an entry "3" exceeds 2 and clears everything, while -1 passes.
        return StrToIntDef(entry, -1) > OriginColumnCount() - 1;
    });
    if (beyond)
        Columns.Clear();
}

int TSourceOptions::IndexOfOriginColumn(std::string_view name) const {
    return OriginColumns.IndexOf(name);
}

// --- column selection --------------------------------------------------------------------------

void TSourceOptions::SelectAllColumns() {
    Columns.Clear();
    for (int i = 0; i < OriginColumnCount(); ++i)
        Columns.Add(std::to_string(i));
    // The names become a copy of every origin name, so they stay parallel to the new indexes.
    SelectedColumnNames = OriginColumns;
}

void TSourceOptions::ClearColumnSelection() {
    Columns.Clear();
    SelectedColumnNames.Clear();
}

void TSourceOptions::AddSelectedColumn(int index, std::string_view name) {
    Columns.Add(std::to_string(index));
    SelectedColumnNames.Add(name);
}

bool TSourceOptions::IsColumnSelected(int index) const {
    return IndexOfSelectedColumn(index) >= 0;
}

int TSourceOptions::IndexOfSelectedColumn(int index) const {
    return Columns.IndexOf(std::to_string(index));
}

void TSourceOptions::ClearSelectionWhenNotMapped() {
    if (!MapColumns)
        ClearColumnSelection();
}

bool TSourceOptions::IsAllColumnsSelected() const {
    // By name, all-selected means the same names in the same order. Origin a,b,c against selection
    // c,b,a is not all selected here, though a count comparison would call it so.
    if (CompareColumnsByName() && !SelectedColumnNames.IsEmpty())
        return Trim(SelectedColumnNames.Text()) == Trim(OriginColumns.Text());
    return SelectedColumnCount() == OriginColumnCount();
}

void TSourceOptions::RebuildColumnIndexes() {
    // Without names, the stored indexes are kept as they are.
    if (SelectedColumnNames.IsEmpty())
        return;
    Columns.Clear();
    for (const std::string& name : SelectedColumnNames)
        Columns.Add(std::to_string(IndexOfOriginColumn(name)));
}

} // namespace zandolin
