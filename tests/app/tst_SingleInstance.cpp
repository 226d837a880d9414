// Two real processes of the editor: the second start hands over and ends, the first keeps running,
// and SIGTERM closes the first the way its close box does.
#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Starts a copy of the built editor as separate processes, in a temporary folder with its own HOME
// and TMPDIR.
class TstSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void keyIgnoresCaseOfThePath();
    void secondStartHandsOverAndTermClosesFirst();
    void secondStartHandsOverItsWorkspaceAndFile();
};

// Two paths that differ only in the case of the last name give the same key, while a different
// name gives another key.
void TstSingleInstance::keyIgnoresCaseOfThePath() {
    QTemporaryDir dir;
    QCOMPARE(SingleInstance::KeyFor(dir.path() + QStringLiteral("/Kelvorn_Editor")),
             SingleInstance::KeyFor(dir.path() + QStringLiteral("/kelvorn_editor")));
    QVERIFY(SingleInstance::KeyFor(dir.path() + QStringLiteral("/kelvorn_editor")) !=
            SingleInstance::KeyFor(dir.path() + QStringLiteral("/kelvorn_editor2")));
}

void TstSingleInstance::secondStartHandsOverAndTermClosesFirst() {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kvsingle-XXXXXX"));
    QVERIFY(dir.isValid());
    if (dir.path().contains(QLatin1Char('_')))
        QSKIP("the temporary folder's path holds an underscore");
    // A copy in the temporary folder keeps the settings file (kelvorn.ini) there.
    const QString exe = dir.filePath(QStringLiteral("kelvorn_editor"));
    // KELVORN_EDITOR_PATH comes from the build; the copy lives in the temporary folder, so both
    // processes run the same file.
    QVERIFY(QFile::copy(QStringLiteral(KELVORN_EDITOR_PATH), exe));
    const QString workspace = dir.filePath(QStringLiteral("ws"));
    QVERIFY(QDir().mkpath(workspace));
    {
        QFile config(workspace + QStringLiteral("/_CONFIG_"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("[PLAYER]\r\nfile_01=A.TP2,25,0,0,100\r\n\r\n");
    }
    const QString settings = dir.filePath(QStringLiteral("kelvorn.ini"));
    {
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The settings point WorkSpace at this workspace, so the first instance opens it when it
        // starts with no arguments.
        file.write("[CONFIG]\r\nWorkSpace=" + workspace.toUtf8() + "\r\n\r\n");
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen lets the processes run without a display, and HOME points the settings search at
    // this folder.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("TMPDIR"), dir.path()); // lock file and local socket of this test only
    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(dir.path());
    first.start(exe, {});
    QVERIFY(first.waitForStarted());
    // Once the first instance holds the lock, a second start must hand over.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(dir.path()).entryList({QStringLiteral("kelvorn-*.lock")}).isEmpty(),
                             10000);
    // Taken after the first instance has started and before the second runs, so any write by the
    // second would show as a difference.
    const QByteArray settingsBefore = [&] {
        QFile f(settings);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(dir.path());
    second.start(exe, {QStringLiteral("3524613")});
    // The second start must end on its own with code 0 while the first stays running.
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    {
        QFile f(settings);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), settingsBefore); // the second start never touched the settings
    }

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    // After SIGTERM, NormalExit with code 0 shows the signal was handled and the window closed; a
    // process killed outright by the signal reports CrashExit in QProcess.
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QFile f(settings);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The settings written on that close keep the workspace and carry Version=14 and a [Main]
    // group.
    QVERIFY2(text.contains(QStringLiteral("WorkSpace=") + workspace), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Version=14")));
    QVERIFY(text.contains(QStringLiteral("[Main]")));
}

void TstSingleInstance::secondStartHandsOverItsWorkspaceAndFile() {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kvsingle-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString exe = dir.filePath(QStringLiteral("kelvorn_editor"));
    QVERIFY(QFile::copy(QStringLiteral(KELVORN_EDITOR_PATH), exe));
    for (const char* name : {"one", "two"}) {
        const QString workspace = dir.filePath(QString::fromLatin1(name));
        QVERIFY(QDir().mkpath(workspace));
        QFile config(workspace + QStringLiteral("/_CONFIG_"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("[PARAMETER]\r\nLedCount=4\r\n\r\n[PLAYER]\r\nfile_01=A.TP2,25,0,0,100\r\n\r\n");
    }
    const QString settings = dir.filePath(QStringLiteral("kelvorn.ini"));
    // Returns the rest of the Workspace1= line; 11 is the length of "Workspace1=", so
    // "Workspace1=/t/one\r\n" gives "/t/one". It gives an empty string when the file can't be read
    // or the key is absent.
    const auto latestRecent = [&] {
        QFile f(settings);
        const QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        const qsizetype at = text.indexOf(QStringLiteral("Workspace1="));
        return at < 0 ? QString() : text.mid(at + 11).section(QStringLiteral("\r\n"), 0, 0);
    };

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("TMPDIR"), dir.path());
    const auto run = [&](QProcess& process, const QStringList& arguments, const QString& folder) {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder);
        process.start(exe, arguments);
    };
    QProcess first;
    // Started from the root folder with an absolute path; the wait ends once the settings list
    // "one" as the latest workspace.
    run(first, {dir.filePath(QStringLiteral("one"))}, QDir::rootPath());
    QVERIFY(first.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(latestRecent(), dir.filePath(QStringLiteral("one")), 10000);

    // Relative to the second start's folder, not the running instance's.
    const QList<QPair<QString, QString>> handOvers{{QStringLiteral("two"), QStringLiteral("two")},
                                                   {QStringLiteral("one/a.tp2"), QStringLiteral("one")}};
    // Each second start runs in dir.path() with a relative argument: "two" must open workspace
    // two, and the file path "one/a.tp2" must open workspace one.
    for (const auto& [argument, opened] : handOvers) {
        QProcess second;
        run(second, {argument}, dir.path());
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(latestRecent(), dir.filePath(opened), 10000);
    }
    // The first instance is still running after both hand-overs, so each second start ended alone.
    QCOMPARE(first.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_SingleInstance.moc"
