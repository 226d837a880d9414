/*
 * Checks how the settings file is named and where it is placed. SettingsFileName is tested on
 * fixed paths. SettingsFilePath is tested in temporary folders, with EnvGuard pointing HOME and
 * XDG_CONFIG_HOME at them for one scope and restoring them afterwards.
 */
#include "workspace/SettingsName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

// The cut is at the first "_" anywhere in the path, including in folder names, and ".ini" is
// appended. With no "_", or with one at the very start, only ".ini" is left.
TEST(SettingsFileName, TakesThePathUpToTheFirstUnderscore) {
    struct Case {
        const char* exe;
        const char* ini;
    };
    const Case cases[] = {
        {"C:\\A_B\\prog_1.exe", "C:\\A.ini"},
        {"C:\\Tools\\Kelvorn_14.exe", "C:\\Tools\\Kelvorn.ini"},
        {"C:\\Tools\\Kelvorn.exe", ".ini"},
        {"/opt/kelvorn/kelvorn_editor", "/opt/kelvorn/kelvorn.ini"},
        {"/home/my_user/bin/kelvorn_editor", "/home/my.ini"},
        {"/usr/bin/kelvorn", ".ini"},
        {"_x", ".ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsFileName(QString::fromUtf8(c.exe)), QString::fromUtf8(c.ini)) << c.exe;
}

namespace {

// Sets or unsets an environment variable for one scope.
class EnvGuard {
public:
    // Records whether the variable was set and its old value before changing it; a null `value`
    // unsets it.
    EnvGuard(const char* name, const QByteArray* value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    // Restores the variable as recorded, unsetting it when it was not set before.
    ~EnvGuard() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// A writable program folder keeps the file next to the program, even with XDG set. A program
// folder equal to BinDir falls back to the user folder, with or without a trailing "/", and so
// does a folder where no file can be made. The fallback is XDG_CONFIG_HOME/kelvorn when that
// variable is set, otherwise HOME/.config/kelvorn.
TEST(SettingsFilePath, KeepsTheNamedFileWhereItCanBeWrittenAndFallsBackToTheUserFolder) {
    // No "_" in the folder names: the naming rule cuts the path at the first one.
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/kvsettings-XXXXXX"));
    ASSERT_TRUE(tmp.isValid());
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString xdg = tmp.filePath(QStringLiteral("xdg"));
    const QString portable = tmp.filePath(QStringLiteral("portable"));
    const QString installed = tmp.filePath(QStringLiteral("usr/bin"));
    for (const QString& folder : {home, portable, installed})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray homeBytes = QFile::encodeName(home);
    // HOME points into the temporary folder so that the fallback path can be predicted.
    const EnvGuard homeGuard("HOME", &homeBytes);

    struct Case {
        QString Exe;
        QString BinDir;
        bool XdgSet;
        QString Expected;
    };
    const QString xdgFile = xdg + QStringLiteral("/kelvorn/kelvorn.ini");
    const QString homeFile = home + QStringLiteral("/.config/kelvorn/kelvorn.ini");
    // A folder nobody may create files in, the super-user included.
    const QString procExe = QStringLiteral("/proc/self/kelvorn_editor");
    const Case cases[] = {
        {portable + QStringLiteral("/kelvorn_editor"), installed, true,
         portable + QStringLiteral("/kelvorn.ini")},
        {portable + QStringLiteral("/kelvorn_editor"), QString(), false,
         portable + QStringLiteral("/kelvorn.ini")},
        {procExe, QString(), true, xdgFile},
        {procExe, QString(), false, homeFile},
        {installed + QStringLiteral("/kelvorn_editor"), installed, true, xdgFile},
        {installed + QStringLiteral("/kelvorn_editor"), installed + QStringLiteral("/"), false, homeFile},
    };
    for (const Case& c : cases) {
        const QByteArray xdgBytes = QFile::encodeName(xdg);
        // The guard is made again on each pass, so each case starts with XDG_CONFIG_HOME restored.
        const EnvGuard xdgGuard("XDG_CONFIG_HOME", c.XdgSet ? &xdgBytes : nullptr);
        EXPECT_EQ(SettingsFilePath(c.Exe, c.BinDir), c.Expected)
            << c.Exe.toStdString() << " xdg " << c.XdgSet;
    }
    // Probing leaves no file behind.
    EXPECT_FALSE(QFile::exists(portable + QStringLiteral("/kelvorn.ini")));
}

TEST(SettingsFilePath, ReadOnlyProgramFolderFallsBack) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind the super-user";
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/kvsettings-XXXXXX"));
    ASSERT_TRUE(tmp.isValid());
    const QString folder = tmp.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Removing write permission on the folder makes a new settings file impossible there.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray xdg = QFile::encodeName(tmp.filePath(QStringLiteral("xdg")));
    const EnvGuard guard("XDG_CONFIG_HOME", &xdg);
    EXPECT_EQ(SettingsFilePath(folder + QStringLiteral("/kelvorn_editor")),
              tmp.filePath(QStringLiteral("xdg/kelvorn/kelvorn.ini")));
    // An existing file that is read-only falls back as well.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(folder + QStringLiteral("/kelvorn.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFile::setPermissions(file.fileName(), QFile::ReadOwner);
    EXPECT_EQ(SettingsFilePath(folder + QStringLiteral("/kelvorn_editor")),
              tmp.filePath(QStringLiteral("xdg/kelvorn/kelvorn.ini")));
}
