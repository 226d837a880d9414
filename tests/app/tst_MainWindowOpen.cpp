// Opening from the command line, the first-run demo workspace and the recent workspaces, on the main
// window offscreen with real temporary folders.
#include "app/CommandLine.h"
#include "app/KelvornApplication.h"
#include "app/MainWindow.h"
#include "dialogs/MessageBox.h"
#include "model/FrameStore.h"
#include "model/Tp2File.h"
#include "workspace/DemoWorkspace.h"
#include "MainWindow.h"
#include "TestAnswers.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"
#include "editor/EditorWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// A workspace of 4 LEDs listing A.TP2 and B.TP2; the folder also holds C.TP2, which no entry names.
void MakeWorkspace(const QString& folder) {
    // QVERIFY in this void helper returns from the helper only when it fails; the failure is still
    // recorded against the running test. mkpath also creates any missing parent folders.
    QVERIFY(QDir().mkpath(folder));
    // The configuration uses CRLF line ends and sets LedCount=4 with exactly two play list lines,
    // file_01 and file_02, so any entry a test adds is expected to be written as file_03. The
    // numbers after each file name are written as given and no test here checks them.
    QVERIFY(
        WriteBytes(folder + QStringLiteral("/_CONFIG_"),
                   "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=4\r\n\r\n[PLAYER]\r\nautostart=1\r\n"
                   "file_01=A.TP2,25,0,0,100\r\nfile_02=B.TP2,25,0,0,100\r\n\r\n"));
    for (const char* name : {"A.TP2", "B.TP2", "C.TP2"}) {
        // FrameStore takes the LED count first and the frame count second, so each file holds 3
        // frames of 4 LEDs and matches the LedCount=4 above.
        FrameStore store(4, 3);
        SaveTp2(folder + QLatin1Char('/') + QString::fromLatin1(name), store, 0);
    }
}

// An animation of `frames` frames of `leds` LEDs in which every LED has a colour of its own.
QByteArray Animation(int leds, int frames) {
    // Cells are built from (led + f) % 16, led % 16 and 15. For example, frame 1 of LED 5 gets (6,
    // 5, 15). The result is serialised with Tp2Bytes, so tests can compare a file's bytes with it
    // directly.
    FrameStore store(leds, frames);
    for (int f = 0; f < frames; ++f)
        for (int led = 0; led < leds; ++led)
            store.Set(f, led, FrameStore::MakeCell((led + f) % 16, led % 16, 15));
    return Tp2Bytes(store);
}

} // namespace

// Fixture for opening workspaces and files in the main window. Each test runs between init and
// cleanup and builds its window through Start. Message boxes and the copy dialog are answered by
// callbacks in m_answers, and everything each test writes goes into a fresh temporary folder.
class TstMainOpen : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before every test function, and before every data row of a data-driven
    // test.
    void init();
    // QtTest calls this after every test function or data row, even when a check has failed.
    void cleanup();

    // Each *_data slot supplies rows to the slot of the same name without the suffix, and QtTest
    // runs that slot once per row.
    void commandLine_data();
    void commandLine();
    void argumentOpensWorkspaceOrFile_data();
    void argumentOpensWorkspaceOrFile();
    void handedOverArgumentOpensInTheRunningWindow();
    void firstStartOpensTheDemoWorkspace();
    void recentWorkspacesKeepTheLastEight();
    void fileWithMoreLedsSetsAnEmptyWorkspace_data();
    void fileWithMoreLedsSetsAnEmptyWorkspace();
    void fileWithMoreLedsIsMarkedAndNeverCutUnasked();
    void fileWithMoreLedsIsLeftAloneByALedCountChange();
    void fileNamesFollowTheEntryNameRule_data();
    void fileNamesFollowTheEntryNameRule();

private:
    // Replaces m_main with a new window. A test that starts a second window closes and resets the
    // first before doing so.
    MainWindow& Start(const QStringList& arguments = {}, const QString& demoFolder = {});
    // Returns the editor window of the first entry row that is visible, or null when none is.
    QWidget* VisibleEditor() const;

    // A new temporary folder is made for each test and removed together with its contents when it
    // is replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept inside m_dir so no test reads settings that another test wrote.
    QString m_settings;
    std::unique_ptr<MainWindow> m_main;
    // Texts given to the standard error handler during the current test.
    QStringList m_errors;
    // The InfoLabel text of every MessageBox shown, in the order the boxes appeared.
    QStringList m_messages;
    // The reply every MessageBox gets. It is read when each box appears, so a test can change it
    // between steps.
    int m_answer = MsgResult::Close;
    // Handed to the window as AskUser, so questions are answered here instead of waiting on a
    // user.
    TestAnswers m_answers;
};

void TstMainOpen::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = m_dir->filePath(QStringLiteral("kelvorn.ini"));
    m_errors.clear();
    m_messages.clear();
    m_answer = MsgResult::Close;
    // The handler captures this, so cleanup sets it back to empty before the fixture's lists are
    // reused.
    SetStandardErrorHandler([this](const QString& message) { m_errors << message; });
    // The callback returns m_answer as it stands when the box is shown, not as it stood when init
    // ran. That is how one test can answer No first and Yes later.
    m_answers.Set<MessageBox>([this](MessageBox& box) {
        m_messages << box.findChild<QLabel*>(QStringLiteral("InfoLabel"))->text();
        return m_answer;
    });
}

void TstMainOpen::cleanup() {
    // The window is destroyed first, while its AskUser pointer and the error handler still lead to
    // this fixture's live objects.
    m_main.reset();
    // A fresh TestAnswers drops callbacks such as the Copy lambda, which captures locals of a test
    // function that has already returned.
    m_answers = TestAnswers();
    SetStandardErrorHandler({});
}

MainWindow& TstMainOpen::Start(const QStringList& arguments, const QString& demoFolder) {
    MainWindow::OptionSet options;
    options.SettingsPath = m_settings;
    options.AskUser = &m_answers;
    options.StepPauseMs = 0;
    options.Arguments = arguments;
    options.DemoFolder = demoFolder;
    // Anything the window asks while it starts, such as the offer to add a file, is answered with
    // the m_answer set before this call.
    m_main = StartMain(options);
    return *m_main;
}

QWidget* TstMainOpen::VisibleEditor() const {
    // This assumes EditorAt gives a non-null editor for every row from 0 to Count() - 1.
    for (int row = 0; row < m_main->Entries().Count(); ++row) {
        if (m_main->EditorAt(row)->Window()->isVisible())
            return m_main->EditorAt(row)->Window();
    }
    return nullptr;
}

void TstMainOpen::commandLine_data() {
    // In "passed", "@" stands for the temporary folder's path and is replaced before comparing.
    // "passed" is checked only for Run rows.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("passed");
    QTest::addColumn<bool>("console"); // answered before a display is opened
    using A = CommandLine::Request;
    QTest::newRow("none") << QStringList{} << int(A::Run) << QStringList{} << false;
    // The base folder is m_dir, so "ws/../ws" is resolved against it and normalised to m_dir/ws.
    QTest::newRow("existing folder made absolute")
        << QStringList{"ws/../ws"} << int(A::Run) << QStringList{"@/ws"} << false;
    // A path is made absolute even when nothing exists there.
    QTest::newRow("missing file made absolute")
        << QStringList{"nowhere/X.TP2"} << int(A::Run) << QStringList{"@/nowhere/X.TP2"} << false;
    // An argument that names no path is passed on unchanged.
    QTest::newRow("access code kept")
        << QStringList{"3524613"} << int(A::Run) << QStringList{"3524613"} << false;
    // Everything after "--" is taken as an argument, even text that looks like an option.
    QTest::newRow("after --") << QStringList{"--", "--help"} << int(A::Run) << QStringList{"--help"} << false;
    QTest::newRow("Qt's own option") << QStringList{"--platform=offscreen"} << int(A::Error) << QStringList{}
                                     << false; // Qt takes it away before the second reading
    // -h is chosen even though a path comes first.
    QTest::newRow("help wins") << QStringList{"ws", "-h"} << int(A::Help) << QStringList{} << true;
    QTest::newRow("version") << QStringList{"--version"} << int(A::Version) << QStringList{} << true;
    QTest::newRow("settings path") << QStringList{"--settings-path"} << int(A::SettingsPath) << QStringList{}
                                   << true;
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << int(A::Error) << QStringList{} << true;
    // Two paths are an error, but not one that is answered on the console.
    QTest::newRow("two paths") << QStringList{"ws", "other"} << int(A::Error) << QStringList{} << false;
}

void TstMainOpen::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QStringList, passed);
    QFETCH(bool, console);
    // Created so the "existing folder" row has a real folder to resolve.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("ws"))));
    const CommandLine line = ParseCommandLine(arguments, m_dir->path());
    QCOMPARE(int(line.Action), action);
    // The error text must be empty exactly when the action is not Error.
    QCOMPARE(line.Error.isEmpty(), line.Action != CommandLine::Request::Error);
    if (line.Action == CommandLine::Request::Run)
        QCOMPARE(line.Arguments, passed.replaceInStrings(QStringLiteral("@"), m_dir->path()));
    // WantsConsoleOnly is checked on the raw arguments, independently of the parse.
    QCOMPARE(WantsConsoleOnly(arguments), console);
}

void TstMainOpen::argumentOpensWorkspaceOrFile_data() {
    QTest::addColumn<QString>("argument");
    // The reply given to the offer to add an unlisted file as an entry.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("editorOf"); // entry whose editor is shown; empty: none
    // An empty argument means the workspace folder itself is passed.
    QTest::newRow("folder") << "" << int(MsgResult::Close) << 2 << "";
    // The file on disk is B.TP2, so this row requires the lower-case name to select the listed
    // entry.
    QTest::newRow("listed file, other case") << "b.tp2" << int(MsgResult::Close) << 2 << "B.TP2";
    QTest::newRow("unlisted file added") << "C.TP2" << int(MsgResult::Yes) << 3 << "C.TP2";
    QTest::newRow("unlisted file declined") << "C.TP2" << int(MsgResult::No) << 2 << "";
}

void TstMainOpen::argumentOpensWorkspaceOrFile() {
    QFETCH(QString, argument);
    QFETCH(int, answer);
    QFETCH(int, rows);
    QFETCH(QString, editorOf);
    // Both folders get the same workspace, and the settings point at "remembered". Only the
    // argument can make ws the opened folder.
    const QString remembered = m_dir->filePath(QStringLiteral("remembered"));
    const QString ws = m_dir->filePath(QStringLiteral("ws"));
    MakeWorkspace(remembered);
    MakeWorkspace(ws);
    QVERIFY(WriteBytes(m_settings, "[CONFIG]\r\nWorkSpace=" + remembered.toUtf8() + "\r\n\r\n"));
    // Set before Start, because the offer to add appears while the window starts.
    m_answer = answer;

    MainWindow& main = Start({argument.isEmpty() ? ws : ws + QLatin1Char('/') + argument});
    QCOMPARE(main.WorkspaceFolder(), ws); // the argument, not the remembered workspace
    QVERIFY(main.WorkspaceWritable());
    QCOMPARE(main.Entries().Count(), rows);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    // Only C.TP2 is unlisted in MakeWorkspace, so it is the only argument that gets asked about.
    QCOMPARE(m_messages.size(), argument == QStringLiteral("C.TP2") ? 1 : 0); // the offer to add
    QWidget* editor = VisibleEditor();
    if (editorOf.isEmpty()) {
        QVERIFY(!editor);
        return;
    }
    QVERIFY(editor);
    QCOMPARE(main.EntryView->currentItem()->text(0), editorOf);
    // The visible editor must belong to the row that is current in the entry view.
    QVERIFY(main.EditorAt(main.EntryView->indexOfTopLevelItem(main.EntryView->currentItem()))->Window() ==
            editor);
    // An added entry is written to the play list when the window closes.
    main.close();
    // file_03 appears only when the offer was accepted, that is, when rows is 3.
    QCOMPARE(ReadBytes(ws + QStringLiteral("/_CONFIG_")).contains("file_03=C.TP2"), rows == 3);
}

void TstMainOpen::handedOverArgumentOpensInTheRunningWindow() {
    const QString first = m_dir->filePath(QStringLiteral("first"));
    const QString second = m_dir->filePath(QStringLiteral("second"));
    MakeWorkspace(first);
    MakeWorkspace(second);
    MainWindow& main = Start({first});
    QCOMPARE(main.WorkspaceFolder(), first);
    // Minimised so that the check below can see OpenArguments restore the window.
    main.showMinimized();

    // A file inside another workspace switches the whole window to that workspace and opens the
    // file's editor.
    main.OpenArguments({second + QStringLiteral("/A.TP2")});
    QVERIFY(!main.isMinimized()); // came to the front
    QCOMPARE(main.WorkspaceFolder(), second);
    QVERIFY(VisibleEditor());
    // Arguments that name no path (the access code, none at all) only bring the window up.
    main.OpenArguments({QStringLiteral("3524613")});
    main.OpenArguments({});
    QCOMPARE(main.WorkspaceFolder(), second);
    // A folder that does not exist shows the usual red field.
    main.OpenArguments({m_dir->filePath(QStringLiteral("gone/"))});
    QVERIFY(!main.WorkspaceWritable());
    QVERIFY(main.WorkspaceEdit->styleSheet().contains(QStringLiteral("255, 192, 192")));
    // A missing workspace is shown in the field only, not reported through the error handler.
    QVERIFY(m_errors.isEmpty());
}

void TstMainOpen::firstStartOpensTheDemoWorkspace() {
    // The nested demo folder does not exist beforehand, so the first start has to create it and
    // fill it.
    const QString demo = m_dir->filePath(QStringLiteral("data/kelvorn/demo"));
    {
        MainWindow& main = Start({}, demo);
        // The field shows the folder with native separators, which on Windows are backslashes.
        QCOMPARE(main.WorkspaceFolder(), QDir::toNativeSeparators(demo));
        QVERIFY(main.WorkspaceWritable());
        QCOMPARE(main.LedCountSpin->value(), DemoLedCount);
        QStringList rows;
        for (int row = 0; row < main.Entries().Count(); ++row)
            rows << main.Entries().At(row).FileName;
        // The entries must list exactly DemoFileNames, in that order.
        QCOMPARE(rows, DemoFileNames());
        // Every animation loads with frames for every LED and nothing left over.
        for (const QString& name : DemoFileNames()) {
            FrameStore store;
            const Tp2LoadResult result = LoadTp2(demo + QLatin1Char('/') + name, store, 0);
            // Every demo file must hold more than one frame and exactly DemoLedCount LEDs in its
            // first frame.
            QVERIFY2(result.Frames > 1 && result.LedsInFirstFrame == DemoLedCount, qPrintable(name));
            QCOMPARE(result.Trailing, 0);
            QVERIFY(result.StopReason.isEmpty());
        }
        QVERIFY2(m_errors.isEmpty() && m_messages.isEmpty(), qPrintable((m_errors + m_messages).join(u'\n')));
        main.close();
        // Closing before the reset stores the settings, so the next Start sees a stored workspace
        // and not a first start.
        m_main.reset();
    }
    // Later starts open what was stored; a user's changes to the demo are not written over.
    const QString rainbow = demo + QStringLiteral("/RAINBOW.TP2");
    // Overwrites the file with a blank 2-frame animation to stand for a user's edit.
    SaveTp2(rainbow, FrameStore(DemoLedCount, 2), 0);
    {
        MainWindow& main = Start({}, demo);
        QCOMPARE(main.WorkspaceFolder(), QDir::toNativeSeparators(demo));
        FrameStore store;
        // Still 2 frames, so the second start wrote no demo file over it.
        QCOMPARE(LoadTp2(rainbow, store, 0).Frames, 2);
        // Clearing the field before close stores an empty workspace for the third start.
        main.WorkspaceEdit->clear();
        main.close();
        m_main.reset();
    }
    // A workspace field left empty stays empty: the demo is only for the very first start.
    MainWindow& main = Start({}, demo);
    QVERIFY(main.WorkspaceEdit->text().isEmpty());
}

void TstMainOpen::recentWorkspacesKeepTheLastEight() {
    MainWindow& main = Start();
    QStringList folders;
    // Ten folders, ws0 to ws9, are each opened once. Newest comes first, and only eight are kept,
    // so ws1 and ws0 drop out and the list is ws9 down to ws2.
    for (int i = 0; i < 10; ++i) {
        folders << m_dir->filePath(QStringLiteral("ws%1").arg(i));
        QVERIFY(QDir().mkpath(folders.back()));
        main.SetWorkSpaceText(folders.back());
    }
    // Trace: 9,8,7,6,5,4,3,2 becomes 5,9,8,7,6,4,3,2 once folder 5 is taken out of its place and
    // put first.
    main.SetWorkSpaceText(folders[5]); // opened again: moves to the top, never listed twice
    main.SetWorkSpaceText(m_dir->filePath(QStringLiteral("missing"))); // not opened: not listed
    const QStringList expected{folders[5], folders[9], folders[8], folders[7],
                               folders[6], folders[4], folders[3], folders[2]};
    QCOMPARE(main.RecentWorkspaces(), expected);

    // The list is kept in the settings file and offered under the browse button.
    main.close();
    // Close writes the list to m_settings, and the new window reads it back.
    m_main.reset();
    MainWindow& again = Start();
    QCOMPARE(again.RecentWorkspaces(), expected);
    QCOMPARE(again.BrowseButton->popupMode(), QToolButton::MenuButtonPopup);
    QMenu* menu = again.BrowseButton->menu();
    QVERIFY(menu);
    // Emitted by hand so anything the window connects to aboutToShow runs before the actions are
    // read.
    emit menu->aboutToShow();
    QCOMPARE(menu->actions().size(), 8);
    // Action 0 is folders[5], the current workspace, so index 1 is the next most recent,
    // folders[9].
    QCOMPARE(menu->actions().at(1)->data().toString(), folders[9]);
    menu->actions().at(1)->trigger();
    QCOMPARE(again.WorkspaceFolder(), folders[9]);
    // Opening from the menu moves that folder to the top of the list.
    QCOMPARE(again.RecentWorkspaces().front(), folders[9]);
}

void TstMainOpen::fileWithMoreLedsSetsAnEmptyWorkspace_data() {
    QTest::addColumn<QByteArray>("config"); // empty: none
    QTest::newRow("no configuration") << QByteArray();
    // Sets LedCount=16 but lists no files, so the count can still be replaced.
    QTest::newRow("configuration without entries") << QByteArray(
        "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=16\r\n\r\n[PLAYER]\r\nautostart=1\r\n");
}

void TstMainOpen::fileWithMoreLedsSetsAnEmptyWorkspace() {
    QFETCH(QByteArray, config);
    const QString ws = m_dir->filePath(QStringLiteral("ws"));
    QVERIFY(QDir().mkpath(ws));
    if (!config.isEmpty())
        QVERIFY(WriteBytes(ws + QStringLiteral("/_CONFIG_"), config));
    const QString file = ws + QStringLiteral("/WIDE.TP2");
    // 60 LEDs, more than either configuration gives.
    const QByteArray frames = Animation(60, 3);
    QVERIFY(WriteBytes(file, frames));
    // Accepts the offer to add WIDE.TP2 as the workspace's only entry.
    m_answer = MsgResult::Yes;
    MainWindow& main = Start({file});
    QCOMPARE(main.Entries().Count(), 1);
    // With no entries, the workspace's LED count is taken from the opened file, 60, instead of
    // staying at 16 or unset.
    QCOMPARE(main.LedCount(), 60); // taken from the file
    auto* form = dynamic_cast<EditorWindow*>(main.EditorAt(0)->Window());
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->Store().LedCount(), 60);
    // The file matches the workspace, so it is not marked.
    QVERIFY(main.EditorAt(0)->FileProblem().isEmpty());
    QCOMPARE(m_messages.size(), 1); // only the offer to add
    main.SaveAll();
    form->hide();
    // Saving wrote the same 60-LED bytes that were read.
    QCOMPARE(ReadBytes(file), frames);
    // The workspace configuration now records the file's LED count.
    QVERIFY(ReadBytes(ws + QStringLiteral("/_CONFIG_")).contains("LedCount=60"));
}

// Converting the workspace to another LED count passes over a file that holds more LEDs than the grid
// shows: the grid lacks its hidden LEDs, so converting what it shows would lose them on the next save.
void TstMainOpen::fileWithMoreLedsIsLeftAloneByALedCountChange() {
    const QString ws = m_dir->filePath(QStringLiteral("ws"));
    MakeWorkspace(ws); // 4 LEDs, A.TP2 and B.TP2 listed
    const QString file = ws + QStringLiteral("/WIDE.TP2");
    // 6 LEDs, two more than the workspace's 4.
    const QByteArray frames = Animation(6, 3);
    QVERIFY(WriteBytes(file, frames));
    MainWindow& main = Start({ws});
    m_answer = MsgResult::Yes; // add the file as an entry; then: pad with black
    main.OpenArguments({file});
    QCOMPARE(main.Entries().Count(), 3);
    // Hidden so only the workspace conversion acts on WIDE.TP2, not its open editor.
    main.EditorAt(2)->Window()->hide();
    // Snapshot of a file the change should convert, for comparison after the save.
    const QByteArray before = ReadBytes(ws + QStringLiteral("/A.TP2"));

    main.LedCountSpin->setFocus();
    // Selecting all first makes "5" replace the 4 rather than be appended; Return commits the
    // value.
    main.LedCountSpin->selectAll();
    QTest::keyClicks(main.LedCountSpin, QStringLiteral("5"));
    QTest::keyClick(main.LedCountSpin, Qt::Key_Return);
    QCOMPARE(main.LedCount(), 5);
    main.SaveAll();
    QVERIFY(ReadBytes(ws + QStringLiteral("/A.TP2")) != before); // converted
    QCOMPARE(ReadBytes(file), frames);                           // left as it is
}

void TstMainOpen::fileWithMoreLedsIsMarkedAndNeverCutUnasked() {
    const QString ws = m_dir->filePath(QStringLiteral("ws"));
    MakeWorkspace(ws); // 4 LEDs, A.TP2 and B.TP2 listed
    const QString file = ws + QStringLiteral("/WIDE.TP2");
    const QByteArray frames = Animation(6, 3);
    QVERIFY(WriteBytes(file, frames));
    MainWindow& main = Start({ws});
    m_answer = MsgResult::Yes;
    main.OpenArguments({file}); // as a second start hands it over
    QCOMPARE(main.Entries().Count(), 3);
    // Unlike a workspace with no entries, one with entries keeps its own count of 4.
    QCOMPARE(main.LedCount(), 4);
    // Said when it opens, and marked as an unreadable file is: icon, reason, title.
    QCOMPARE(m_messages.size(), 2);
    // 6 LEDs in the file and 4 shown leave 2 hidden, numbered 4 and 5 when counting from 0.
    QVERIFY2(m_messages[1].contains(QStringLiteral("holds frames of 6 LEDs")) &&
                 m_messages[1].contains(QStringLiteral("LEDs 4 to 5 are not shown")),
             qPrintable(m_messages[1]));
    QTreeWidgetItem* row = main.EntryView->topLevelItem(2);
    QVERIFY2(row->toolTip(0).contains(QStringLiteral("holds frames of 6 LEDs")), qPrintable(row->toolTip(0)));
    QVERIFY(!row->icon(0).isNull());
    auto* form = dynamic_cast<EditorWindow*>(main.EditorAt(2)->Window());
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("WIDE.TP2 (6 LEDs in the file, 4 shown)"));

    // Unedited, nothing writes it with fewer LEDs.
    m_messages.clear();
    // The editor is unmodified, so no save happens and no question is asked.
    main.SaveAll();
    form->hide();
    QCOMPARE(ReadBytes(file), frames);
    QVERIFY(m_messages.isEmpty());

    // Edited, the save asks, naming the LEDs that go; "No" keeps the file and the change pending.
    form->show();
    // One painted cell, ended as a stroke, marks the document as modified.
    form->Document().Paint({{0, 0}}, FrameStore::MakeCell(15, 0, 0));
    form->Document().EndStroke();
    m_answer = MsgResult::No;
    // Hiding the modified editor triggers the save question. "No" leaves the file as it was and
    // the document still modified.
    form->hide();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].contains(QStringLiteral("LEDs 4 to 5 are lost")), qPrintable(m_messages[0]));
    QCOMPARE(ReadBytes(file), frames);
    QVERIFY(form->IsModified());
    m_answer = MsgResult::Yes;
    main.SaveAll();
    // 3 × (4 × 3 + 5) = 51 bytes, the size of the same 3 frames written with 4 LEDs, so LEDs 4 and
    // 5 are gone.
    QCOMPARE(ReadBytes(file).size(), 3 * (4 * 3 + 5));
    // After the cut the file matches the workspace, so its mark and the title's LED note go away.
    QVERIFY(row->toolTip(0).isEmpty());
    QCOMPARE(form->windowTitle(), QStringLiteral("WIDE.TP2"));
}

void TstMainOpen::fileNamesFollowTheEntryNameRule_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("entry");    // the entry added; empty: none
    QTest::addColumn<QString>("proposed"); // the copy's name proposed; empty: no copy offered
    QTest::addColumn<QString>("reason");   // in the first question
    QTest::newRow("valid") << "GOOD1.TP2"
                           << "GOOD1.TP2"
                           << ""
                           << "Add it as a new entry?";
    // Only the case differs from the rule, so the file's own name is used as the entry C.TP2.
    QTest::newRow("lower case: the same file") << "c.TP2"
                                               << "C.TP2"
                                               << ""
                                               << "Add it as the new entry C.TP2?";
    // "longname12" has 10 characters, so the proposed copy name is its first eight, upper-cased:
    // LONGNAME.
    QTest::newRow("long name: a copy") << "longname12.tp2"
                                       << "LONGNAME.TP2"
                                       << "LONGNAME"
                                       << "has 10 characters";
    // No usable character is left, so the copy falls back to the name ENTRY.
    QTest::newRow("outside Latin-1: a copy") << QStringLiteral("\u706b\u7130.TP2") << "ENTRY.TP2"
                                             << "ENTRY" << QStringLiteral("holds \"\u706b\"");
    // The space and the é are dropped and the rest is upper-cased: "caf" + "2" gives CAF2.
    QTest::newRow("space and accent: a copy") << QStringLiteral("caf\u00e9 2.TP2") << "CAF2.TP2"
                                              << "CAF2" << QStringLiteral("holds \"\u00e9\"");
    // This row and the next carry the same values as "long name: a copy". The test function picks
    // their behaviour from the data tag.
    QTest::newRow("copy declined") << "longname12.tp2"
                                   << ""
                                   << "LONGNAME"
                                   << "has 10 characters";
    QTest::newRow("copy onto an unlisted file: refused") << "longname12.tp2"
                                                         << ""
                                                         << "LONGNAME"
                                                         << "has 10 characters";
}

void TstMainOpen::fileNamesFollowTheEntryNameRule() {
    QFETCH(QString, file);
    QFETCH(QString, entry);
    QFETCH(QString, proposed);
    QFETCH(QString, reason);
    const QString ws = m_dir->filePath(QStringLiteral("ws"));
    MakeWorkspace(ws);
    const QByteArray frames = Animation(4, 2);
    // The opened file holds 2 frames of 4 LEDs, matching the workspace.
    QVERIFY(WriteBytes(ws + QLatin1Char('/') + file, frames));
    const bool onUnlisted = QString::fromLatin1(QTest::currentDataTag()).contains(QStringLiteral("unlisted"));
    if (onUnlisted)
        QVERIFY(WriteBytes(ws + QStringLiteral("/LONGNAME.TP2"), "theirs"));
    m_answer = MsgResult::Yes;
    QString shownName;
    // The callback records the proposed name. For "declined" it returns without pressing OK;
    // otherwise it presses OK, after forcing the occupied name on the unlisted row.
    m_answers.Copy = [&](CopyEntryDialog& form) {
        shownName = form.FilenameField->text();
        if (QString::fromLatin1(QTest::currentDataTag()).contains(QStringLiteral("declined")))
            return 3;
        if (onUnlisted) {
            form.FilenameField->setText(QStringLiteral("LONGNAME"));
        }
        form.OkButton->click();
        return -1;
    };
    MainWindow& main = Start({ws + QLatin1Char('/') + file});
    QVERIFY(!m_messages.isEmpty());
    QVERIFY2(m_messages[0].contains(reason), qPrintable(m_messages[0]));
    // With LONGNAME.TP2 taken, the proposed free name becomes LONGNAM1.
    QCOMPARE(shownName, onUnlisted ? QStringLiteral("LONGNAM1") : proposed); // the free name
    QCOMPARE(main.Entries().Count(), entry.isEmpty() ? 2 : 3);
    // Any copy is a new file; the file that was opened keeps its bytes.
    QCOMPARE(ReadBytes(ws + QLatin1Char('/') + file), frames); // the file opened stays as it is
    if (onUnlisted) {
        QVERIFY2(m_messages.last().contains(QStringLiteral("exists in the workspace already")),
                 qPrintable(m_messages.last()));
        // The refused copy did not overwrite the existing file.
        QCOMPARE(ReadBytes(ws + QStringLiteral("/LONGNAME.TP2")), QByteArray("theirs"));
    }
    if (entry.isEmpty())
        return;
    QCOMPARE(main.Entries().At(2).FileName, entry);
    if (!proposed.isEmpty())
        QCOMPARE(ReadBytes(ws + QLatin1Char('/') + entry), frames); // the copy
    main.close();
    // Closing writes the new entry as the third play list line.
    QVERIFY(ReadBytes(ws + QStringLiteral("/_CONFIG_")).contains("file_03=" + entry.toLatin1() + ","));
}

QTEST_MAIN(TstMainOpen)
#include "tst_MainWindowOpen.moc"
