/*
 * Assembles the grid pane around one Grid, which the frame ruler, LED ruler and current chart are
 * all built on. They sit in a grid layout: rulers above and to the left of the grid, the chart
 * below it, and a strip with a label and a button across the bottom. The checkable follow action
 * lives in the frame ruler's context menu. It decides whether SetPlayhead scrolls the grid to the
 * playhead column.
 */
#include "editor/GridPane.h"

#include "editor/CurrentChart.h"
#include "editor/FrameRuler.h"
#include "editor/Grid.h"
#include "editor/LedRuler.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

GridPane::GridPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GridPane"));
    CellGrid = new Grid(this);
    FrameRuler = new ::FrameRuler(*CellGrid, this);
    FrameRuler->setObjectName(QStringLiteral("FrameRuler"));
    LedRuler = new ::LedRuler(*CellGrid, this);
    LedRuler->setObjectName(QStringLiteral("LedRuler"));
    CurrentChart = new ::CurrentChart(*CellGrid, this);
    CurrentChart->setObjectName(QStringLiteral("CurrentChart"));
    CurrentArea = new QWidget(this);
    CurrentArea->setObjectName(QStringLiteral("CurrentArea"));
    auto* figures = new QHBoxLayout(CurrentArea);
    figures->setContentsMargins(4, 2, 4, 2);
    CurrentLabel = new QLabel(CurrentArea);
    CurrentLabel->setObjectName(QStringLiteral("CurrentLabel"));
    CurrentLabel->setWordWrap(true);
    // Ignoring the label's own width lets long figures wrap instead of widening the whole pane.
    CurrentLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    PeakButton = new QToolButton(CurrentArea);
    PeakButton->setObjectName(QStringLiteral("PeakButton"));
    PeakButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    figures->addWidget(CurrentLabel, 1);
    figures->addWidget(PeakButton);
    // Focus given to the pane goes on to the grid, so keyboard input reaches the cells.
    setFocusProxy(CellGrid);

    FollowPlayheadAction = new QAction(tr("Follow playhead"), this);
    FollowPlayheadAction->setObjectName(QStringLiteral("FollowPlayheadAction"));
    FollowPlayheadAction->setCheckable(true);
    FollowPlayheadAction->setChecked(true);
    FollowPlayheadAction->setToolTip(tr("Scroll the grid to keep the frame being sent or recorded in view"));
    FrameRuler->setContextMenuPolicy(Qt::ActionsContextMenu);
    FrameRuler->addAction(FollowPlayheadAction);
    connect(FollowPlayheadAction, &QAction::toggled, this, [this](bool on) {
        // Turning follow back on catches up with a playhead already shown at once; a negative
        // Playhead means none is shown, and turning it off moves nothing.
        if (on && CellGrid->Playhead() >= 0)
            CellGrid->FollowColumn(CellGrid->Playhead());
    });

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FrameRuler, 0, 1);
    layout->addWidget(LedRuler, 1, 0);
    layout->addWidget(CellGrid, 1, 1);
    layout->addWidget(CurrentChart, 2, 1);
    layout->addWidget(CurrentArea, 3, 0, 1, 2);
    // The figures strip spans both columns of row 3, under the LED ruler too; row 1 and column 1
    // take all spare space, so the grid grows with the pane while the rulers keep their size.
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(1, 1);
}

void GridPane::SetPlayhead(int col) {
    // Anything below -1 becomes -1, so the grid only ever gets a column or -1: -5 clears the
    // playhead just as -1 does.
    col = std::max(col, -1);
    CellGrid->SetPlayhead(col);
    if (col >= 0 && FollowPlayheadAction->isChecked())
        CellGrid->FollowColumn(col);
}

void GridPane::SetCurrentShown(bool shown) {
    CurrentChart->setVisible(shown);
    CurrentArea->setVisible(shown);
}
