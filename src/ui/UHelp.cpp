#include "ui/UHelp.h"

#include "base/UApp.h"
#include "base/UFolders.h"
#include "ui/UDesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QShortcut>
#include <QWidget>

namespace zandolin {

namespace {

constexpr const char* Caption = "Zandolin";

bool HasIndex(const QString& folder) {
    return QFileInfo::exists(folder + "/index.html");
}

QString HelpFolderLink() {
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

} // namespace

QString InstalledHelpFolder(const QString& executablePath) {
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
    return installed;
}

void ShowHelpTopic(QWidget* parent, const QString& topic) {
    const QString page = HelpFolder() + "/" + topic;
    if (!QFileInfo::exists(page)) {
        QMessageBox::warning(parent, Caption, "The help page " + page + " is not installed.");
        return;
    }
    if (!OpenFileWithDesktop(page))
        QMessageBox::warning(parent, Caption,
                             "No program to show the help page " + page +
                                 " was found. Please open it in a web browser.");
}

void InstallHelpKey(QWidget* window, const QString& topic) {
    auto* shortcut = new QShortcut(QKeySequence::HelpContents, window);
    QObject::connect(shortcut, &QShortcut::activated, window,
                     [window, topic] { ShowHelpTopic(window, topic); });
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
