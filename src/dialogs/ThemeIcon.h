#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The icon of the desktop's icon theme with this freedesktop name (for example "document-open"), or the
// bundled icon of the same name when the theme has none. Every icon of the windows comes from here, so
// they form one set.
QIcon ThemeIcon(const QString& name);

// The names of the bundled icons (":/icons/NAME.svg"), each usable with ThemeIcon on any desktop.
QStringList BundledIconNames();
