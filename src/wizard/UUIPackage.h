#pragma once
// A UI package knows the controls of one area of a wizard page and nothing else: it finds them on
// the page by their object names. A required control that is missing is a programming error of the
// page; an optional one that is missing simply turns its feature off.
#include <QString>
#include <QWidget>
#include <string>

namespace zandolin {

class TUIPackage {
public:
    virtual ~TUIPackage() = default;
    virtual void AssignControls(QWidget& page) { (void)page; }
};

// The page's child of that name; raises "Can not find ..." when required and missing.
QObject* FindComponent(QWidget& page, const char* name, bool required);
// Raises the cast error when the control is not of the wanted class.
[[noreturn]] void RaiseControlCastError(const QObject& control, const char* wantedClass);

template <class T> T* FindControl(QWidget& page, const char* name, bool required = true) {
    QObject* found = FindComponent(page, name, required);
    if (!found)
        return nullptr;
    T* control = qobject_cast<T*>(found);
    if (!control)
        RaiseControlCastError(*found, T::staticMetaObject.className());
    return control;
}

template <class T> T* FindOptionalControl(QWidget& page, const char* name) {
    return FindControl<T>(page, name, false);
}

} // namespace zandolin
