// The editor's panel view on a real editor window (offscreen): painting with the mouse on the LEDs as
// they sit, one undo step per stroke or shape, the frames it paints, the flood fill, the pointer shared
// with the grid, the Identify switch, the remembered choices and a change of layout.

#include "editor/ColorChooser.h"
#include "editor/EditorHost.h"
#include "editor/EditorStatusBar.h"
#include "editor/EditorWindow.h"
#include "editor/Grid.h"
#include "editor/GridPane.h"
#include "editor/LedRuler.h"
#include "editor/PanelView.h"
#include "layout/LedLayout.h"
#include "model/FileInfo.h"

#include "EditorTestHost.h"
#include "FrameCells.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <memory>
#include <set>

namespace {

using Cell = FrameStore::Cell;
constexpr Cell Red = FrameStore::MakeCell(15, 0, 0);
constexpr Cell Blue = FrameStore::MakeCell(0, 0, 15);

// A 16 x 16 panel: LED 0 top left, rows first, every second row running back.
LedLayout Serpentine16() {
    MatrixWiring wiring;
    wiring.Width = 16;
    wiring.Height = 16;
    return *LedLayout::Matrix(wiring);
}

std::unique_ptr<EditorWindow> Open(EditorTestHost& host, const FrameStore& content) {
    auto form = std::make_unique<EditorWindow>(host);
    FileInfo info;
    info.FileName = QStringLiteral("PANEL.TP2");
    form->OpenEntry(info);
    form->Document().Load([&](FrameStore& store) { store = content; });
    form->CellGrid->Refresh();
    form->resize(1000, 700);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("editor not exposed");
    form->SetShownViews(EditorViews::Both);
    // The panel takes its room in the next layout pass.
    if (!QTest::qWaitFor([&] { return form->PanelView->width() > 200; }))
        qWarning("panel not laid out");
    form->Chooser->SetLevels(15, 0, 0);
    return form;
}

void Mark(EditorWindow& form, int first, int last) {
    form.MarkStart = first;
    form.MarkEnd = last;
    form.CellGrid->SetMarker(first, last);
}

// A mouse event on the panel at layout point `place` (a grid layout's column and row).
void OnPanel(EditorWindow& form, QEvent::Type type, QPointF place, Qt::MouseButtons held = {}) {
    PanelView* view = form.PanelView;
    const QPointF pos = view->PositionOfPlace(place);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, view->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

void ClickOnPanel(EditorWindow& form, QPointF place) {
    OnPanel(form, QEvent::MouseButtonPress, place, Qt::LeftButton);
    OnPanel(form, QEvent::MouseButtonRelease, place);
}

void Leave(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

// The LEDs of `frame` that hold `cell`.
std::set<int> LedsOf(const FrameStore& store, int frame, Cell cell) {
    std::set<int> leds;
    for (int led = 0; led < store.LedCount(); ++led)
        if (store.At(frame, led) == cell)
            leds.insert(led);
    return leds;
}

QRgb GridColor(EditorWindow& form, int frame, int led) {
    const int row = form.Store().LedCount() - led;
    const QImage image = form.CellGrid->viewport()->grab().toImage();
    return image.pixel(form.CellGrid->CellRect(frame, row).center()) & 0xFFFFFF;
}

} // namespace

class TestPanelView : public QObject {
    Q_OBJECT
private slots:
    // A line dragged across a serpentine panel sets the LEDs of that line, shown on the grid at once,
    // as one step; while dragging only its preview shows, and Escape drops it.
    void LineOnASerpentinePanel() {
        EditorTestHost host(256);
        host.TestLayout = Serpentine16();
        const FrameStore black = [] {
            FrameStore store(256, 3);
            store.FillFrames(0, 2, FrameStore::BlackCell());
            return store;
        }();
        auto form = Open(host, black);
        Mark(*form, 1, 1);
        form->ZoomToFitHeight();
        form->LineTool->trigger();

        // Columns 1..7, rows 2..4: (1,2) (2,2) on row 2, (3,3) (4,3) (5,3) on row 3 (running back),
        // (6,4) (7,4) on row 4.
        const std::set<int> line = {33, 34, 60, 59, 58, 70, 71};
        OnPanel(*form, QEvent::MouseButtonPress, {1, 2}, Qt::LeftButton);
        OnPanel(*form, QEvent::MouseMove, {7, 4}, Qt::LeftButton);
        const std::vector<int> preview = form->PanelView->Overlay();
        QCOMPARE(std::set<int>(preview.begin(), preview.end()), line);
        QCOMPARE(Cells(form->Store()), Cells(black));
        OnPanel(*form, QEvent::MouseButtonRelease, {7, 4});

        QCOMPARE(LedsOf(form->Store(), 1, Red), line);
        QCOMPARE(LedsOf(form->Store(), 1, FrameStore::BlackCell()).size(), std::size_t(256 - 7));
        QVERIFY(form->PanelView->Overlay().empty());
        QCOMPARE(form->Document().UndoStack().count(), 1);
        QTRY_COMPARE(GridColor(*form, 1, 59), qRgb(255, 0, 0) & 0xFFFFFF);
        form->Document().UndoStack().undo();
        QCOMPARE(Cells(form->Store()), Cells(black));

        // Escape while dragging: no change, no step. (A real press gives the panel the focus; a sent one
        // does not.) The tools' keys work on the panel.
        form->PanelView->setFocus();
        QTest::keyClick(form->PanelView, Qt::Key_R);
        QVERIFY(form->RectangleTool->isChecked());
        OnPanel(*form, QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton);
        OnPanel(*form, QEvent::MouseMove, {5, 5}, Qt::LeftButton);
        QVERIFY(!form->PanelView->Overlay().empty());
        QTest::keyClick(form->PanelView, Qt::Key_Escape);
        QVERIFY(form->PanelView->Overlay().empty());
        OnPanel(*form, QEvent::MouseButtonRelease, {5, 5});
        QCOMPARE(Cells(form->Store()), Cells(black));
        QCOMPARE(form->Document().UndoStack().index(), 0);
    }

    // With "draw on every marked frame", a pencil stroke paints each marked frame, as one step.
    void PencilOnEveryMarkedFrame() {
        EditorTestHost host(16);
        host.TestLayout = LedLayout::Matrix({4, 4, MatrixWiring::Corner::TopLeft, false, false});
        const FrameStore sample = Numbered(16, 12);
        auto form = Open(host, sample);
        Mark(*form, 10, 1); // frames 1..10, marked backwards
        form->PencilTool->trigger();
        form->EveryMarkedFrameAction->setChecked(true);
        // A drag along row 1 from column 0 to 3: LEDs 4..7.
        OnPanel(*form, QEvent::MouseButtonPress, {0, 1}, Qt::LeftButton);
        OnPanel(*form, QEvent::MouseMove, {3, 1}, Qt::LeftButton);
        OnPanel(*form, QEvent::MouseButtonRelease, {3, 1});
        QCOMPARE(form->Document().UndoStack().count(), 1);
        for (int frame = 0; frame < 12; ++frame)
            for (int led = 0; led < 16; ++led) {
                const bool painted = frame >= 1 && frame <= 10 && led >= 4 && led <= 7;
                QCOMPARE(form->Store().At(frame, led), painted ? Red : sample.At(frame, led));
            }
        form->Document().UndoStack().undo();
        QCOMPARE(Cells(form->Store()), Cells(sample));

        // Switched off: the current frame alone (the marker's start).
        form->EveryMarkedFrameAction->setChecked(false);
        ClickOnPanel(*form, {2, 2});
        QCOMPARE(LedsOf(form->Store(), 10, Red), std::set<int>{10});
        QCOMPARE(LedsOf(form->Store(), 9, Red), std::set<int>{});
    }

    // The fill covers the clicked LED's colour through sides and stops at other colours; the colour
    // picker takes an LED's colour into the chooser.
    void FillStopsAtOtherColoursAndPickerTakesAColour() {
        EditorTestHost host(16);
        host.TestLayout = LedLayout::Matrix({4, 4, MatrixWiring::Corner::TopLeft, false, false});
        // Row by row:  . . B .
        //              . B . .
        //              B . . .
        //              . . . .      (LED = row * 4 + column; . black)
        FrameStore frames(16, 1);
        frames.FillFrames(0, 0, FrameStore::BlackCell());
        for (const int led : {2, 5, 8})
            frames.Set(0, led, Blue);
        auto form = Open(host, frames);
        form->FillTool->trigger();
        ClickOnPanel(*form, {0, 0});
        QCOMPARE(LedsOf(form->Store(), 0, Red), (std::set<int>{0, 1, 4}));
        ClickOnPanel(*form, {3, 3});
        QCOMPARE(LedsOf(form->Store(), 0, Red), (std::set<int>{0, 1, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 15}));
        QCOMPARE(LedsOf(form->Store(), 0, Blue), (std::set<int>{2, 5, 8}));
        QCOMPARE(form->Document().UndoStack().count(), 2);

        // I is the picker of the view with the focus: here the panel's, not the grid's.
        form->PanelView->setFocus();
        QTest::keyClick(form->PanelView, Qt::Key_I);
        QVERIFY(form->PanelPickTool->isChecked());
        QVERIFY(!form->PickTool->isChecked());
        ClickOnPanel(*form, {1, 1});
        QCOMPARE(form->Chooser->Blue(), 15);
        QCOMPARE(form->Chooser->Red(), 0);
        QCOMPARE(form->Document().UndoStack().count(), 2);
    }

    // The panel's LED under the pointer is the hovered LED of the grid's ruler; the grid's LED row under
    // the pointer is ringed on the panel, whose frame is the one under the pointer while it is over the
    // grid and the marker's start otherwise.
    void HoverLinksThePanelAndTheGrid() {
        EditorTestHost host(16);
        host.TestLayout = LedLayout::Matrix({4, 4, MatrixWiring::Corner::TopLeft, false, false});
        auto form = Open(host, Numbered(16, 6));
        Mark(*form, 1, 3);
        QCOMPARE(form->PanelView->Frame(), 1);

        OnPanel(*form, QEvent::MouseMove, {2, 1}); // LED 6
        QCOMPARE(form->PanelView->HoveredLed(), 6);
        QCOMPARE(form->GridPane->LedRuler->HoveredLed(), 6);
        QVERIFY2(form->StatusBar->PointerLabel->text().startsWith(QStringLiteral("Frame 2, LED 6:")),
                 qPrintable(form->StatusBar->PointerLabel->text()));
        Leave(form->PanelView);
        QCOMPARE(form->GridPane->LedRuler->HoveredLed(), -1);

        QWidget* grid = form->CellGrid->viewport();
        const QPoint cell = form->CellGrid->CellRect(4, 16 - 9).center(); // frame 4, LED 9
        QMouseEvent move(QEvent::MouseMove, QPointF(cell), QPointF(grid->mapToGlobal(cell)), Qt::NoButton, {},
                         Qt::NoModifier);
        QApplication::sendEvent(grid, &move);
        QCOMPARE(form->PanelView->HighlightedLed(), 9);
        QCOMPARE(form->PanelView->Frame(), 4);
        Leave(grid);
        QTRY_COMPARE(form->PanelView->HighlightedLed(), -1);
        QCOMPARE(form->PanelView->Frame(), 1);
    }

    // While Identify is on, the LED hovered or clicked on the panel is asked to be lit alone, and leaving
    // the panel ends it; off, nothing is asked.
    void IdentifySwitch() {
        EditorTestHost host(16);
        host.TestLayout = LedLayout::Matrix({4, 4, MatrixWiring::Corner::TopLeft, false, false});
        auto form = Open(host, Numbered(16, 2));
        QSignalSpy identify(form->PanelView, &PanelView::identifyRequested);
        OnPanel(*form, QEvent::MouseMove, {1, 0});
        Leave(form->PanelView);
        QCOMPARE(identify.count(), 0);

        form->IdentifySwitchAction->setChecked(true);
        OnPanel(*form, QEvent::MouseMove, {3, 2}); // LED 11
        form->PanelPickTool->trigger();
        ClickOnPanel(*form, {3, 2});
        Leave(form->PanelView);
        QCOMPARE(identify.count(), 3);
        QCOMPARE(identify.at(0).at(0).toInt(), 11);
        QCOMPARE(identify.at(1).at(0).toInt(), 11);
        QCOMPARE(identify.at(2).at(0).toInt(), -1);
    }

    // The view choice and the onion skin are kept by the host: the next editor opens with them. Without the
    // grid, the panel's keys go through the frames; the onion skin shows the frame before faintly around an
    // LED.
    void ChoicesAreRememberedAndOnionSkinShowsTheFrameBefore() {
        EditorTestHost host(16);
        host.TestLayout = LedLayout::Matrix({4, 4, MatrixWiring::Corner::TopLeft, false, false});
        FrameStore frames(16, 3);
        frames.FillFrames(0, 2, FrameStore::BlackCell());
        frames.Set(0, 5, Red);
        auto form = Open(host, frames);
        form->ShowPanelAction->trigger();
        QVERIFY(!form->CellGrid->isVisible());
        QTRY_VERIFY(form->PanelView->width() > form->width() / 2);
        // Without the grid the panel's arrow keys go through the frames.
        form->PanelView->setFocus();
        QTest::keyClick(form->PanelView, Qt::Key_End);
        QCOMPARE(form->PanelView->Frame(), 2);
        QTest::keyClick(form->PanelView, Qt::Key_Left);
        QCOMPARE(form->PanelView->Frame(), 1);
        QCOMPARE(form->MarkEnd, 1);

        // Left of LED 5's disc, inside its place: the background without the onion skin, red with it.
        const QPointF centre = *form->PanelView->PositionOf(5);
        const double place =
            form->PanelView->PositionOfPlace({1, 0}).x() - form->PanelView->PositionOfPlace({0, 0}).x();
        const QPoint halo = (centre - QPointF(place * 0.44, 0)).toPoint();
        const auto shown = [&] { return QColor(form->PanelView->grab().toImage().pixel(halo)); };
        QVERIFY(shown().red() < 40);
        form->OnionSkinAction->setChecked(true);
        QTRY_VERIFY(shown().red() > 60 && shown().green() < 40);

        form.reset();
        EditorWindow next(host);
        QVERIFY(next.ShowPanelAction->isChecked());
        QVERIFY(next.OnionSkinAction->isChecked());
        QVERIFY(!next.CellGrid->isVisibleTo(&next));
    }

    // A new layout redraws the panel on it: on a ring, painting is by the LED under the pointer.
    void LayoutChangeRedrawsThePanel() {
        EditorTestHost host(12);
        auto form = Open(host, Numbered(12, 2));
        QCOMPARE(form->PanelView->Layout().Kind(), LedLayout::Category::Strip);
        RingShape ring;
        ring.Leds = 12;
        host.TestLayout = LedLayout::Ring(ring);
        form->LayoutChanged();
        QCOMPARE(form->PanelView->Layout().Kind(), LedLayout::Category::Ring);
        form->PencilTool->trigger();
        const QPointF three = *form->PanelView->Layout().Place(3); // at the right, 3 o'clock
        ClickOnPanel(*form, three);
        QCOMPARE(LedsOf(form->Store(), 0, Red), std::set<int>{3});
        ClickOnPanel(*form, {0, 0}); // the ring's middle: no LED
        QCOMPARE(LedsOf(form->Store(), 0, Red), std::set<int>{3});
    }
};

QTEST_MAIN(TestPanelView)
#include "tst_PanelView.moc"
