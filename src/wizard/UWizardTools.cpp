/*
 * Helpers for the wizard pages. One opens the table designer over the process-wide source and
 * destination side factories. The others show a table's rows in the data viewer, using the factory
 * of the side the table belongs to.
 */
#include "wizard/UWizardTools.h"

#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "session/UDestOptions.h"
#include "session/USourceOptions.h"
#include "session/UTableDestOptions.h"
#include "ui/UDestTableCreator.h"
#include "ui/UViewDataForm.h"

namespace zandolin {

bool ShowCreateTableDialog(TSourceOptions& source, const std::string& schema,
                           const std::string& proposedName) {
    // Both side factories are dereferenced, so the application must have published them before
    // this is called.
    TDestTableCreator creator(*TSourceOptions::SideFactory(), *TDestOptions::SideFactory());
    creator.SetSourceOptions(&source);
    creator.SetDestTable(schema, proposedName);
    return creator.Execute();
}

namespace {

void ShowRows(QWidget* parent, TDBObjectFactory* factory, const std::string& schema,
              const std::string& table) {
    TViewDataForm form(parent);
    form.SetFactory(factory);
    // The schema and table go through the side's own dictionary before all columns are selected,
    // so the name takes that database's qualified form.
    form.ShowData("select * from " + factory->GetDictionary()->QualifyName(schema, table));
}

} // namespace

void ShowTableData(QWidget* parent, const TTableDestOptions& dest) {
    ShowRows(parent, TDestOptions::SideFactory(), dest.GetSchema(), dest.GetTable());
}

void ShowSourceTableData(QWidget* parent, const std::string& schema, const std::string& table) {
    ShowRows(parent, TSourceOptions::SideFactory(), schema, table);
}

} // namespace zandolin
