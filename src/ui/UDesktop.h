#pragma once
// Opening a file or an address with the desktop's default program (browser, text editor, mail).
// Everything the windows open goes through here, so tests can replace the desktop and never start
// a browser.

#include <QString>
#include <QUrl>
#include <functional>

namespace zandolin {

using TDesktopOpener = std::function<bool(const QUrl& url)>;

// Opens the address with the installed opener (QDesktopServices::openUrl by default); false when
// nothing could open it.
bool OpenWithDesktop(const QUrl& url);
// The same for a local file.
bool OpenFileWithDesktop(const QString& fileName);
// Replaces the opener; an empty one restores the desktop's. Returns the one it replaced.
TDesktopOpener SetDesktopOpener(TDesktopOpener opener);

} // namespace zandolin
