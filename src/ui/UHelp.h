#pragma once
// The program's help: HTML pages installed with it, shown in a help window of the program, with
// the desktop's browser as a choice.

#include <QString>

class QWidget;

namespace zandolin {

// The folder that holds the help pages: the installed one, or the source tree's beside a build.
QString HelpFolder();
// Where an installed program keeps its help: <prefix>/share/zandolin/help for <prefix>/bin/zandolin.
QString InstalledHelpFolder(const QString& executablePath);
// Shows a page of the help ("index.html", "logon/mssql_logon.html") in the help window ("Open in
// Browser" hands it to the desktop); says so when it is missing.
void ShowHelpTopic(QWidget* parent, const QString& topic);
// F1 in the window opens its help page.
void InstallHelpKey(QWidget* window, const QString& topic);
// The help page of the window that holds `widget` (the nearest with a help key), else `fallback`.
QString HelpTopicOf(const QWidget* widget, const QString& fallback);
// "Support Email" and "Check Update": where help and updates come from (no network calls).
void ShowSupportInfo(QWidget* parent);
void ShowUpdateInfo(QWidget* parent);

} // namespace zandolin
