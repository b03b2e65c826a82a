#include "ui/UHelp.h"

#include <QMessageBox>

namespace zandolin {

QString HelpFolder() {
    return {};
}

void ShowHelpTopic(QWidget* parent, const QString& topic) {
    QMessageBox::information(parent, "Zandolin", "Help: " + topic);
}

void ShowSupportInfo(QWidget* parent) {
    QMessageBox::information(parent, "Zandolin", "Support");
}

void ShowUpdateInfo(QWidget* parent) {
    QMessageBox::information(parent, "Zandolin", "Updates");
}

} // namespace zandolin
