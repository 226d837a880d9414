// The grid's rulers and the playhead, through the real editor window offscreen.
#include "editor/FrameRuler.h"
#include "editor/Grid.h"
#include "editor/GridPane.h"
#include "editor/LedRuler.h"
#include "editor/EditorWindow.h"
#include "output/PlaySequencer.h"
#include "output/Tpm2Net.h"
#include "preview/PreviewSink.h"

#include "EditorTestHost.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace {

// An editor host whose live output goes to the strip preview.
class TestHost : public EditorTestHost {
public:
    explicit TestHost(int leds) : EditorTestHost(leds) {}
    // Every output name resolves to the strip preview, so playback in these tests needs no
    // network.
    FrameSink& OutputSink(const QString&) override { return Preview; }
    PreviewSink Preview;
};

// A shown editor of `frames` black frames at 50 frames/s, 400 x 400.
std::unique_ptr<EditorWindow> Open(TestHost& host, int frames) {
    auto form = std::make_unique<EditorWindow>(host);
    FileInfo info;
    info.FileName = QStringLiteral("RULER.TP2");
    info.FramesPerSec = 50;
    form->OpenEntry(info);
    // The loader sets the frame count and fills frames 0 to frames - 1, inclusive, with black.
    form->Document().Load([frames](FrameStore& store) {
        store.SetFrameCount(frames);
        store.FillFrames(0, frames - 1, FrameStore::BlackCell());
    });
    form->resize(400, 400);
    form->show();
    // A window that is never exposed only gives a warning; the pixel checks that follow would then
    // fail.
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("editor not exposed");
    return form;
}

// `pos` of `from` in the coordinates of `to`.
QPoint MapBetween(const QWidget* from, const QWidget* to, QPoint pos) {
    // Goes through global coordinates, so it works between any two widgets on screen, related or
    // not.
    return to->mapFromGlobal(from->mapToGlobal(pos));
}

QRgb Pixel(QWidget* widget, QPoint pos) {
    // Renders the widget into an image and reads the painted colour at pos.
    return widget->grab().toImage().pixel(pos);
}

QRgb Rgb(const QColor& color) {
    // Expected colours are reduced to QRgb so they compare directly with grabbed pixels.
    return color.rgb();
}

} // namespace

class TestGridPane : public QObject {
    Q_OBJECT

private slots:
    // Rows run from a 1 px to a 40 px cell, each tested against three label widths.
    void labelStepLeavesRoomForEveryLabelAndNoMore_data() {
        QTest::addColumn<int>("cellSize");
        for (const int size : {1, 2, 5, 10, 20, 40})
            QTest::addRow("%d px", size) << size;
    }
    void labelStepLeavesRoomForEveryLabelAndNoMore() {
        QFETCH(int, cellSize);
        const QFontMetrics metrics(QApplication::font());
        const int pitch = Grid::PitchOf(cellSize);
        // The widest frame numbers (65535 frames), one digit, and the LED ruler's labels (a line high).
        for (const int label :
             {FrameRuler::NumberWidth(metrics, 5), FrameRuler::NumberWidth(metrics, 1), metrics.height()}) {
            const int step = FrameRuler::LabelStep(pitch, label);
            // Labels every step columns must each have their own width plus LabelGap of room.
            QVERIFY2(step * pitch >= label + FrameRuler::LabelGap,
                     qPrintable(QStringLiteral("step %1 at pitch %2 for a label of %3 px")
                                    .arg(step)
                                    .arg(pitch)
                                    .arg(label)));
            // Strips the powers of ten, e.g. 200 gives 2 and 50 gives 5; the step must be 1, 2 or
            // 5 times a power of ten.
            int series = step;
            while (series % 10 == 0)
                series /= 10;
            QVERIFY2(series == 1 || series == 2 || series == 5, qPrintable(QString::number(step)));
            // The step below it in the series would let labels run into each other.
            const int smaller = series == 2 ? step / 2 : series == 5 ? step * 2 / 5 : step / 2;
            // Step 1 has nothing smaller to check.
            if (step > 1)
                QVERIFY(smaller * pitch < label + FrameRuler::LabelGap);
        }
    }

    void rulersShowTheCellUnderThePointer() {
        TestHost host(64);
        auto form = Open(host, 200);
        Grid* grid = form->CellGrid;
        ::FrameRuler* frames = form->GridPane->FrameRuler;
        ::LedRuler* leds = form->GridPane->LedRuler;
        // The grid must be able to scroll vertically, or the two-row scroll below would not move
        // the cells.
        QVERIFY(grid->verticalScrollBar()->maximum() > 0);
        const QColor hovered = FrameRuler::HoveredColor(frames->palette());
        const QRgb face = Rgb(frames->palette().color(QPalette::Button));

        // Over frame 7, LED 61 (row 3: the marker row, then LEDs 63, 62, 61): both rulers show it where
        // the pointer is.
        const QPoint pointer = grid->CellRect(7, 3).center();
        QTest::mouseMove(grid->viewport(), pointer);
        QTRY_COMPARE(frames->HoveredFrame(), 7);
        QCOMPARE(leds->HoveredLed(), 61);
        const int rulerX = MapBetween(grid->viewport(), frames, pointer).x();
        const int rulerY = MapBetween(grid->viewport(), leds, pointer).y();
        // Near the ruler's bottom edge only the pointer's column is highlighted; three columns
        // away it shows the plain button face.
        QCOMPARE(Pixel(frames, {rulerX, frames->height() - 2}), Rgb(hovered));
        QCOMPARE(Pixel(frames, {rulerX + 3 * grid->Pitch(), frames->height() - 2}), face);
        QCOMPARE(Pixel(leds, {1, rulerY}), Rgb(hovered));
        QCOMPARE(Pixel(leds, {1, rulerY + 3 * grid->Pitch()}), face);

        // The cells scroll under the resting pointer, and the rulers with them.
        grid->horizontalScrollBar()->setValue(3);
        grid->verticalScrollBar()->setValue(2);
        QCOMPARE(frames->HoveredFrame(), 10);
        QCOMPARE(leds->HoveredLed(), 59);
        // Frame 10 and row 5 (3 + 2) now lie at the pointer's old ruler position, so the highlight
        // stays where the pointer is.
        QCOMPARE(frames->ColumnCenter(10), rulerX);
        QCOMPARE(leds->RowCenter(5), rulerY);
        QCOMPARE(Pixel(frames, {rulerX, frames->height() - 2}), Rgb(hovered));

        // Over the rulers themselves: the frame and the LED there.
        QTest::mouseMove(frames, {frames->ColumnCenter(12), 3});
        QTRY_COMPARE(frames->HoveredFrame(), 12);
        QCOMPARE(Pixel(frames, {frames->ColumnCenter(12), frames->height() - 2}), Rgb(hovered));
        // Rows count from the top with the marker row at 0, so row 6 of 64 LEDs is LED 58; the
        // frame ruler then shows no hover.
        QTest::mouseMove(leds, {1, leds->RowCenter(6)});
        QTRY_COMPARE(leds->HoveredLed(), 58);
        QCOMPARE(frames->HoveredFrame(), -1);

        // The marker row has no LED; leaving the grid leaves nothing highlighted.
        grid->verticalScrollBar()->setValue(0);
        // Row 0 is hovered in the grid, yet the LED ruler reports no LED for it.
        QTest::mouseMove(grid->viewport(), grid->CellRect(4, 0).center());
        QTRY_COMPARE(grid->HoveredCell().y(), 0);
        QCOMPARE(leds->HoveredLed(), -1);
        // Moving onto the close button leaves the grid, so the ruler returns to its face colour.
        QTest::mouseMove(form->CloseButton);
        QTRY_COMPARE(frames->HoveredFrame(), -1);
        QCOMPARE(Pixel(frames, {rulerX, frames->height() - 2}), face);
    }

    void markedFramesShowOnTheRuler() {
        TestHost host(8);
        auto form = Open(host, 40);
        Grid* grid = form->CellGrid;
        ::FrameRuler* ruler = form->GridPane->FrameRuler;
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(6, 0).center());
        QTest::mouseMove(grid->viewport(), grid->CellRect(2, 0).center());
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(2, 0).center());
        // The press frame stays MarkStart and the release frame MarkEnd, even though the start is
        // the larger.
        QCOMPARE(form->MarkStart, 6);
        QCOMPARE(form->MarkEnd, 2);
        // The pointer rests on frame 0, out of the marked frames.
        QTest::mouseMove(grid->viewport(), grid->CellRect(0, 3).center());
        QTRY_COMPARE(ruler->HoveredFrame(), 0);

        const QImage image = ruler->grab().toImage();
        const int y = ruler->height() - 2;
        const QRgb marked = Rgb(FrameRuler::MarkedColor(ruler->palette()));
        // Columns 2 to 6 are drawn in the marked colour and 1, 7 and 8 are not; column 0 is
        // skipped because it is hovered.
        for (int col = 1; col <= 8; ++col)
            QCOMPARE(image.pixel(ruler->ColumnCenter(col), y) == marked, col >= 2 && col <= 6);
    }

    void playheadFollowsThePlaybackAndGoesAfterIt_data() {
        QTest::addColumn<bool>("follow");
        QTest::newRow("follow") << true;
        QTest::newRow("stay") << false;
    }
    void playheadFollowsThePlaybackAndGoesAfterIt() {
        QFETCH(bool, follow);
        TestHost host(8);
        auto form = Open(host, 300);
        Grid* grid = form->CellGrid;
        QAction* followAction = form->GridPane->FollowPlayheadAction;
        QVERIFY(followAction->isChecked());
        followAction->setChecked(follow);
        // With nothing playing there is no playhead, shown as -1.
        QCOMPARE(grid->Playhead(), -1);

        // Frames 200..299 lie far beyond the view.
        QVERIFY(grid->FullCols() < 100);
        form->MarkStart = 200;
        form->MarkEnd = 299;
        QSignalSpy finished(&form->Playback(), &LivePlayback::finished);
        form->SendMarked();
        QTRY_VERIFY(grid->Playhead() >= 200);
        const int playhead = grid->Playhead();
        QVERIFY(form->Playback().IsPlaying());
        if (follow) {
            // With follow on, the view has scrolled so that the playhead column is fully in view.
            QVERIFY2(playhead >= grid->LeftCol() && playhead < grid->LeftCol() + grid->FullCols(),
                     qPrintable(QStringLiteral("%1 at %2").arg(playhead).arg(grid->LeftCol())));
            const QPoint middle = grid->CellRect(playhead, 1).center();
            // The playhead column is drawn white over the black cells.
            QCOMPARE(Pixel(grid->viewport(), middle), qRgb(255, 255, 255));
        } else {
            QCOMPARE(grid->LeftCol(), 0);
        }

        // 100 frames at 50 frames/s play in about 2 seconds; up to 10 seconds are allowed.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(grid->Playhead(), -1);
        grid->ScrollToColumn(playhead);
        // Once playback ends that column is black again, so the white came from the playhead and
        // not from the cells.
        QCOMPARE(Pixel(grid->viewport(), grid->CellRect(playhead, 1).center()), qRgb(0, 0, 0));
    }

    void playheadStandsOnTheLastRecordedFrame() {
        TestHost host(3);
        auto form = Open(host, 2);
        // Binding port 0 finds a free port; the socket closes at the end of the block, leaving the
        // port for the recorder.
        quint16 port = 0;
        {
            QUdpSocket probe;
            QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
            port = probe.localPort();
        }
        form->RecordPortSpin->setValue(port);
        form->RecordLoopbackCheck->setChecked(true);
        form->RecordButton->click();
        QVERIFY(form->Recorder().IsRecording());
        QUdpSocket sender;
        // One datagram is sent to the recording port.
        sender.writeDatagram(QByteArray::fromHex("9cda00090101ff000000000000000036"),
                             QHostAddress(QHostAddress::LocalHost), port);
        // The store grows from 2 frames to 3, and the playhead stands on the new last frame, index
        // 2.
        QTRY_COMPARE(form->Store().FrameCount(), 3);
        QCOMPARE(form->CellGrid->Playhead(), 2);
        form->RecordButton->click();
        // Stopping the recording clears the playhead.
        QCOMPARE(form->CellGrid->Playhead(), -1);
    }
};

// Creates the application and runs every private slot as a test.
QTEST_MAIN(TestGridPane)
#include "tst_GridPane.moc"
