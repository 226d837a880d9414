#include "dialogs/ThemeIcon.h"

QIcon ThemeIcon(const QString& name) {
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.svg").arg(name)));
}
