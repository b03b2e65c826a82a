#pragma once
// Types a logon into the logon windows' named controls, as a user would.

#include <string>

class QWidget;

namespace zandolin::test {

struct TMsSqlLogonInput {
    int Port = 0;
    std::string User;
    std::string Password;
    std::string Database;
};

// The SQL Server window (or a dialog holding it): server 127.0.0.1, SQL Server authentication.
void TypeMsSqlLogon(QWidget* window, const TMsSqlLogonInput& input);
// The SQLite window (or a dialog holding it).
void TypeSqliteLogon(QWidget* window, const std::string& file);
// Clicks the window's "Connect".
void ClickConnect(QWidget* window);

} // namespace zandolin::test
