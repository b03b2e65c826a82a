#pragma once
// The actions of the main window, each shared by its menu item, tool-bar button and pop-up menus,
// and which of them a logon enables.

#include <QHash>
#include <QObject>
#include <QString>

class QAction;

namespace zandolin {

class TMainActions : public QObject {
    Q_OBJECT
public:
    // When an action can be used.
    enum TAvailability { avAlways, avLoggedOn, avLoggedOff };

    explicit TMainActions(QObject* parent);

    // The action of that object name ("actLogon"); raises when there is none.
    QAction* Action(const QString& name) const;
    // Enables the logged-on actions and disables the logged-off ones, or the reverse.
    void SetLoggedOn(bool loggedOn);

private:
    QHash<QString, QAction*> Actions;
    QHash<QAction*, TAvailability> Availability;
};

} // namespace zandolin
