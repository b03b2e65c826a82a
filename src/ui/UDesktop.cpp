/*
 * Routes every desktop open through one replaceable opener kept in a function-local static; while
 * that opener is empty, QDesktopServices::openUrl does the work.
 */
#include "ui/UDesktop.h"

#include <QDesktopServices>
#include <utility>

namespace zandolin {

namespace {

TDesktopOpener& InstalledOpener() {
    static TDesktopOpener opener;
    return opener;
}

} // namespace

bool OpenWithDesktop(const QUrl& url) {
    if (InstalledOpener())
        return InstalledOpener()(url);
    return QDesktopServices::openUrl(url);
}

bool OpenFileWithDesktop(const QString& fileName) {
    return OpenWithDesktop(QUrl::fromLocalFile(fileName));
}

TDesktopOpener SetDesktopOpener(TDesktopOpener opener) {
    // std::exchange stores the new opener and returns the previous one, so a caller can put it
    // back later.
    return std::exchange(InstalledOpener(), std::move(opener));
}

} // namespace zandolin
