#pragma once
// Per-user folders: the program's configuration folder under the XDG config home, the documents
// folder, and the running executable.

#include <string>
#include <string_view>

namespace zandolin {

// $HOME, or the password database's home folder when HOME is not set.
std::string GetHomeFolder();
// $XDG_CONFIG_HOME when set to an absolute path, else ~/.config; without a trailing "/".
std::string GetConfigHome();
// The name of the configuration folder under the config home.
inline constexpr std::string_view ConfigFolderName = "zandolin";
// <config home>/zandolin/, the one folder of settings, saved logons, window settings, recent-session
// dumps, SSH known hosts and the exception log: created when missing (mode 0700, also for missing
// parents), with a trailing "/".
// Raises Exception "Cannot create \"<folder>\"" when it cannot be created.
std::string GetConfigFolder();
// The same folder, with its trailing "/", not created: for what only reads from it (a run that only
// answers, such as --help, leaves no folder behind).
std::string GetConfigFolderPath();
// XDG_DOCUMENTS_DIR (the environment, else user-dirs.dirs), else ~/Documents when it exists, else
// the home folder; without a trailing "/".
std::string GetDocumentsFolder();
// <documents>/Zandolin/, where saved sessions and rejected-row files go: created when missing, readable
// by its owner only (sessions hold saved logons, rejected rows the user's data); an existing folder
// keeps its mode.
std::string GetDocumentsAppFolder();
// The running program's file, from /proc/self/exe.
std::string GetExecutablePath();

} // namespace zandolin
