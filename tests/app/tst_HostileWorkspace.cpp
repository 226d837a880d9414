// The main window on workspaces someone else made: links, FIFOs, oversized and broken files, duplicate
// names, files changed behind the program's back, too many entries. Each fixture is a real folder; device
// nodes are reached through links to /dev/null and /dev/zero, which exist everywhere.
#include "app/KelvornApplication.h"
#include "app/TermSignals.h"
#include "app/MainWindow.h"
#include "dialogs/CopyEntryDialog.h"
#include "dialogs/MessageBox.h"
#include "editor/EditorWindow.h"
#include "model/FrameStore.h"
#include "model/Tp2File.h"
#include "workspace/IniFile.h"
#include "workspace/IniKeys.h"
#include "MainWindow.h"
#include "TestAnswers.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file's bytes, or "(unreadable)", which no test writes.
QByteArray ReadAll(const QString& path) {
    // Comparing a file against expected bytes therefore fails when the file cannot be read,
    // instead of quietly matching an empty array.
    return ReadBytes(path, QByteArrayLiteral("(unreadable)"));
}

// Builds a 4-LED configuration with autostart on and one player line per name, numbered from 01,
// each with the same fixed fields 25,0,0,100; for example {"A.TP2","B.TP2"} gives
// file_01=A.TP2,25,0,0,100 and file_02=B.TP2,25,0,0,100.
QByteArray ConfigWith(const QStringList& names) {
    QByteArray text =
        "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=4\r\n\r\n[PLAYER]\r\nautostart=1\r\n";
    for (int i = 0; i < names.size(); ++i)
        text += QStringLiteral("file_%1=%2,25,0,0,100\r\n")
                    .arg(i + 1, 2, 10, QLatin1Char('0'))
                    .arg(names[i])
                    .toLatin1();
    // The trailing blank line closes the PLAYER section as the hand-written fixtures do.
    return text + "\r\n";
}

// Three-digit names keep up to 999 entries distinct; a count of 40 gives E001.TP2 to E040.TP2.
QByteArray ConfigWithEntries(int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("E%1.TP2").arg(i, 3, 10, QLatin1Char('0'));
    return ConfigWith(names);
}

// Every frame is filled with one cell whose first channel is `level`. Tests compare files byte for
// byte against a fresh call, so they rely on equal arguments giving equal bytes.
QByteArray Animation(int leds, int frames, int level) {
    FrameStore store(leds, frames);
    store.FillFrames(0, frames - 1, FrameStore::MakeCell(level, 0, 0));
    return Tp2Bytes(store);
}

// What stands at a path: "file", "link", "fifo", "missing", "other".
QString KindAt(const QString& path) {
    // lstat does not follow links, so a link reports "link" whatever it points at; the tests use
    // this to see that a link or FIFO was not replaced by a regular file.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    // Directories, sockets and device nodes all fall through to "other".
    return S_ISREG(st.st_mode)    ? QStringLiteral("file")
           : S_ISLNK(st.st_mode)  ? QStringLiteral("link")
           : S_ISFIFO(st.st_mode) ? QStringLiteral("fifo")
                                  : QStringLiteral("other");
}

} // namespace

// Each test gets a fresh temporary folder holding "ws" as the workspace, "outside" as a sibling
// for links to escape into, and the settings file beside both.
class TstHostileWorkspace : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void refusedEntryFilesAreNeverWritten_data();
    void refusedEntryFilesAreNeverWritten();
    void refusedConfigurationIsNeitherOpenedNorWritten_data();
    void refusedConfigurationIsNeitherOpenedNorWritten();
    void brokenSettingsFileStillStarts_data();
    void brokenSettingsFileStillStarts();
    void entryCountLimits();
    void closingOrTerminationStopsALoadAtOnce_data();
    void closingOrTerminationStopsALoadAtOnce();
    void duplicateNamesKeepTheFirstAndLeaveTheFile();
    void animationChangedOnDiskIsNotOverwrittenUnasked();
    void configurationChangedOnDiskIsNotOverwrittenUnasked();
    void unreadableAnimationIsKeptUntilEditedAndConfirmed();
    void workspacePathWithLineBreakIsRefused();
    void copyReadsOnlyWhatLoadingReads();
    void listedFileWithMoreLedsIsMarkedAtLoad();

private:
    // With the default pause of 0 the program does not wait between steps; the termination test
    // passes 500 to slow loading down.
    MainWindow& Start(int stepPauseMs = 0);
    MainWindow& Open(const QByteArray& config);
    // An empty name gives the workspace folder itself.
    QString Ws(const QString& name = {}) const {
        return name.isEmpty() ? m_ws : m_ws + QLatin1Char('/') + name;
    }
    QString Out(const QString& name) const { return m_out + QLatin1Char('/') + name; }
    // A reason may arrive through the error handler or through a message box, so checks that do
    // not care which search both.
    QString AllReports() const { return (m_errors + m_messages).join(QLatin1Char('\n')); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ws;
    QString m_out;
    QString m_settings;
    std::unique_ptr<MainWindow> m_main;
    // Filled by the standard error handler installed in init.
    QStringList m_errors;
    // The text of every message box, in the order asked.
    QStringList m_messages;
    // Chooses each message box's result from its text; when null every box is answered Close.
    std::function<int(const QString&)> m_answer;
    TestAnswers m_answers;
};

// A new temporary directory per test row keeps links, FIFOs and files from earlier rows from
// colliding with the next fixture.
void TstHostileWorkspace::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_ws = m_dir->filePath(QStringLiteral("ws"));
    m_out = m_dir->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(m_ws));
    QVERIFY(QDir().mkpath(m_out));
    m_settings = m_dir->filePath(QStringLiteral("kelvorn.ini"));
    m_errors.clear();
    m_messages.clear();
    m_answer = nullptr;
    // Errors the program would report on its own are collected instead, for AllReports and the
    // m_errors checks.
    SetStandardErrorHandler([this](const QString& message) { m_errors << message; });
    // Message boxes are answered without being shown; the text is recorded first, so a test can
    // check the question whichever answer m_answer gives.
    m_answers.Set<MessageBox>([this](MessageBox& box) {
        const QString text = box.findChild<QLabel*>(QStringLiteral("InfoLabel"))->text();
        m_messages << text;
        return m_answer ? m_answer(text) : MsgResult::Close;
    });
}

// The window is destroyed before the answers are reset, because closing it may still ask
// questions, which must still be answered by m_answers.
void TstHostileWorkspace::cleanup() {
    m_main.reset();
    m_answers = TestAnswers();
    // The default handler comes back, so a later test does not append to this object's lists.
    SetStandardErrorHandler({});
}

MainWindow& TstHostileWorkspace::Start(int stepPauseMs) {
    MainWindow::OptionSet options;
    options.SettingsPath = m_settings;
    options.AskUser = &m_answers;
    options.StepPauseMs = stepPauseMs;
    options.TypingPauseMs = 300;
    // StartMain's result is kept in m_main, so cleanup and the tests' own reset() own its
    // lifetime.
    m_main = StartMain(options);
    return *m_main;
}

// A null config leaves whatever stands at _CONFIG_ in place; the refused-configuration test needs
// this, since writing would follow its link or block on its FIFO.
MainWindow& TstHostileWorkspace::Open(const QByteArray& config) {
    // QVERIFY returns from the enclosing function on failure, which cannot compile in a function
    // returning a reference, so it runs inside a lambda.
    if (!config.isNull())
        [&] { QVERIFY(WriteBytes(Ws(QStringLiteral("_CONFIG_")), config)); }();
    // A running window is reused, so a second Open in one test opens the workspace in the same
    // window.
    MainWindow& main = m_main ? *m_main : Start();
    OpenWorkspaceIn(main, m_ws);
    return main;
}

// ---- Writing outside the workspace ------------------------------------------------------------------

void TstHostileWorkspace::refusedEntryFilesAreNeverWritten_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("reason");
    // The reason column is matched as a substring of the tooltip and of the reports.
    QTest::newRow("dangling link out") << "dangling"
                                       << "symbolic link to a missing file";
    QTest::newRow("link to an outside text file") << "outside"
                                                  << "points outside the workspace";
    QTest::newRow("link to a device node") << "device"
                                           << "points outside the workspace";
    QTest::newRow("FIFO") << "fifo"
                          << "is not a regular file";
    // The FIFO is named a.tp2 while the configuration lists A.TP2, so a name differing only in
    // case must be matched and refused as well.
    QTest::newRow("FIFO under another case") << "fifo-case"
                                             << "is not a regular file";
}

void TstHostileWorkspace::refusedEntryFilesAreNeverWritten() {
    QFETCH(QString, fixture);
    QFETCH(QString, reason);
    // The outside text file gets known contents so the end of the test can show it was not
    // overwritten through the link.
    QVERIFY(WriteBytes(Out(QStringLiteral("notes.txt")), "keep me"));
    const QString entry =
        Ws(fixture == QLatin1String("fifo-case") ? QStringLiteral("a.tp2") : QStringLiteral("A.TP2"));
    // Three fixtures are links and two are FIFOs; this is what must still stand at the entry path
    // afterwards.
    QString kind = QStringLiteral("link");
    if (fixture == QLatin1String("dangling"))
        QVERIFY(QFile::link(Out(QStringLiteral("CREATED.TP2")), entry));
    else if (fixture == QLatin1String("outside"))
        QVERIFY(QFile::link(Out(QStringLiteral("notes.txt")), entry));
    else if (fixture == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), entry));
    else {
        // mkfifo returns 0 on success; opening a FIFO for reading blocks until a writer appears,
        // so loading it must be refused rather than attempted.
        QCOMPARE(mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
        kind = QStringLiteral("fifo");
    }
    // B.TP2 is an ordinary entry, giving Save all something to write besides the refused one.
    QVERIFY(WriteBytes(Ws(QStringLiteral("B.TP2")), Animation(4, 3, 15)));

    MainWindow& main = Open(ConfigWith({QStringLiteral("A.TP2"), QStringLiteral("B.TP2")}));
    // The entry stays listed, marked with the reason, and the load says so.
    QCOMPARE(main.Entries().Count(), 2);
    // The refused entry stays first in the list under its own name rather than being dropped.
    QTreeWidgetItem* row = main.EntryView->topLevelItem(0);
    QCOMPARE(row->text(0), QStringLiteral("A.TP2"));
    QVERIFY2(row->toolTip(0).contains(reason), qPrintable(row->toolTip(0)));
    // Only the refused row carries a tooltip, so the mark is not applied to every entry.
    QVERIFY(main.EntryView->topLevelItem(1)->toolTip(0).isEmpty());
    QVERIFY2(AllReports().contains(reason), qPrintable(AllReports()));

    // Edit shows the reason instead of the editor; Save all writes the rest and reports this one.
    m_messages.clear();
    // EditEntry acts on the current item, so the refused row is selected first.
    main.EntryView->setCurrentItem(row);
    main.EditEntry();
    QVERIFY(!main.EditorAt(0)->Window()->isVisible());
    QVERIFY(AllReports().contains(reason));
    // Save all goes on past the refused entry and reports a write error for it.
    main.SaveAll();
    QVERIFY2(AllReports().contains(QStringLiteral("Error writing File!")), qPrintable(AllReports()));
    // The window is closed and destroyed before the checks, so anything written on close has
    // already happened.
    main.close();
    m_main.reset();

    QCOMPARE(KindAt(entry), kind);
    QCOMPARE(ReadAll(Out(QStringLiteral("notes.txt"))), QByteArray("keep me"));
    QCOMPARE(KindAt(Out(QStringLiteral("CREATED.TP2"))), QStringLiteral("missing"));
    // Hidden and system entries are listed too, so nothing at all was created in the outside
    // folder through a link.
    QCOMPARE(QDir(m_out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("notes.txt")});
    // The configuration still lists the entry.
    QVERIFY(ReadAll(Ws(QStringLiteral("_CONFIG_"))).contains("A.TP2,25"));
}

void TstHostileWorkspace::refusedConfigurationIsNeitherOpenedNorWritten_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to an outside file") << "outside"
                                             << "points outside the workspace";
    QTest::newRow("link to /dev/zero") << "zero"
                                       << "points outside the workspace";
    QTest::newRow("FIFO") << "fifo"
                          << "is not a regular file";
    // 4194304 bytes is 4 MiB; the fixture appends 5 << 20 = 5242880 bytes of ';', which puts the
    // file above it.
    QTest::newRow("larger than the limit") << "large"
                                           << "larger than the limit of 4194304 bytes";
}

void TstHostileWorkspace::refusedConfigurationIsNeitherOpenedNorWritten() {
    QFETCH(QString, fixture);
    QFETCH(QString, reason);
    const QString config = Ws(QStringLiteral("_CONFIG_"));
    const QByteArray outside = ConfigWith({QStringLiteral("A.TP2")});
    QVERIFY(WriteBytes(Out(QStringLiteral("config.ini")), outside));
    QByteArray large;
    if (fixture == QLatin1String("outside"))
        QVERIFY(QFile::link(Out(QStringLiteral("config.ini")), config));
    else if (fixture == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), config));
    else if (fixture == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(config).constData(), 0600), 0);
    else {
        // The valid header stays at the front, so only the size makes this file refused.
        large = ConfigWith({QStringLiteral("A.TP2")}) + QByteArray(5 << 20, ';');
        QVERIFY(WriteBytes(config, large));
    }
    const QString kind = KindAt(config);

    // The second round calls Start alone, so the workspace is reopened from the remembered
    // settings and must be refused again.
    for (int start = 0; start < 2; ++start) { // the next start, which reopens the remembered workspace, too
        // A null array leaves the fixture at _CONFIG_ untouched.
        MainWindow& main = start == 0 ? Open(QByteArray()) : Start();
        // The refusal keeps the chosen workspace path, which is why the second start reopens it.
        QCOMPARE(main.WorkspaceEdit->text(), m_ws);
        QVERIFY2(m_errors.join(QLatin1Char('\n')).contains(reason), qPrintable(AllReports()));
        QVERIFY(m_errors.join(QLatin1Char('\n')).contains(QStringLiteral("_CONFIG_")));
        QCOMPARE(main.Entries().Count(), 0);
        // Toggling autostart leaves an unsaved change, so Save all and close have a reason to
        // write the configuration.
        main.AutoStartCheck->setChecked(!main.AutoStartCheck->isChecked());
        main.SaveAll();
        main.close();
        m_main.reset();
        // Cleared so that the second round's check needs a fresh report from the reopen.
        m_errors.clear();
    }
    QCOMPARE(KindAt(config), kind);
    QCOMPARE(ReadAll(Out(QStringLiteral("config.ini"))), outside);
    QCOMPARE(KindAt(Ws(QStringLiteral("A.TP2"))), QStringLiteral("missing"));
    // Only the oversized fixture is a regular file whose exact bytes can be compared.
    if (!large.isEmpty())
        QCOMPARE(ReadAll(config), large);
}

void TstHostileWorkspace::brokenSettingsFileStillStarts_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo"
                          << "is not a regular file";
    // The same link to /dev/zero that is refused for the configuration by where it points is
    // expected here to be reported by its file type.
    QTest::newRow("link to /dev/zero") << "zero"
                                       << "is not a regular file";
    QTest::newRow("10 GB sparse file") << "sparse"
                                       << "larger than the limit of 4194304 bytes";
}

void TstHostileWorkspace::brokenSettingsFileStillStarts() {
    QFETCH(QString, fixture);
    QFETCH(QString, reason);
    if (fixture == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(m_settings).constData(), 0600), 0);
    } else if (fixture == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_settings));
    } else {
        // ftruncate extends the file to 10 << 30 = 10737418240 bytes without writing data, so stat
        // reports the full size while the file holds no written bytes.
        const int fd = ::open(QFile::encodeName(m_settings).constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::ftruncate(fd, qint64(10) << 30), 0);
        ::close(fd);
    }
    const QString kind = KindAt(m_settings);
    // Start has to return even though reading a FIFO would block and reading /dev/zero would never
    // end.
    MainWindow& main = Start();
    QVERIFY2(AllReports().contains(reason), qPrintable(AllReports()));
    QVERIFY(AllReports().contains(QStringLiteral("kelvorn.ini")));
    main.close();
    m_main.reset();
    QCOMPARE(KindAt(m_settings), kind);
    // An unchanged size shows that the settings file was neither truncated nor rewritten.
    if (fixture == QLatin1String("sparse"))
        QCOMPARE(QFileInfo(m_settings).size(), qint64(10) << 30);
}

// ---- Hanging and unbounded input --------------------------------------------------------------------

void TstHostileWorkspace::entryCountLimits() {
    // Above the play list's 32: everything loads, with one warning naming the count.
    MainWindow& main = Open(ConfigWithEntries(40));
    // All 40 entries are loaded even though the count is above the play list's 32.
    QCOMPARE(main.Entries().Count(), 40);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].contains(QStringLiteral("lists 40 entries")), qPrintable(m_messages[0]));
    // With the list already above the play list's size, New is disabled.
    QVERIFY(!main.NewButton->isEnabled());
    main.close();
    m_main.reset();
    // None of these files existed before, so a file was created for each listed entry.
    QCOMPARE(QDir(m_ws).entryList({QStringLiteral("*.TP2")}).size(), 40);

    // Above the hard limit: refused as a whole, nothing written.
    QDir(m_ws).removeRecursively();
    QVERIFY(QDir().mkpath(m_ws));
    m_messages.clear();
    const QByteArray many = ConfigWithEntries(300);
    // 300 is above the hard limit of 256, so the whole list is refused.
    MainWindow& again = Open(many);
    QCOMPARE(again.Entries().Count(), 0);
    QVERIFY2(m_errors.join(QLatin1Char('\n'))
                 .contains(QStringLiteral("lists 300 entries; Kelvorn loads at most 256")),
             qPrintable(AllReports()));
    again.close();
    m_main.reset();
    QCOMPARE(ReadAll(Ws(QStringLiteral("_CONFIG_"))), many);
    QCOMPARE(QDir(m_ws).entryList(QDir::Files), QStringList{QStringLiteral("_CONFIG_")});
}

void TstHostileWorkspace::closingOrTerminationStopsALoadAtOnce_data() {
    QTest::addColumn<bool>("signal");
    QTest::addColumn<bool>("duringSave");
    QTest::newRow("window closed during a load") << false << false;
    QTest::newRow("SIGTERM during a load") << true << false;
    QTest::newRow("SIGTERM during Save all") << true << true;
}

void TstHostileWorkspace::closingOrTerminationStopsALoadAtOnce() {
    QFETCH(bool, signal);
    QFETCH(bool, duringSave);
    // With 500 ms per entry, loading 20 entries would take about 10 s, far past the stop at 700 ms
    // and the 1 s bound; 4 entries keep the save case short.
    const int entries = duringSave ? 4 : 20;
    const QByteArray config = ConfigWithEntries(entries);
    QVERIFY(WriteBytes(Ws(QStringLiteral("_CONFIG_")), config));
    MainWindow& main = Start(500); // half a second per entry
    // TermSignals is connected so that a SIGTERM closes the window the same way as the close
    // button, letting all rows wait for Closed.
    TermSignals signals_;
    QObject::connect(&signals_, &TermSignals::Received, &main, &QWidget::close);
    bool closed = false;
    QObject::connect(&main, &MainWindow::Closed, [&] { closed = true; });
    QElapsedTimer clock;
    // The clock starts when the stop is issued, so the elapsed time measures only how long
    // stopping takes.
    const auto stopIn = [&](int ms) {
        QTimer::singleShot(ms, &main, [&] {
            clock.start();
            if (signal)
                ::raise(SIGTERM);
            else
                main.close();
        });
    };
    // In the save case the workspace is opened first and the stop is scheduled just before Save
    // all, so it fires while Save all runs.
    if (duringSave) {
        main.SetWorkSpaceText(m_ws);
        QCOMPARE(main.Entries().Count(), entries);
        stopIn(700);
        main.SaveAll();
    } else {
        // The stop is scheduled before the load starts; it can fire only if the load keeps
        // processing events while it runs.
        stopIn(700);
        main.SetWorkSpaceText(m_ws);
    }
    QTRY_VERIFY_WITH_TIMEOUT(closed, 5000);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // Closing empties the entry list.
    QVERIFY(main.Entries().Count() == 0);
    m_main.reset();
    if (!duringSave) // the partly loaded list was never written over the configuration
        QCOMPARE(ReadAll(Ws(QStringLiteral("_CONFIG_"))), config);
    // Every entry file present has the same full size, so a stop never leaves a file cut short.
    for (const QString& name : QDir(m_ws).entryList({QStringLiteral("*.TP2")})) // every file whole
        QCOMPARE(QFileInfo(Ws(name)).size(), qint64(25 * (3 * 4 + 5)));
    // A load stopped at 700 ms leaves fewer than 5 files; the save case leaves all 4 entry files
    // and _CONFIG_.
    const qsizetype files = QDir(m_ws).entryList(QDir::Files).size();
    QVERIFY2(duringSave ? files == entries + 1 : files < 5,
             qPrintable(QString::number(files))); // stopped early
    // Stopping is not reported as an error.
    QVERIFY(m_errors.isEmpty());
}

// ---- Losing edits silently --------------------------------------------------------------------------

void TstHostileWorkspace::duplicateNamesKeepTheFirstAndLeaveTheFile() {
    // The configuration names the port that will be selected, so that opening changes nothing.
    MainWindow& started = Start();
    // The first port in the list is named in the configuration so that opening selects it without
    // changing ComPort; with no ports the value stays empty.
    started.FillPortList();
    const QByteArray port =
        started.PortCombo->count() > 0 ? started.PortCombo->itemText(0).toUtf8() : QByteArray();
    // DUP.TP2 and dup.tp2 differ only in case, so the second is treated as a duplicate of the
    // first and dropped.
    const QByteArray config =
        ConfigWith({QStringLiteral("DUP.TP2"), QStringLiteral("B.TP2"), QStringLiteral("dup.tp2")})
            .replace("ComPort=\r\n", "ComPort=" + port + "\r\n");
    MainWindow& main = Open(config);
    QCOMPARE(main.Entries().Count(), 2);
    QCOMPARE(main.Entries().At(0).FileName, QStringLiteral("DUP.TP2"));
    QCOMPARE(main.Entries().At(1).FileName, QStringLiteral("B.TP2"));
    // A single message names the dropped name.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].contains(QStringLiteral("dup.tp2")), qPrintable(m_messages[0]));
    main.close();
    m_main.reset();
    // Dropping the duplicate alone does not rewrite the configuration.
    QCOMPARE(ReadAll(Ws(QStringLiteral("_CONFIG_"))), config); // unchanged until the user changes the list
}

void TstHostileWorkspace::animationChangedOnDiskIsNotOverwrittenUnasked() {
    const QString path = Ws(QStringLiteral("A.TP2"));
    QVERIFY(WriteBytes(path, Animation(4, 3, 15)));
    MainWindow& main = Open(ConfigWith({QStringLiteral("A.TP2")}));
    // The entry's editor window exists right after opening, so its store can be checked before and
    // after the save.
    auto* editor = dynamic_cast<EditorWindow*>(main.EditorAt(0)->Window());
    QVERIFY(editor);
    QCOMPARE(editor->Store().FrameCount(), 3);

    // Seven frames at level 9 differ from the loaded three, so a save without asking would be
    // visible in the file.
    const QByteArray theirs = Animation(4, 7, 9); // another program writes the file
    QVERIFY(WriteBytes(path, theirs));
    // Only the changed-on-disk question is answered No; any other question gets Close.
    m_answer = [](const QString& text) {
        return text.contains(QStringLiteral("changed on disk")) ? MsgResult::No : MsgResult::Close;
    };
    main.SaveAll();
    QVERIFY2(AllReports().contains(QStringLiteral("A.TP2 was changed on disk")), qPrintable(AllReports()));
    QCOMPARE(ReadAll(path), theirs);
    // Answering No reloaded the file from disk, so the editor now holds the other program's 7
    // frames.
    QCOMPARE(editor->Store().FrameCount(), 7); // "No" read their version

    // A second outside change, this time 2 frames at level 3.
    QVERIFY(WriteBytes(path, Animation(4, 2, 3)));
    m_messages.clear();
    m_answer = [](const QString& text) {
        return text.contains(QStringLiteral("changed on disk")) ? MsgResult::Yes : MsgResult::Close;
    };
    main.SaveAll();
    QCOMPARE(m_messages.size(), 1);
    // Answering Yes wrote the editor's contents, which since the reload are the 7 frames at level
    // 9, so the bytes equal Animation(4, 7, 9).
    QCOMPARE(ReadAll(path), Animation(4, 7, 9)); // "Yes" wrote ours
    // Our own saves are no change behind our back.
    m_messages.clear();
    // The program's own write is not taken as a change on disk, so the third Save all asks
    // nothing.
    main.SaveAll();
    QVERIFY2(m_messages.isEmpty(), qPrintable(AllReports()));
}

void TstHostileWorkspace::configurationChangedOnDiskIsNotOverwrittenUnasked() {
    const QString config = Ws(QStringLiteral("_CONFIG_"));
    // The window is destroyed at the end of each round, and Open rewrites _CONFIG_, so the Yes
    // round starts from the original single-entry configuration.
    for (const int answer : {MsgResult::No, MsgResult::Yes}) {
        MainWindow& main = Open(ConfigWith({QStringLiteral("A.TP2")}));
        const QByteArray theirs = ConfigWith({QStringLiteral("A.TP2"), QStringLiteral("THEIRS.TP2")});
        QVERIFY(WriteBytes(config, theirs));
        // Turning autostart off is an unsaved change, so closing wants to write the configuration
        // and runs into the outside change.
        main.AutoStartCheck->setChecked(false); // a change of ours
        m_messages.clear();
        m_answer = [answer](const QString& text) {
            return text.contains(QStringLiteral("changed on disk")) ? answer : MsgResult::Close;
        };
        // The question comes from closing the window; no explicit save is made.
        main.close();
        m_main.reset();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains(QStringLiteral("_CONFIG_ was changed on disk")));
        if (answer == MsgResult::No)
            QCOMPARE(ReadAll(config), theirs);
        else
            QVERIFY(ReadAll(config).contains("autostart=0") && !ReadAll(config).contains("THEIRS"));
    }
}

void TstHostileWorkspace::unreadableAnimationIsKeptUntilEditedAndConfirmed() {
    const QString path = Ws(QStringLiteral("TEXT.TP2"));
    // The bytes are not an animation, so loading marks the entry instead of reading frames.
    const QByteArray text = "GIF89a, not an animation";
    QVERIFY(WriteBytes(path, text));
    MainWindow& main = Open(ConfigWith({QStringLiteral("TEXT.TP2")}));
    QVERIFY2(main.EntryView->topLevelItem(0)->toolTip(0).contains(QStringLiteral("holds no animation frame")),
             qPrintable(main.EntryView->topLevelItem(0)->toolTip(0)));
    QVERIFY(AllReports().contains(QStringLiteral("TEXT.TP2 holds no animation frame")));
    // Save all leaves an entry it could not read untouched.
    main.SaveAll();
    QCOMPARE(ReadAll(path), text);

    auto* editor = dynamic_cast<EditorWindow*>(main.EditorAt(0)->Window());
    QVERIFY(editor);
    editor->Document().Clear(0, 0); // the user edited the entry (black writes as the empty cells do)
    m_messages.clear();
    // After an edit, saving asks whether to replace the file; No keeps the original bytes.
    m_answer = [](const QString&) { return MsgResult::No; };
    editor->SaveFile();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages[0].contains(QStringLiteral("Replace it")));
    QCOMPARE(ReadAll(path), text);
    m_answer = [](const QString&) { return MsgResult::Yes; };
    editor->SaveFile();
    // Yes writes the editor's contents, which come out equal to 5 black frames of 4 LEDs.
    QCOMPARE(ReadAll(path), Animation(4, 5, 0));
}

void TstHostileWorkspace::workspacePathWithLineBreakIsRefused() {
    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    // The folder name carries CR LF and a section header, which written unescaped into the
    // settings would add a CONFIG section pointing at `other`.
    const QString injected = m_ws + QStringLiteral("\r\n[CONFIG]\r\nWorkSpace=") + other;
    // The folder really exists, so it can be refused only because of its name.
    QVERIFY(QDir().mkpath(injected)); // a real folder of that name
    QVERIFY(WriteBytes(injected + QStringLiteral("/_CONFIG_"), ConfigWith({QStringLiteral("A.TP2")})));
    MainWindow& main = Start();
    // A valid workspace is set first, so the remembered workspace is m_ws unless the injected path
    // gets written.
    main.SetWorkSpaceText(m_ws);
    main.SetWorkSpaceText(injected);
    QCOMPARE(main.Entries().Count(), 0);
    QCOMPARE(KindAt(injected + QStringLiteral("/A.TP2")), QStringLiteral("missing"));
    main.close();
    m_main.reset();
    IniFile settings(IniFile::TextEncoding::Utf8, false, false);
    settings.Open(m_settings);
    // The settings are read back both as keys and as raw bytes, so neither the parsed value nor
    // the file text may name `other`.
    QVERIFY(settings.ReadString(IniKeys::SecConfig, IniKeys::WorkSpace, QString()) != other);
    QVERIFY(!ReadAll(m_settings).contains(QFile::encodeName(other)));
    // Exactly one CONFIG section means no line break reached the file.
    QCOMPARE(settings.Image().Sections().count(QStringLiteral("CONFIG")), 1); // no section injected
}

void TstHostileWorkspace::copyReadsOnlyWhatLoadingReads() {
    // OUT.TP2 is a link escaping the workspace; IN.TP2 is a link to a file inside it.
    QVERIFY(WriteBytes(Out(QStringLiteral("SECRET.TP2")), Animation(4, 2, 9)));
    QVERIFY(QFile::link(Out(QStringLiteral("SECRET.TP2")), Ws(QStringLiteral("OUT.TP2"))));
    QVERIFY(WriteBytes(Ws(QStringLiteral("REAL.TP2")), Animation(4, 3, 5)));
    QVERIFY(QFile::link(Ws(QStringLiteral("REAL.TP2")), Ws(QStringLiteral("IN.TP2"))));
    MainWindow& main = Open(ConfigWith({QStringLiteral("OUT.TP2"), QStringLiteral("IN.TP2")}));
    int asked = 0;
    // The copy dialog is answered by typing "twin"; the resulting file is TWIN.TP2, the name in
    // upper case.
    m_answers.Set<CopyEntryDialog>([&](CopyEntryDialog& form) {
        ++asked;
        QTest::keyClicks(form.FilenameField, QStringLiteral("twin"));
        form.OkButton->click();
        return -1;
    });

    // The refused entry cannot be copied, and the button's hint says why.
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(0));
    QVERIFY(!main.CopyButton->isEnabled());
    QVERIFY2(main.CopyButton->toolTip().contains(QStringLiteral("OUT.TP2 cannot be copied")) &&
                 main.CopyButton->toolTip().contains(QStringLiteral("outside")),
             qPrintable(main.CopyButton->toolTip()));
    // CopyEntry is called directly even though the button is disabled, and still asks nothing and
    // creates nothing.
    main.CopyEntry();
    QCOMPARE(asked, 0);
    QCOMPARE(main.Entries().Count(), 2);
    QCOMPARE(KindAt(Ws(QStringLiteral("TWIN.TP2"))), QStringLiteral("missing"));

    // A link inside the workspace is followed, as loading follows it: the copy is a file of its own.
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(1));
    QVERIFY(main.CopyButton->isEnabled());
    QVERIFY(main.CopyButton->toolTip().isEmpty());
    // Copying the inside link reads through it like loading does, so the copy is a regular file
    // with REAL.TP2's bytes rather than another link.
    main.CopyButton->click();
    QCOMPARE(asked, 1);
    QCOMPARE(main.Entries().Count(), 3);
    QCOMPARE(KindAt(Ws(QStringLiteral("TWIN.TP2"))), QStringLiteral("file"));
    QCOMPARE(ReadAll(Ws(QStringLiteral("TWIN.TP2"))), Animation(4, 3, 5));
}

void TstHostileWorkspace::listedFileWithMoreLedsIsMarkedAtLoad() {
    // Seven LEDs in a 4-LED workspace; the report names LEDs 4 to 6, counting from 0, as the ones
    // beyond the workspace.
    const QByteArray wide = Animation(7, 2, 4);
    QVERIFY(WriteBytes(Ws(QStringLiteral("WIDE.TP2")), wide));
    MainWindow& main = Open(ConfigWith({QStringLiteral("WIDE.TP2")})); // 4 LEDs
    QVERIFY2(
        AllReports().contains(QStringLiteral("holds frames of 7 LEDs, the workspace has 4: LEDs 4 to 6")),
        qPrintable(AllReports()));
    QVERIFY(main.EntryView->topLevelItem(0)->toolTip(0).contains(QStringLiteral("7 LEDs")));
    // Saving and closing leave the wider file byte for byte as it was, without trimming it to 4
    // LEDs.
    main.SaveAll();
    main.close();
    m_main.reset();
    QCOMPARE(ReadAll(Ws(QStringLiteral("WIDE.TP2"))), wide);
}

QTEST_MAIN(TstHostileWorkspace)
#include "tst_HostileWorkspace.moc"
