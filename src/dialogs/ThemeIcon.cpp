/*
 * Finds icons by freedesktop name, falling back to bundled SVG resources.
 */
#include "dialogs/ThemeIcon.h"

#include <QDir>

QIcon ThemeIcon(const QString& name) {
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.svg").arg(name)));
}

QStringList BundledIconNames() {
    QStringList names;
    for (const QString& file :
         QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files))
        names << file.chopped(4);
    return names;
}
