#pragma once
// Menu entries whose windows come with a later version say so instead of doing nothing.

#include <QString>

class QWidget;

namespace zandolin {

void ShowNotYetAvailable(QWidget* parent, const QString& what);

} // namespace zandolin
