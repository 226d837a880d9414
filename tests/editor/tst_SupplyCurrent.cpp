// The supply current in the editor window (offscreen, on a real entry file in a temporary workspace): the
// chart's figures and marked frames, Go to Peak, and the two forms of Fit to supply with their undo.

#include "editor/ClampSpinBox.h"
#include "editor/CurrentChart.h"
#include "editor/CurrentMeter.h"
#include "editor/EditorStatusBar.h"
#include "editor/EditorWindow.h"
#include "editor/Grid.h"
#include "editor/GridPane.h"
#include "model/FileInfo.h"
#include "power/PowerFile.h"

#include "EditorTestHost.h"
#include "FrameCells.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"

#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Cell = FrameStore::Cell;
constexpr Cell White = FrameStore::MakeCell(15, 15, 15);
constexpr Cell Red = FrameStore::MakeCell(15, 0, 0);
constexpr Cell Green = FrameStore::MakeCell(0, 15, 0);

// 4 LEDs, 10 frames, black but frame 3 (index 2) all red, frame 7 (index 6) all white and frame 9 (index
// 8) all green. With WS2812B (16/11/15 mA per channel at 255, 1 mA idle) at brightness 100:
//   white 4 x (1 + 16 + 11 + 15) = 172 mA, red 4 x 17 = 68 mA, green 4 x 12 = 48 mA, black 4 mA;
//   mean (172 + 68 + 48 + 7 x 4) / 10 = 31.6 mA.
FrameStore Fixture() {
    FrameStore store(4, 10);
    store.FillFrames(0, 9, FrameStore::BlackCell());
    store.FillFrames(2, 2, Red);
    store.FillFrames(6, 6, White);
    store.FillFrames(8, 8, Green);
    return store;
}

// A 0.1 A supply whose controller takes 40 mA leaves the LEDs 60 mA: frames 3 and 7 draw more.
PowerSetup SmallSupply() {
    PowerSetup setup;
    setup.Supply.Amps = 0.1;
    setup.Supply.ControllerMa = 40;
    return setup;
}

std::unique_ptr<EditorWindow> Open(EditorTestHost& host, const FrameStore& content, int brightness = 100) {
    host.SetCurrentChartShown(true);
    if (!WriteBytes(host.Dir.filePath(QStringLiteral("POWER.TP2")), Tp2Bytes(content)))
        qWarning("entry file not written");
    auto form = std::make_unique<EditorWindow>(host);
    FileInfo info;
    info.FileName = QStringLiteral("POWER.TP2");
    info.Brightness = brightness;
    form->OpenEntry(info);
    form->resize(900, 600);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("editor not exposed");
    return form;
}

bool Measured(EditorWindow& form) {
    return QTest::qWaitFor([&] { return !form.Meter().Pending(); });
}

} // namespace

class TestSupplyCurrent : public QObject {
    Q_OBJECT
private slots:
    void ChartShowsPeakMeanAndFramesAboveSupply();
    void ChartFollowsEditsBrightnessAndSupply();
    void GoToPeakMarksAndScrollsToIt();
    void FitBrightnessSetsHighestThatFitsInOneStep();
    void FitFramesLowersOnlyThoseAboveInOneStep();
    void FitNeedsAKnownSupply();
    void ChartChoiceIsKeptByTheHost();
};

void TestSupplyCurrent::ChartShowsPeakMeanAndFramesAboveSupply() {
    EditorTestHost host(4);
    host.TestPower = SmallSupply();
    auto form = Open(host, Fixture());
    QVERIFY(Measured(*form));
    const CurrentProfile& profile = form->Meter().Profile();
    QCOMPARE(profile.FrameMa.size(), 10);
    QCOMPARE(profile.PeakFrame, 6);
    QCOMPARE(profile.PeakMa, 172.0);
    QCOMPARE(profile.MeanMa, 31.6);
    QCOMPARE(form->GridPane->CurrentLabel->text(),
             QStringLiteral("Peak 0.17 A at frame 7 · mean 0.03 A · supply 0.1 A · 2 frames above it"));
    for (int frame = 0; frame < 10; ++frame)
        QCOMPARE(form->Meter().OverBudget(frame), frame == 2 || frame == 6);
    QVERIFY(form->GridPane->CurrentChart->isVisible());

    // The chart's columns are the grid's: frame 7's bar stands under frame 7's cells, red, and frame 9's
    // (green, within the limit) in the bar colour.
    QImage shot = form->GridPane->CurrentChart->grab().toImage();
    const int bottom = shot.height() - 2;
    const auto barAt = [&](int frame) {
        return shot.pixelColor(form->GridPane->CurrentChart->ColumnLeft(frame) + 2, bottom);
    };
    QCOMPARE(barAt(6), CurrentChart::OverColor());
    QCOMPARE(barAt(8), CurrentChart::BarColor(form->GridPane->CurrentChart->palette()));
    const QPoint cellInGrid = form->CellGrid->viewport()->mapTo(form.get(), QPoint(0, 0));
    const QPoint chartLeft = form->GridPane->CurrentChart->mapTo(form.get(), QPoint(0, 0));
    QCOMPARE(chartLeft.x() + form->GridPane->CurrentChart->ColumnLeft(0), cellInGrid.x());
}

void TestSupplyCurrent::ChartFollowsEditsBrightnessAndSupply() {
    EditorTestHost host(4);
    auto form = Open(host, Fixture());
    QVERIFY(Measured(*form));
    QCOMPARE(form->GridPane->CurrentLabel->text(),
             QStringLiteral("Peak 0.17 A at frame 7 · mean 0.03 A · no supply set"));

    // An edit is measured a moment later, only for its frames, with the figures of a whole measurement.
    FrameStore white(4, 1);
    white.FillFrames(0, 0, White);
    QVERIFY(form->Document().ReplaceFrames(1, 1, white, QStringLiteral("White")));
    QVERIFY(form->Meter().Pending());
    QVERIFY(Measured(*form));
    CurrentProfile whole = MeasureCurrent(form->Store(), host.Power().Type, 100);
    QCOMPARE(form->Meter().Profile().FrameMa, whole.FrameMa);
    QCOMPARE(form->Meter().Profile().PeakFrame, 1); // the first frame drawing the peak
    QCOMPARE(form->Meter().Profile().MeanMa, whole.MeanMa);

    // A lower brightness measures every frame again.
    form->Document().SetBrightness(50);
    QVERIFY(Measured(*form));
    whole = MeasureCurrent(form->Store(), host.Power().Type, 50);
    QCOMPARE(form->Meter().Profile().FrameMa, whole.FrameMa);
    QCOMPARE(form->Meter().Profile().PeakMa, whole.PeakMa);

    // A supply set in the workspace marks the frames above it.
    host.TestPower = SmallSupply();
    form->PowerChanged();
    QVERIFY(form->GridPane->CurrentLabel->text().endsWith(QStringLiteral("supply 0.1 A")) ||
            form->GridPane->CurrentLabel->text().contains(QStringLiteral("supply 0.1 A")));
    QCOMPARE(form->Meter().FramesOverBudget(), int(std::count_if(whole.FrameMa.begin(), whole.FrameMa.end(),
                                                                 [](float ma) { return ma > 60; })));
}

void TestSupplyCurrent::GoToPeakMarksAndScrollsToIt() {
    EditorTestHost host(4);
    FrameStore store(4, 400);
    store.FillFrames(0, 399, FrameStore::BlackCell());
    store.FillFrames(350, 350, White);
    auto form = Open(host, store);
    QVERIFY(Measured(*form));
    QCOMPARE(form->CellGrid->LeftCol(), 0);
    form->GridPane->PeakButton->click();
    QCOMPARE(form->MarkStart, 350);
    QCOMPARE(form->MarkEnd, 350);
    QVERIFY(form->CellGrid->LeftCol() <= 350);
    QVERIFY(!form->CellGrid->CellRect(350, 1).isEmpty());
    QVERIFY(form->GridPane->CurrentLabel->text().contains(QStringLiteral("at frame 351")));
}

void TestSupplyCurrent::FitBrightnessSetsHighestThatFitsInOneStep() {
    // The LEDs have 60 mA; the white frame is the peak. At brightness b full level 15 sends
    // 255 x b / 100 (truncated): 4 x (1 + 42 x byte / 255) <= 60 needs byte <= 85.
    //   b = 33: byte 84, 4 x (1 + 42 x 84 / 255) = 59.34 mA, fits;
    //   b = 34: byte 86, 4 x (1 + 42 x 86 / 255) = 60.66 mA, does not.
    EditorTestHost host(4);
    host.TestPower = SmallSupply();
    auto form = Open(host, Fixture());
    const LedType type = host.Power().Type;
    QVERIFY(std::abs(MeasureCurrent(form->Store(), type, 33).PeakMa - 59.34) < 0.01);
    QVERIFY(std::abs(MeasureCurrent(form->Store(), type, 34).PeakMa - 60.66) < 0.01);

    QUndoStack& stack = form->Document().UndoStack();
    const int steps = stack.count();
    QVERIFY(form->FitBrightnessAction->isEnabled());
    form->FitBrightnessAction->trigger();
    QCOMPARE(form->Info().Brightness, 33);
    QCOMPARE(form->BrightSpin->value(), 33);
    QCOMPARE(stack.count(), steps + 1);
    QVERIFY(form->StatusBar->currentMessage().contains(QStringLiteral("100 % → 33 %")));
    QVERIFY(Measured(*form));
    QCOMPARE(form->Meter().FramesOverBudget(), 0);

    stack.undo();
    QCOMPARE(form->Info().Brightness, 100);
    QCOMPARE(form->BrightSpin->value(), 100);

    // A brightness typed just before the fit stays a step of its own: one undo takes back the fit alone.
    form->Document().SetBrightness(90);
    form->FitBrightnessAction->trigger();
    QCOMPARE(form->Info().Brightness, 33);
    stack.undo();
    QCOMPARE(form->Info().Brightness, 90);
    stack.undo();
    QCOMPARE(form->Info().Brightness, 100);

    // From a lower brightness the fit raises it, as far as it fits.
    auto dim = Open(host, Fixture(), 20);
    QCOMPARE(dim->FitBrightnessToSupply().Changed, true);
    QCOMPARE(dim->Info().Brightness, 33);
    // Already there: nothing to do, said so.
    const SupplyFit::Outcome again = dim->FitBrightnessToSupply();
    QVERIFY(!again.Changed);
    QCOMPARE(dim->StatusBar->currentMessage(), again.Text);
}

void TestSupplyCurrent::FitFramesLowersOnlyThoseAboveInOneStep() {
    EditorTestHost host(4);
    host.TestPower = SmallSupply();
    const FrameStore original = Fixture();
    auto form = Open(host, original);
    QUndoStack& stack = form->Document().UndoStack();
    const int steps = stack.count();

    form->FitFramesAction->trigger();
    QCOMPARE(stack.count(), steps + 1);
    QCOMPARE(form->Store().FrameCount(), 10);
    QCOMPARE(form->StatusBar->currentMessage(),
             QStringLiteral("Lowered 2 frames to fit the 0.06 A the supply leaves the LEDs."));
    const LedCurrentTable table(host.Power().Type, 100);
    for (int frame = 0; frame < 10; ++frame) {
        const bool above = frame == 2 || frame == 6;
        bool same = true;
        for (int led = 0; led < 4; ++led)
            same = same && form->Store().At(frame, led) == original.At(frame, led);
        QVERIFY2(same != above, qPrintable(QStringLiteral("frame %1").arg(frame)));
        QVERIFY(FrameCurrentMa(form->Store(), frame, table) <= 60);
    }
    // The fitted frames keep their hue: red stays red, white stays grey.
    QCOMPARE(FrameStore::Green(form->Store().At(2, 0)), 0);
    QVERIFY(FrameStore::Red(form->Store().At(2, 0)) > 0);
    const Cell grey = form->Store().At(6, 0);
    QVERIFY(FrameStore::Red(grey) == FrameStore::Green(grey) &&
            FrameStore::Green(grey) == FrameStore::Blue(grey));

    stack.undo();
    QCOMPARE(Cells(form->Store()), Cells(original));
    QVERIFY(!form->FitFramesToSupply().Text.isEmpty());
    QVERIFY(!form->FitFramesToSupply().Changed); // all fit now: nothing to do
}

void TestSupplyCurrent::FitNeedsAKnownSupply() {
    EditorTestHost host(4);
    auto form = Open(host, Fixture());
    for (QAction* fit : {form->FitBrightnessAction, form->FitFramesAction}) {
        QVERIFY(!fit->isEnabled());
        QVERIFY(fit->toolTip().contains(QStringLiteral("No power supply is set")));
    }
    const int steps = form->Document().UndoStack().count();
    QVERIFY(!form->FitFramesToSupply().Changed);
    QVERIFY(!form->FitBrightnessToSupply().Changed);
    QCOMPARE(form->Document().UndoStack().count(), steps);

    host.TestPower = SmallSupply();
    form->PowerChanged();
    QVERIFY(form->FitBrightnessAction->isEnabled());
    QVERIFY(form->FitFramesAction->isEnabled());
}

void TestSupplyCurrent::ChartChoiceIsKeptByTheHost() {
    // Hidden at first; shown from the View menu in one editor, then in the next one opened too.
    EditorTestHost host(4);
    QVERIFY(!host.CurrentChartShown());
    auto form = std::make_unique<EditorWindow>(host);
    form->show();
    QVERIFY(!form->ShowCurrentAction->isChecked());
    QVERIFY(!form->GridPane->CurrentChart->isVisible());
    form->ShowCurrentAction->trigger();
    QVERIFY(form->GridPane->CurrentChart->isVisible());
    QVERIFY(form->GridPane->CurrentLabel->isVisible());
    QVERIFY(host.CurrentChartShown());
    auto other = std::make_unique<EditorWindow>(host);
    other->show();
    QVERIFY(other->GridPane->CurrentChart->isVisible());
    QVERIFY(other->ShowCurrentAction->isChecked());
    other->ShowCurrentAction->trigger();
    QVERIFY(!host.CurrentChartShown());
    form->hide();
    form->show();
    QVERIFY(!form->GridPane->CurrentChart->isVisible());
}

QTEST_MAIN(TestSupplyCurrent)
#include "tst_SupplyCurrent.moc"
