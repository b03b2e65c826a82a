#pragma once
// What the main window calls to run a conversion wizard, new or on a session file.
#include "ui/UStartTaskDlg.h"

#include <string>

namespace zandolin {

// Runs the wizard until its pages are closed; with a file name it starts on the file's summary.
void RunConvertWizard(TStartTaskDlg::TSessionKind kind, const std::string& sessionFile = {});

} // namespace zandolin
