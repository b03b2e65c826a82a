/*
 * Shows a modal information box over the caller's window saying the named feature is not available
 * yet.
 */
#include "ui/UNotYetAvailable.h"

#include <QMessageBox>

namespace zandolin {

void ShowNotYetAvailable(QWidget* parent, const QString& what) {
    QMessageBox box(QMessageBox::Information, "Zandolin",
                    QString("%1 is not available in this version of Zandolin yet.").arg(what),
                    QMessageBox::Ok, parent);
    box.setObjectName("NotYetAvailable");
    box.exec();
}

} // namespace zandolin
