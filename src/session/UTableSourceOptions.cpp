/*
 * Makes a database table the source of a conversion item. It owns schema and table models whose
 * schema and view copies are kept equal by the setters and after loading. It also owns a quoting
 * helper for the factory's database type, and a structure made by CreateTableStruct. A run reads
 * through the base's reader with a select of the chosen columns. A sample uses a select of every
 * column. NarrowRows and ReadRowsFrom edit that statement afterwards.
 */
#include "session/UTableSourceOptions.h"

#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"
#include "db/UDBConvertObjectFactory.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "engine/UDBReader.h"
#include "engine/UDBTableStruct.h"

namespace zandolin {

TTableSourceOptions::TTableSourceOptions(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory)
    : TSourceOptions(factory, convertFactory) {
    CreateParts();
    SchemaOptions = std::make_unique<TSourceSchemaOptions>(factory);
    TableOptions = std::make_unique<TSourceTableOptions>();
    TableOptions->SourceSchema = SchemaOptions->SourceSchema;
    // Without a factory no helper is made, and every quoting call then raises in GetDBHelper.
    if (factory)
        DBHelper = TDBObjectFactory::CreateDBHelper(factory->GetDBType());
}

TTableSourceOptions::~TTableSourceOptions() = default;

TDBHelper& TTableSourceOptions::GetDBHelper() const {
    if (!DBHelper)
        throw Exception("TTableSourceOptions: no source database to read from");
    return *DBHelper;
}

// --- session file ------------------------------------------------------------------------------

void TTableSourceOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    // The base keys go first, then the schema keys, then the table keys, all in the same section.
    TSourceOptions::SaveToFile(fileName, section);
    SchemaOptions->SaveToFile(fileName, section);
    TableOptions->SaveToFile(fileName, section);
}

void TTableSourceOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TSourceOptions::LoadFromFile(fileName, section);
    SchemaOptions->LoadFromFile(fileName, section);
    TableOptions->LoadFromFile(fileName, section);
    // The table model's schema and view copies follow the loaded schema model.
    TableOptions->SourceSchema = SchemaOptions->SourceSchema;
    TableOptions->ShowViews = SchemaOptions->ShowViews;
    ItemName = ItemTitle = TableOptions->SourceTable;
    // The older column lists are read only in a section named "Unload" (in any case), and only
    // when the base load chose no columns.
    if (SameText(section, "Unload") && SelectedColumnNames.IsEmpty())
        LoadLegacyFieldNames(fileName, section);
}

// Sessions of the unload kind listed the columns by name, separated by "," and maybe quoted.
void TTableSourceOptions::LoadLegacyFieldNames(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    std::string text = ini.ReadString(section, "SelectedFields", "");
    if (text.empty()) {
        text = ini.ReadString(section, "UnloadFields", "");
        // Only a list from "UnloadFields" sets UnloadFieldsByName, which makes
        // GetSelectedColumnNames return this list.
        UnloadFieldsByName = !text.empty();
    }
    if (text.empty())
        return;
    for (const std::string& name : SplitText(text, ','))
        SelectedColumnNames.Add(Dequote(name, '"'));
}

bool TTableSourceOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TTableSourceOptions*>(&other);
    // The other model must be a table source whose schema and table settings are equal, and the
    // base's settings must match too.
    return same && SchemaOptions->IsSame(*same->SchemaOptions) && TableOptions->IsSame(*same->TableOptions) &&
           TSourceOptions::IsSame(other);
}

std::string TTableSourceOptions::GetDesc() const {
    return TSourceOptions::GetDesc() + "\r\nField kinds:\r\n" + TableStruct->FieldKindNames().Text() +
           "\r\nDatabase types:\r\n" + TableStruct->GetDBTypes().Text();
}

// --- reader and structure ----------------------------------------------------------------------

std::unique_ptr<TTableStruct> TTableSourceOptions::CreateTableStruct() {
    auto tableStruct = std::make_unique<TDBTableStruct>();
    tableStruct->SetFactory(Factory);
    return tableStruct;
}

std::unique_ptr<TDataReader> TTableSourceOptions::CreateDataReader() {
    if (!ConvertFactory)
        return nullptr;
    return ConvertFactory->CreateBufferedReader();
}

TDataReader* TTableSourceOptions::GetDataReader() {
    return &Reader();
}

void TTableSourceOptions::NarrowRows(std::string_view condition) {
    // Appends to the statement the reader already holds, so a select has to be set first. The
    // condition goes in as given.
    DBReader().Sql += " where " + std::string(condition);
}

void TTableSourceOptions::ReadRowsFrom(std::string_view from, std::string_view alias) {
    std::string columns;
    for (const std::string& name : GetSelectedColumnNames())
        columns +=
            (columns.empty() ? "" : ",") + std::string(alias) + "." + GetDBHelper().QuoteIdentifier(name);
    DBReader().Sql = "select " + columns + " from " + std::string(from);
}

std::string TTableSourceOptions::QualifiedName() const {
    return GetDBHelper().QualifyName(Trim(GetSchema()), Trim(GetTable()));
}

// Without a column the statement would be "select  from ...", and the server's syntax error would
// hide that the table's columns could not be read (its sample failed) or none was chosen.
std::string TTableSourceOptions::GetSelectSql() const {
    const TStringList columns = GetSelectedColumnNames();
    if (columns.IsEmpty())
        throw Exception("No column of " + QualifiedName() +
                        " to read: the table's columns could not be read, or none is selected.");
    // The helper for the factory's database type quotes the column names as a list.
    return "select " + GetDBHelper().QuoteList(columns) + " from " + QualifiedName();
}

void TTableSourceOptions::ConfigReader(const std::string& sql) {
    TDBReader& reader = DBReader();
    reader.SourceKind = "Table";
    reader.Schema = GetSchema();
    reader.TableName = GetTable();
    reader.Sql = sql;
}

void TTableSourceOptions::ConfigDataReader() {
    ConfigReader(GetSelectSql());
}

void TTableSourceOptions::ConfigSampleReader() {
    // The sample reads every column, so it works before any column is chosen.
    ConfigReader("select * from " + QualifiedName());
}

void TTableSourceOptions::FillTableStruct() {
    // The cast relies on TableStruct having been made by CreateTableStruct, which returns a
    // TDBTableStruct.
    auto& tableStruct = static_cast<TDBTableStruct&>(*TableStruct);
    tableStruct.Clear();
    tableStruct.Schema = GetSchema();
    tableStruct.TableName = GetTable();
    tableStruct.FillStruct();
    // Columns are narrowed only when OriginColumns has entries. Otherwise the structure keeps
    // every column that FillStruct read.
    if (!OriginColumns.IsEmpty())
        tableStruct.SetSelectedColumns(GetSelectedColumnNames());
}

TStringList TTableSourceOptions::GetSelectedColumnNames() const {
    // When UnloadFieldsByName is set, the list read by name from an unload session replaces the
    // base's selection.
    return UnloadFieldsByName ? SelectedColumnNames : TSourceOptions::GetSelectedColumnNames();
}

// --- names -------------------------------------------------------------------------------------

std::string TTableSourceOptions::GetSourceDesc() const {
    const std::string database = Factory ? Factory->GetDictionary()->GetDatabaseName() : std::string();
    const std::string schema = Trim(GetSchema());
    // Uses the same form as the destination description, as in "DB: db, Table: s.t". Without a
    // factory the database part is empty.
    return "DB: " + database + ", Table: " + (schema.empty() ? "" : schema + ".") + Trim(GetTable());
}

std::string TTableSourceOptions::GetItemName() const {
    return Trim(GetTable());
}

void TTableSourceOptions::SetItemName(std::string_view name) {
    // The table model and both names change together, so GetItemName and ItemName agree apart from
    // trimming.
    TableOptions->SourceTable = name;
    ItemName = ItemTitle = name;
}

void TTableSourceOptions::SetSchema(std::string_view schema) {
    SchemaOptions->SourceSchema = schema;
    TableOptions->SourceSchema = schema;
}

void TTableSourceOptions::SetShowViews(bool showViews) {
    SchemaOptions->ShowViews = showViews;
    TableOptions->ShowViews = showViews;
}

} // namespace zandolin
