/*
 * Connects a current meter to the editor. BuildPower creates the meter for the document with the
 * host's power setup and hands it to the grid pane's current chart. It also wires the chart, peak
 * and fit actions. The meter's measured signal drives ShowCurrent, which refreshes the summary
 * label. PowerChanged must run after the host's power setup changes, so that the meter and the fit
 * actions' enabled state follow it. Each fit command ends any open stroke, runs a supply fit on
 * the document, reports the outcome, and measures again when the document changed.
 */
#include "editor/CurrentChart.h"
#include "editor/CurrentMeter.h"
#include "editor/EditorHost.h"
#include "editor/EditorStatusBar.h"
#include "editor/EditorWindow.h"
#include "editor/GridPane.h"
#include "power/PowerFile.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {

// How long, in milliseconds, the status bar keeps a fit outcome before clearing it.
constexpr int FitMessageMs = 10000;

} // namespace

void EditorWindow::BuildPower() {
    // The meter is created first because UpdateFitStates and ShowCurrent at the end of this method
    // both read it.
    m_meter = std::make_unique<CurrentMeter>(m_document);
    m_meter->SetSetup(m_host.Power());
    GridPane->CurrentChart->SetMeter(m_meter.get());
    connect(m_meter.get(), &CurrentMeter::measured, this, &EditorWindow::ShowCurrent);

    ShowCurrentAction = new QAction(tr("&Current Chart"), this);
    ShowCurrentAction->setObjectName(QStringLiteral("ShowCurrentAction"));
    ShowCurrentAction->setCheckable(true);
    ShowCurrentAction->setToolTip(tr("Show what every frame draws from the supply under the grid"));
    connect(ShowCurrentAction, &QAction::toggled, this, &EditorWindow::SetCurrentChartShown);

    GoToPeakAction = new QAction(tr("Go to &Peak Frame"), this);
    GoToPeakAction->setObjectName(QStringLiteral("GoToPeakAction"));
    GoToPeakAction->setToolTip(tr("Mark the frame that draws the most current and scroll to it"));
    connect(GoToPeakAction, &QAction::triggered, this, &EditorWindow::GoToPeakFrame);
    GridPane->PeakButton->setDefaultAction(GoToPeakAction);
    GridPane->PeakButton->setText(tr("Go to Peak"));

    FitBrightnessAction = new QAction(tr("Fit &Brightness to Supply"), this);
    FitBrightnessAction->setObjectName(QStringLiteral("FitBrightnessAction"));
    connect(FitBrightnessAction, &QAction::triggered, this, [this] { FitBrightnessToSupply(); });
    FitFramesAction = new QAction(tr("Fit Frames &above the Supply"), this);
    FitFramesAction->setObjectName(QStringLiteral("FitFramesAction"));
    connect(FitFramesAction, &QAction::triggered, this, [this] { FitFramesToSupply(); });

    // Restores the visibility the host kept. The action already exists, so SetCurrentChartShown
    // can check it.
    SetCurrentChartShown(m_host.CurrentChartShown());
    UpdateFitStates();
    ShowCurrent();
}

void EditorWindow::PowerChanged() {
    m_meter->SetSetup(m_host.Power());
    UpdateFitStates();
}

void EditorWindow::SetCurrentChartShown(bool shown) {
    GridPane->SetCurrentShown(shown);
    // Keeps the menu check in step when the chart is shown from elsewhere. When the action already
    // has this state, setChecked emits no toggled signal, so the call coming from toggled does not
    // loop.
    ShowCurrentAction->setChecked(shown);
    m_host.SetCurrentChartShown(shown);
}

void EditorWindow::ShowCurrent() {
    const QString text = m_meter->SummaryText();
    // The label is only set when the summary differs, so repeated measurements with the same
    // result cause no label update.
    if (GridPane->CurrentLabel->text() != text)
        GridPane->CurrentLabel->setText(text);
}

void EditorWindow::UpdateFitStates() {
    // Both fit actions need a known supply. Without one they are disabled, and their tool tips say
    // where to set the supply.
    const bool known = m_meter->Setup().Supply.Known();
    const QString why = tr("No power supply is set: set it in the main window (Workspace, Power supply…)");
    FitBrightnessAction->setEnabled(known);
    FitBrightnessAction->setToolTip(
        known ? tr("Set the brightness to the highest at which no frame draws more than the supply allows")
              : why);
    FitFramesAction->setEnabled(known);
    FitFramesAction->setToolTip(
        known ? tr("Lower only the frames that draw more than the supply allows, just enough to fit") : why);
}

void EditorWindow::GoToPeakFrame() {
    // A measurement may still be queued after an edit. Measuring now makes the peak reflect the
    // current frames.
    if (m_meter->Pending())
        m_meter->MeasureNow();
    // Clamped to existing frames: a peak of 12 with 10 frames lands on frame 9, and a negative
    // peak lands on frame 0.
    const int peak = std::clamp(m_meter->Profile().PeakFrame, 0, Store().FrameCount() - 1);
    MarkStart = peak;
    MarkEnd = peak;
    // The cursor keeps its row but moves to the peak column. A negative row becomes 0.
    CellGrid->SetCursorCell({peak, std::max(0, CellGrid->CursorCell().y())});
    CellGrid->ScrollToColumn(peak);
    RepaintGrid();
}

SupplyFit::Outcome EditorWindow::FitBrightnessToSupply() {
    // Any stroke in progress is ended before the fit reads and changes the document.
    EndStroke();
    const SupplyFit::Outcome outcome = SupplyFit::FitBrightness(m_document, m_meter->Setup());
    ReportFit(outcome);
    return outcome;
}

SupplyFit::Outcome EditorWindow::FitFramesToSupply() {
    EndStroke();
    const SupplyFit::Outcome outcome = SupplyFit::FitFrames(m_document, m_meter->Setup());
    ReportFit(outcome);
    return outcome;
}

void EditorWindow::ReportFit(const SupplyFit::Outcome& outcome) {
    // The outcome's text is shown whether or not anything changed.
    StatusBar->showMessage(outcome.Text, FitMessageMs);
    // The meter measures at once only when the fit changed the document, so the new figures are
    // ready without waiting for a queued measurement.
    if (outcome.Changed)
        m_meter->MeasureNow();
}
