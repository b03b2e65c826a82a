/*
 * Fills the logon forms in a test by finding each control by objectName under the given widget and
 * setting its value directly. Form resolves the form first, then Control finds each field inside
 * it.
 */
#include "support/gui/LogonWindowInput.h"

#include "ui/UFileNameEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <stdexcept>

namespace zandolin::test {

namespace {

// Searches all descendants of the window. A missing control throws with both the control's and the
// window's names, so a renamed widget fails the test at once instead of giving a null pointer.
template <class T> T* Control(QWidget* window, const char* name) {
    T* control = window->findChild<T*>(name);
    if (!control)
        throw std::runtime_error(std::string("no control ") + name + " in " +
                                 window->objectName().toStdString());
    return control;
}

// Lets callers pass either the form itself or any window that holds it.
QWidget* Form(QWidget* window, const char* name) {
    return window->objectName() == name ? window : Control<QWidget>(window, name);
}

} // namespace

void TypeMsSqlLogon(QWidget* window, const TMsSqlLogonInput& input) {
    QWidget* form = Form(window, "MsSqlLogonForm");
    Control<QLineEdit>(form, "edServer")->setText("127.0.0.1");
    Control<QSpinBox>(form, "edtPort")->setValue(input.Port);
    Control<QComboBox>(form, "cbbAuthentication")->setCurrentText("SQL Server Authentication");
    Control<QLineEdit>(form, "edUsername")->setText(QString::fromStdString(input.User));
    Control<QLineEdit>(form, "edPassword")->setText(QString::fromStdString(input.Password));
    // Sets the combo box's edit text rather than choosing one of its items.
    Control<QComboBox>(form, "cbbDatabase")->setEditText(QString::fromStdString(input.Database));
}

void TypeSqliteLogon(QWidget* window, const std::string& file) {
    Control<TFileNameEdit>(Form(window, "SqliteLogonForm"), "edtSqliteFile")
        ->SetFileName(QString::fromStdString(file));
}

void ClickConnect(QWidget* window) {
    Control<QPushButton>(window, "btnConnect")->click();
}

} // namespace zandolin::test
