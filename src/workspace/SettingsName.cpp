#include "workspace/SettingsName.h"

QString SettingsFileName(const QString& executablePath) {
    const qsizetype underscore = executablePath.indexOf(u'_');
    if (underscore < 0)
        return QStringLiteral(".ini");
    return executablePath.left(underscore) + QStringLiteral(".ini");
}
