/*
 * Builds the About dialog: a heading with the program icon, name, version, purpose and licence
 * note above a list of the libraries with their versions, and a Close button. Each widget gets an
 * object name. Execute shows the dialog modally on the stack, so it is destroyed as soon as it
 * closes.
 */
#include "ui/UAboutDlg.h"

#include "platform/UComponentVersions.h"
#include "ui/UHelp.h"
#include "ui/UIcons.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zandolin {

namespace {

// Every widget created here is parented, so the dialog deletes it.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Icon at the top left, with the texts stacked to its right; the texts take stretch 1 and the
// final stretch keeps them pushed to the top.
QWidget* NewHeading(QWidget* parent) {
    auto* heading = new QWidget(parent);
    QLabel* icon = NewLabel(heading, "imgApp", {});
    icon->setPixmap(AppIcon().pixmap(64, 64));
    QLabel* name = NewLabel(heading, "lblProductName", "<b><big>Zandolin</big></b>");
    // Joined to the macro by literal concatenation, so ZANDOLIN_VERSION must expand to a string
    // literal.
    QLabel* version = NewLabel(heading, "lblVersion", "Version " ZANDOLIN_VERSION);
    QLabel* purpose =
        NewLabel(heading, "lblPurpose", "Copies SQL Server tables and query results into SQLite files.");
    purpose->setWordWrap(true);
    QLabel* licence = NewLabel(heading, "lblLicence", ZandolinLicenceNote);
    licence->setWordWrap(true);
    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addWidget(purpose);
    texts->addWidget(licence);
    texts->addStretch();
    auto* layout = new QHBoxLayout(heading);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    return heading;
}

// The libraries, each with the version it runs with (the same list as --version).
QTreeWidget* NewComponentList(QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName("lvComponents");
    // Items are flat rows, so no expand markers are drawn.
    list->setRootIsDecorated(false);
    list->setHeaderLabels({"Component", "Version"});
    for (const TComponentVersion& component : GetComponentVersions())
        list->addTopLevelItem(new QTreeWidgetItem(
            QStringList{QString::fromStdString(component.Name), QString::fromStdString(component.Version)}));
    // The name column fits its longest name; the version column, the last section, takes the rest
    // of the width.
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    return list;
}

} // namespace

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TAboutDlg");
    setWindowTitle("About Zandolin");
    setWindowIcon(AppIcon());
    resize(460, 360);

    QTreeWidget* lvComponents = NewComponentList(this);
    QLabel* lblComponents = NewLabel(this, "lblComponents", "&Runs with:");
    // The buddy lets the "&R" mnemonic move focus to the list.
    lblComponents->setBuddy(lvComponents);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName("btnClose");
    // Close has the reject role, so clicking it ends exec through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewHeading(this));
    layout->addWidget(lblComponents);
    layout->addWidget(lvComponents, 1);
    layout->addWidget(buttons);
    // Focus goes to Close, so Enter or Space closes the dialog straight away.
    buttons->button(QDialogButtonBox::Close)->setFocus();
    InstallHelpKey(this, "about.html");
}

void TAboutDlg::Execute(QWidget* parent) {
    // Modal and on the stack: exec blocks until Close, and the dialog is destroyed when Execute
    // returns.
    TAboutDlg dialog(parent);
    dialog.exec();
}

} // namespace zandolin
