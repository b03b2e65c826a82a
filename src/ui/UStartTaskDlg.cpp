/*
 * Builds the start dialog. Each of the four session kinds gets a wizard link in the "Wizard" box,
 * and a session link with a "..." recent-sessions menu in the "Open Saved Session" box. Every
 * caption, object name and registry key comes from the KindTexts table, indexed by the
 * TSessionKind value. Each link and recent entry goes through RunAndClose, which closes the dialog
 * before calling the matching TActions callback. The "Do not show on start" box writes its
 * inverted state to the launch setting as soon as it is toggled.
 */
#include "ui/UStartTaskDlg.h"

#include "base/UAppSettings.h"
#include "base/UMruList.h"
#include "ui/UHelp.h"
#include "ui/UIcons.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zandolin {

namespace {

// The name stem is appended to "lnkWizard", "lnkSession" and "btnRecent" to form the object names
// of the kind's three controls.
struct TKindTexts {
    const char* Caption;
    const char* Name; // object name stem
    const char* RecentKey;
};

// Indexed directly by TSessionKind, so the rows must stay in enum order: skTable (0) reads the
// first row and skSimilarTables (3) the fourth.
const TKindTexts KindTexts[] = {
    // the wizards' names of the File menu
    {"&Table To Table", "Table", "Software\\Pellucor\\Zandolin\\TableSessions"},
    {"&Query To Table", "Query", "Software\\Pellucor\\Zandolin\\QuerySessions"},
    {"T&ables To Tables", "AllTables", "Software\\Pellucor\\Zandolin\\AllSessions"},
    {"&Similar Tables To 1 Table", "SimilarTables", "Software\\Pellucor\\Zandolin\\SimilarTablesSessions"},
};

// A flat button with left-aligned text and a pointing-hand cursor, used as a clickable link.
QPushButton* NewLink(const QString& caption, const QString& objectName, const char* icon, QWidget* parent) {
    auto* link = new QPushButton(ThemeIcon(icon), caption, parent);
    link->setObjectName(objectName);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet("text-align: left; padding: 3px 6px;");
    return link;
}

} // namespace

TStartTaskDlg::TStartTaskDlg(TActions actions, QWidget* parent)
    : QDialog(parent), Actions(std::move(actions)), chkNotShow(new QCheckBox("&Do not show on start", this)) {
    setObjectName("TStartTaskDlg");
    setWindowTitle("Start a task - Zandolin");
    InstallHelpKey(this, "start_dialog.html");

    auto* wizardBox = new QGroupBox("Wizard", this);
    auto* wizardGrid = new QGridLayout(wizardBox);
    auto* sessionBox = new QGroupBox("Open Saved Session", this);
    auto* sessionGrid = new QGridLayout(sessionBox);
    // The kind doubles as the grid row, so the two boxes line up row by row: Table in row 0
    // through Similar Tables in row 3.
    for (TSessionKind kind : {skTable, skQuery, skAllTables, skSimilarTables}) {
        AddWizardLink(wizardGrid, kind, kind);
        AddSessionLink(sessionGrid, kind, kind);
    }

    chkNotShow->setObjectName("chkNotShow");
    // The box shows the inverse of ShowLaunch. It is set before the toggled connection, so loading
    // the stored value does not write it back.
    chkNotShow->setChecked(!TAppSettings::ShowLaunch());
    connect(chkNotShow, &QCheckBox::toggled, this,
            [](bool checked) { TAppSettings::SetShowLaunch(!checked); });

    auto* close = new QPushButton("&Close", this);
    close->setObjectName("btnClose");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkNotShow);
    bottom->addStretch();
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(wizardBox);
    boxes->addWidget(sessionBox);
    layout->addLayout(boxes);
    layout->addLayout(bottom);
}

// There is no range check: kind must be one of the four enum values.
const char* TStartTaskDlg::RecentSessionsKey(TSessionKind kind) {
    return KindTexts[kind].RecentKey;
}

void TStartTaskDlg::AddWizardLink(QGridLayout* grid, TSessionKind kind, int row) {
    auto* link = NewLink(KindTexts[kind].Caption, QString("lnkWizard") + KindTexts[kind].Name,
                         "document-import", this);
    connect(link, &QPushButton::clicked, this,
            [this, kind] { RunAndClose([this, kind] { Actions.NewWizard(kind); }); });
    grid->addWidget(link, row, 0);
}

void TStartTaskDlg::AddSessionLink(QGridLayout* grid, TSessionKind kind, int row) {
    // The session links carry no mnemonic: the wizard links use the letters.
    QString caption = QString(KindTexts[kind].Caption).remove('&');
    auto* link = NewLink(caption, QString("lnkSession") + KindTexts[kind].Name, "document-open", this);
    connect(link, &QPushButton::clicked, this,
            [this, kind] { RunAndClose([this, kind] { Actions.OpenSession(kind); }); });
    auto* recent = new QToolButton(this);
    recent->setObjectName(QString("btnRecent") + KindTexts[kind].Name);
    recent->setText("...");
    // For example, the Table kind gets the tooltip "Recent table to table sessions".
    recent->setToolTip("Recent " + caption.toLower().remove("import ") + " sessions");
    recent->setPopupMode(QToolButton::InstantPopup);
    FillRecentMenu(recent, kind);
    grid->addWidget(link, row, 0);
    grid->addWidget(recent, row, 1);
}

void TStartTaskDlg::FillRecentMenu(QToolButton* button, TSessionKind kind) {
    auto* menu = new QMenu(button);
    // The items are read from the kind's registry key once, when the dialog is built. Each entry
    // shows only the file name, while the tooltip and the callback get the full path.
    for (const std::string& item : TMruList::ReadItems(KindTexts[kind].RecentKey)) {
        QString file = QString::fromStdString(item);
        QAction* action = menu->addAction(QFileInfo(file).fileName());
        action->setToolTip(file);
        connect(action, &QAction::triggered, this, [this, kind, file] {
            RunAndClose([this, kind, file] { Actions.OpenSessionFile(kind, file); });
        });
    }
    // The disabled placeholder is added only when the key held no items, so the button still opens
    // a menu.
    if (menu->isEmpty())
        menu->addAction("(no recent sessions)")->setEnabled(false);
    button->setMenu(menu);
}

void TStartTaskDlg::RunAndClose(const std::function<void()>& action) {
    // Close first: the wizard the action opens is modal and must not sit behind this dialog.
    accept();
    // The action runs only after accept, so any window it opens comes up once this dialog has been
    // closed.
    action();
}

} // namespace zandolin
