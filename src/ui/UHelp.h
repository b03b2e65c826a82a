#pragma once
// The program's help: HTML pages installed with it, opened in the desktop's browser.

#include <QString>

class QWidget;

namespace zandolin {

// The folder that holds the help pages: the installed one, or the source tree's beside a build.
QString HelpFolder();
// Where an installed program keeps its help: <prefix>/share/zandolin/help for <prefix>/bin/zandolin.
QString InstalledHelpFolder(const QString& executablePath);
// Opens a page of the help ("index.html", "logon/mssql_logon.html"); says so when it is missing.
void ShowHelpTopic(QWidget* parent, const QString& topic);
// F1 in the window opens its help page.
void InstallHelpKey(QWidget* window, const QString& topic);
// "Support Email" and "Check Update": where help and updates come from (no network calls).
void ShowSupportInfo(QWidget* parent);
void ShowUpdateInfo(QWidget* parent);

} // namespace zandolin
