/*
 * Chooses the settings file: a per-executable .ini beside the program when the program is not
 * installed and that file can be written, else the user's configuration file. Writability is
 * probed by actually opening the file.
 */
#include "workspace/SettingsName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString SettingsFileName(const QString& executablePath) {
    const qsizetype underscore = executablePath.indexOf(u'_');
    if (underscore < 0)
        return QStringLiteral(".ini");
    // The first "_" anywhere in the path counts, folders included: "/opt/my_tools/kelvorn" gives
    // "/opt/my.ini".
    return executablePath.left(underscore) + QStringLiteral(".ini");
}

bool CanWriteFile(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isFile())
            return false;
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Append); // leaves the content as it is
    }
    QFile file(path);
    // NewOnly fails if the file exists by now, so the probe never removes a file it did not
    // create.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    file.remove();
    return true;
}

QString UserSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kelvorn/kelvorn.ini");
}

QString SettingsFilePath(const QString& executablePath, const QString& installedBinDir) {
    const QString programFolder = QFileInfo(executablePath).absolutePath();
    const bool installed = !installedBinDir.isEmpty() &&
                           QDir(programFolder) == QDir(QFileInfo(installedBinDir).absoluteFilePath());
    const QString named = SettingsFileName(executablePath);
    // The installed test comes first, so CanWriteFile never probes the install folder.
    if (!installed && CanWriteFile(named))
        return named;
    return UserSettingsFile();
}
