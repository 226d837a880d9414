// What the entries draw from the supply, in the main window's list, offscreen on a real temporary
// workspace.
#include "MainWindow.h"
#include "TestAnswers.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"
#include "app/EntryEditor.h"
#include "app/EntryListView.h"
#include "app/PreviewController.h"
#include "dialogs/PowerDialog.h"
#include "editor/EditorWindow.h"
#include "model/FrameStore.h"
#include "power/PowerFile.h"
#include "output/PlaySequencer.h"
#include "preview/PreviewSink.h"
#include "preview/PreviewView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QDoubleSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// 4 WS2812B LEDs a frame: red 15 draws 4 x 17 = 68 mA, white 15 4 x 43 = 172 mA, black 4 x 1 = 4 mA.
QByteArray Frames(int frames, FrameStore::Cell cell) {
    // Fills every frame, 0 through frames - 1, with the one cell, so each frame draws the same
    // current and the file's peak is that of any frame.
    FrameStore store(4, frames);
    store.FillFrames(0, frames - 1, cell);
    return Tp2Bytes(store);
}

// SetBit marks a cell as set and the low 12 bits hold the levels, here red 15; White sets all
// three channels to 15, and a cell of SetBit alone is the black frame of 4 mA.
constexpr FrameStore::Cell Red = FrameStore::SetBit | 0xF00;
constexpr FrameStore::Cell White = FrameStore::SetBit | 0xFFF;

} // namespace

class TstPowerApp : public QObject {
    Q_OBJECT
private slots:
    void peaksShowInTheListAndFollowTheSupplyAndTheFrames();
    void previewShowsTheCurrentOfTheFrameShown();

private:
    // Handed to the main window as its AskUser in both tests, so no dialog waits for a person.
    TestAnswers m_answers;
};

// E01 is all red (68 mA), E02 is black with a white frame 3 (172 mA), and E03 is black (4 mA);
// against a 0.1 A supply only E02 goes over.
void TstPowerApp::peaksShowInTheListAndFollowTheSupplyAndTheFrames() {
    QTemporaryDir dir;
    const QString ws = dir.filePath(QStringLiteral("ws"));
    QVERIFY(QDir().mkpath(ws));
    // The last field of each file_ line is the entry's brightness, 100 here, so the list shows the
    // unscaled draw.
    QVERIFY(WriteBytes(
        ws + QStringLiteral("/_CONFIG_"),
        "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=4\r\n\r\n[PLAYER]\r\nautostart=1\r\n"
        "file_01=E01.TP2,25,0,0,100\r\nfile_02=E02.TP2,25,0,0,100\r\nfile_03=E03.TP2,25,0,0,100\r\n"));
    QVERIFY(WriteBytes(ws + QStringLiteral("/E01.TP2"), Frames(3, Red)));
    QByteArray second = Frames(2, FrameStore::SetBit);
    second += Frames(1, White); // the peak in frame 3
    QVERIFY(WriteBytes(ws + QStringLiteral("/E02.TP2"), second));
    QVERIFY(WriteBytes(ws + QStringLiteral("/E03.TP2"), Frames(2, FrameStore::SetBit)));
    PowerSetup setup;
    setup.Supply.Amps = 0.1;
    // Write returns an empty string when it succeeds; the main window then reads this 0.1 A supply
    // from the workspace.
    QVERIFY(PowerFile::Write(ws, setup).isEmpty());

    MainWindow::OptionSet options;
    options.SettingsPath = dir.filePath(QStringLiteral("kelvorn.ini"));
    options.AskUser = &m_answers;
    options.StepPauseMs = 0;
    options.RecoveryFolder = dir.filePath(QStringLiteral("recovery"));
    std::unique_ptr<MainWindow> main = StartMain(options);
    OpenWorkspaceIn(*main, ws);
    QTreeWidget* list = main->EntryView;
    const auto peak = [list](int row) { return list->topLevelItem(row)->text(EntryListView::PeakColumn); };
    const auto marked = [list](int row) {
        return !list->topLevelItem(row)->icon(EntryListView::PeakColumn).isNull();
    };

    // Waits until the last row has its figure; the other rows are then read without waiting.
    QTRY_COMPARE(peak(2), QStringLiteral("4 mA"));
    QCOMPARE(peak(0), QStringLiteral("68 mA"));
    QCOMPARE(peak(1), QStringLiteral("172 mA"));
    // Only the 172 mA row gets the icon, since 68 mA and 4 mA fit within 100 mA.
    QVERIFY(!marked(0) && marked(1) && !marked(2));
    const QString tip = list->topLevelItem(1)->toolTip(EntryListView::PeakColumn);
    QVERIFY2(tip.contains(QStringLiteral("Frame 3 draws the most")), qPrintable(tip));
    // With 1 mA idle and 42 mA more per LED at full white: 4 x (1 + 42 x b) <= 100 gives b <= 24 /
    // 42 = 0.571, so 57 %.
    QVERIFY2(tip.contains(QStringLiteral("Brightness 57 % is the highest that fits")), qPrintable(tip));

    // A larger supply, chosen in the dialog, is written to the workspace and clears the mark.
    QVERIFY(main->findChild<QAction*>(QStringLiteral("PowerAction")));
    // Queued before trigger() so that it runs inside the dialog's event loop; the file is read
    // right after trigger() returns, so it must already hold 1.0 A by then.
    QTimer::singleShot(0, main.get(), [&main] {
        main->PowerSettings().AmpsSpin->setValue(1.0);
        main->PowerSettings().accept();
    });
    main->findChild<QAction*>(QStringLiteral("PowerAction"))->trigger();
    QCOMPARE(PowerFile::Read(ws).Setup.Supply.Amps, 1.0);
    // 1.0 A is 1000 mA, above E02's 172 mA, so the mark goes once the list is updated.
    QTRY_VERIFY(!marked(1));

    // Frames painted in an editor count at once.
    auto* editor = qobject_cast<EditorWindow*>(main->EditorAt(2)->Window());
    QVERIFY(editor);
    FrameStore white(4, 1);
    white.FillFrames(0, 0, White);
    // Frame 1 of E03 becomes white, so the peak rises from 4 mA to 172 mA without a save; the undo
    // must bring back 4 mA.
    QVERIFY(editor->Document().ReplaceFrames(1, 1, white, QStringLiteral("Paint")));
    QTRY_COMPARE(peak(2), QStringLiteral("172 mA"));
    editor->Document().UndoStack().undo();
    QTRY_COMPARE(peak(2), QStringLiteral("4 mA"));
}

void TstPowerApp::previewShowsTheCurrentOfTheFrameShown() {
    // Frame 3 white at brightness 50: the line carries 255 x 50 / 100 = 127 per channel. The workspace's
    // LEDs are "55 mA at full white, 1 mA idle": 4 x (1 + 55 x 127 / 255) = 113.6 mA, "0.11 A" (WS2812B
    // would draw 4 x (1 + 42 x 127 / 255) = 87.7 mA; the unscaled frame 4 x 56 = 224 mA).
    QTemporaryDir dir;
    const QString ws = dir.filePath(QStringLiteral("ws"));
    QVERIFY(QDir().mkpath(ws));
    QVERIFY(
        WriteBytes(ws + QStringLiteral("/_CONFIG_"),
                   "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=4\r\n\r\n[PLAYER]\r\nautostart=1\r\n"
                   "file_01=E01.TP2,25,0,0,50\r\n"));
    QByteArray frames = Frames(2, FrameStore::SetBit);
    frames += Frames(1, White);
    QVERIFY(WriteBytes(ws + QStringLiteral("/E01.TP2"), frames));
    PowerSetup setup;
    setup.Type = *LedTypePreset(QStringLiteral("55ma"));
    QVERIFY(PowerFile::Write(ws, setup).isEmpty());

    MainWindow::OptionSet options;
    options.SettingsPath = dir.filePath(QStringLiteral("kelvorn.ini"));
    options.AskUser = &m_answers;
    options.StepPauseMs = 0;
    options.RecoveryFolder = dir.filePath(QStringLiteral("recovery"));
    std::unique_ptr<MainWindow> main = StartMain(options);
    OpenWorkspaceIn(*main, ws);
    auto* editor = qobject_cast<EditorWindow*>(main->EditorAt(0)->Window());
    QVERIFY(editor);
    editor->show();
    PreviewWindow& window = main->Preview().Window();

    // findData must find the preview choice at an index past the first entry of the list.
    const int index = editor->OutputCombo->findData(PreviewOutput::Only);
    QVERIFY(index > 0);
    editor->OutputCombo->setCurrentIndex(index);
    QVERIFY(window.isVisible());
    // Marks only index 2, the third and white frame, so SendMarked plays just the frame whose
    // current is checked.
    editor->MarkStart = 2;
    editor->MarkEnd = 2;
    // The spy is made before SendMarked so that a finished signal sent at once is not missed.
    QSignalSpy finished(&editor->Playback(), &LivePlayback::finished);
    editor->SendMarked();
    QVERIFY(finished.wait(5000));
    // Polled, since the label is set after the frame reaches the preview.
    QTRY_COMPARE(window.CurrentLabel->text(), QStringLiteral("0.11 A"));
    QVERIFY(window.CurrentLabel->isVisible());
}

QTEST_MAIN(TstPowerApp)
#include "tst_PowerApp.moc"
