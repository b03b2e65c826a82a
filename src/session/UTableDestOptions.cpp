/*
 * Makes a table of the target database the end point of a conversion item. It owns the schema and
 * table models, whose DestSchema copies are kept equal, a table structure that Refresh reads, and
 * two writers. Saving joins the field list into one "DestFields" text, and loading parses it back
 * and accepts older separators. Before a run, ConfigDataWriter points DataWriter at the script
 * writer when a file is named, and otherwise at the database writer.
 */
#include "session/UTableDestOptions.h"

#include "base/UException.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"
#include "db/UDBConvertObjectFactory.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "engine/UDBTableStruct.h"
#include "engine/UDBWriter.h"
#include "engine/USqlCreator.h"
#include "engine/USqlWriter.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace zandolin {

namespace {

// The piece separator of a "DestFields" text: ";" as written now, else the
// first separator of older files that the text holds.
char FieldPieceSeparator(std::string_view text) {
    // A ";" anywhere wins even when older separators also appear. Otherwise ',', '#' and '*' are
    // tried in that order, so "a,int#x" picks ','. Text with none of them falls back to ';'.
    if (text.find(';') != std::string_view::npos)
        return ';';
    for (char separator : {',', '#', '*'})
        if (text.find(separator) != std::string_view::npos)
            return separator;
    return ';';
}

// Pieces: name, database type (ignored), [date format,] null text.
TDestItemInfo ParseFieldEntry(std::string_view entry, char separator) {
    const std::vector<std::string> pieces = SplitText(entry, separator);
    // Fewer than three pieces cannot hold a name and a null text. Entries already added stay in
    // place.
    if (pieces.size() < 3)
        throw Exception("TTableDestOptions.LoadFromFile, Parse Fields Error.");
    TDestItemInfo info;
    info.FieldName = pieces[0];
    // Three pieces carry no date format: "id;int;NULL" gives the null text "NULL". Four pieces, as
    // FieldsToText writes them, put the date format third. The second piece and any after the
    // fourth are never read.
    if (pieces.size() == 3) {
        info.NullValue = pieces[2];
    } else {
        info.DateFormat = pieces[2];
        info.NullValue = pieces[3];
    }
    return info;
}

} // namespace

TTableDestOptions::TTableDestOptions(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory)
    : TDestOptions(factory, convertFactory), SchemaOptions(std::make_unique<TDestSchemaOptions>(factory)),
      TableOptions(std::make_unique<TDestTableOptions>()), TableStruct(std::make_unique<TDBTableStruct>()) {
    TableOptions->DestSchema = SchemaOptions->DestSchema;
    TableStruct->SetFactory(factory);
    // The matcher keeps a pointer to the structure, so the structure has to exist before the
    // matcher is made.
    DateFormatMatcher = std::make_unique<TTableDateFormatMatcher>(TableStruct.get());
    CreateWriters();
}

// The writers go first: they point at the structure.
TTableDestOptions::~TTableDestOptions() {
    FreeWriters();
}

void TTableDestOptions::CreateWriters() {
    // Without a convert factory DBWriter stays null, and ConfigDataWriter then refuses database
    // output. The script writer is made in every case.
    if (ConvertFactory)
        DBWriter = ConvertFactory->CreateWriter();
    SqlFileWriter = std::make_unique<TSqlWriter>();
}

void TTableDestOptions::FreeWriters() {
    TDestOptions::FreeWriters();
    DBWriter.reset();
    SqlFileWriter.reset();
}

void TTableDestOptions::SetSchema(std::string_view schema) {
    // Both models take the schema, so the table model's copy stays equal.
    SchemaOptions->DestSchema = schema;
    TableOptions->DestSchema = schema;
}

const TStringList& TTableDestOptions::GetTableFieldNames() const {
    return TableStruct->GetFieldNames();
}

const TStringList& TTableDestOptions::GetTableFieldTypes() const {
    return TableStruct->GetDBTypes();
}

// --- session file
// ------------------------------------------------------------------------------

std::string TTableDestOptions::FieldsToText() const {
    std::vector<std::string> entries;
    // Each destination item gives name;database type;date format;null text. For example, two items
    // give "id;integer;;NULL|d;date;yyyy-mm-dd;".
    for (int i = 0; i < GetDestItemCount(); ++i) {
        const std::string name = GetFieldName(i);
        entries.push_back(name + ";" + TableStruct->GetDBType(name) + ";" + GetDateFormat(i) + ";" +
                          GetNullValue(i));
    }
    return fmt::format("{}", fmt::join(entries, "|"));
}

void TTableDestOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    SchemaOptions->SaveToFile(fileName, section);
    TableOptions->SaveToFile(fileName, section);
    TMyIniFile(std::string(fileName)).WriteString(section, "DestFields", FieldsToText());
}

void TTableDestOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    SchemaOptions->LoadFromFile(fileName, section);
    TableOptions->LoadFromFile(fileName, section);
    // The schema model's value replaces whatever the table model holds in DestSchema after its own
    // load.
    TableOptions->DestSchema = SchemaOptions->DestSchema;
    LoadDestFields(fileName, section);
}

void TTableDestOptions::LoadDestFields(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    std::string text = ini.ReadString(section, "DestFields", "");
    // Older sessions stored the list under "Fields".
    if (text.empty())
        text = ini.ReadString(section, "Fields", "");
    if (text.empty())
        return; // the fields stay as they are
    // Items are cleared only when there is text to replace them.
    ClearDestItems();
    const char separator = FieldPieceSeparator(text);
    for (const std::string& entry : SplitText(text, '|'))
        AddDestItemFromFile(ParseFieldEntry(Trim(entry), separator));
}

bool TTableDestOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TTableDestOptions*>(&other);
    // The other model must be the same class, and its schema, table and base item settings must
    // all match.
    return same && SchemaOptions->IsSame(*same->SchemaOptions) && TableOptions->IsSame(*same->TableOptions) &&
           TDestOptions::IsSame(other);
}

// The kinds are those of the write columns, the types those of every column of the table.
std::string TTableDestOptions::GetDesc() const {
    return TDataConvertModel::GetDesc() + "\r\nDestination field kinds:\r\n" +
           TableStruct->FieldKindNames().Text() + "\r\nDestination database types:\r\n" +
           TableStruct->GetDBTypes().Text();
}

// --- structure and writer
// ----------------------------------------------------------------------

// A table that does not exist yet leaves the structure empty: a run creates it first, and a
// conversion into it is refused until then.
void TTableDestOptions::Refresh() {
    // Cleared first, so a blank name or a missing table keeps no columns from an earlier table.
    TableStruct->Clear();
    if (Trim(GetTable()).empty() || !TableExists())
        return;
    TableStruct->Schema = GetSchema();
    TableStruct->TableName = GetTable();
    TableStruct->LoadType = GetLoadType();
    TableStruct->UpdateKey = GetUpdateKey();
    TableStruct->Load = TableOptions->Load;
    TableStruct->FillWritableStruct();
    // The chosen columns, date formats and null texts apply only when fields were chosen.
    // Otherwise the structure stays as FillWritableStruct filled it.
    if (!DestFieldNames.IsEmpty()) {
        TableStruct->SetSelectedColumns(DestFieldNames);
        TableStruct->SetDateFormats(DateFormats);
        TableStruct->SetNullValues(NullValues);
    }
}

// An update without its key among the written columns would change every row
// for each source row; the statement builder says so before the writer opens
// anything.
void TTableDestOptions::CheckUpdateKey() const {
    // Load types that use no update key skip the check.
    if (!TableOptions->UsesUpdateKey())
        return;
    TSqlCreator creator;
    creator.SetTableStruct(TableStruct.get());
    creator.Prepare();
    // The statement is discarded. GetWriteStatement is called so that it can raise on a key that
    // is not written.
    creator.GetWriteStatement();
}

bool TTableDestOptions::TableExists() const {
    TDBDictionary* dictionary = Factory ? Factory->GetDictionary() : nullptr;
    // With no dictionary the table is taken to exist, so Refresh goes on to read it.
    if (dictionary == nullptr)
        return true; // nothing to ask: reading the structure says it
    return dictionary->GetTables(GetSchema())->Contains(Trim(GetTable()));
}

void TTableDestOptions::ConfigDataWriter() {
    // A table is refused only when the structure is empty, the name is not blank, and the
    // dictionary does not list it. An empty structure under a blank name passes.
    if (TableStruct->GetFieldNames().IsEmpty() && !Trim(GetTable()).empty() && !TableExists())
        throw Exception("no such table: " + Trim(GetTable()));
    CheckUpdateKey();
    // A named script file takes precedence, so DBWriter is not used even when it exists.
    if (!GetSaveToSqlFile().empty()) {
        SqlFileWriter->FileName = GetSaveToSqlFile();
        SqlFileWriter->Encoding = GetSqlToSqlEncoding();
        SqlFileWriter->SetTableStruct(TableStruct.get());
        DataWriter = SqlFileWriter.get();
        return;
    }
    // Reached only without a script file. DBWriter is null when no convert factory was given.
    if (!DBWriter)
        throw Exception("TTableDestOptions: no target database to write to");
    DBWriter->SetTableStruct(TableStruct.get());
    DataWriter = DBWriter.get();
}

bool TTableDestOptions::LoadsData() const {
    // Every other load type, including an empty one, loads rows.
    return GetLoadType() != "Struct Only";
}

void TTableDestOptions::InitDestItems() {
    for (const std::string& name : TableStruct->GetFieldNames())
        AddDestItem({name, "auto detect", "", false});
}

// --- names
// -------------------------------------------------------------------------------------

std::string TTableDestOptions::GetDestDesc() const {
    // Without a factory the database part is empty, as in "DB: , Table: t". With schema "s" the
    // text reads "DB: db, Table: s.t".
    const std::string database = Factory ? Factory->GetDictionary()->GetDatabaseName() : std::string();
    const std::string schema = Trim(GetSchema());
    return "DB: " + database + ", Table: " + (schema.empty() ? "" : schema + ".") + Trim(GetTable());
}

std::string TTableDestOptions::GetItemName() const {
    return Trim(GetTable());
}

} // namespace zandolin
