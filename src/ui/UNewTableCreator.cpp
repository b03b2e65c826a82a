/*
 * Builds a table creator for the factory's database type, gives it the factory's executor, and
 * runs a create-table command with the designer dialog, the factory's dictionary and an empty
 * helper.
 */
#include "ui/UNewTableCreator.h"

#include "db/UDBObjectFactory.h"
#include "db/UUniSqlExecutor.h"
#include "schema/UCreateTableCommand.h"
#include "schema/UTableCreateHelper.h"
#include "schema/UTableCreator.h"
#include "ui/UCreateTableDlg.h"

namespace zandolin {

TNewTableCreator::TNewTableCreator(TDBObjectFactory& factory) : Factory(factory) {}

bool TNewTableCreator::Execute() {
    std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator(Factory.GetDBType());
    creator->SetExecutor(Factory.GetExecutor());
    TTableCreateHelper helper; // no name and no columns: the user designs the table
    TCreateTableCommand command(std::make_unique<TCreateTableDlg>());
    command.SetDictionary(Factory.GetDictionary());
    command.SetHelper(&helper);
    // The command holds raw pointers to the local creator and helper, which live until Execute
    // returns.
    command.SetTableCreator(creator.get());
    return command.Execute();
}

} // namespace zandolin
