#pragma once
// Icons of the windows: the desktop theme's icon of a name, else the one bundled with the program.

#include <QIcon>

namespace zandolin {

// name: a freedesktop icon name ("network-connect", "document-open", ...).
QIcon ThemeIcon(const char* name);
// The program's own icon.
QIcon AppIcon();

} // namespace zandolin
