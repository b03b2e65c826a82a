#include "session/UTableItemMapDestColumnOptions.h"

#include "base/UException.h"
#include "base/UMyIniFile.h"
#include "base/URttiUtil.h"
#include "base/URunLog.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "engine/UTableStruct.h"
#include "session/UColumnPairing.h"
#include "session/UDestBatchDBOptions.h"
#include "session/UDestOptions.h"
#include "session/UNItemDestSetOptions.h"
#include "session/USchemaContainOptions.h"
#include "session/USourceOptions.h"
#include "session/USourceSetOptions.h"
#include "session/UTableDestOptions.h"

#include <algorithm>

namespace zandolin {

namespace {

// The lines as SaveToFile joins them: cut at the commas outside double quotation marks, a quoted
// line unquoted with its doubled marks made single. Blanks belong to the line, as in files written
// by hand. (Dropping every mark and cutting at every comma lost the maps of columns whose names
// hold either.)
void ReadFieldsMaps(std::string_view text, TStringList& lines) {
    lines.Clear();
    if (text.empty() || text == "\"\"")
        return;
    TStringList cut;
    cut.StrictDelimiter = true;
    cut.SetDelimitedText(text);
    for (const std::string& line : cut.Items())
        lines.Add(line);
}

} // namespace

TTableItemMapDestColumnOptions::TTableItemMapDestColumnOptions(TDBObjectFactory* destFactory,
                                                               TDBObjectFactory* sourceFactory)
    : NewTable(destFactory, sourceFactory) {}

TTableItemMapDestColumnOptions::~TTableItemMapDestColumnOptions() = default;

TDBObjectFactory* TTableItemMapDestColumnOptions::DefaultDestFactory() {
    return TDestOptions::SideFactory();
}

TDBObjectFactory* TTableItemMapDestColumnOptions::DefaultSourceFactory() {
    return TSourceOptions::SideFactory();
}

void TTableItemMapDestColumnOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TMyIniFile ini{std::string(fileName)};
    TIniUpdate update(ini);
    ini.WriteString(section, "TableMaps", WriteTableMaps(*Items));
    ini.WriteString(section, "FieldsMaps", FieldsMaps.CommaText());
    WritePairsByPosition(ini, section, PairsByPosition);
}

void TTableItemMapDestColumnOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    if (ini.ValueExists(section, "TableMaps")) {
        TItemMapItems items = ReadTableMaps(ini.ReadString(section, "TableMaps", ""));
        std::erase_if(items, [](const TItemMapItem& item) { return !item.Include; });
        *Items = std::move(items);
    }
    ReadFieldsMaps(NormalizeMapSeparators(ini.ReadRawValue(section, "FieldsMaps").value_or("")), FieldsMaps);
    PairsByPosition = ReadPairsByPosition(ini, section);
}

bool TTableItemMapDestColumnOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TTableItemMapDestColumnOptions*>(&other);
    return same && FieldsMaps == same->FieldsMaps && PairsByPosition == same->PairsByPosition;
}

std::string TTableItemMapDestColumnOptions::GetDestName(int index) const {
    return Items->at(index).DestName;
}

// The table is looked for, and created, under the name the destination will write to (a/b as a_b),
// so a run writes into the table it made and the next run finds it.
std::string TTableItemMapDestColumnOptions::PrepareDestItem(std::string_view requested) {
    IsNewTable = false;
    TDestSetContainOptions& container = TRttiUtil::Cast<TNItemDestSetOptions>(DestSet)->GetContainer();
    const std::string name = container.MakeDestName(requested);
    container.Refresh();
    if (!container.IsNewItem(name))
        return name;
    IsNewTable = true;
    const auto* schemaContainer = TRttiUtil::Cast<TSchemaContainOptions>(&container);
    NewTable.SetKeepNotNulls(schemaContainer->GetBatchOptions().KeepNotNull);
    NewTable.SetKeepChecks(schemaContainer->GetBatchOptions().KeepChecks);
    TSourceOptions& source = SourceSet->GetSourceOptions();
    const std::string created = NewTable.Create(source, schemaContainer->GetSchemaOptions().DestSchema, name);
    LogRunInfo("The destination table " + name + " did not exist: created it as " + created + " from " +
               source.GetSourceDesc());
    return created;
}

void TTableItemMapDestColumnOptions::BindTranslator() {
    Translator.SourceOptions = &SourceSet->GetSourceOptions();
    Translator.DestOptions = &DestSet->GetDestOptions();
}

void TTableItemMapDestColumnOptions::AfterSelect(std::string_view sourceName) {
    BindTranslator();
    if (IsNewTable) {
        Translator.SourceOptions->SelectAllColumns();
        LeaveOutComputedColumns(*Translator.SourceOptions,
                                *TRttiUtil::Cast<TTableDestOptions>(Translator.DestOptions));
        Translator.DestOptions->InitDestItems();
        FieldsMaps.SetValue(sourceName, Translator.Write());
    } else if (FieldsMaps.IndexOfName(sourceName) >= 0) {
        Translator.Read(FieldsMaps.Values(sourceName));
    } else {
        MapByName(sourceName);
    }
}

// An existing table without a stored map (one that an earlier run of this session created, say) is
// mapped as the item-map page maps it by default, and the map is kept for saving.
void TTableItemMapDestColumnOptions::MapByName(std::string_view sourceName) {
    TSourceOptions& source = *Translator.SourceOptions;
    auto* dest = TRttiUtil::Cast<TTableDestOptions>(Translator.DestOptions);
    MapDestItemsByName(source, *dest, "auto detect", PairsByPosition);
    if (source.SelectedColumnCount() == 0)
        source.SelectAllColumns();
    FieldsMaps.SetValue(sourceName, Translator.Write());
    LogRunInfo("FieldsMaps: no field map of " + std::string(sourceName) + " for its existing table " +
               dest->GetItemName() + ": columns mapped by name");
}

void TTableItemMapDestColumnOptions::CreateIndexes() {
    if (IsNewTable)
        NewTable.CreateIndexes();
}

} // namespace zandolin
