#include "ui/UIcons.h"

namespace zandolin {

QIcon ThemeIcon(const char* name) {
    return QIcon::fromTheme(name);
}

QIcon AppIcon() {
    return {};
}

} // namespace zandolin
