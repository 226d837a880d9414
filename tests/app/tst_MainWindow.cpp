// The main window offscreen on a real temporary workspace: settings and placement, opening, loading and
// saving a workspace, and the entry commands.
#include "app/KelvornApplication.h"
#include "app/Platform.h"
#include "app/TermSignals.h"
#include "app/DebugWindow.h"
#include "app/MainWindow.h"
#include "dialogs/NetTargetsDialog.h"
#include "output/PlaySequencer.h"
#include "output/NetProtocols.h"
#include "output/Tpm2Net.h"
#include "output/SerialLink.h"
#include "preview/PreviewSink.h"
#include "dialogs/BalloonHint.h"
#include "dialogs/CopyEntryDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/NewEntryDialog.h"
#include "dialogs/CheckWindow.h"
#include "dialogs/WriteCardWindow.h"
#include "editor/EditorWindow.h"
#include "LayoutCheck.h"
#include "MainWindow.h"
#include "PtyPair.h"
#include "TestAnswers.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <QUdpSocket>
#include <QNetworkDatagram>

#include <csignal>
#include <memory>

namespace {

// The column texts of an entry row.
QStringList RowTexts(const EntryRow& row) {
    // The five texts come in the list's column order (file name, frames per second, loops,
    // brightness, stop), so a test can compare a whole row against one five-item list, as the
    // worked-example rows do.
    return {row.FileName, row.FramesText, row.LoopsText, row.BrightText, row.StopText};
}

// _CONFIG_ text with `count` enabled entries E01.TP2, E02.TP2, ...
QByteArray ConfigWithEntries(int count) {
    // LED count 4 and autostart on are fixed. Each entry is enabled, with 25 frames per second, 0
    // loops, stop 0 and brightness 100. For count 3, the last line added is
    // "file_03=E03.TP2,25,0,0,100".
    QByteArray text =
        "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=4\r\n\r\n[PLAYER]\r\nautostart=1\r\n";
    // Counting starts at 1 because the key and the file name both carry the entry's one-based
    // position. Both %1 markers take the same two-digit number, and a count of 0 leaves the PLAYER
    // section with no entries.
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("file_%1=E%1.TP2,25,0,0,100\r\n").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
    // The trailing blank line ends the PLAYER section, as the blank line after LedCount ends
    // PARAMETER.
    return text + "\r\n";
}

// The second entry is disabled by the leading underscore on its key. Its fields 10,3,1,50 appear
// in the list as 10 frames per second, 3 loops, stop "YES" and "50%", because the fourth field is
// the stop flag and the fifth the brightness. The CUSTOM line colors_01 gives the first entry's
// four custom colours.
const QByteArray WorkedExample = "[PARAMETER]\r\nComPort=COM3\r\nColorOrder=0\r\nLedCount=60\r\n\r\n"
                                 "[PLAYER]\r\nautostart=1\r\nfile_01=ANIM01.TP2,25,0,0,100\r\n"
                                 "_file_02=RAIN.TP2,10,3,1,50\r\n\r\n"
                                 "[CUSTOM]\r\ncolors_01=4095,3840,240,15\r\ncolors_02=0,0,0,0\r\n\r\n";

} // namespace

// Each slot runs on a fresh temporary folder made in init. m_main holds the window under test, so
// a slot can restart it by resetting the pointer and calling Start again on the same settings
// file.
class TstMain : public QObject {
    Q_OBJECT
private slots:
    // Gives each test a new temporary folder with an empty workspace folder and a settings path
    // that does not exist yet. Errors and message-box texts are recorded, and a message box is
    // answered by m_answer when it is set, otherwise with Close.
    void init();
    // The window is destroyed before the answers are reset and the error handler is removed, so
    // any question or error raised while it closes still reaches this test's handlers.
    void cleanup();

    void frameCarriesNamedControlsAndTitle();
    void controlsNeverOverlapAtAnySize();
    void settingsRoundTripThroughStartAndClose();
    void editorViewChoicesAreKeptInTheSettings();
    // Each row gives start-up arguments that must not turn on the developer mode.
    void developerModeNeedsCodeAndBuilderWindow_data();
    void developerModeNeedsCodeAndBuilderWindow();
    // Each row is a stored frame position, a pixels-per-inch offset from the screen's value, a
    // show command, and whether the window is expected to move there and to start minimized.
    void placementRestore_data();
    void placementRestore();
    void placementSurvivesRestarts();
    void workedExampleRoundTrip();
    void partialLoadIsNeverWritten();
    void failedConfigWriteIsReportedAndKept();
    void entryNamesOutsideTheFolderAreRefused();
    void typedPathOpensOnlyWhenTypingPauses();
    // Each row sets the entry count and the row selected, with the expected states of New (and
    // Copy), Up and Down.
    void selectionRulesAtTheLimits_data();
    void selectionRulesAtTheLimits();
    void movesKeepRowCheckAndEditor();
    void checkToggleAndAutostartMarkChange();
    // Each row gives the answer to the delete question, whether its check box stays ticked,
    // whether the data file exists beforehand, the expected row count and file state, and the
    // expected second message.
    void deleteEntry_data();
    void deleteEntry();
    void copyEntry();
    void newEntry();
    void networkTargetsAndOutputsLiveInTheSettings();
    void openEditorsFollowTheNetworkTargets();
    void targetsOfEveryProtocolSendTheirPackets();
    void closingWhileTheLineIsStuckEndsEveryOutputThread();
    void checkCardAndWriteToCard();
    void checkAndWriteSaveUnsavedWorkFirst();
    void checkAndWriteRunOffTheWindowThread();
    void deleteWithUntickedBoxNeverDeletesAfterAFailedSave();
    void failedAutomaticSaveStaysPending();
    void terminationWritesRecoveryCopiesNamedAtNextStart();
    void entryCommandsWorkInTheOpenWorkspace();
    void copyAndDeleteFindTheFileIgnoringCase();
    void passingThroughAFolderNeverCreatesItsConfiguration();
    void failedLoadAfterAnotherEnablesOnlyWhatWorks();
    void copyStopsAtTheEntryLimit();
    void terminationSignalDuringAModalBoxEndsInOrder();
    void editRestoresAMinimisedEditor();
    void loadedRowsKeepTheListsTextColour();

private:
    // The editor window of row `row`, its frames marked as changed.
    EditorWindow& ChangedEditor(MainWindow& main, int row);
    // Opens "Write to card" and starts writing to the folder `card` (made if missing).
    WriteCardWindow& StartWriting(MainWindow& main, const QString& card);
    // The settings file is written only when the argument is not empty. A restart with no argument
    // therefore reads whatever the previous window wrote when it closed.
    MainWindow& Start(const QByteArray& settings = {});
    // A null config leaves the _CONFIG_ file already in the folder untouched, while an empty but
    // non-null one would overwrite it. A window that is already running is reused, so settings
    // given to Start beforehand still apply.
    MainWindow& OpenWorkspace(const QByteArray& config);
    // With no name this is the workspace folder itself; otherwise it is the path of that file
    // inside it.
    QString Ws(const QString& name = {}) const {
        return name.isEmpty() ? m_ws : m_ws + QLatin1Char('/') + name;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ws;
    QString m_settings;
    std::unique_ptr<MainWindow> m_main;
    // Filled by the standard error handler set in init; it is compared as a whole in the load
    // tests.
    QStringList m_errors;   // standard error dialog
    // Holds the InfoLabel text of every message box in the order shown, including boxes answered
    // automatically.
    QStringList m_messages; // message box texts
    // A test's answer to message boxes. While it is null, every box is answered with Close.
    std::function<int(MessageBox&)> m_answer;
    TestAnswers m_answers;
};

void TstMain::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_ws = m_dir->filePath(QStringLiteral("ws"));
    QVERIFY(QDir().mkpath(m_ws));
    m_settings = m_dir->filePath(QStringLiteral("kelvorn.ini"));
    m_errors.clear();
    m_messages.clear();
    m_answer = nullptr;
    // Installed for each test and removed again in cleanup with an empty function.
    SetStandardErrorHandler([this](const QString& message) { m_errors << message; });
    m_answers.Set<MessageBox>([this](MessageBox& box) {
        // Only the label text is kept. Its line breaks are "\n", which is why expected texts
        // written with "\r\n" are converted before comparison.
        m_messages << box.findChild<QLabel*>(QStringLiteral("InfoLabel"))->text();
        return m_answer ? m_answer(box) : MsgResult::Close;
    });
}

void TstMain::cleanup() {
    m_main.reset();
    m_answers = TestAnswers();
    SetStandardErrorHandler({});
}

MainWindow& TstMain::Start(const QByteArray& settings) {
    // A restart with no settings keeps the file the closing window wrote. The QVERIFY sits in a
    // lambda because it returns from the enclosing function, which must return a reference.
    if (!settings.isEmpty())
        [&] { QVERIFY(WriteBytes(m_settings, settings)); }();
    MainWindow::OptionSet options;
    options.SettingsPath = m_settings;
    options.AskUser = &m_answers;
    options.StepPauseMs = 0;
    // The typed-path test relies on this: a path opens only after this many milliseconds without
    // typing, a pause that QTRY's default wait covers.
    options.TypingPauseMs = 300;
    // The recovery folder lies inside the temporary folder, so the termination test can list the
    // copies written there and they vanish with the folder.
    options.RecoveryFolder = m_dir->filePath(QStringLiteral("recovery"));
    m_main = StartMain(options);
    return *m_main;
}

MainWindow& TstMain::OpenWorkspace(const QByteArray& config) {
    // isNull rather than isEmpty, so QByteArray() means "keep the file on disk". The
    // copy-and-delete test uses this after writing its own configuration.
    if (!config.isNull())
        [&] { QVERIFY(WriteBytes(Ws(QStringLiteral("_CONFIG_")), config)); }();
    // Reusing a running window keeps settings given to an earlier Start, such as ExtraPorts.
    MainWindow& main = m_main ? *m_main : Start();
    OpenWorkspaceIn(main, m_ws);
    return main;
}

void TstMain::frameCarriesNamedControlsAndTitle() {
    // The German default locale is set only for the start, so a version number formatted through
    // the locale would show a decimal comma. It is set back to C straight after, so later tests
    // are not affected.
    QLocale::setDefault(QLocale(QLocale::German)); // decimal comma must not reach the title
    MainWindow& main = Start();
    QLocale::setDefault(QLocale::c());
    QCOMPARE(main.windowTitle(), QStringLiteral("Kelvorn v1.4"));
    QCOMPARE(main.size(), MainWindow::DefaultSize());
    // Each pair is an object name looked up with findChild and the accessible name that widget
    // must carry.
    const QList<QPair<QString, QString>> controls = {{"WorkspaceEdit", "Workspace"},
                                                     {"EntryView", "Entries"},
                                                     {"EditButton", "Edit"},
                                                     {"DeleteButton", "Delete"},
                                                     {"CopyButton", "Copy"},
                                                     {"NewButton", "New"},
                                                     {"UpButton", "Move up"},
                                                     {"DownButton", "Move down"},
                                                     {"AutoStartCheck", "Autostart"},
                                                     {"LedCountSpin", "LED Count"},
                                                     {"ColorOrderCombo", "Color order"},
                                                     {"PortCombo", "COM-Port"},
                                                     {"AboutButton", "Info"},
                                                     {"SaveAllButton", "Save all"},
                                                     {"ExitButton", "Exit"}};
    // The name is printed on failure so a missing widget is identified, since findChild returns
    // null for it.
    for (const auto& [name, accessible] : controls) {
        auto* widget = main.findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->accessibleName(), accessible);
    }
    // Expected header texts and widths in pixels, one per column, checked in the order the five
    // columns appear.
    const QStringList headers = {"Filename", "Frames/s", "Loops", "Bright", "Stop"};
    const int widths[] = {120, 60, 50, 50, 50};
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(main.EntryView->headerItem()->text(c), headers[c]);
        QCOMPARE(main.EntryView->columnWidth(c), widths[c]);
    }
    // Without a workspace everything but the field is disabled and "Save all" is hidden.
    for (QWidget* w :
         std::initializer_list<QWidget*>{main.EntryView, main.EditButton, main.NewButton, main.UpButton,
                                         main.AutoStartCheck, main.PortCombo, main.LedCountSpin})
        QVERIFY(!w->isEnabled());
    // Hidden rather than merely disabled, as the comment above says.
    QVERIFY(main.SaveAllButton->isHidden());
}

void TstMain::controlsNeverOverlapAtAnySize() {
    // Thirty-two entries is the list's limit, as the selection test shows, so the list holds as
    // many rows as it can while the sizes are checked.
    MainWindow& main = OpenWorkspace(ConfigWithEntries(32));
    QCOMPARE(main.Entries().Count(), 32);
    QVERIFY(main.SaveAllButton->isVisible() && main.CheckButton->isVisible() &&
            main.WriteCardButton->isVisible());
    main.activateWindow();
    // The window is made active and the test waits for it before any geometry or focus is
    // measured.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // A minimum width below the maximum means the window can be resized at all; otherwise the loop
    // below would fail on resize.
    QVERIFY(main.minimumWidth() < main.maximumWidth()); // resizable
    const QSize large(1200, 900);
    // The default size, the smallest size the window allows, and 1200 x 900 each get the same
    // three checks from the layout-checking helpers.
    for (const QSize size : {MainWindow::DefaultSize(), main.minimumSize(), large}) {
        main.resize(size);
        QCOMPARE(main.size(), size);
        // Lets the layout apply the new size before widget positions are read; without it the
        // checks would see the old geometry.
        QCoreApplication::processEvents(); // the layout places the controls
        const QString at = QStringLiteral(" at %1 x %2").arg(size.width()).arg(size.height());
        // Each helper returns a list of descriptions, and an empty list means the check passed.
        // The size is appended so a failure names where it happened.
        QVERIFY2(OverlappingWidgets(main).isEmpty(), qPrintable(OverlappingWidgets(main).join(u'\n') + at));
        QVERIFY2(CutTexts(main).isEmpty(), qPrintable(CutTexts(main).join(u'\n') + at));
        const QStringList focus = HiddenFocusStops(main);
        QVERIFY2(focus.isEmpty(), qPrintable(focus.join(u'\n') + at));
    }
    // The entry list takes the room beyond the default size, the controls keep theirs.
    const int largeList = main.EntryView->height();
    const int largeEdit = main.EditButton->height();
    main.resize(MainWindow::DefaultSize());
    QCoreApplication::processEvents();
    // The list absorbs the whole height difference. If the default height were 600, the list would
    // be 300 pixels taller at 900 while the Edit button stays the same height.
    QCOMPARE(largeList - main.EntryView->height(), large.height() - MainWindow::DefaultSize().height());
    QCOMPARE(main.EditButton->height(), largeEdit);
}

// The views an editor shows and the panel's onion skin are the user's, kept for the next start.
void TstMain::editorViewChoicesAreKeptInTheSettings() {
    {
        // Starts with no settings file, so the first two checks read the defaults: the grid view
        // alone and no onion skin.
        MainWindow& main = Start();
        QCOMPARE(main.ShownViews(), EditorViews::Grid);
        QVERIFY(!main.PanelOnionSkin());
        main.SetShownViews(EditorViews::Both);
        main.SetPanelOnionSkin(true);
        // Closing writes the settings file, and the window is destroyed before the file is read so
        // the next start reads what this one wrote.
        main.close();
        m_main.reset();
    }
    // The settings are checked as raw text, so the keys and values the file stores are pinned
    // exactly.
    const QString text = QString::fromUtf8(ReadBytes(m_settings));
    QVERIFY2(text.contains(QStringLiteral("Views=both")) && text.contains(QStringLiteral("OnionSkin=1")),
             qPrintable(text));
    // Same settings path, new window: the two choices must be read back from the file.
    MainWindow& main = Start();
    QCOMPARE(main.ShownViews(), EditorViews::Both);
    QVERIFY(main.PanelOnionSkin());
}

void TstMain::settingsRoundTripThroughStartAndClose() {
    // No workspace remembered: the INFO balloon asks for one; closing stores the empty field.
    {
        // No settings file exists yet, so no workspace is remembered.
        MainWindow& main = Start();
        QVERIFY(main.Balloon->IsShowing());
        QCOMPARE(main.Balloon->Title(), QStringLiteral("INFO"));
        QCOMPARE(main.Balloon->Text(), QStringLiteral("Enter Workspace directory"));
        main.close();
        m_main.reset();
        const QString text = QString::fromUtf8(ReadBytes(m_settings));
        // The pieces must appear in this order, not just somewhere. "WorkSpace=\r\n" checks that
        // an empty field is stored as an empty value closing the file's last pair.
        const QStringList order = {"[Main]",         "FormVersion=0", "ShowCmd=1",  "Flags=0",
                                   "PixelsPerInch=", "MinMaxPos(",    "MinMaxPos=", "NormPos(",
                                   "NormPos=",       "[CONFIG]",      "Version=14", "WorkSpace=\r\n"};
        // Each search starts just after the previous match, so a piece found only before its
        // predecessor fails the check.
        int at = 0;
        for (const QString& piece : order) {
            const int found = text.indexOf(piece, at);
            QVERIFY2(found >= 0, qPrintable(piece + QStringLiteral(" in ") + text));
            at = found + piece.size();
        }
    }
    // A remembered workspace is opened at start-up and stored again at close; other keys survive.
    QVERIFY(WriteBytes(Ws(QStringLiteral("_CONFIG_")), WorkedExample));
    QByteArray settings = ReadBytes(m_settings);
    // Replaces the empty WorkSpace value written above with the workspace path and puts an unknown
    // key in front of it, to show that keys the window does not own survive its write.
    settings.replace("WorkSpace=", "Other=kept\r\nWorkSpace=" + m_ws.toUtf8());
    MainWindow& main = Start(settings);
    QCOMPARE(main.Entries().Count(), 2);
    QVERIFY(!main.Balloon->IsShowing());
    // The Exit button closes the window like any close and writes the settings.
    main.ExitButton->click();
    const QString text = QString::fromUtf8(ReadBytes(m_settings));
    QVERIFY(text.contains(QStringLiteral("Other=kept\r\nWorkSpace=") + m_ws + QStringLiteral("\r\n")));
    m_main.reset();

    // Closed (a logout's SIGTERM) before the start-up tick restored it: the remembered workspace stays.
    MainWindow::OptionSet options;
    // The window is constructed directly rather than through StartMain, and it is shown and closed
    // at once, before its start-up tick could restore the workspace. Closing it must not store the
    // still-empty field over the remembered path.
    options.SettingsPath = m_settings;
    options.AskUser = &m_answers;
    {
        MainWindow early(options);
        early.show();
        early.close();
    }
    QVERIFY(QString::fromUtf8(ReadBytes(m_settings)).contains(QStringLiteral("WorkSpace=") + m_ws));
}

void TstMain::developerModeNeedsCodeAndBuilderWindow_data() {
    // Each row's arguments are passed to the window at start, and none of them may turn on the
    // developer mode.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("two arguments") << QStringList{"3524613", "x"};
    // Differs from the first row's code in its last character only.
    QTest::newRow("one character off") << QStringList{"3524614"};
    QTest::newRow("right code, no builder window") << QStringList{"3524613"};
}

void TstMain::developerModeNeedsCodeAndBuilderWindow() {
    QFETCH(QStringList, arguments);
    // Confirms that no top-level window of that class exists, which is what makes the third row
    // fail even with the right code.
    QVERIFY(!Platform::TopLevelWindowClassExists(QStringLiteral("TAPPBUILDER")));
    // The copy name is the file name of the given path with "14" appended, matching the Version=14
    // stored in the settings.
    QCOMPARE(Platform::DeveloperCopyName(QStringLiteral("/opt/k/kelvorn_editor")),
             QStringLiteral("kelvorn_editor14"));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("dist"))));
    // The current directory is switched to the temporary folder with its empty dist folder before
    // the window starts, and switched back right after show, so the change does not reach later
    // tests.
    QDir::setCurrent(m_dir->path());
    MainWindow::OptionSet options;
    options.SettingsPath = m_settings;
    options.AskUser = &m_answers;
    options.Arguments = arguments;
    m_main = std::make_unique<MainWindow>(options);
    m_main->show();
    QDir::setCurrent(previous);
    QVERIFY(!m_main->Debug().isVisible());
    // The dist folder is still empty, so nothing was written there when the mode stayed off.
    QVERIFY(QDir(m_dir->filePath(QStringLiteral("dist"))).isEmpty());
}

void TstMain::placementRestore_data() {
    // Four comma-separated numbers, the stored frame rectangle whose first two give the frame's
    // top-left corner.
    QTest::addColumn<QString>("normPos");
    QTest::addColumn<int>("ppiDelta");
    QTest::addColumn<int>("showCmd");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("minimized");
    QTest::newRow("on screen") << "40,50,410,564" << 0 << 1 << true << false;
    // This rectangle lies outside every screen, so the stored position must be ignored.
    QTest::newRow("off every screen") << "5000,5000,5370,5514" << 0 << 1 << false << false;
    // A pixels-per-inch value that differs from the screen's also discards the stored position,
    // even though the rectangle is on screen.
    QTest::newRow("other pixels per inch") << "40,50,410,564" << 24 << 1 << false << false;
    // Show command 2 still minimizes the window although the off-screen position is dropped.
    QTest::newRow("off screen, minimized still applies") << "5000,5000,5370,5514" << 0 << 2 << false << true;
}

void TstMain::placementRestore() {
    QFETCH(QString, normPos);
    QFETCH(int, ppiDelta);
    QFETCH(int, showCmd);
    QFETCH(bool, moved);
    QFETCH(bool, minimized);
    // The stored value equals the primary screen's rounded logical DPI only when the delta is 0,
    // which decides whether the position is accepted.
    const int ppi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()) + ppiDelta;
    const QByteArray settings = QStringLiteral("[Main]\r\nFormVersion=0\r\nShowCmd=%1\r\nFlags=0\r\n"
                                               "PixelsPerInch=%2\r\nNormPos=%3\r\n\r\n")
                                    .arg(showCmd)
                                    .arg(ppi)
                                    .arg(normPos)
                                    .toUtf8();
    MainWindow& main = Start(settings);
    // The frame's corner is compared, not the client area's, and must be at 40,50 exactly when the
    // row expects the move.
    QCOMPARE(main.frameGeometry().topLeft() == QPoint(40, 50), moved);
    // Minimizing is asynchronous, so QTRY waits for the window state to settle.
    QTRY_COMPARE(main.isMinimized(), minimized);
    // In every row the size stays the default; only the position and the minimized state are taken
    // from the settings.
    QCOMPARE(main.size(), MainWindow::DefaultSize());
}

// The frame goes back where it was at every start: the stored frame position is handed on as the
// frame's, never as the client area's (which would move the window up by its title bar each time).
void TstMain::placementSurvivesRestarts() {
    // The stored DPI equals the screen's, so the position is accepted on the first start.
    const int ppi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    Start(QStringLiteral("[Main]\r\nShowCmd=1\r\nPixelsPerInch=%1\r\nNormPos=40,50,460,654\r\n\r\n")
              .arg(ppi)
              .toUtf8());
    // Three restarts in a row. Each close rewrites NormPos, and each Start without arguments reads
    // that file back, so any drift would grow with every pass.
    for (int start = 0; start < 3; ++start) {
        QCOMPARE(m_main->frameGeometry().topLeft(), QPoint(40, 50));
        m_main->close();
        m_main.reset();
        // The stored position must start with the same 40,50 the frame was shown at.
        QVERIFY(ReadBytes(m_settings).contains("\r\nNormPos=40,50,"));
        Start();
    }
}

void TstMain::workedExampleRoundTrip() {
    // Lists COM3 as an extra port so the configuration's ComPort value can be selected in the port
    // box.
    QVERIFY(WriteBytes(m_settings, "[CONFIG]\r\nExtraPorts=COM3,COM10\r\n\r\n"));
    MainWindow& main = OpenWorkspace(WorkedExample);
    QCOMPARE(main.Entries().Count(), 2);
    // Expected texts derived from the example's entry lines, such as "RAIN.TP2,10,3,1,50" becoming
    // 10, 3, 50% and YES.
    const QStringList row1 = {"ANIM01.TP2", "25", "0", "100%", "NO"};
    const QStringList row2 = {"RAIN.TP2", "10", "3", "50%", "YES"};
    QCOMPARE(RowTexts(main.Entries().At(0)), row1);
    QCOMPARE(RowTexts(main.Entries().At(1)), row2);
    QVERIFY(main.Entries().At(0).Enabled);
    QVERIFY(!main.Entries().At(1).Enabled);
    // The list on screen shows the same.
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(main.EntryView->topLevelItem(0)->text(c), row1[c]);
        QCOMPARE(main.EntryView->topLevelItem(1)->text(c), row2[c]);
    }
    QCOMPARE(main.EntryView->topLevelItem(0)->checkState(0), Qt::Checked);
    QCOMPARE(main.EntryView->topLevelItem(1)->checkState(0), Qt::Unchecked);
    QCOMPARE(main.LedCountSpin->value(), 60);
    QVERIFY(main.LedCountSpin->isEnabled()); // a change converts the entries' frames
    QCOMPARE(main.PortCombo->currentText(), QStringLiteral("COM3"));
    // The custom colours of the first entry come from colors_01 in the CUSTOM section.
    QCOMPARE(main.EditorAt(0)->CustomColors(), (std::array<int, 4>{4095, 3840, 240, 15}));
    // The test wrote no frames file, so opening the workspace created the missing file for the
    // listed entry.
    QVERIFY(QFileInfo::exists(Ws(QStringLiteral("ANIM01.TP2"))));
    QVERIFY(!main.ConfigChanged);

    // Nothing changed: the conditional save leaves the file untouched.
    const QDateTime stamp = QFileInfo(Ws(QStringLiteral("_CONFIG_"))).lastModified();
    // With nothing changed, the conditional save returns true without rewriting the file; its
    // modification time is unchanged.
    QVERIFY(main.SaveConfig(true));
    QCOMPARE(QFileInfo(Ws(QStringLiteral("_CONFIG_"))).lastModified(), stamp);

    // "Save all" writes the same bytes back, in front of another section that stays first.
    QVERIFY(WriteBytes(Ws(QStringLiteral("_CONFIG_")), "[OTHER]\r\nx=1\r\n\r\n" + WorkedExample));
    main.SetWorkSpaceText(QString());
    // Clearing the field first makes the path with a trailing slash a different text, which causes
    // the workspace to reload and pick up the new file.
    main.SetWorkSpaceText(m_ws + QLatin1Char('/')); // a different text: reloaded
    QCOMPARE(main.Entries().Count(), 2);
    main.SaveAll();
    // A byte-for-byte match: same sections, order, CRLF line ends and blank lines as were loaded.
    QCOMPARE(ReadBytes(Ws(QStringLiteral("_CONFIG_"))), "[OTHER]\r\nx=1\r\n\r\n" + WorkedExample);
}

void TstMain::partialLoadIsNeverWritten() {
    // The third key of colors_02 is not a number, so loading fails at entry B's colours after A
    // and B were listed.
    const QByteArray config = "[PARAMETER]\r\nLedCount=8\r\n\r\n[PLAYER]\r\nfile_01=A.TP2,25,0,0,100\r\n"
                              "file_02=B.TP2,25,0,0,100\r\nfile_03=C.TP2,25,0,0,100\r\n\r\n"
                              "[CUSTOM]\r\ncolors_02=1,2,x,4\r\n\r\n";
    MainWindow& main = OpenWorkspace(config);
    // The exact error text the standard error handler received, naming the value that failed.
    QCOMPARE(m_errors, QStringList{QStringLiteral("'x' is not a valid integer value")});
    QCOMPARE(main.Entries().Count(), 2); // stopped at B's colours
    // A workspace that loaded only in part is marked unwritable, and every save path below must
    // respect that.
    QVERIFY(!main.WorkspaceWritable());
    main.AutoStartCheck->click();
    // Both a user change and an explicit change mark are made, so every save path has something it
    // would write.
    main.SetConfigChanged();
    // The save reports true, yet the final comparison shows the file kept the bytes it was loaded
    // with.
    QVERIFY(main.SaveConfig(false));
    main.SaveAll();
    main.close();
    QCOMPARE(ReadBytes(Ws(QStringLiteral("_CONFIG_"))), config);
}

void TstMain::failedConfigWriteIsReportedAndKept() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(1));
    // The configuration's place is taken by a folder: no write can succeed.
    QVERIFY(QFile::remove(Ws(QStringLiteral("_CONFIG_"))));
    QVERIFY(QDir().mkdir(Ws(QStringLiteral("_CONFIG_"))));
    main.AutoStartCheck->click();
    QVERIFY(main.ConfigChanged);
    // The save returns false, shows exactly one message starting "File Error:", and keeps the
    // change mark so the change is not lost.
    QVERIFY(!main.SaveConfig(true));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.front().startsWith(QStringLiteral("File Error:")), qPrintable(m_messages.front()));
    QVERIFY(main.ConfigChanged);
}

void TstMain::entryNamesOutsideTheFolderAreRefused() {
    // Four entries: one in the parent folder, one in a subfolder, the parent name itself, and one
    // plain name. Only the last may load.
    const QByteArray config = "[PLAYER]\r\nfile_01=../EVIL.TP2,25,0,0,100\r\nfile_02=SUB/X.TP2,25,0,0,100\r\n"
                              "file_03=..,25,0,0,100\r\nfile_04=OK.TP2,25,0,0,100\r\n\r\n";
    MainWindow& main = OpenWorkspace(config);
    QCOMPARE(main.Entries().Count(), 1);
    QCOMPARE(main.Entries().At(0).FileName, QStringLiteral("OK.TP2"));
    // One "File Error:" message for each of the three refused names.
    QCOMPARE(m_messages.size(), 3);
    for (const QString& message : m_messages)
        QVERIFY2(message.startsWith(QStringLiteral("File Error:")), qPrintable(message));
    // The parent of the workspace is the temporary folder, and no file was created there.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("EVIL.TP2"))));
    QVERIFY(main.WorkspaceWritable()); // refused names do not stop the loading
}

void TstMain::typedPathOpensOnlyWhenTypingPauses() {
    // ws/inner is the workspace; ws itself is an existing folder the typed text passes through.
    const QString inner = Ws(QStringLiteral("inner"));
    QVERIFY(QDir().mkpath(inner));
    QVERIFY(WriteBytes(inner + QStringLiteral("/_CONFIG_"), ConfigWithEntries(2)));
    MainWindow& main = Start();
    main.WorkspaceEdit->setFocus();
    // The path is typed one key at a time, so each prefix of it is the field's text for a moment.
    QTest::keyClicks(main.WorkspaceEdit, inner);
    QCOMPARE(main.Entries().Count(), 0); // not yet: typing has not paused
    // QTRY waits past the typing pause set in Start, after which the inner workspace opens.
    QTRY_COMPARE(main.Entries().Count(), 2);
    main.AutoStartCheck->click(); // a change, written when the workspace is left or closed
    main.close();
    // Neither the outer folder nor the temporary folder gained a configuration from being passed
    // through while typing.
    QVERIFY(!QFileInfo::exists(Ws(QStringLiteral("_CONFIG_"))));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("_CONFIG_"))));
    // ConfigWithEntries sets autostart=1, so the single click writes autostart=0.
    QVERIFY(ReadBytes(inner + QStringLiteral("/_CONFIG_")).contains("autostart=0"));

    // Enter opens at once.
    m_main.reset();
    // The settings file is removed so the new window does not reopen the inner workspace
    // remembered at close, and the Return key is tested on a fresh field.
    QVERIFY(QFile::remove(m_settings));
    MainWindow& again = Start();
    again.WorkspaceEdit->setFocus();
    QTest::keyClicks(again.WorkspaceEdit, inner);
    QTest::keyClick(again.WorkspaceEdit, Qt::Key_Return);
    // A plain QCOMPARE rather than QTRY: Return opens the workspace without waiting for the pause.
    QCOMPARE(again.Entries().Count(), 2);
}

void TstMain::selectionRulesAtTheLimits_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("newEnabled");
    QTest::addColumn<bool>("upEnabled");
    QTest::addColumn<bool>("downEnabled");
    // A single entry is both first and last, so neither move is possible.
    QTest::newRow("1 entry") << 1 << 0 << true << false << false;
    QTest::newRow("31 entries, last") << 31 << 30 << true << true << false;
    // At 32 entries New is disabled, which marks 32 as the limit.
    QTest::newRow("32 entries, first") << 32 << 0 << false << false << true;
}

void TstMain::selectionRulesAtTheLimits() {
    QFETCH(int, entries);
    QFETCH(int, row);
    QFETCH(bool, newEnabled);
    QFETCH(bool, upEnabled);
    QFETCH(bool, downEnabled);
    MainWindow& main = OpenWorkspace(ConfigWithEntries(entries));
    QCOMPARE(main.Entries().Count(), entries);
    QTRY_COMPARE(main.SelectedRow(), 0); // the first row of a freshly loaded workspace is selected
    // Its buttons follow the whole list once loaded, not the single row present when it was selected.
    QCOMPARE(main.NewButton->isEnabled(), entries < 32);
    QCOMPARE(main.DownButton->isEnabled(), entries > 1);
    // A different row is selected first, so selecting `row` is a real change of the current item.
    // Row 0 is already current after loading and would otherwise cause no selection update.
    if (entries > 1)
        main.EntryView->setCurrentItem(main.EntryView->topLevelItem(row == 0 ? 1 : 0));
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(row));
    QCOMPARE(main.SelectedRow(), row);
    // Edit and Delete need only a selected row, so they are enabled in every row of the table.
    QVERIFY(main.EditButton->isEnabled() && main.DeleteButton->isEnabled());
    QCOMPARE(main.CopyButton->isEnabled(), newEnabled); // Copy stops at the limit as New does
    QCOMPARE(main.NewButton->isEnabled(), newEnabled);
    QCOMPARE(main.UpButton->isEnabled(), upEnabled);
    QCOMPARE(main.DownButton->isEnabled(), downEnabled);
}

void TstMain::movesKeepRowCheckAndEditor() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(3));
    // Unchecking row 1 disables E02, the entry about to be moved.
    main.EntryView->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // The change mark is cleared after the uncheck, so only the move can set it again.
    main.ConfigChanged = false;
    EntryEditor* editor = main.EditorAt(1);
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(1));
    // Moves E02 from row 2 of 3 to the last row, taking its disabled state, its editor and the
    // selection with it.
    main.DownButton->click();
    QCOMPARE(main.Entries().At(2).FileName, QStringLiteral("E02.TP2"));
    QVERIFY(!main.Entries().At(2).Enabled);
    QCOMPARE(main.EditorAt(2), editor);
    QCOMPARE(main.SelectedRow(), 2);
    QVERIFY(!main.DownButton->isEnabled() && main.UpButton->isEnabled());
    QVERIFY(main.ConfigChanged);

    // At the top, "Up" is disabled and does nothing.
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(0));
    QVERIFY(!main.UpButton->isEnabled());
    main.ConfigChanged = false;
    // Called directly, past the disabled button, to show the command itself refuses at the top and
    // marks no change.
    main.MoveEntryUp();
    QCOMPARE(main.Entries().At(0).FileName, QStringLiteral("E01.TP2"));
    QVERIFY(!main.ConfigChanged);

    // The new order is what the configuration records.
    main.SaveAll();
    // E02 is written last with the underscore of a disabled entry, and the keys are renumbered by
    // position, so the moved entry becomes _file_03.
    const QByteArray saved = ReadBytes(Ws(QStringLiteral("_CONFIG_")));
    QVERIFY2(saved.contains("file_01=E01.TP2,25,0,0,100\r\nfile_02=E03.TP2,25,0,0,100\r\n"
                            "_file_03=E02.TP2,25,0,0,100\r\n"),
             saved.constData());
}

void TstMain::checkToggleAndAutostartMarkChange() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(2));
    QVERIFY(!main.ConfigChanged);
    // Rewriting an entry's row from its editor's information is a display update only.
    main.UpdateListItem(main.EditorAt(0)->Info()); // text updates are no change of the configuration
    QVERIFY(!main.ConfigChanged);
    // A click in the check-box strip toggles the entry.
    QTreeWidgetItem* item = main.EntryView->topLevelItem(1);
    // The click lands 10 pixels into the row from its left edge, where the item's check box is
    // usually drawn.
    const QRect rect = main.EntryView->visualItemRect(item);
    QTest::mouseClick(main.EntryView->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + 10, rect.center().y()));
    if (item->checkState(0) ==
        Qt::Checked) // the style puts the box elsewhere: toggle it as the keyboard does
        item->setCheckState(0, Qt::Unchecked);
    QVERIFY(main.ConfigChanged);
    main.ConfigChanged = false;
    // A click that turns autostart off marks a change.
    main.AutoStartCheck->click();
    QVERIFY(main.ConfigChanged);
    main.ConfigChanged = false;
    main.AutoStartCheck->click(); // back to the recorded value: recorded anew, still a change
    QVERIFY(main.ConfigChanged);
}

void TstMain::deleteEntry_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleteFile");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<bool>("fileAfter");
    QTest::addColumn<QString>("error");
    // Answering No keeps both the row and the file, whatever the check box says.
    QTest::newRow("No") << int(MsgResult::No) << true << true << 2 << true << QString();
    QTest::newRow("Yes, keep the file") << int(MsgResult::Yes) << false << true << 1 << true << QString();
    QTest::newRow("Yes, with the file") << int(MsgResult::Yes) << true << true << 1 << false << QString();
    // The file is removed beforehand, so deleting it fails after the entry is gone and the second
    // message reports that.
    QTest::newRow("Yes, file already gone") << int(MsgResult::Yes) << true << false << 1 << false
                                            << QStringLiteral("File Error:\r\nCan't delete file!");
}

void TstMain::deleteEntry() {
    QFETCH(int, answer);
    QFETCH(bool, deleteFile);
    QFETCH(bool, fileThere);
    QFETCH(int, rowsAfter);
    QFETCH(bool, fileAfter);
    QFETCH(QString, error);
    MainWindow& main = OpenWorkspace(ConfigWithEntries(2));
    const QString file = Ws(QStringLiteral("E01.TP2"));
    // Removing the data file beforehand is how the last row creates the failed file delete.
    if (!fileThere)
        QVERIFY(QFile::remove(file));
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(0));
    main.ConfigChanged = false;
    // The first box is the delete question, and any later box is an error report, answered with
    // Close.
    int calls = 0;
    m_answer = [&](MessageBox& box) {
        if (++calls > 1)
            return MsgResult::Close; // the error report
        auto* check = box.findChild<QCheckBox*>(QStringLiteral("CheckBut"));
        // The checks sit in a void lambda because QCOMPARE and QVERIFY return without a value,
        // which the answer function cannot do.
        [&] {
            QCOMPARE(box.windowTitle(), QStringLiteral("DELETE"));
            QCOMPARE(check->text(), QStringLiteral("Also delete the data file?"));
            QVERIFY(check->isChecked());
        }();
        // The box comes ticked; each row sets whether the data file is deleted too.
        check->setChecked(deleteFile);
        return answer;
    };
    main.DeleteButton->click();
    // The label shows line breaks as "\n", so the expected "\r\n" text is converted before
    // comparing.
    QCOMPARE(
        m_messages.value(0),
        QStringLiteral("Delete Entry?\r\nE01.TP2").replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(main.Entries().Count(), rowsAfter);
    QCOMPARE(QFileInfo::exists(file), fileAfter);
    // value(1) is an empty string when no second message came, which matches the rows whose error
    // is an empty QString.
    QCOMPARE(m_messages.value(1), QString(error).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Only a Yes removes the entry and marks the configuration changed.
    QCOMPARE(main.ConfigChanged, answer == MsgResult::Yes);
}

void TstMain::copyEntry() {
    // The source entry has 12 frames per second, 3 loops, stop set and 40% brightness, all of
    // which the copy must take over. No frames file is written, so it is created on load.
    MainWindow& main = OpenWorkspace("[PARAMETER]\r\nLedCount=4\r\n\r\n[PLAYER]\r\nfile_01=SRC.TP2,12,3,1,"
                                     "40\r\nfile_02=OTHER.TP2,25,0,0,100\r\n");
    const QByteArray sourceBytes = ReadBytes(Ws(QStringLiteral("SRC.TP2")));
    QVERIFY(!sourceBytes.isEmpty());
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(0));

    // A name that an entry has (compared ignoring case) is refused with a balloon; Abort changes nothing.
    main.ConfigChanged = false;
    // "other" matches OTHER.TP2 only ignoring case. OK must leave the dialog open and show the
    // balloon; Abort then closes it with nothing changed.
    m_answers.Set<CopyEntryDialog>([&](CopyEntryDialog& form) {
        QTest::keyClicks(form.FilenameField, QStringLiteral("other"));
        form.OkButton->click();
        [&] {
            QVERIFY(form.isVisible());
            QVERIFY(main.Balloon->IsShowing());
            QCOMPARE(main.Balloon->Text(), QStringLiteral("Filename already exists"));
        }();
        form.AbortButton->click();
        return -1;
    });
    main.CopyButton->click();
    QCOMPARE(main.Entries().Count(), 2);
    QVERIFY(!main.ConfigChanged);
    // The balloon goes away with the aborted dialog.
    QVERIFY(!main.Balloon->IsShowing());

    m_answers.Set<CopyEntryDialog>([](CopyEntryDialog& form) {
        // The typed "copy1" becomes the upper-case COPY1.TP2, as the row check below shows.
        QTest::keyClicks(form.FilenameField, QStringLiteral("copy1"));
        form.OkButton->click();
        return -1;
    });
    main.CopyButton->click();
    QCOMPARE(main.Entries().Count(), 3);
    // The copy repeats the source's settings, is appended at the end, and is disabled; the
    // new-entry test shows new entries are enabled.
    QCOMPARE(RowTexts(main.Entries().At(2)), QStringList({"COPY1.TP2", "12", "3", "40%", "YES"}));
    QVERIFY(!main.Entries().At(2).Enabled);
    // The copy's frames are the source file's bytes exactly.
    QCOMPARE(ReadBytes(Ws(QStringLiteral("COPY1.TP2"))), sourceBytes);
    QVERIFY(main.ConfigChanged);
}

void TstMain::newEntry() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(1));
    // A file in the folder that no entry owns: the new entry takes over its frames.
    const QByteArray foreign = ReadBytes(Ws(QStringLiteral("E01.TP2")));
    QVERIFY(WriteBytes(Ws(QStringLiteral("LOOSE.TP2")), foreign));

    // Abort, and a name an entry already has, change nothing.
    m_answers.Set<NewEntryDialog>([&](NewEntryDialog& form) {
        // "e01" clashes with E01.TP2 only ignoring case, and the balloon refuses it while the
        // dialog stays open.
        QTest::keyClicks(form.FilenameField, QStringLiteral("e01"));
        form.OkButton->click();
        [&] {
            QVERIFY(form.isVisible());
            QCOMPARE(main.Balloon->Text(), QStringLiteral("Filename already exists"));
        }();
        return 3;
    });
    main.ConfigChanged = false;
    main.NewButton->click();
    QCOMPARE(main.Entries().Count(), 1);
    QVERIFY(!main.ConfigChanged);

    m_answers.Set<NewEntryDialog>([](NewEntryDialog& form) {
        // The field drops the hyphen and the dot and upper-cases the rest: "lo-o.se1" reads
        // "LOOSE1".
        QTest::keyClicks(form.FilenameField, QStringLiteral("lo-o.se1"));
        [&] { QCOMPARE(form.FilenameField->text(), QStringLiteral("LOOSE1")); }();
        // Letters that upper-casing, the configuration's Latin-1 or a FAT short name would not keep.
        form.FilenameField->clear();
        // Of these six characters only "a" and "1" are kept, upper-cased to "A1", so the field
        // holds none of the others.
        form.FilenameField->insert(QString::fromUtf8("\u00b5a\u00e9\u00ff\u00df1"));
        [&] { QCOMPARE(form.FilenameField->text(), QStringLiteral("A1")); }();
        form.FilenameField->clear();
        // The final name "loose" matches the loose file, whose bytes the new entry must take over.
        QTest::keyClicks(form.FilenameField, QStringLiteral("loose"));
        form.FramesSpin->setValue(7);
        form.RepeatSpin->setValue(2);
        form.BrightSpin->setValue(60);
        form.StopCheck->setChecked(true);
        form.OkButton->click();
        return -1;
    });
    main.NewButton->click();
    QCOMPARE(main.Entries().Count(), 2);
    // The row shows the settings chosen in the dialog: 7 frames per second, 2 loops, 60% and stop
    // YES.
    QCOMPARE(RowTexts(main.Entries().At(1)), QStringList({"LOOSE.TP2", "7", "2", "60%", "YES"}));
    QVERIFY(main.Entries().At(1).Enabled);
    // The existing file is kept byte for byte and not replaced with new empty frames.
    QCOMPARE(ReadBytes(Ws(QStringLiteral("LOOSE.TP2"))), foreign);
    QVERIFY(main.ConfigChanged);
}

// "Save all" shows the findings only when there are errors; a finding opens its entry's editor;
// "Write to card" stops at errors until the user insists, then copies the workspace.
void TstMain::checkCardAndWriteToCard() {
    // Two clean entries, so the first check finds nothing.
    MainWindow& main = OpenWorkspace(ConfigWithEntries(2));
    QVERIFY(main.CheckButton->isVisible());
    main.SaveAll();
    // A save without errors shows no check window; the window may not even exist yet, hence the
    // findChild test first.
    QVERIFY(!main.findChild<CheckWindow*>() || !main.CheckForm().isVisible());

    QTest::mouseClick(main.CheckButton, Qt::LeftButton);
    CheckWindow& form = main.CheckForm();
    QVERIFY(form.isVisible());
    // The check runs off the window's thread, so QTRY waits for its summary.
    QTRY_VERIFY(form.SummaryLabel->text().contains(QLatin1String("ready for the player")));
    QCOMPARE(form.FindingList->topLevelItemCount(), 1);
    QCOMPARE(form.FindingList->topLevelItem(0)->text(3), QStringLiteral("No findings."));
    // Loops 0: the first entry repeats endlessly, which the play list page and the totals say.
    QVERIFY(form.SummaryLabel->text().contains(QLatin1String("entry 1 (E01.TP2) repeats endlessly")));
    // One row per entry. For the endless first entry, column 4 reads "endless" and column 6 ends
    // with "a pass, endlessly".
    QCOMPARE(form.EntryTimes->topLevelItemCount(), 2);
    QCOMPARE(form.EntryTimes->topLevelItem(0)->text(4), QStringLiteral("endless"));
    QVERIFY(form.EntryTimes->topLevelItem(0)->text(6).endsWith(QLatin1String("a pass, endlessly")));
    form.close();

    // A name the card cannot hold: "Save all" writes it, then shows the error.
    QVERIFY(
        WriteBytes(Ws(QStringLiteral("_CONFIG_")),
                   QByteArray(ConfigWithEntries(2)).replace("file_02=E02.TP2", "file_02=LONGNAME02.TP2")));
    // Clearing the field and setting it again reloads the workspace, so the rewritten
    // configuration with the long name is read.
    main.SetWorkSpaceText(QString());
    main.SetWorkSpaceText(m_ws);
    main.SaveAll();
    // SaveAll now shows the check window because of the error; QTRY waits for its findings.
    QTRY_VERIFY(form.isVisible() && form.FindingList->topLevelItemCount() > 0);
    QTreeWidgetItem* error = form.FindingList->topLevelItem(0);
    // Columns 0, 1 and 2 are the severity, the entry's one-based number and its file name.
    QCOMPARE(error->text(0), QStringLiteral("error"));
    QCOMPARE(error->text(1), QStringLiteral("2"));
    QCOMPARE(error->text(2), QStringLiteral("LONGNAME02.TP2"));
    // The editor is hidden before the double-click, so its becoming visible proves the
    // double-click opened it.
    QVERIFY(!main.EditorAt(1)->Window()->isVisible());
    const QRect rect = form.FindingList->visualItemRect(error);
    // A double-click as the system delivers it: press, release, then the double-click event.
    QTest::mouseClick(form.FindingList->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(form.FindingList->viewport(), Qt::LeftButton, {}, rect.center());
    QTRY_VERIFY(main.EditorAt(1)->Window()->isVisible());
    // Hidden again so the writing part starts with no editor open.
    main.EditorAt(1)->Window()->hide();
    form.close();

    const QString card = m_dir->filePath(QStringLiteral("card"));
    QVERIFY(QDir().mkpath(card));
    QTest::mouseClick(main.WriteCardButton, Qt::LeftButton);
    WriteCardWindow& write = main.WriteCardForm();
    QVERIFY(write.isVisible());
    // The write button stays disabled until a target folder is given; the target label then
    // reports free space.
    QVERIFY(!write.WriteButton->isEnabled());
    write.TargetEdit->setText(card);
    QVERIFY(write.TargetLabel->text().contains(QLatin1String("free of")));
    QVERIFY(write.WriteButton->isEnabled());
    QTest::mouseClick(write.WriteButton, Qt::LeftButton);
    // Writing first runs the check. With an error found, the write stops, asks for the "write
    // anyway" box, and copies nothing.
    QTRY_VERIFY(write.WriteAnywayCheck->isVisible());
    QVERIFY2(write.StatusLabel->text().startsWith(QLatin1String("The check found 1 error (")),
             qPrintable(write.StatusLabel->text()));
    QVERIFY(QDir(card).isEmpty());
    // The check window shown by the write lists the same finding.
    QVERIFY(form.isVisible());
    QCOMPARE(form.FindingList->topLevelItem(0)->text(2), QStringLiteral("LONGNAME02.TP2"));

    write.WriteAnywayCheck->setChecked(true);
    QTest::mouseClick(write.WriteButton, Qt::LeftButton);
    // QTRY waits for the background write to end before its report is read.
    QTRY_VERIFY(!write.Writing());
    QVERIFY2(write.LastReport().Ok, qPrintable(write.LastReport().Summary()));
    QCOMPARE(write.Progress->value(), write.Progress->maximum());
    QVERIFY(write.StatusLabel->text().startsWith(QLatin1String("Done.")));
    // Each workspace file, the long name included, reaches the card unchanged.
    for (const char* name : {"_CONFIG_", "E01.TP2", "LONGNAME02.TP2"})
        QCOMPARE(ReadBytes(card + QLatin1Char('/') + QLatin1String(name)),
                 ReadBytes(Ws(QLatin1String(name))));
}

// "Check card" and "Write to card" read the saved files: what is not saved is listed first, with "Save
// all and continue" as the default and cancel as the other choice; the write names what was saved.
void TstMain::checkAndWriteSaveUnsavedWorkFirst() {
    // Saving first gives a saved state to compare against, so any later difference must come from
    // a save.
    MainWindow& main = OpenWorkspace(ConfigWithEntries(2));
    main.SaveAll();
    const QByteArray savedConfig = ReadBytes(Ws(QStringLiteral("_CONFIG_")));
    const QByteArray savedFrames = ReadBytes(Ws(QStringLiteral("E01.TP2")));
    // Two unsaved changes: E01's frames and the autostart box. E02 stays unchanged and must not be
    // listed.
    EditorWindow& first = ChangedEditor(main, 0);
    main.AutoStartCheck->click();

    // Answering No cancels the check, so no file may change and no check window may open.
    m_answer = [](MessageBox&) { return MsgResult::No; };
    QTest::mouseClick(main.CheckButton, Qt::LeftButton);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].contains(QLatin1String("the play list and player settings")),
             qPrintable(m_messages[0]));
    QVERIFY(m_messages[0].contains(QLatin1String("the frames of E01.TP2")));
    QVERIFY(!m_messages[0].contains(QLatin1String("E02.TP2")));
    QVERIFY(!main.findChild<CheckWindow*>() || !main.CheckForm().isVisible());
    QCOMPARE(ReadBytes(Ws(QStringLiteral("_CONFIG_"))), savedConfig);
    QCOMPARE(ReadBytes(Ws(QStringLiteral("E01.TP2"))), savedFrames);

    // The default button saves all and goes on.
    bool defaultSaves = false;
    // The first button must be the default and read "Yes". It is clicked as the user would; the
    // returned value is not what closes the box.
    m_answer = [&](MessageBox& box) {
        auto* button = box.findChild<QPushButton*>(QStringLiteral("Button1"));
        defaultSaves = button->isDefault() && button->text() == QLatin1String("Yes");
        button->click();
        return -1;
    };
    QTest::mouseClick(main.CheckButton, Qt::LeftButton);
    QCOMPARE(m_messages.size(), 2);
    QVERIFY(defaultSaves);
    // Both changes were saved: autostart off in the configuration, and E01's file equal to the
    // serialized editor content.
    QVERIFY(ReadBytes(Ws(QStringLiteral("_CONFIG_"))).contains("autostart=0"));
    QCOMPARE(ReadBytes(Ws(QStringLiteral("E01.TP2"))), Tp2Bytes(first.Store()));
    CheckWindow& form = main.CheckForm();
    QTRY_VERIFY(form.SummaryLabel->text().contains(QLatin1String("ready for the player")));

    // Writing: a change made since is saved first, the card holds it and the result names it.
    EditorWindow& second = ChangedEditor(main, 1);
    const QString card = m_dir->filePath(QStringLiteral("card"));
    WriteCardWindow& write = StartWriting(main, card);
    // The third message is the write's own unsaved-work question, listing only E02's frames.
    QCOMPARE(m_messages.size(), 3);
    QVERIFY(m_messages[2].contains(QLatin1String("the frames of E02.TP2")));
    QTRY_VERIFY(!write.Writing());
    QVERIFY2(write.LastReport().Ok, qPrintable(write.LastReport().Summary()));
    // The card copy equals what the editor holds, proving the save happened before the copy.
    QCOMPARE(ReadBytes(card + QStringLiteral("/E02.TP2")), Tp2Bytes(second.Store()));
    QVERIFY2(write.StatusLabel->text().contains(QLatin1String("Saved first: ")) &&
                 write.StatusLabel->text().contains(QLatin1String("the frames of E02.TP2")),
             qPrintable(write.StatusLabel->text()));

    // Cancelled: nothing is written.
    ChangedEditor(main, 1);
    // E02 is changed again and the question is answered No. The card's copy is removed first, so
    // any write would show up as the file reappearing.
    m_answer = [](MessageBox&) { return MsgResult::No; };
    QVERIFY(QFile::remove(card + QStringLiteral("/E02.TP2")));
    QTest::mouseClick(write.WriteButton, Qt::LeftButton);
    // Cancelled before anything starts: not writing even immediately after the click.
    QVERIFY(!write.Writing());
    QVERIFY(!QFileInfo::exists(card + QStringLiteral("/E02.TP2")));
    QVERIFY(write.StatusLabel->text().startsWith(QLatin1String("Nothing was written")));
}

// The card check and the card writer run off the window's thread: a click returns at once, the
// findings come through the event loop, and Cancel drops a running check.
void TstMain::checkAndWriteRunOffTheWindowThread() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(2));
    main.SaveAll();
    QTest::mouseClick(main.CheckButton, Qt::LeftButton);
    CheckWindow& form = main.CheckForm();
    QVERIFY(form.isVisible());
    // Right after the click the result is not in yet and Cancel is visible, so the click returned
    // before the check finished.
    QVERIFY(!form.SummaryLabel->text().contains(QLatin1String("ready for the player")));
    QVERIFY(form.CancelButton->isVisible());
    QTRY_VERIFY(form.SummaryLabel->text().contains(QLatin1String("ready for the player")));
    QVERIFY(!form.CancelButton->isVisible());

    // The runner is a direct child of the main window and is reused by later checks, so its Idle
    // state tells when a run has ended.
    auto* runner = main.findChild<CheckRunner*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(runner);
    // Cancel is clicked straight after Recheck, while that check is still running.
    QTest::mouseClick(form.RecheckButton, Qt::LeftButton);
    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    QTRY_VERIFY(runner->Idle());
    // Once the runner is idle, the cancelled result is still queued for the window's thread and is
    // delivered here.
    QCoreApplication::processEvents();
    QVERIFY2(form.SummaryLabel->text().contains(QLatin1String("cancelled")),
             qPrintable(form.SummaryLabel->text()));
    // A cancelled check leaves no findings and offers Recheck again.
    QCOMPARE(form.FindingList->topLevelItemCount(), 0);
    QVERIFY(form.RecheckButton->isVisible());

    const QString card = m_dir->filePath(QStringLiteral("card"));
    WriteCardWindow& write = StartWriting(main, card);
    // Writing runs in the background, so the window reports writing right after StartWriting
    // returns.
    QVERIFY(write.Writing());
    QCOMPARE(write.CancelButton->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(write.CancelButton, Qt::LeftButton);
    auto* writeRunner = write.findChild<CheckRunner*>();
    QTRY_VERIFY(writeRunner->Idle());
    QCoreApplication::processEvents();
    QVERIFY(!write.Writing());
    // Cancelled during the check that precedes copying, so the card stays empty.
    QCOMPARE(write.StatusLabel->text(), QStringLiteral("Cancelled while checking; nothing was written."));
    QVERIFY(QDir(card).isEmpty());

    // A new write after the cancel runs to the end and reports success.
    QTest::mouseClick(write.WriteButton, Qt::LeftButton);
    QVERIFY(write.Writing());
    QTRY_VERIFY(!write.Writing());
    QVERIFY2(write.LastReport().Ok, qPrintable(write.LastReport().Summary()));
}

WriteCardWindow& TstMain::StartWriting(MainWindow& main, const QString& card) {
    // The QVERIFY is wrapped in a lambda because it returns without a value and this function
    // returns a reference.
    [&] { QVERIFY(QDir().mkpath(card)); }();
    QTest::mouseClick(main.WriteCardButton, Qt::LeftButton);
    WriteCardWindow& write = main.WriteCardForm();
    write.TargetEdit->setText(card);
    // Returns as soon as the click is handled; the write may still be running, and callers wait on
    // Writing().
    QTest::mouseClick(write.WriteButton, Qt::LeftButton);
    return write;
}

EditorWindow& TstMain::ChangedEditor(MainWindow& main, int row) {
    // The result is not checked for null, so every entry's window is taken to be an editor window.
    auto* form = dynamic_cast<EditorWindow*>(main.EditorAt(row)->Window());
    // A cell painted in another colour than it has, with full red either way.
    const FrameStore::Cell red = FrameStore::MakeCell(15, 0, 0);
    // Paints cell 0,0 in a colour it does not have yet: red, or red with full blue if it is
    // already red. This guarantees a real change whatever the frames held.
    form->Document().Paint({{0, 0}}, form->Store().At(0, 0) == red ? FrameStore::MakeCell(15, 0, 15) : red);
    // Ends the stroke as a drawing would, so the paint counts as finished work to save.
    form->Document().EndStroke();
    return *form;
}

void TstMain::deleteWithUntickedBoxNeverDeletesAfterAFailedSave() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(2));
    EditorWindow& form = ChangedEditor(main, 0);
    form.show();
    // Removing the entry hides its editor, whose save fails and reports: that report re-ticks the box.
    QVERIFY(QFile::remove(Ws(QStringLiteral("E01.TP2"))));
    QVERIFY(QDir().mkdir(Ws(QStringLiteral("E01.TP2"))));
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(0));
    // Only the delete question shows its check box. That box is unticked and answered Yes, while
    // the save reports are closed.
    m_answer = [](MessageBox& box) {
        auto* check = box.findChild<QCheckBox*>(QStringLiteral("CheckBut"));
        if (!check->isVisible())
            return MsgResult::Close; // the save report
        check->setChecked(false);
        return MsgResult::Yes;
    };
    main.DeleteButton->click();
    // The entry is removed even though its save failed.
    QCOMPARE(main.Entries().Count(), 1);
    // The question, the failed save and the offer to try again; no attempt to delete.
    QCOMPARE(m_messages.size(), 3);
    QVERIFY2(m_messages[1].contains(QStringLiteral("Unable to open File!")), qPrintable(m_messages[1]));
    QVERIFY2(m_messages[2].contains(QStringLiteral("could not be saved")), qPrintable(m_messages[2]));
}

void TstMain::failedAutomaticSaveStaysPending() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(1));
    const QString file = Ws(QStringLiteral("E01.TP2"));
    EditorWindow& form = ChangedEditor(main, 0);
    form.show();
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkdir(file));
    // Hiding the editor saves it automatically, and the save fails on the folder.
    form.hide();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].contains(file), qPrintable(m_messages[0])); // names the file
    // The edit stays pending after the failure, so it is not lost.
    QVERIFY(form.IsModified());
    // The next hide tries again, and succeeds once the file can be written.
    QVERIFY(QDir().rmdir(file));
    form.show();
    form.hide();
    QVERIFY(!form.IsModified());
    // 25 blocks of 17 bytes, 425 in all: each block holds 4 LEDs of 3 bytes plus 5 further bytes.
    QCOMPARE(ReadBytes(file).size(), 25 * (4 * 3 + 5));

    // At close: asked, with the file named; "Yes" tries again.
    ChangedEditor(main, 0);
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkdir(file));
    m_messages.clear();
    int questions = 0;
    // Only boxes titled "NOT SAVED" are questions; reports of the failed write are closed.
    m_answer = [&](MessageBox& box) {
        if (box.windowTitle() != QStringLiteral("NOT SAVED"))
            return MsgResult::Close; // the report of the failed write
        // The first Yes retries while the folder still blocks the file, so the question comes
        // again. The second frees the path before answering Yes.
        if (++questions == 1)
            return MsgResult::Yes; // still failing: asked again
        [&] { QVERIFY(QDir().rmdir(file)); }();
        return MsgResult::Yes;
    };
    main.close();
    QCOMPARE(questions, 2);
    // Both questions name the file and say it could not be saved.
    const QStringList asked = m_messages.filter(QStringLiteral("could not be saved"));
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked[0].contains(file), qPrintable(asked[0]));
    const QByteArray saved = ReadBytes(file);
    QCOMPARE(saved.size(), 25 * (4 * 3 + 5));
    QVERIFY(saved.mid(5, 3) != QByteArray(3, '\0')); // the changed LED 0 of frame 0
}

void TstMain::terminationWritesRecoveryCopiesNamedAtNextStart() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(1));
    const QString file = Ws(QStringLiteral("E01.TP2"));
    ChangedEditor(main, 0);
    // The blocked file makes the save at termination fail, so the recovery copy is the only place
    // the changes go.
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkdir(file));
    QSignalSpy closed(&main, &MainWindow::Closed);
    // Terminate closes the window without asking anyone, which the empty message list confirms;
    // QTRY waits for the Closed signal.
    main.Terminate();
    QTRY_COMPARE(closed.count(), 1);
    // Clears the closing-down state again before the next window starts in this process.
    SetClosingDown(false);
    QVERIFY(m_messages.isEmpty()); // nobody was asked
    const QDir recovery(m_dir->filePath(QStringLiteral("recovery")));
    // The copy's name ends in "-E01.TP2" after a prefix, so it is matched with a wildcard.
    const QStringList copies = recovery.entryList({QStringLiteral("*-E01.TP2")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(ReadBytes(recovery.filePath(copies[0])).size(), 25 * (4 * 3 + 5));

    // The next start names the copy once.
    QVERIFY(QDir().rmdir(file));
    m_main.reset();
    Start();
    // The first start after termination names the copy in one message; the second start says
    // nothing.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].contains(recovery.filePath(copies[0])), qPrintable(m_messages[0]));
    m_main.reset();
    m_messages.clear();
    Start();
    QVERIFY(m_messages.isEmpty());
}

void TstMain::entryCommandsWorkInTheOpenWorkspace() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(1));
    // Clearing the field does not close the open workspace, so later commands still act on its
    // folder.
    main.SetWorkSpaceText(QString()); // the field is cleared: the list stays open
    QCOMPARE(main.Entries().Count(), 1);
    m_answers.Set<NewEntryDialog>([](NewEntryDialog& form) {
        QTest::keyClicks(form.FilenameField, QStringLiteral("fresh"));
        form.OkButton->click();
        return -1;
    });
    main.NewButton->click();
    QCOMPARE(main.Entries().Count(), 2);
    QVERIFY(QFileInfo(Ws(QStringLiteral("FRESH.TP2"))).isFile());
    // The new file lands in the workspace, not at a path built from the now-empty field.
    QVERIFY(!QFileInfo::exists(QDir::root().filePath(QStringLiteral("FRESH.TP2"))));
    main.close();
    // Closing writes the configuration with the new entry as the second one.
    QVERIFY(ReadBytes(Ws(QStringLiteral("_CONFIG_"))).contains("file_02=FRESH.TP2,"));
}

void TstMain::copyAndDeleteFindTheFileIgnoringCase() {
    // The configuration lists ANIM.TP2 in upper case.
    QVERIFY(WriteBytes(Ws(QStringLiteral("_CONFIG_")), "[PARAMETER]\r\nLedCount=4\r\n\r\n[PLAYER]\r\n"
                                                       "file_01=ANIM.TP2,25,0,0,100\r\n\r\n"));
    // The data file exists only under a lower-case name, so copy and delete must find it ignoring
    // case.
    QVERIFY(WriteBytes(Ws(QStringLiteral("anim.tp2")),
                       QByteArray("\xc9\xda\x00\x0c", 4) + QByteArray(12, '\x11') + "\x36"));
    // A null config keeps the file just written instead of overwriting it.
    MainWindow& main = OpenWorkspace(QByteArray());
    QCOMPARE(main.Entries().Count(), 1);
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(0));
    m_answers.Set<CopyEntryDialog>([](CopyEntryDialog& form) {
        QTest::keyClicks(form.FilenameField, QStringLiteral("copy1"));
        form.OkButton->click();
        return -1;
    });
    main.CopyButton->click();
    // The copy holds the lower-case file's bytes, so copying found that file instead of creating
    // new frames.
    QCOMPARE(ReadBytes(Ws(QStringLiteral("COPY1.TP2"))), ReadBytes(Ws(QStringLiteral("anim.tp2"))));
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(0));
    m_answer = [](MessageBox&) { return MsgResult::Yes; }; // box left ticked: delete the file too
    main.DeleteButton->click();
    QVERIFY(!QFileInfo::exists(Ws(QStringLiteral("anim.tp2"))));
    // Deleting the lower-case file succeeded: only the question was shown, with no error report.
    QCOMPARE(m_messages.size(), 1); // the question only
}

void TstMain::passingThroughAFolderNeverCreatesItsConfiguration() {
    // A listed port: a folder without a configuration shows it, which is no change of the user's.
    MainWindow& main = Start("[CONFIG]\r\nExtraPorts=/dev/ttyKELVORN0\r\n");
    const QString inner = Ws(QStringLiteral("inner"));
    QVERIFY(QDir().mkpath(inner));
    QVERIFY(WriteBytes(inner + QStringLiteral("/_CONFIG_"), ConfigWithEntries(1)));
    main.SetWorkSpaceText(m_ws);
    QCOMPARE(main.PortCombo->currentText(), QStringLiteral("/dev/ttyKELVORN0"));
    main.SetWorkSpaceText(inner);
    QCOMPARE(main.Entries().Count(), 1);
    // Passing through the outer folder on the way to the inner one left no configuration in it.
    QVERIFY(!QFileInfo::exists(Ws(QStringLiteral("_CONFIG_"))));
    // A change the user makes there does create it.
    main.SetWorkSpaceText(m_ws);
    // A real change while the outer folder is open does create its configuration at close.
    main.AutoStartCheck->click();
    main.close();
    QVERIFY(QFileInfo::exists(Ws(QStringLiteral("_CONFIG_"))));
}

void TstMain::failedLoadAfterAnotherEnablesOnlyWhatWorks() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(2));
    // After the good workspace, New and Copy are enabled; the broken one must turn them off again.
    QTRY_VERIFY(main.NewButton->isEnabled() && main.CopyButton->isEnabled());
    const QString broken = Ws(QStringLiteral("broken"));
    QVERIFY(QDir().mkpath(broken));
    // A single entry whose colours hold a non-number, so the load stops with that entry listed.
    const QByteArray config = "[PARAMETER]\r\nLedCount=4\r\n\r\n[PLAYER]\r\nfile_01=A.TP2,25,0,0,100\r\n"
                              "\r\n[CUSTOM]\r\ncolors_01=1,2,x,4\r\n\r\n";
    QVERIFY(WriteBytes(broken + QStringLiteral("/_CONFIG_"), config));
    main.SetWorkSpaceText(broken);
    QCOMPARE(m_errors.size(), 1);
    // The entry read before the failure stays listed, and it can still be edited.
    QCOMPARE(main.Entries().Count(), 1);
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(0));
    QVERIFY(main.EditButton->isEnabled());
    // Everything that would change the configuration is disabled after the failed load.
    for (QWidget* off :
         std::initializer_list<QWidget*>{main.NewButton, main.CopyButton, main.DeleteButton,
                                         main.AutoStartCheck, main.PortCombo, main.ColorOrderCombo})
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    // Rows lose their check box, so an entry cannot be enabled or disabled either.
    QVERIFY(!(main.EntryView->topLevelItem(0)->flags() & Qt::ItemIsUserCheckable));
    main.SaveAllButton->click();
    QCOMPARE(m_messages.size(), 1);
    // Save all reports that the configuration was not written; the file keeps its bytes through
    // the close.
    QVERIFY2(m_messages[0].contains(QStringLiteral("_CONFIG_ was not written")), qPrintable(m_messages[0]));
    main.close();
    QCOMPARE(ReadBytes(broken + QStringLiteral("/_CONFIG_")), config);
}

void TstMain::copyStopsAtTheEntryLimit() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(32));
    // Any row will do: at 32 entries Copy is disabled whatever is selected.
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(3));
    QVERIFY(!main.CopyButton->isEnabled());
    bool asked = false;
    m_answers.Set<CopyEntryDialog>([&](CopyEntryDialog&) {
        asked = true;
        return 0;
    });
    // Called directly, past the disabled button, to show the command itself stops at the limit
    // without opening the dialog.
    main.CopyEntry();
    QVERIFY(!asked);
    QCOMPARE(main.Entries().Count(), 32);
}

void TstMain::terminationSignalDuringAModalBoxEndsInOrder() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(2));
    // Turns SIGTERM into the Received signal, which is connected to Terminate just as the real
    // application would do.
    TermSignals signals_;
    connect(&signals_, &TermSignals::Received, &main, &MainWindow::Terminate);
    QSignalSpy closed(&main, &MainWindow::Closed);
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(0));
    main.ConfigChanged = true; // a change to write at the end
    main.SetAskUser(nullptr);  // the real modal loop: the question stays open until the signal
    // Raises the signal 50 ms later, while the delete question below is waiting in its own modal
    // loop.
    QTimer::singleShot(50, [] { std::raise(SIGTERM); });
    main.DeleteButton->click(); // returns once the signal has cancelled the question
    QTRY_COMPARE(closed.count(), 1);
    SetClosingDown(false);
    // The cancelled question deleted nothing: the file stays and the entry is still written to the
    // configuration.
    QVERIFY(QFileInfo(Ws(QStringLiteral("E01.TP2"))).isFile());
    QVERIFY(ReadBytes(Ws(QStringLiteral("_CONFIG_"))).contains("file_01=E01.TP2,"));
    // No modal box is left open once the window has closed.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TstMain::editRestoresAMinimisedEditor() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(1));
    QWidget* editor = main.EditorAt(0)->Window();
    // The editor is shown and then minimized, so Edit must bring it back rather than just show it.
    main.ShowEditor(0);
    editor->showMinimized();
    QTRY_VERIFY(editor->isMinimized());
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(0));
    main.EditButton->click();
    QTRY_VERIFY(!editor->isMinimized());
    QVERIFY(editor->isVisible());
}

void TstMain::loadedRowsKeepTheListsTextColour() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(3));
    // An item with no foreground data of its own draws in the list's text colour.
    for (int row = 0; row < 3; ++row) // no colour of its own: not the grey of the list while it loaded
        QVERIFY(!main.EntryView->topLevelItem(row)->data(0, Qt::ForegroundRole).isValid());
}

// The slots defined after this point still belong to the class; the moc file only needs their
// declarations.
QTEST_MAIN(TstMain)
#include "tst_MainWindow.moc"

void TstMain::openEditorsFollowTheNetworkTargets() {
    // Two editors: one shown, one only created, so the update must reach hidden editors too.
    MainWindow& main = OpenWorkspace(ConfigWithEntries(2));
    main.ShowEditor(0);
    auto* shown = qobject_cast<EditorWindow*>(main.EditorAt(0)->Window());
    auto* hidden = qobject_cast<EditorWindow*>(main.EditorAt(1)->Window());
    QVERIFY(shown && hidden && shown->isVisible());
    // The button opens the targets dialog and blocks in its modal loop. The zero-delay timer
    // queued first runs inside that loop, edits the dialog and accepts it.
    auto editTargets = [&main](const std::function<void(NetTargetsDialog&)>& edit) {
        QTimer::singleShot(0, &main, [&main, edit] {
            edit(main.NetTargets());
            main.NetTargets().accept();
        });
        main.NetTargetsButton->click();
    };
    const QString target = QStringLiteral("10.0.0.7");
    editTargets([&target](NetTargetsDialog& dialog) {
        dialog.TargetEdit->setText(target);
        dialog.AddTarget();
    });
    for (EditorWindow* form : {shown, hidden}) {
        // findData above 0: index 0 is the serial port. Each target also appears in a variant with
        // the also-preview prefix.
        QVERIFY(form->OutputCombo->findData(target) > 0);
        QVERIFY(form->OutputCombo->findData(PreviewOutput::AlsoPrefix + target) > 0);
    }

    // The shown editor sends there; once the target is removed its list offers it no more.
    shown->OutputCombo->setCurrentIndex(shown->OutputCombo->findData(target));
    // A network target reports its size per packet, while the serial port reports it per frame.
    QVERIFY(shown->LineLabel->text().contains(QStringLiteral("bytes per packet")));
    hidden->OutputCombo->setCurrentIndex(hidden->OutputCombo->findData(PreviewOutput::AlsoPrefix + target));
    QCOMPARE(hidden->Output(), PreviewOutput::AlsoPrefix + target);
    // The only target is in row 0 and is removed there.
    editTargets([](NetTargetsDialog& dialog) {
        dialog.List->setCurrentRow(0);
        dialog.RemoveSelected();
    });
    for (EditorWindow* form : {shown, hidden}) {
        QCOMPARE(form->OutputCombo->findData(target), -1);
        // Both editors fall back to index 0, the serial port, including the hidden editor whose
        // also-preview choice was removed.
        QCOMPARE(form->OutputCombo->currentIndex(), 0);
        QCOMPARE(form->Output(), QString()); // sent where the list says: the serial port alone
    }
    QVERIFY(shown->LineLabel->text().contains(QStringLiteral("bytes per frame")));
}

namespace {

// Threads of live output (named by their worker) that are running in this process.
int OutputThreads() {
    int count = 0;
    for (const QFileInfo& task :
         QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(task.filePath() + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "KelvornOutput")
            ++count;
    }
    return count;
}

} // namespace

void TstMain::closingWhileTheLineIsStuckEndsEveryOutputThread() {
    // Output threads may already exist from earlier tests, so the count is compared against this
    // baseline.
    const int before = OutputThreads();
    // A pseudo-terminal pair whose slave path serves as the serial port. Hold keeps the line
    // stuck, as the test's name says.
    PtyPair player;
    QVERIFY(!player.SlavePath().isEmpty());
    MainWindow& main = OpenWorkspace(ConfigWithEntries(1));
    main.PortCombo->addItem(player.SlavePath());
    main.PortCombo->setCurrentIndex(main.PortCombo->count() - 1);
    auto* form = qobject_cast<EditorWindow*>(main.EditorAt(0)->Window());
    QVERIFY(form);
    // Serial port and preview window at once: a sink of its own that writes through the line's worker.
    form->OutputCombo->setCurrentIndex(form->OutputCombo->findData(PreviewOutput::AlsoPrefix));
    // The spy waits for the first frame to be handed to the line, proving an output thread is
    // running.
    QSignalSpy sent(&form->Playback(), &LivePlayback::frameSent);
    player.Hold();
    form->SendAllFrames();
    QTRY_COMPARE(sent.count(), 1);
    QVERIFY(OutputThreads() > before);

    // Destroying the window must end the output thread although the line is stuck, and it must do
    // so without showing any message.
    m_main.reset();
    // A joined thread's task can stay listed for a moment after QThread::wait() returns.
    QTRY_COMPARE(OutputThreads(), before);
    QVERIFY(m_messages.isEmpty());
}

void TstMain::networkTargetsAndOutputsLiveInTheSettings() {
    MainWindow& main = Start();
    bool refused = false;
    QTimer::singleShot(0, &main, [&main, &refused] {
        NetTargetsDialog& dialog = main.NetTargets();
        // An invalid host is refused, and the reason is shown in the problem label.
        dialog.TargetEdit->setText(QStringLiteral("not a host!"));
        refused = !dialog.AddTarget() && !dialog.ProblemLabel->text().isEmpty();
        // The same host with and without a port ends as a single target, listed first in its bare
        // form, followed by the IPv6 target.
        for (const char* text : {"10.0.0.5:65506", "[::1]:7000", "10.0.0.5"}) {
            dialog.TargetEdit->setText(QString::fromLatin1(text));
            dialog.AddTarget();
        }
        dialog.accept();
    });
    main.NetTargetsButton->click();
    QVERIFY(refused);
    const QStringList targets = {QStringLiteral("10.0.0.5"), QStringLiteral("[::1]:7000")};
    QCOMPARE(main.NetworkTargets(), targets);
    // A known target gets a sink of its own. An empty name or a name no longer listed falls back
    // to the serial link.
    QVERIFY(&main.OutputSink(QStringLiteral("10.0.0.5")) != static_cast<FrameSink*>(&main.Comm()));
    QVERIFY(&main.OutputSink(QString()) == static_cast<FrameSink*>(&main.Comm()));
    QVERIFY(&main.OutputSink(QStringLiteral("removed.example")) == static_cast<FrameSink*>(&main.Comm()));
    // Outputs are stored per entry path, and the name may contain characters such as "=".
    const QString entry = m_ws + QStringLiteral("/ANIM=1.TP2");
    main.SetEntryOutput(entry, QStringLiteral("[::1]:7000"));
    // Destroying the window writes the targets and the entry's output to the settings that the
    // next start reads.
    m_main.reset();

    MainWindow& again = Start();
    QCOMPARE(again.NetworkTargets(), targets);
    QCOMPARE(again.EntryOutput(entry), QStringLiteral("[::1]:7000"));
    // An entry with no stored output reads back as an empty string, meaning the serial port.
    QCOMPARE(again.EntryOutput(m_ws + QStringLiteral("/OTHER.TP2")), QString());
}

void TstMain::targetsOfEveryProtocolSendTheirPackets() {
    MainWindow& main = OpenWorkspace(ConfigWithEntries(1));
    QUdpSocket receiver;
    // Binding to port 0 lets the system choose a free local port, which is then put into every
    // target.
    QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QString port = QString::number(receiver.localPort());
    QTimer::singleShot(0, &main, [&main, &port] {
        NetTargetsDialog& dialog = main.NetTargets();
        // Without a protocol in the text the chosen one applies; a text that names one keeps it.
        dialog.ProtocolCombo->setCurrentIndex(dialog.ProtocolCombo->findText(QStringLiteral("E1.31")));
        // The first text names no protocol and takes E1.31 from the combo box; the other two keep
        // the protocol they name.
        for (const QString& text : {QStringLiteral("127.0.0.1:%1?universe=5&per=2"),
                                    QStringLiteral("artnet://127.0.0.1:%1?universe=16&per=3"),
                                    QStringLiteral("ddp://127.0.0.1:%1")}) {
            dialog.TargetEdit->setText(text.arg(port));
            QVERIFY2(dialog.AddTarget(), qPrintable(dialog.ProblemLabel->text()));
        }
        dialog.accept();
    });
    main.NetTargetsButton->click();
    // The first target is stored with the e131 scheme filled in. Query parameters and order are
    // kept.
    const QStringList targets = {QStringLiteral("e131://127.0.0.1:%1?universe=5&per=2").arg(port),
                                 QStringLiteral("artnet://127.0.0.1:%1?universe=16&per=3").arg(port),
                                 QStringLiteral("ddp://127.0.0.1:%1").arg(port)};
    QCOMPARE(main.NetworkTargets(), targets);

    main.ShowEditor(0);
    auto* form = qobject_cast<EditorWindow*>(main.EditorAt(0)->Window());
    QVERIFY(form);
    // Selects the target, sends the marked frames, and waits up to five seconds for the playback
    // to report the frame sent.
    auto sendTo = [&](const QString& target) {
        form->OutputCombo->setCurrentIndex(form->OutputCombo->findData(target));
        QSignalSpy sent(&form->Playback(), &LivePlayback::frameSent);
        form->SendMarked();
        QVERIFY(sent.wait(5000));
    };
    // Returns the next datagram, or an empty array after five seconds, which the parsers then
    // reject.
    auto next = [&receiver]() -> QByteArray {
        if (!QTest::qWaitFor([&] { return receiver.hasPendingDatagrams(); }, 5000))
            return {};
        return receiver.receiveDatagram().data();
    };

    // The entry's 4 LEDs: two universes of E1.31 and Art-Net (2 and 3 LEDs per universe), one DDP packet.
    sendTo(targets[0]);
    // 4 LEDs at 2 per universe give two E1.31 packets; 264 bytes per frame is 132 per packet.
    QCOMPARE(form->LineLabel->text(),
             QStringLiteral("4 LEDs: 2 packets of E1.31, 264 bytes per frame; the network sets no limit"));
    const auto first = ParseE131(next());
    const auto second = ParseE131(next());
    QVERIFY(first && second);
    QCOMPARE(first->Universe, 5);
    // The second packet goes to the next universe: 5, then 6.
    QCOMPARE(second->Universe, 6);
    // Six channels each: 2 LEDs of 3 bytes per universe.
    QCOMPARE(first->Channels.size(), 6);
    QCOMPARE(second->Channels.size(), 6);
    // Both packets of one frame carry the same sequence number.
    QCOMPARE(second->Sequence, first->Sequence);

    sendTo(targets[1]);
    // With 3 LEDs per universe, the 4 LEDs need two Art-Net packets: 3 LEDs and then 1.
    QCOMPARE(form->LineLabel->text(),
             QStringLiteral("4 LEDs: 2 packets of Art-Net, 50 bytes per frame; the network sets no limit"));
    const auto art = ParseArtDmx(next());
    QVERIFY(art);
    QCOMPARE(art->Universe, 16);
    QVERIFY(ParseArtDmx(next()));

    sendTo(targets[2]);
    QCOMPARE(form->LineLabel->text(),
             QStringLiteral("4 LEDs: 1 packet of DDP, 22 bytes per frame; the network sets no limit"));
    const auto ddp = ParseDdp(next());
    // DDP sends the whole frame in one packet with the push flag set, carrying 3 bytes for each of
    // the 4 LEDs.
    QVERIFY(ddp && ddp->Push);
    QCOMPARE(ddp->Data.size(), 3 * 4);

    // The E1.31 source keeps its identifier across sessions.
    const E131Cid cid = main.E131SourceCid();
    // The identifier differs from a default-constructed one, and a new window on the same settings
    // file reports it unchanged.
    QVERIFY(cid != E131Cid{});
    m_main.reset();
    QCOMPARE(Start().E131SourceCid(), cid);
}
