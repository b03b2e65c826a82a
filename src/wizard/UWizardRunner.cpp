/*
 * Maps the start dialog's session kind to a convert-type name, builds the wizard for that name,
 * loads the session file when one is given, and then runs the wizard.
 */
#include "wizard/UWizardRunner.h"

#include "base/UException.h"
#include "wizard/UConvertWizard.h"

namespace zandolin {

namespace {

const char* ConvertTypeOf(TStartTaskDlg::TSessionKind kind) {
    switch (kind) {
    case TStartTaskDlg::skTable:
        return "TableToTable";
    case TStartTaskDlg::skQuery:
        return "QueryToTable";
    case TStartTaskDlg::skAllTables:
        return "TableSetToTableSet";
    case TStartTaskDlg::skSimilarTables:
        return "TableSetToTable";
    }
    // A kind that matches none of the four cases leaves the switch and raises an Exception that
    // shows its numeric value.
    throw Exception("Error ItemType/DlgType: " + std::to_string(kind) + "/Wizard");
}

} // namespace

void RunConvertWizard(TStartTaskDlg::TSessionKind kind, const std::string& sessionFile) {
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizard(ConvertTypeOf(kind));
    if (!sessionFile.empty())
        wizard->OpenSession(sessionFile);
    wizard->Run();
}

} // namespace zandolin
