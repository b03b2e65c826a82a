#pragma once
// Icons of the windows: the desktop theme's icon of a name, else the one bundled with the program.

#include <QIcon>

namespace zandolin {

// name: a freedesktop icon name ("network-connect", "document-open", ...). Bundled are
// "network-connect", "network-disconnect", "document-import", "utilities-terminal",
// "document-open", "view-list-details", "server-database", "folder", "x-office-spreadsheet" and
// "view-list-text"; another name without a theme icon gives a null icon.
QIcon ThemeIcon(const char* name);
// The bundled icon of a name alone, without the theme (null when none is bundled).
QIcon BundledIcon(const char* name);
// The program's own icon.
QIcon AppIcon();

} // namespace zandolin
