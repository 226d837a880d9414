#pragma once

#include <QFile>
#include <QIcon>

#include "dialogs/ThemeIcon.h"

// The picture of that freedesktop name (ThemeIcon) when the theme or the bundle has one, else `drawn`
// (a null icon by default), so a desktop without either still shows the window's own pictures.
inline QIcon EditorIcon(const QString& name, const QIcon& drawn = QIcon()) {
    if (QIcon::hasThemeIcon(name) || QFile::exists(QStringLiteral(":/icons/%1.svg").arg(name)))
        return ThemeIcon(name);
    return drawn;
}
