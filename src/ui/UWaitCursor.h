#pragma once
// The wait cursor for the time of a call that keeps the window busy (a connect, a metadata read).

#include <QCursor>
#include <QGuiApplication>

namespace zandolin {

class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace zandolin
