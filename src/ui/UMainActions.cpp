/*
 * Builds each main-window action from one static table and keeps them by object name, so the
 * menus, the tool bar and the pop-up menus fetch the same QAction by name. Each row also says when
 * its action may be used. SetLoggedOn walks that map and enables or disables every action except
 * the always-available ones. The constructor ends in the logged-off state.
 */
#include "ui/UMainActions.h"

#include "base/UException.h"
#include "ui/UIcons.h"

#include <QAction>
#include <QKeySequence>
#include <variant>

namespace zandolin {

namespace {

// One row of the table; the rows set the order in which the actions are created, not the order in
// which the menus show them.
struct TActionDef {
    const char* Name;
    const char* Caption; // with its mnemonic
    const char* Icon;    // a theme icon name, or nullptr
    // A key combination, or a standard key (resolved only once the application exists).
    std::variant<int, QKeySequence::StandardKey> Shortcut;
    TMainActions::TAvailability Availability;
};

QKeySequence ShortcutOf(const TActionDef& def) {
    // A standard key becomes the platform's binding for it; an int combination builds a sequence,
    // and 0 gives an empty sequence, that is, no shortcut.
    if (const auto* standard = std::get_if<QKeySequence::StandardKey>(&def.Shortcut))
        return QKeySequence(*standard);
    return std::get<int>(def.Shortcut) ? QKeySequence(std::get<int>(def.Shortcut)) : QKeySequence();
}

// Names must differ: Actions.insert keeps only the last action of a repeated name. The two "View
// Table Data" rows share a caption but differ in name, one for each side.
const TActionDef ActionDefs[] = {
    {"actLogon", "&Logon", "network-connect", (Qt::CTRL | Qt::Key_L).toCombined(), TMainActions::avLoggedOff},
    {"actLogoff", "Log&off", "network-disconnect", 0, TMainActions::avLoggedOn},
    {"actTableToTable", "&Table To Table", nullptr, 0, TMainActions::avLoggedOn},
    {"actQueryToTable", "&Query To Table", nullptr, 0, TMainActions::avLoggedOn},
    {"actTablesToTables", "T&ables To Tables", nullptr, 0, TMainActions::avLoggedOn},
    {"actTablesToTable", "&Similar Tables To 1 Table", nullptr, 0, TMainActions::avLoggedOn},
    {"actTableToTableSession", "&Table To Table Session", nullptr, 0, TMainActions::avAlways},
    {"actQueryToTableSession", "&Query To Table Session", nullptr, 0, TMainActions::avAlways},
    {"actTablesToTablesSession", "T&ables To Tables Session", nullptr, 0, TMainActions::avAlways},
    {"actTablesToTableSession", "&Similar Tables To 1 Table Session", nullptr, 0, TMainActions::avAlways},
    {"actQuerySource", "Sou&rce DB Sql Query", "utilities-terminal", 0, TMainActions::avLoggedOn},
    {"actQueryTarget", "Tar&get DB Sql Query", "utilities-terminal", 0, TMainActions::avLoggedOn},
    {"actOpenSourceSql", "Open Source Sq&l File", nullptr, 0, TMainActions::avLoggedOn},
    {"actOpenTargetSql", "Open Target Sql Fil&e", nullptr, 0, TMainActions::avLoggedOn},
    {"actSourceViewTableData", "View Table Data", nullptr, 0, TMainActions::avLoggedOn},
    {"actTargetViewTableData", "View Table Data", nullptr, 0, TMainActions::avLoggedOn},
    {"actExit", "E&xit", "application-exit", QKeySequence::Quit, TMainActions::avAlways},
    {"actDBInfo", "Database &Information", nullptr, 0, TMainActions::avAlways},
    {"actCreateBatchFile", "Create &Batch File", nullptr, 0, TMainActions::avLoggedOn},
    {"actScheduledTasks", "&Scheduled Tasks", nullptr, 0, TMainActions::avAlways},
    {"actArrange", "&Arrange", nullptr, 0, TMainActions::avAlways},
    {"actCascade", "&Cascade", nullptr, 0, TMainActions::avAlways},
    {"actCloseChild", "C&lose", nullptr, (Qt::CTRL | Qt::Key_W).toCombined(), TMainActions::avAlways},
    {"actMinimizeAll", "&Minimize All", nullptr, 0, TMainActions::avAlways},
    {"actTileHorizontally", "Tile &Horizontally", nullptr, 0, TMainActions::avAlways},
    {"actTileVertically", "&Tile Vertically", nullptr, 0, TMainActions::avAlways},
    // F1 is the main window's help key, which opens the page of the window with the focus
    {"actContent", "&Content", "help-contents", 0, TMainActions::avAlways},
    {"actShowLog", "Show &Log", nullptr, 0, TMainActions::avAlways},
    {"actOpenExceptionFile", "Open &Exception File", nullptr, 0, TMainActions::avAlways},
    {"actHomepage", "&Homepage", nullptr, 0, TMainActions::avAlways},
    {"actSupportEmail", "Support E&mail", nullptr, 0, TMainActions::avAlways},
    {"actCheckUpdate", "Check &Update", nullptr, 0, TMainActions::avAlways},
    {"actAbout", "&About Zandolin", "help-about", 0, TMainActions::avAlways},
};

} // namespace

TMainActions::TMainActions(QObject* parent) : QObject(parent) {
    for (const TActionDef& def : ActionDefs) {
        // Each action is parented to this object, so it lives as long as the object does.
        auto* action = new QAction(def.Caption, this);
        action->setObjectName(def.Name);
        if (def.Icon)
            action->setIcon(ThemeIcon(def.Icon));
        action->setShortcut(ShortcutOf(def));
        // The tool tip and the status tip drop the mnemonic marks, so "Log&off" becomes "Logoff".
        QString plain = QString(def.Caption).remove('&');
        action->setToolTip(plain);
        action->setStatusTip(plain);
        Actions.insert(def.Name, action);
        Availability.insert(action, def.Availability);
    }
    // Starting logged off enables "actLogon" and disables every action that is available only when
    // logged on.
    SetLoggedOn(false);
}

QAction* TMainActions::Action(const QString& name) const {
    QAction* action = Actions.value(name);
    // An unknown name is reported by an exception that quotes the name, never by a null return.
    if (!action)
        throw Exception("Can not find '" + name.toStdString() + "' in 'TMainForm'");
    return action;
}

void TMainActions::SetLoggedOn(bool loggedOn) {
    for (auto it = Availability.cbegin(); it != Availability.cend(); ++it) {
        // avAlways actions are never changed here; any other action is enabled only when its
        // availability matches the state, so an avLoggedOff action is disabled when loggedOn is
        // true.
        if (it.value() != avAlways)
            it.key()->setEnabled((it.value() == avLoggedOn) == loggedOn);
    }
}

} // namespace zandolin
