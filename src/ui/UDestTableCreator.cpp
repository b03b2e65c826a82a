/*
 * Fills the table designer of the wizard's destination page and runs it. The constructor wires the
 * destination executor and dictionary into a table creator and a create-table command. Execute
 * then chooses how to fill the designer from the source type. A table source is mapped from the
 * source dictionary into a TTableInfo. Any other source is refreshed to learn its fields, whose
 * type names are mapped into a TTableCreateHelper. SetSourceOptions must be called before Execute,
 * and SetDestTable gives the proposed schema and name.
 */
#include "ui/UDestTableCreator.h"

#include "base/UException.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/UUniSqlExecutor.h"
#include "engine/UTableStruct.h"
#include "schema/UCreateTableCommand.h"
#include "schema/UTableCreateHelper.h"
#include "schema/UTableCreator.h"
#include "schema/UTableInfo.h"
#include "schema/UTableInfoMapper.h"
#include "session/UTableSourceOptions.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UWaitCursor.h"

namespace zandolin {

namespace {

// The provider name of one side's connection; both mappers take the source and the destination
// name to translate types between them.
std::string ProviderName(const TDBObjectFactory& factory) {
    return factory.GetDictionary()->GetConnectionProviderName();
}

} // namespace

TDestTableCreator::TDestTableCreator(TDBObjectFactory& sourceFactory, TDBObjectFactory& destFactory)
    : SourceFactory(sourceFactory), DestFactory(destFactory),
      Creator(TDBObjectFactory::CreateTableCreator(destFactory.GetDBType())),
      Command(std::make_unique<TCreateTableCommand>(std::make_unique<TCreateTableDlg>())) {
    Creator->SetExecutor(destFactory.GetExecutor());
    Command->SetDictionary(destFactory.GetDictionary());
    // The command keeps a raw pointer to Creator. Command is declared after Creator, so it is
    // destroyed first and never holds a freed creator.
    Command->SetTableCreator(Creator.get());
}

TDestTableCreator::~TDestTableCreator() = default;

void TDestTableCreator::SetDestTable(std::string_view schema, std::string_view table) {
    DestSchema = schema;
    DestTable = table;
}

bool TDestTableCreator::Execute() {
    // Both paths read the source options, so without them there is nothing to fill the designer
    // from.
    if (SourceOptions == nullptr)
        throw Exception("TDestTableCreator.Execute: no source options");
    // The outcome is also kept in Result for GetResult.
    if (auto* table = dynamic_cast<TTableSourceOptions*>(SourceOptions))
        Result = ExecuteForSourceTable(*table);
    else
        Result = ExecuteForSourceFields();
    return Result;
}

bool TDestTableCreator::ExecuteForSourceTable(TTableSourceOptions& table) {
    std::unique_ptr<TTableInfo> info;
    {
        // The wait cursor covers only the mapping; it is gone again before the modal designer
        // appears.
        TWaitCursor wait;
        TTableInfoMapper mapper(SourceFactory.GetDictionary());
        info = mapper.Map(ProviderName(SourceFactory), table.GetSchema(), table.GetTable(),
                          ProviderName(DestFactory), DestSchema, DestTable);
    }
    return Command->ExecuteForTableInfo(*info);
}

// A query or file source is opened to learn its fields, whose types become destination types.
bool TDestTableCreator::ExecuteForSourceFields() {
    TTableCreateHelper helper;
    helper.TableName = DestTable;
    {
        TWaitCursor wait;
        SourceOptions->RefreshTableStruct();
        const TTableStruct& columns = *SourceOptions->GetTableStruct();
        helper.MapColumns(columns.FieldKindNames(), columns.SelectedDBTypes(), ProviderName(SourceFactory),
                          ProviderName(DestFactory));
    }
    // The helper lives in this stack frame, so the command's pointer to it is cleared again before
    // returning.
    Command->SetHelper(&helper);
    const bool created = Command->Execute();
    Command->SetHelper(nullptr);
    return created;
}

} // namespace zandolin
