/*
 * Fills a Create Table dialog, reached only through TCreateTableDialog, and returns the dialog's
 * result. Execute requires SetHelper first. SetTableCreator must come earlier if plain column
 * names are to get the creator's default type, because FillColumns reads Creator.
 * ExecuteForTableInfo skips the helper and the columns entirely.
 */
#include "schema/UCreateTableCommand.h"

#include "base/UException.h"
#include "schema/UTableCreateHelper.h"
#include "schema/UTableCreator.h"

namespace zandolin {

TCreateTableCommand::TCreateTableCommand(std::unique_ptr<TCreateTableDialog> dialog)
    : Dialog(std::move(dialog)) {}

TCreateTableCommand::~TCreateTableCommand() = default;

// The creator is not owned; the command keeps it only to read the default field type.
void TCreateTableCommand::SetTableCreator(TTableCreator* creator) {
    Creator = creator;
    Dialog->SetTableCreator(creator);
}

bool TCreateTableCommand::Execute() {
    // Throws before the dialog is touched.
    if (Helper == nullptr)
        throw Exception("TCreateTableCommand.Execute: no table-creation helper");
    Dialog->SetDictionary(Dictionary);
    Dialog->SetTableName(Helper->TableName);
    FillColumns();
    // The dialog gets a pointer to Columns, which lives as long as the command.
    Dialog->SetColumns(&Columns);
    Dialog->FillFromColumns();
    Dialog->ShowModal();
    return Dialog->GetResult();
}

bool TCreateTableCommand::ExecuteForTableInfo(TTableInfo& info) {
    Dialog->SetDictionary(Dictionary);
    Dialog->FillFromTableInfo(info);
    Dialog->ShowModal();
    return Dialog->GetResult();
}

bool TCreateTableCommand::GetResult() const {
    return Dialog->GetResult();
}

void TCreateTableCommand::FillColumns() {
    Columns.Clear();
    // Typed columns from the helper are used as they are, with no renaming.
    if (!Helper->MappedColumns.IsEmpty()) {
        Columns = Helper->MappedColumns;
        return;
    }
    // Without a creator each entry becomes "name=" with an empty type.
    const std::string type = Creator != nullptr ? Creator->GetDefaultFieldType() : std::string();
    TStringList names;
    for (int i = 0; i < Helper->ColumnNames.Count(); ++i) {
        std::string name = Helper->ColumnNames[i];
        // Positions count from zero, so a blank third name becomes Field_2.
        if (name.empty())
            name = "Field_" + std::to_string(i);
        // Names id, id, id become id, id_2, id_3: the third skips id_2 because it is taken.
        if (names.Contains(name)) {
            int suffix = 2;
            while (names.Contains(name + "_" + std::to_string(suffix)))
                ++suffix;
            name += "_" + std::to_string(suffix);
        }
        names.Add(name);
        Columns.Add(name + "=" + type);
    }
}

} // namespace zandolin
