// Undo and redo of the entry list and the player settings in the main window, offscreen on real
// temporary workspaces.
#include "MainWindow.h"
#include "TestAnswers.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"
#include "app/EntryEditor.h"
#include "editor/EditorWindow.h"
#include "model/FrameStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

// _CONFIG_ with entries E01..E0<count> of `leds` LEDs, E02 switched off.
QByteArray Config(int count, int leds = 4) {
    // Each line ends in CR LF, the form later checks rely on when they search saved bytes for text
    // such as "\r\nfile_02=E02.TP2" or "LedCount=256\r\n".
    QByteArray text = "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=" + QByteArray::number(leds) +
                      "\r\n\r\n[PLAYER]\r\nautostart=1\r\n";
    // For i = 2 this gives "_file_02=E02.TP2,12,0,0,100": the leading "_" switches E02 off, and
    // the third field, 10 + i, is what tests read back as FramesText ("12") and, for a copy of
    // E03, as FramesPerSec 13.
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("%1file_%2=E%2.TP2,%3,0,0,100\r\n")
                    .arg(i == 2 ? QStringLiteral("_") : QString())
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .arg(10 + i)
                    .toLatin1();
    // A blank line closes the [PLAYER] section, as one follows [PARAMETER].
    return text + "\r\n";
}

// An animation of `frames` frames of 4 LEDs whose red level is `level`.
QByteArray Animation(int frames, int level) {
    // FillFrames takes an inclusive frame range, so 0 to frames - 1 covers every frame; init
    // passes frames = i + 1 and level = 3 * i, giving E01 two frames at red 3, E02 three at 6 and
    // E03 four at 9.
    FrameStore store(4, frames);
    store.FillFrames(0, frames - 1, FrameStore::MakeCell(level, 0, 0));
    return Tp2Bytes(store);
}

// An animation of `frames` frames of `leds` LEDs, every cell a colour of its own (from `seed`).
FrameStore Pattern(int leds, int frames, int seed) {
    // With seed 1, frame 0 and LED 3 the cell is MakeCell(4, 1, 3); the "| 1" keeps the blue level
    // odd, so it is never 0.
    FrameStore store(leds, frames);
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < leds; ++i)
            store.Set(f, i, FrameStore::MakeCell((i + seed) % 16, (f + seed) % 16, (i + f) % 16 | 1));
    return store;
}

// `store` with LEDs up to `leds`, the new ones black.
FrameStore PaddedWithBlack(const FrameStore& store, int leds) {
    // The whole store is filled black first and the old LEDs copied over it, so only LEDs from
    // store.LedCount() up stay black; callers pass a count no smaller than the store's, e.g. 24
    // padded to 256.
    FrameStore padded(leds, store.FrameCount());
    padded.FillFrames(0, store.FrameCount() - 1, FrameStore::BlackCell());
    for (int f = 0; f < store.FrameCount(); ++f)
        for (int i = 0; i < store.LedCount(); ++i)
            padded.Set(f, i, store.At(f, i));
    return padded;
}

// Collects file names in row order, so comparing the list checks both which entries exist and
// their order after a move, undo or redo.
QStringList Names(const MainWindow& main) {
    QStringList names;
    for (int row = 0; row < main.Entries().Count(); ++row)
        names << main.Entries().At(row).FileName;
    return names;
}

} // namespace

// QtTest runs init before and cleanup after every test slot, so each test starts with a fresh
// temporary workspace and no window left from the one before.
class TstEntryUndo : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keysButtonsAndHintsFollowTheStack();
    void newAndCopyAreUndoneKeepingTheirFiles();
    // QtTest pairs each _data slot with the slot of the same name and runs that slot once per row
    // it adds.
    void deleteIsUndoneWithItsFrames_data();
    void deleteIsUndoneWithItsFrames();
    void listAndSettingStepsUndoAndRedo_data();
    void listAndSettingStepsUndoAndRedo();
    void openingAnotherWorkspaceForgetsTheSteps();
    void editorUndoAfterSaveAllIsWritten_data();
    void editorUndoAfterSaveAllIsWritten();
    void undoOfDeleteKeepsTheFramesWhenTheFileCannotBeWritten();
    void removingAnEntryKeepsItsHiddenEditorsChanges();
    void deletingARefusedLinkKeepsTheLink();
    void historyKeepsTheNewestStepsWithinItsBudget();
    void ledCountOfAWorkspaceConvertsEveryEntryAsOneStep();
    void cancelledLedCountChangesNothing();
    void ledCountKeepsAnEditorsUnsavedEdits();

private:
    // Writes _CONFIG_ with `entries` entries of `leds` LEDs, starts a window whose settings,
    // recovery folder and questions stay inside the test, and opens the workspace; `undoBytes`
    // sets the entry history's byte budget.
    MainWindow& Open(int entries = 3, std::size_t undoBytes = MainWindow::EntryUndoByteBudget, int leds = 4);
    // Writes E01..E03 as animations of `leds` LEDs (2, 3 and 4 frames) and opens them; the frames written.
    std::vector<FrameStore> OpenPatterns(int leds);
    // Types `leds` into the LED count field and presses Enter.
    void TypeLedCount(MainWindow& main, int leds) {
        main.LedCountSpin->setFocus();
        // Selecting first makes the typed digits replace the current value instead of adding to
        // it.
        main.LedCountSpin->selectAll();
        QTest::keyClicks(main.LedCountSpin, QString::number(leds));
        QTest::keyClick(main.LedCountSpin, Qt::Key_Return);
    }
    // Deletes the entry at `row` and its file (answering the question).
    void DeleteWithFile(MainWindow& main, int row);
    // Joins a file name onto the workspace folder created by init.
    QString Ws(const QString& name) const { return m_ws + QLatin1Char('/') + name; }
    // The keys are sent to the entry list; keysButtonsAndHintsFollowTheStack checks that
    // UndoAction carries Ctrl+Z and RedoAction Ctrl+Shift+Z.
    void Undo(MainWindow& main) { QTest::keyClick(main.EntryView, Qt::Key_Z, Qt::ControlModifier); }
    void Redo(MainWindow& main) {
        QTest::keyClick(main.EntryView, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    // Changing the current item is how the Up, Down, Copy and Delete buttons learn which row they
    // act on.
    void Select(MainWindow& main, int row) {
        main.EntryView->setCurrentItem(main.EntryView->topLevelItem(row));
    }

    // Held by pointer so init can replace it; a QTemporaryDir removes its folder when destroyed,
    // taking the workspace with it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ws;
    // Handed to the window as AskUser: tests install the Message, New and Copy callbacks that
    // answer its dialogs and read the messages it showed from Messages.
    TestAnswers m_answers;
    std::unique_ptr<MainWindow> m_main;
};

void TstEntryUndo::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // The workspace is a subfolder, leaving the temporary folder itself for kelvorn.ini, the
    // recovery folder, outside files and a second workspace.
    m_ws = m_dir->filePath(QStringLiteral("ws"));
    QVERIFY(QDir().mkpath(m_ws));
    // E01..E03 hold 2, 3 and 4 frames, so the files differ and a restored file can be told from
    // its neighbours.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(WriteBytes(Ws(QStringLiteral("E%1.TP2").arg(i, 2, 10, QLatin1Char('0'))),
                           Animation(i + 1, 3 * i)));
}

void TstEntryUndo::cleanup() {
    // The window goes first, while the m_answers it was given as AskUser still holds this test's
    // callbacks; closing it can still write files, as editorUndoAfterSaveAllIsWritten shows.
    m_main.reset();
    m_answers = TestAnswers();
}

MainWindow& TstEntryUndo::Open(int entries, std::size_t undoBytes, int leds) {
    MainWindow::OptionSet options;
    options.EntryUndoBytes = undoBytes;
    // Settings live in the temporary folder; listAndSettingStepsUndoAndRedo writes this file
    // before Open to offer extra ports.
    options.SettingsPath = m_dir->filePath(QStringLiteral("kelvorn.ini"));
    options.AskUser = &m_answers;
    // No pause between steps keeps the tests fast.
    options.StepPauseMs = 0;
    options.RecoveryFolder = m_dir->filePath(QStringLiteral("recovery"));
    // QVERIFY leaves the enclosing function with a plain return, which a function returning a
    // reference cannot do, so the check runs inside a void lambda; the same holds at the later
    // lambdas.
    [&] { QVERIFY(WriteBytes(Ws(QStringLiteral("_CONFIG_")), Config(entries, leds))); }();
    m_main = StartMain(options);
    OpenWorkspaceIn(*m_main, m_ws);
    // Waiting until the window is active makes sure the Ctrl+Z and Ctrl+Shift+Z key clicks sent
    // later are matched as this window's shortcuts.
    m_main->activateWindow();
    [&] { QTRY_VERIFY(m_main->isActiveWindow()); }();
    return *m_main;
}

std::vector<FrameStore> TstEntryUndo::OpenPatterns(int leds) {
    std::vector<FrameStore> frames;
    for (int i = 1; i <= 3; ++i) {
        // E01..E03 get 2, 3 and 4 frames with seeds 1 to 3; the stores are returned so tests can
        // compare files against them or against their padded form.
        frames.push_back(Pattern(leds, i + 1, i));
        [&] {
            QVERIFY(WriteBytes(Ws(QStringLiteral("E%1.TP2").arg(i, 2, 10, QLatin1Char('0'))),
                               Tp2Bytes(frames.back())));
        }();
    }
    // The configuration's LED count must match the patterns' width, otherwise the workspace opens
    // with files of another size.
    Open(3, MainWindow::EntryUndoByteBudget, leds);
    return frames;
}

void TstEntryUndo::DeleteWithFile(MainWindow& main, int row) {
    Select(main, row);
    // std::exchange installs an answer of Yes without touching the box's check box, which deletes
    // the file too, and hands back the previous callback so it is restored after the click.
    auto answer = std::exchange(m_answers.Message, [](MessageBox&) { return MsgResult::Yes; });
    main.DeleteButton->click();
    m_answers.Message = answer;
}

void TstEntryUndo::keysButtonsAndHintsFollowTheStack() {
    MainWindow& main = Open();
    QVERIFY(main.UndoButton->isVisible() && main.RedoButton->isVisible());
    QVERIFY(!main.UndoAction->isEnabled() && !main.RedoAction->isEnabled()); // nothing to undo after loading
    QVERIFY(main.UndoAction->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)));
    QVERIFY(main.RedoAction->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));

    Select(main, 0);
    // Down on row 0 moves E01 below E02; this one step enables Undo and leaves Redo disabled.
    main.DownButton->click();
    QVERIFY(main.UndoAction->isEnabled() && !main.RedoAction->isEnabled());
    QCOMPARE(main.UndoAction->toolTip(), QStringLiteral("Undo Move E01.TP2 down"));
    main.UndoButton->click();
    QCOMPARE(Names(main), QStringList({"E01.TP2", "E02.TP2", "E03.TP2"}));
    QVERIFY(!main.UndoAction->isEnabled() && main.RedoAction->isEnabled());
    QCOMPARE(main.RedoAction->toolTip(), QStringLiteral("Redo Move E01.TP2 down"));
    main.RedoButton->click();
    QCOMPARE(Names(main), QStringList({"E02.TP2", "E01.TP2", "E03.TP2"}));
}

void TstEntryUndo::newAndCopyAreUndoneKeepingTheirFiles() {
    MainWindow& main = Open();
    // The callback fills the dialog as a user would: the name becomes FRESH.TP2 and the entry gets
    // 7 frames.
    m_answers.New = [](NewEntryDialog& form) {
        QTest::keyClicks(form.FilenameField, QStringLiteral("fresh"));
        form.FramesSpin->setValue(7);
        form.OkButton->click();
        return -1;
    };
    main.NewButton->click();
    QCOMPARE(Names(main).last(), QStringLiteral("FRESH.TP2"));
    QCOMPARE(main.UndoAction->toolTip(),
             QStringLiteral("Undo New entry FRESH.TP2 (its file stays when undone)"));
    const QByteArray fresh = ReadBytes(Ws(QStringLiteral("FRESH.TP2")));
    QVERIFY(!fresh.isEmpty());

    // Row 2 is E03, the entry the copy is made from.
    Select(main, 2);
    m_answers.Copy = [](CopyEntryDialog& form) {
        QTest::keyClicks(form.FilenameField, QStringLiteral("twin"));
        form.OkButton->click();
        return -1;
    };
    main.CopyButton->click();
    QCOMPARE(Names(main).last(), QStringLiteral("TWIN.TP2"));
    QCOMPARE(main.UndoAction->toolTip(),
             QStringLiteral("Undo Copy of E03.TP2 as TWIN.TP2 (its file stays when undone)"));

    // Two undos take back the copy, then the new entry, newest first.
    Undo(main);
    Undo(main);
    QCOMPARE(Names(main), QStringList({"E01.TP2", "E02.TP2", "E03.TP2"}));
    // Undo removes only the list entries: both files stay on disk, the copy still byte for byte
    // equal to E03.
    QCOMPARE(ReadBytes(Ws(QStringLiteral("FRESH.TP2"))), fresh);
    QCOMPARE(ReadBytes(Ws(QStringLiteral("TWIN.TP2"))), ReadBytes(Ws(QStringLiteral("E03.TP2"))));
    // Saving after the undo writes a configuration without the new entry.
    main.SaveAll();
    QVERIFY(!ReadBytes(Ws(QStringLiteral("_CONFIG_"))).contains("FRESH"));

    // Redone, the entries come back from their files with their parameters.
    Redo(main);
    Redo(main);
    QCOMPARE(Names(main), QStringList({"E01.TP2", "E02.TP2", "E03.TP2", "FRESH.TP2", "TWIN.TP2"}));
    QCOMPARE(main.Entries().At(3).FramesText, QStringLiteral("7"));
    // The new entry is switched on, while the copy comes back switched off even though E03, its
    // source, is on.
    QVERIFY(main.Entries().At(3).Enabled && !main.Entries().At(4).Enabled);
    // 13 is E03's third configuration field, 10 + 3, carried over to its copy.
    QCOMPARE(main.EditorAt(4)->Info().FramesPerSec, 13);
}

void TstEntryUndo::deleteIsUndoneWithItsFrames_data() {
    QTest::addColumn<bool>("deleteFile");
    QTest::newRow("file kept") << false;
    QTest::newRow("file deleted") << true;
}

void TstEntryUndo::deleteIsUndoneWithItsFrames() {
    QFETCH(bool, deleteFile);
    MainWindow& main = Open();
    main.SaveAll(); // the configuration as Kelvorn writes it
    const QByteArray config = ReadBytes(Ws(QStringLiteral("_CONFIG_")));
    const QByteArray frames = ReadBytes(Ws(QStringLiteral("E02.TP2")));
    Select(main, 1);
    // Clicking the dialog's check box is what keeps the file; with Yes alone the file is deleted
    // too, as the "file deleted" row shows.
    m_answers.Message = [&](MessageBox& box) {
        if (!deleteFile)
            QTest::mouseClick(box.findChild<QCheckBox*>(QStringLiteral("CheckBut")), Qt::LeftButton, {},
                              QPoint(5, 8));
        return MsgResult::Yes;
    };
    main.DeleteButton->click();
    // Cleared so no later dialog is answered with this test's callback.
    m_answers.Message = nullptr;
    QCOMPARE(Names(main), QStringList({"E01.TP2", "E03.TP2"}));
    QCOMPARE(QFileInfo::exists(Ws(QStringLiteral("E02.TP2"))), !deleteFile);
    QCOMPARE(main.UndoAction->toolTip(), deleteFile
                                             ? QStringLiteral("Undo Delete entry E02.TP2 and its file")
                                             : QStringLiteral("Undo Delete entry E02.TP2 (its file stays)"));

    Undo(main);
    QCOMPARE(Names(main), QStringList({"E01.TP2", "E02.TP2", "E03.TP2"}));
    // Whether or not the file was deleted, undo puts back the same bytes.
    QCOMPARE(ReadBytes(Ws(QStringLiteral("E02.TP2"))), frames);
    // E02 comes back switched off, as _CONFIG_ had it, with its frame field "12" and as the
    // selected row.
    QVERIFY(!main.Entries().At(1).Enabled);
    QCOMPARE(main.Entries().At(1).FramesText, QStringLiteral("12"));
    QCOMPARE(main.SelectedRow(), 1);
    main.SaveAll();
    // Byte for byte equal to the save before the delete, so the entry's place and parameters all
    // came back.
    QCOMPARE(ReadBytes(Ws(QStringLiteral("_CONFIG_"))), config);

    // Redo deletes the file again when the row asked for that, and the second undo restores it
    // again.
    Redo(main);
    QCOMPARE(Names(main), QStringList({"E01.TP2", "E03.TP2"}));
    QCOMPARE(QFileInfo::exists(Ws(QStringLiteral("E02.TP2"))), !deleteFile);
    Undo(main);
    QCOMPARE(ReadBytes(Ws(QStringLiteral("E02.TP2"))), frames);
    QVERIFY(m_answers.Messages.size() == 1); // only the question; no error on the way
}

void TstEntryUndo::listAndSettingStepsUndoAndRedo_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("changed"); // what the saved configuration holds after the step
    // Moving E03 up from row 2 puts it at file_02.
    QTest::newRow("up") << "up"
                        << "Move E03.TP2 up" << QByteArray("file_02=E03.TP2");
    QTest::newRow("down") << "down"
                          << "Move E01.TP2 down" << QByteArray("file_01=E02.TP2");
    // Switched on, E02's line loses its "_" prefix, so it starts right after the previous line's
    // CR LF.
    QTest::newRow("check box") << "check"
                               << "Switch E02.TP2 on" << QByteArray("\r\nfile_02=E02.TP2");
    QTest::newRow("autostart") << "autostart"
                               << "Autostart off" << QByteArray("autostart=0");
    QTest::newRow("colour order") << "order"
                                  << "Color order RGB" << QByteArray("ColorOrder=1");
    QTest::newRow("port") << "port"
                          << "Port /dev/ttyKELVORN1" << QByteArray("ComPort=/dev/ttyKELVORN1");
    QTest::newRow("LED count, typed") << "leds"
                                      << "LED count 60" << QByteArray("LedCount=60");
}

void TstEntryUndo::listAndSettingStepsUndoAndRedo() {
    QFETCH(QString, step);
    QFETCH(QString, text);
    QFETCH(QByteArray, changed);
    // Written before Open, so the port list offers both /dev/ttyKELVORN0 and /dev/ttyKELVORN1 for
    // the "port" row.
    QVERIFY(WriteBytes(m_dir->filePath(QStringLiteral("kelvorn.ini")),
                       "[CONFIG]\r\nExtraPorts=/dev/ttyKELVORN0,/dev/ttyKELVORN1\r\n\r\n"));
    // The LED count row opens with no entries, leaving no animations for the new count to convert.
    MainWindow& main = Open(step == QLatin1String("leds") ? 0 : 3);
    // Saving first means before and after are both in the form Kelvorn writes, so only the step
    // changes them.
    main.SaveAll();
    const QByteArray before = ReadBytes(Ws(QStringLiteral("_CONFIG_")));

    if (step == QLatin1String("up")) {
        Select(main, 2);
        main.UpButton->click();
    } else if (step == QLatin1String("down")) {
        Select(main, 0);
        main.DownButton->click();
    } else if (step == QLatin1String("check")) {
        // Clicking 10 pixels in from row 1's left edge, at its vertical centre, toggles E02's
        // check box, the way a user switches it on.
        const QRect rect = main.EntryView->visualItemRect(main.EntryView->topLevelItem(1));
        QTest::mouseClick(main.EntryView->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + 10, rect.center().y()));
    } else if (step == QLatin1String("autostart")) {
        main.AutoStartCheck->click();
    } else if (step == QLatin1String("order")) {
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the signal is emitted by hand as a user's pick would.
        main.ColorOrderCombo->setCurrentIndex(1);
        emit main.ColorOrderCombo->activated(1);
    } else if (step == QLatin1String("port")) {
        const int index = main.PortCombo->findText(QStringLiteral("/dev/ttyKELVORN1"));
        QVERIFY(index >= 0);
        main.PortCombo->setCurrentIndex(index);
        emit main.PortCombo->activated(index);
    } else {
        // Without Return the field passes through 6 and then 60, yet the history must hold a
        // single step.
        main.LedCountSpin->selectAll();
        QTest::keyClicks(main.LedCountSpin, QStringLiteral("60")); // two values on the way: one step
    }
    // Exactly one entry on the undo stack, whichever row ran.
    QCOMPARE(main.EntryUndo().count(), 1);
    QCOMPARE(main.UndoAction->toolTip(), QStringLiteral("Undo ") + text);
    main.SaveAll();
    const QByteArray after = ReadBytes(Ws(QStringLiteral("_CONFIG_")));
    QVERIFY2(after.contains(changed), after.constData());

    // Undo and redo must give back the saved configurations exactly, not only the changed line.
    Undo(main);
    main.SaveAll();
    QCOMPARE(ReadBytes(Ws(QStringLiteral("_CONFIG_"))), before);
    Redo(main);
    main.SaveAll();
    QCOMPARE(ReadBytes(Ws(QStringLiteral("_CONFIG_"))), after);
}

void TstEntryUndo::openingAnotherWorkspaceForgetsTheSteps() {
    MainWindow& main = Open();
    Select(main, 0);
    main.DownButton->click();
    QCOMPARE(main.EntryUndo().count(), 1);
    // Opening the temporary folder, another workspace, empties the history.
    main.SetWorkSpaceText(m_dir->path());
    QCOMPARE(main.EntryUndo().count(), 0);
    QVERIFY(!main.UndoAction->isEnabled());
}

void TstEntryUndo::editorUndoAfterSaveAllIsWritten_data() {
    QTest::addColumn<bool>("quit"); // the next save: hiding the editor, or quitting
    QTest::newRow("hide") << false;
    QTest::newRow("quit") << true;
}

void TstEntryUndo::editorUndoAfterSaveAllIsWritten() {
    QFETCH(bool, quit);
    MainWindow& main = Open();
    const QByteArray original = ReadBytes(Ws(QStringLiteral("E01.TP2")));
    Select(main, 0);
    // Opens the editor for the selected row, E01.
    main.EditEntry();
    auto* form = dynamic_cast<EditorWindow*>(main.EditorAt(0)->Window());
    QVERIFY(form && form->isVisible());
    // The stroke covers frames 0 to 1 and LEDs 0 to 3, corners given as frame then LED, as the At
    // checks elsewhere read them; EndStroke ends it so the Ctrl+Z below takes it back.
    form->Document().Paint({{0, 0}, {1, 3}}, FrameStore::MakeCell(0, 15, 0));
    form->Document().EndStroke();
    main.SaveAll();
    QVERIFY(ReadBytes(Ws(QStringLiteral("E01.TP2"))) != original);
    QVERIFY(!form->IsModified()); // Save all wrote this step

    // The editor must be the active window, so Ctrl+Z reaches its document and not the main
    // window's entry list.
    form->activateWindow();
    QTRY_VERIFY(form->isActiveWindow());
    QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(form->IsModified()); // back before the step written
    // Either way of leaving the editor, quitting the main window or hiding the editor, must write
    // the undone frames to the file.
    if (quit) {
        main.close();
        m_main.reset();
    } else {
        form->hide();
    }
    QCOMPARE(ReadBytes(Ws(QStringLiteral("E01.TP2"))), original);
}

void TstEntryUndo::removingAnEntryKeepsItsHiddenEditorsChanges() {
    // An editor that is not shown can hold changes (a save it could not make, a change made through
    // the document); Delete, and undoing it, must bring them back rather than the file's old frames.
    MainWindow& main = Open();
    // Row 1 was never opened for editing, yet it has an editor window, hidden.
    auto* form = dynamic_cast<EditorWindow*>(main.EditorAt(1)->Window());
    QVERIFY(form && !form->isVisible());
    const FrameStore::Cell green = FrameStore::MakeCell(0, 15, 0);
    // Green on frame 0, LEDs 0 and 1; E02's file holds red level 6 there.
    form->Document().Paint({{0, 0}, {0, 1}}, green);
    form->Document().EndStroke();
    QVERIFY(form->IsModified());

    DeleteWithFile(main, 1);
    QVERIFY(!QFileInfo::exists(Ws(QStringLiteral("E02.TP2"))));
    Undo(main);
    // Fetched again, because the entry restored by undo is asked for its editor anew.
    auto* back = dynamic_cast<EditorWindow*>(main.EditorAt(1)->Window());
    QVERIFY(back);
    QCOMPARE(back->Store().At(0, 0), green);
    QCOMPARE(back->Store().At(0, 1), green);
}

void TstEntryUndo::undoOfDeleteKeepsTheFramesWhenTheFileCannotBeWritten() {
    MainWindow& main = Open();
    const QString file = Ws(QStringLiteral("E02.TP2"));
    const QByteArray frames = ReadBytes(file);
    DeleteWithFile(main, 1);
    QVERIFY(!QFileInfo::exists(file));

    // The disk takes no more than 10 bytes per file: the file cannot be written back.
    struct rlimit saved {};
    // The old limit is kept so it can be put back.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignored, the
    // write fails with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 10;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Cleared so only messages from this undo are counted.
    m_answers.Messages.clear();
    Undo(main);
    // Restored before any check, because a failing QCOMPARE returns at once and would leave the
    // limit in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(m_answers.Messages.size(), 1); // the failure, once
    QVERIFY2(m_answers.Messages[0].contains(QStringLiteral("E02.TP2")), qPrintable(m_answers.Messages[0]));
    QCOMPARE(Names(main), QStringList({"E01.TP2", "E02.TP2", "E03.TP2"}));
    // Nothing got written: the size limit blocked it.
    QVERIFY(!QFileInfo::exists(file));
    auto* form = dynamic_cast<EditorWindow*>(main.EditorAt(1)->Window());
    QVERIFY(form);
    // The editor keeps the frames held by the undo step and counts as modified, so a later save
    // can still write them.
    QCOMPARE(Tp2Bytes(form->Store()), frames); // the entry's frames, not black ones
    QVERIFY(form->IsModified());
    // With the limit lifted, Save all writes the frames back to the file.
    main.SaveAll();
    QCOMPARE(ReadBytes(file), frames);
    QVERIFY(!form->IsModified());
}

void TstEntryUndo::deletingARefusedLinkKeepsTheLink() {
    const QString outside = m_dir->filePath(QStringLiteral("outside.TP2"));
    const QString link = Ws(QStringLiteral("E02.TP2"));
    QVERIFY(WriteBytes(outside, Animation(2, 9)));
    // E02 becomes a symbolic link to a file outside the workspace, which the entry refuses to use.
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(outside, link));
    MainWindow& main = Open();
    QVERIFY(main.EditorAt(1)->FileRefused());
    m_answers.Messages.clear();
    DeleteWithFile(main, 1);
    QCOMPARE(Names(main), QStringList({"E01.TP2", "E03.TP2"}));
    // The second message explains why the file stays; the link and its target are left untouched.
    QCOMPARE(m_answers.Messages.size(), 2); // the question, and why the file stays
    QVERIFY2(m_answers.Messages[1].contains(QStringLiteral("Can't delete file!")),
             qPrintable(m_answers.Messages[1]));
    QCOMPARE(QFileInfo(link).symLinkTarget(), outside);

    Undo(main);
    QCOMPARE(Names(main), QStringList({"E01.TP2", "E02.TP2", "E03.TP2"}));
    QCOMPARE(QFileInfo(link).symLinkTarget(), outside); // still the link, no file in its place
    QVERIFY(main.EditorAt(1)->FileRefused());
    // Neither delete nor undo wrote through the link.
    QCOMPARE(ReadBytes(outside), Animation(2, 9));
}

void TstEntryUndo::historyKeepsTheNewestStepsWithinItsBudget() {
    // Three files of 17,000 bytes; the history may keep two and a half of them.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(
            WriteBytes(Ws(QStringLiteral("E%1.TP2").arg(i, 2, 10, QLatin1Char('0'))), Animation(1000, i)));
    // 42,500 is two and a half times 17,000.
    const std::size_t budget = 42500;
    MainWindow& main = Open(3, budget);
    DeleteWithFile(main, 0); // E01: dropped once the history is over its budget
    Select(main, 1);
    // After E01 is gone, row 1 is E03; moving it up gives E03, E02.
    main.UpButton->click();  // E03 up
    DeleteWithFile(main, 1); // E02
    QCOMPARE(main.EntryUndo().count(), 3);
    // A third deleted file would bring the history to 51,000 bytes, so the oldest step, E01's
    // delete, is dropped and the count stays 3.
    DeleteWithFile(main, 0); // E03
    QCOMPARE(main.EntryUndo().count(), 3);
    QVERIFY(main.EntryUndoBytes() <= budget);
    QCOMPARE(main.UndoAction->toolTip(), QStringLiteral("Undo Delete entry E03.TP2 and its file"));
    // The three undos take back E03's delete, E02's delete and the move, leaving E02, E03; E01 is
    // not restored.
    for (int i = 0; i < 3; ++i)
        Undo(main);
    QVERIFY(!main.UndoAction->isEnabled());
    QCOMPARE(Names(main), QStringList({"E02.TP2", "E03.TP2"}));
    QCOMPARE(ReadBytes(Ws(QStringLiteral("E03.TP2"))), Animation(1000, 3));
    QVERIFY(!QFileInfo::exists(Ws(QStringLiteral("E01.TP2"))));
    // Redo still walks the steps kept.
    Redo(main);
    QCOMPARE(Names(main), QStringList({"E03.TP2", "E02.TP2"}));

    // A step larger than the whole budget is kept alone: the last change can always be undone.
    m_main.reset();
    // E01 gets three times as many frames, so deleting it alone is a step larger than the budget.
    QVERIFY(WriteBytes(Ws(QStringLiteral("E01.TP2")), Animation(3000, 1)));
    MainWindow& again = Open(3, budget);
    Select(again, 2);
    // E03 moves up, giving E01, E03, E02, before E01 is deleted.
    again.UpButton->click();
    DeleteWithFile(again, 0);
    // The single step left is the oversized delete; the move before it was dropped.
    QCOMPARE(again.EntryUndo().count(), 1);
    Undo(again);
    QCOMPARE(ReadBytes(Ws(QStringLiteral("E01.TP2"))), Animation(3000, 1));
    QCOMPARE(Names(again), QStringList({"E01.TP2", "E03.TP2", "E02.TP2"}));
}

// QTEST_MAIN supplies main, which runs every private slot; the .moc include is needed because the
// Q_OBJECT class sits in this .cpp file.
QTEST_MAIN(TstEntryUndo)
#include "tst_EntryUndo.moc"

void TstEntryUndo::ledCountOfAWorkspaceConvertsEveryEntryAsOneStep() {
    const std::vector<FrameStore> original = OpenPatterns(24);
    MainWindow& main = *m_main;
    main.SaveAll(); // the configuration as Kelvorn writes it
    const QByteArray config = ReadBytes(Ws(QStringLiteral("_CONFIG_")));
    // Index 0 maps to E01.TP2, 2 to E03.TP2.
    const auto fileOf = [&](int i) {
        return Ws(QStringLiteral("E%1.TP2").arg(i + 1, 2, 10, QLatin1Char('0')));
    };
    QVERIFY(main.LedCountSpin->isEnabled());
    // Yes accepts padding every animation with black LEDs.
    m_answers.Message = [](MessageBox&) { return MsgResult::Yes; }; // pad with black

    TypeLedCount(main, 256);
    QCOMPARE(m_answers.Messages.size(), 1); // asked once for the whole number, not digit by digit
    // The question names the new LEDs, 24 to 255, for a count going from 24 to 256.
    QVERIFY2(m_answers.LastMessage().contains(QStringLiteral("LEDs 24 to 255")),
             qPrintable(m_answers.LastMessage()));
    // Converting three entries and changing the count is a single history step.
    QCOMPARE(main.EntryUndo().count(), 1);
    QCOMPARE(main.LedCount(), 256);
    main.SaveAll();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ReadBytes(fileOf(i)), Tp2Bytes(PaddedWithBlack(original[std::size_t(i)], 256)));
    QVERIFY(ReadBytes(Ws(QStringLiteral("_CONFIG_"))).contains("LedCount=256\r\n"));

    // One undo puts back all three files, the count in the field and the configuration.
    Undo(main);
    QCOMPARE(main.LedCountSpin->value(), 24);
    main.SaveAll();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ReadBytes(fileOf(i)), Tp2Bytes(original[std::size_t(i)]));
    QCOMPARE(ReadBytes(Ws(QStringLiteral("_CONFIG_"))), config);

    Redo(main);
    QCOMPARE(main.LedCountSpin->value(), 256);
    main.SaveAll();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ReadBytes(fileOf(i)), Tp2Bytes(PaddedWithBlack(original[std::size_t(i)], 256)));
}

void TstEntryUndo::cancelledLedCountChangesNothing() {
    OpenPatterns(24);
    MainWindow& main = *m_main;
    main.SaveAll(); // the configuration as Kelvorn writes it
    const QByteArray config = ReadBytes(Ws(QStringLiteral("_CONFIG_")));
    const QByteArray file = ReadBytes(Ws(QStringLiteral("E01.TP2")));
    TypeLedCount(main, 8); // the question is left with Close

    // One question was asked and refused: field, history, editors and files stay as they were.
    QCOMPARE(m_answers.Messages.size(), 1);
    QCOMPARE(main.LedCountSpin->value(), 24);
    QCOMPARE(main.EntryUndo().count(), 0);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(main.EditorAt(row)->IsModified(), false);
        QCOMPARE(dynamic_cast<EditorWindow&>(*main.EditorAt(row)->Window()).Store().LedCount(), 24);
    }
    main.SaveAll();
    QCOMPARE(ReadBytes(Ws(QStringLiteral("_CONFIG_"))), config);
    QCOMPARE(ReadBytes(Ws(QStringLiteral("E01.TP2"))), file);
}

void TstEntryUndo::ledCountKeepsAnEditorsUnsavedEdits() {
    // Edits not saved yet are converted with the frames, and undo brings them back, not the file's frames.
    OpenPatterns(24);
    MainWindow& main = *m_main;
    auto* form = dynamic_cast<EditorWindow*>(main.EditorAt(0)->Window());
    QVERIFY(form);
    const FrameStore::Cell white = FrameStore::MakeCell(15, 15, 15);
    // Frames 0 and 1 turn white across all 24 LEDs, an edit not yet saved.
    form->Document().Paint({{0, 0}, {1, 23}}, white);
    form->Document().EndStroke();
    // A copy of the edited frames, taken before the conversion widens the store.
    const FrameStore edited = form->Store();
    m_answers.Message = [](MessageBox&) { return MsgResult::Yes; };

    TypeLedCount(main, 256);
    QCOMPARE(form->Store().LedCount(), 256);
    QCOMPARE(form->Store().At(0, 0), white);
    QCOMPARE(form->Store().At(1, 23), white);
    // Undo brings back the 24-LED store with the edit, so the saved file holds the edited frames,
    // not the pattern written by OpenPatterns.
    Undo(main);
    QCOMPARE(form->Store().LedCount(), 24);
    main.SaveAll();
    QCOMPARE(ReadBytes(Ws(QStringLiteral("E01.TP2"))), Tp2Bytes(edited));
}
