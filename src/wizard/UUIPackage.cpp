/*
 * Controls are found on a page by object name. Exceptions are raised when a required control is
 * missing or is of another class.
 */
#include "wizard/UUIPackage.h"

#include "base/UException.h"

namespace zandolin {

QObject* FindComponent(QWidget& page, const char* name, bool required) {
    // findChild searches every descendant of the page, not only its direct children.
    QObject* found = page.findChild<QObject*>(name);
    if (!found && required)
        throw Exception("Can not find '" + std::string(name) + "' in '" + page.objectName().toStdString() +
                        "'");
    return found;
}

void RaiseControlCastError(const QObject& control, const char* wantedClass) {
    throw Exception(std::string("Cast Error: QObject to ") + wantedClass +
                    ", Real type: " + control.metaObject()->className());
}

} // namespace zandolin
