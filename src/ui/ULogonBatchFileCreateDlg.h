#pragma once
// "Create Batch File": writes the script that runs a saved session from the command line, after
// storing both logons in the session file.

namespace zandolin {

// Installs the dialog as the one the application's script maker opens.
void RegisterBatchFileDialog();

} // namespace zandolin
