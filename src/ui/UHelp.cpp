/*
 * Finds the help pages and shows them. HelpFolder prefers the installed folder and falls back to
 * the build's source tree. ShowHelpTopic loads a page into a single reusable help window, and
 * InstallHelpKey binds F1 to a window's topic. Topics are stored as a widget property, so
 * HelpTopicOf can walk up from the focused widget to the nearest window that has one. Every link
 * that leaves the help goes through OpenWithDesktop, where a replaced opener can catch it.
 */
#include "ui/UHelp.h"

#include "base/UApp.h"
#include "base/UFolders.h"
#include "ui/UDesktop.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

namespace zandolin {

namespace {

constexpr const char* Caption = "Zandolin";

// A folder counts as the help only when its index.html exists.
bool HasIndex(const QString& folder) {
    return QFileInfo::exists(folder + "/index.html");
}

QString HelpFolderLink() {
    // The href is the encoded file URL and the visible text is the escaped path.
    const QString index = HelpFolder() + "/index.html";
    return QString("<a href=\"%1\">%2</a>")
        .arg(QUrl::fromLocalFile(index).toString(QUrl::FullyEncoded), index.toHtmlEscaped());
}

void ShowRichInformation(QWidget* parent, const QString& title, const QString& html) {
    QMessageBox box(QMessageBox::Information, title, html, QMessageBox::Ok, parent);
    box.setObjectName("msgInformation");
    box.setTextFormat(Qt::RichText);
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The message box hands its links to the desktop itself; they go through our opener instead.
    if (auto* label = box.findChild<QLabel*>("qt_msgbox_label")) {
        label->setOpenExternalLinks(false);
        QObject::connect(label, &QLabel::linkActivated,
                         [](const QString& url) { OpenWithDesktop(QUrl(url)); });
    }
    box.exec();
}

// The help pages inside the program: links between pages are followed here, addresses on the
// network and "Open in Browser" go to the desktop's browser.
QDialog* NewHelpWindow() {
    auto* window = new QDialog(nullptr, Qt::Window);
    window->setObjectName("HelpWindow");
    // Deleted on close, so the QPointer in ShowHelpTopic becomes null and the next topic builds a
    // new window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(820, 640);
    auto* browser = new QTextBrowser(window);
    browser->setObjectName("txtHelp");
    browser->setAccessibleName("Help");
    // Links are handled only by the slot below, not by the browser itself.
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [browser](const QUrl& url) {
        // Relative links resolve against the current page. Example: on help/logon/a.html, the link
        // ../index.html opens help/index.html.
        if (url.isLocalFile() || url.isRelative())
            browser->setSource(browser->source().resolved(url));
        else
            OpenWithDesktop(url);
    });
    QObject::connect(browser, &QTextBrowser::sourceChanged, window,
                     [window, browser] { window->setWindowTitle(browser->documentTitle()); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QPushButton* back = buttons->addButton("&Back", QDialogButtonBox::ActionRole);
    back->setObjectName("btnBack");
    QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    // Disabled until the browser reports a page to go back to.
    back->setEnabled(false);
    QPushButton* outside = buttons->addButton("Open in &Browser", QDialogButtonBox::ActionRole);
    outside->setObjectName("btnOpenInBrowser");
    QObject::connect(outside, &QPushButton::clicked, browser,
                     [browser] { OpenWithDesktop(browser->source()); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(browser, 1);
    layout->addWidget(buttons);
    return window;
}

} // namespace

QString InstalledHelpFolder(const QString& executablePath) {
    // Example: /usr/bin/zandolin gives /usr/share/zandolin/help once cleanPath removes "bin/..".
    return QDir::cleanPath(QFileInfo(executablePath).absolutePath() + "/../share/zandolin/help");
}

QString HelpFolder() {
    const QString installed = InstalledHelpFolder(QString::fromStdString(GetExecutablePath()));
    if (HasIndex(installed))
        return installed;
#ifdef ZANDOLIN_SOURCE_HELP_DIR
    if (HasIndex(ZANDOLIN_SOURCE_HELP_DIR)) // a program run from its build folder
        return ZANDOLIN_SOURCE_HELP_DIR;
#endif
    // With neither folder present, the installed path is returned, so the missing-page warning
    // names where the help was expected.
    return installed;
}

void ShowHelpTopic(QWidget* parent, const QString& topic) {
    const QString page = HelpFolder() + "/" + topic;
    // Checked first, so a missing page gives a warning instead of an empty help window.
    if (!QFileInfo::exists(page)) {
        QMessageBox::warning(parent, Caption, "The help page " + page + " is not installed.");
        return;
    }
    // one window for the help, brought forward for every topic
    static QPointer<QDialog> window;
    if (!window)
        window = NewHelpWindow();
    // The browser is found by the object name given in NewHelpWindow.
    window->findChild<QTextBrowser*>("txtHelp")->setSource(QUrl::fromLocalFile(page));
    window->show();
    window->raise();
    window->activateWindow();
    (void)parent;
}

namespace {

constexpr const char* HelpTopicProperty = "helpTopic";

// A window shown inside another (a tab of the main window) leaves F1 to that window, which opens
// the topic of the window with the focus: two F1 shortcuts of one window would be ambiguous, and
// neither would open anything.
class THelpKeyOwner : public QObject {
public:
    // As a child of the window, the owner is freed with it; the shortcut starts enabled only when
    // the window is top-level.
    THelpKeyOwner(QWidget* window, QShortcut* shortcut) : QObject(window), Shortcut(shortcut) {
        window->installEventFilter(this);
        Shortcut->setEnabled(window->isWindow());
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Checked again at each reparenting, so a window shown inside another loses its F1 and
        // gets it back when it stands alone again.
        if (event->type() == QEvent::ParentChange)
            Shortcut->setEnabled(static_cast<QWidget*>(watched)->isWindow());
        // Returning false lets every event through unchanged.
        return false;
    }

private:
    QShortcut* Shortcut;
};

} // namespace

void InstallHelpKey(QWidget* window, const QString& topic) {
    window->setProperty(HelpTopicProperty, topic);
    // The shortcut is a child of the window, so it goes away with that window.
    auto* shortcut = new QShortcut(QKeySequence::HelpContents, window);
    // the window with the focus among those shown inside this one, else this one
    QObject::connect(shortcut, &QShortcut::activated, window, [window, topic] {
        QWidget* focus = QApplication::focusWidget();
        // Example: a main window with topic "index.html" whose focused widget sits in a tab that
        // set "logon.html" opens logon.html; with the focus outside the window, it opens
        // index.html.
        ShowHelpTopic(window, focus && window->isAncestorOf(focus) ? HelpTopicOf(focus, topic) : topic);
    });
    new THelpKeyOwner(window, shortcut);
}

QString HelpTopicOf(const QWidget* widget, const QString& fallback) {
    // The first widget up the parent chain that has the property wins; an invalid QVariant means
    // the property was never set there.
    for (; widget; widget = widget->parentWidget())
        if (const QVariant topic = widget->property(HelpTopicProperty); topic.isValid())
            return topic.toString();
    return fallback;
}

void ShowSupportInfo(QWidget* parent) {
    const QString log = QString::fromStdString(TApp::ExceptionLogFileName());
    ShowRichInformation(
        parent, "Support",
        "<p>Zandolin is supported by whoever provides your installation: the maintainers of your "
        "distribution's package, or the administrator who installed it.</p>"
        "<p>When you report a problem, please include the text of the error report (its <b>Copy</b> "
        "button), the lines of <b>Help &gt; Show Log</b>" +
            (log.isEmpty() ? QString() : " and the exception log " + log.toHtmlEscaped()) +
            ".</p><p>The help pages: " + HelpFolderLink() + "</p>");
}

void ShowUpdateInfo(QWidget* parent) {
    ShowRichInformation(parent, "Check Update",
                        "<p>This is Zandolin " ZANDOLIN_VERSION ".</p>"
                        "<p>Zandolin does not look for updates on the network. Its updates come "
                        "from the package manager of your system (apt, dnf, zypper or the "
                        "software centre), together with the libraries it uses.</p>");
}

} // namespace zandolin
