#include "ui/UIcons.h"

#include <QFile>

// The resources live in a static library: referencing their initializer keeps them in the program.
static void InitResources() {
    Q_INIT_RESOURCE(zandolin);
}

namespace zandolin {

namespace {

void EnsureResources() {
    static const bool initialized = (InitResources(), true);
    (void)initialized;
}

// Adds every bundled size of a name that exists.
QIcon IconOfFiles(const QString& pattern, std::initializer_list<int> sizes) {
    EnsureResources();
    QIcon icon;
    for (int size : sizes) {
        const QString file = pattern.arg(size);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}

} // namespace

QIcon BundledIcon(const char* name) {
    return IconOfFiles(QString(":/icons/") + name + "-%1.png", {16, 32});
}

QIcon ThemeIcon(const char* name) {
    return QIcon::fromTheme(name, BundledIcon(name));
}

QIcon AppIcon() {
    return IconOfFiles(":/app/zandolin-%1.png", {16, 22, 24, 32, 48, 64, 128, 256});
}

} // namespace zandolin
