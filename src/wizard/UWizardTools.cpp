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
    TDestTableCreator creator(*TSourceOptions::SideFactory(), *TDestOptions::SideFactory());
    creator.SetSourceOptions(&source);
    creator.SetDestTable(schema, proposedName);
    return creator.Execute();
}

void ShowTableData(QWidget* parent, const TTableDestOptions& dest) {
    TDBObjectFactory* factory = TDestOptions::SideFactory();
    TViewDataForm form(parent);
    form.SetFactory(factory);
    form.ShowData("select * from " +
                  factory->GetDictionary()->QualifyName(dest.GetSchema(), dest.GetTable()));
}

} // namespace zandolin
