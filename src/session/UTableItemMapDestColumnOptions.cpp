#include "session/UTableItemMapDestColumnOptions.h"

#include "app/UException.h"
#include "app/UMyIniFile.h"
#include "app/URttiUtil.h"
#include "app/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "engine/UTableStruct.h"
#include "schema/UCreateDestTableCommand.h"
#include "session/UDestOptions.h"
#include "session/UNItemDestSetOptions.h"
#include "session/USchemaContainOptions.h"
#include "session/USourceOptions.h"
#include "session/USourceSetOptions.h"
#include "session/UTableSourceOptions.h"

#include <algorithm>

namespace zandolin {

namespace {

std::string ProviderName(TDBObjectFactory* factory) {
    TDBDictionary* dictionary = factory ? factory->GetDictionary() : nullptr;
    return dictionary ? dictionary->GetConnectionProviderName() : std::string();
}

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
    : DestFactory(destFactory), SourceFactory(sourceFactory) {}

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
}

void TTableItemMapDestColumnOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    if (ini.ValueExists(section, "TableMaps")) {
        TItemMapItems items = ReadTableMaps(ini.ReadString(section, "TableMaps", ""));
        std::erase_if(items, [](const TItemMapItem& item) { return !item.Include; });
        *Items = std::move(items);
    }
    ReadFieldsMaps(NormalizeMapSeparators(ini.ReadRawValue(section, "FieldsMaps").value_or("")), FieldsMaps);
}

bool TTableItemMapDestColumnOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TTableItemMapDestColumnOptions*>(&other);
    return same && FieldsMaps == same->FieldsMaps;
}

std::string TTableItemMapDestColumnOptions::GetDestName(int index) const {
    return Items->at(index).DestName;
}

TCreateDestTableCommand& TTableItemMapDestColumnOptions::GetCreateCommand() {
    if (DestFactory == nullptr)
        throw Exception("TTableItemMapDestColumnOptions: no target database to create tables in");
    if (!CreateCommand)
        CreateCommand = std::make_unique<TCreateDestTableCommand>(
            *DestFactory, SourceFactory ? SourceFactory->GetDictionary() : nullptr);
    return *CreateCommand;
}

std::string TTableItemMapDestColumnOptions::PrepareDestItem(std::string_view name) {
    IsNewTable = false;
    TDestSetContainOptions& container = TRttiUtil::Cast<TNItemDestSetOptions>(DestSet)->GetContainer();
    container.Refresh();
    if (!container.IsNewItem(name))
        return std::string(name);
    IsNewTable = true;
    const std::string destSchema =
        TRttiUtil::Cast<TSchemaContainOptions>(&container)->GetSchemaOptions().DestSchema;
    TSourceOptions& sourceOptions = SourceSet->GetSourceOptions();
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&sourceOptions))
        return GetCreateCommand().CreateFromSourceTable(ProviderName(SourceFactory), table->GetSchema(),
                                                        table->GetTable(), ProviderName(DestFactory),
                                                        destSchema, name);
    return CreateFromQueryColumns(destSchema, name);
}

std::string TTableItemMapDestColumnOptions::CreateFromQueryColumns(std::string_view schema,
                                                                   std::string_view name) {
    TSourceOptions& sourceOptions = SourceSet->GetSourceOptions();
    sourceOptions.RefreshTableStruct();
    TableCreateHelper.MapFieldKinds(sourceOptions.GetTableStruct()->FieldKindNames(),
                                    ProviderName(DestFactory));
    return GetCreateCommand().CreateFromColumns(schema, name, TableCreateHelper.MappedColumns);
}

void TTableItemMapDestColumnOptions::BindTranslator() {
    Translator.SourceOptions = &SourceSet->GetSourceOptions();
    Translator.DestOptions = &DestSet->GetDestOptions();
}

void TTableItemMapDestColumnOptions::AfterSelect(std::string_view sourceName) {
    BindTranslator();
    if (!IsNewTable) {
        // Filling an existing table by column position could put values into the wrong columns.
        if (FieldsMaps.IndexOfName(sourceName) < 0)
            throw EItemMapError("FieldsMaps: no field map of " + std::string(sourceName) +
                                " for its existing table " + Translator.DestOptions->GetItemName());
        Translator.Read(FieldsMaps.Values(sourceName));
        return;
    }
    Translator.SourceOptions->SelectAllColumns();
    Translator.DestOptions->InitDestItems();
    FieldsMaps.SetValue(sourceName, Translator.Write());
}

void TTableItemMapDestColumnOptions::CreateIndexes() {
    if (IsNewTable && CreateCommand)
        CreateCommand->CreateIndexes();
}

} // namespace zandolin
