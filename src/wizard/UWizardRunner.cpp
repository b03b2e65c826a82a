#include "wizard/UWizardRunner.h"

#include "wizard/UConvertWizard.h"

namespace zandolin {

namespace {

const char* ConvertTypeOf(TStartTaskDlg::TSessionKind kind) {
    switch (kind) {
    case TStartTaskDlg::skTable:
        return "TableToTable";
    case TStartTaskDlg::skQuery:
        return "QueryToTable";
    default:
        return nullptr;
    }
}

} // namespace

bool HasConvertWizard(TStartTaskDlg::TSessionKind kind) {
    return ConvertTypeOf(kind) != nullptr;
}

void RunConvertWizard(TStartTaskDlg::TSessionKind kind, const std::string& sessionFile) {
    T1To1Wizard wizard(ConvertTypeOf(kind));
    if (!sessionFile.empty())
        wizard.OpenSession(sessionFile);
    wizard.Run();
}

} // namespace zandolin
