#pragma once
// The window run: installs the window layer into the application (window run, logon windows, the
// script dialog, the exception report) and, when started, runs the main window's event loop.

namespace zandolin {

// Called once by the program entry before the application object runs.
void InstallWindowRun();

} // namespace zandolin
