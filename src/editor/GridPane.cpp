#include "editor/GridPane.h"

#include "editor/FrameRuler.h"
#include "editor/Grid.h"
#include "editor/LedRuler.h"

#include <QAction>
#include <QGridLayout>

#include <algorithm>

GridPane::GridPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GridPane"));
    CellGrid = new Grid(this);
    FrameRuler = new ::FrameRuler(*CellGrid, this);
    FrameRuler->setObjectName(QStringLiteral("FrameRuler"));
    LedRuler = new ::LedRuler(*CellGrid, this);
    LedRuler->setObjectName(QStringLiteral("LedRuler"));
    setFocusProxy(CellGrid);

    FollowPlayheadAction = new QAction(tr("Follow playhead"), this);
    FollowPlayheadAction->setObjectName(QStringLiteral("FollowPlayheadAction"));
    FollowPlayheadAction->setCheckable(true);
    FollowPlayheadAction->setChecked(true);
    FollowPlayheadAction->setToolTip(tr("Scroll the grid to keep the frame being sent or recorded in view"));
    FrameRuler->setContextMenuPolicy(Qt::ActionsContextMenu);
    FrameRuler->addAction(FollowPlayheadAction);
    connect(FollowPlayheadAction, &QAction::toggled, this, [this](bool on) {
        if (on && CellGrid->Playhead() >= 0)
            CellGrid->FollowColumn(CellGrid->Playhead());
    });

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FrameRuler, 0, 1);
    layout->addWidget(LedRuler, 1, 0);
    layout->addWidget(CellGrid, 1, 1);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(1, 1);
}

void GridPane::SetPlayhead(int col) {
    col = std::max(col, -1);
    CellGrid->SetPlayhead(col);
    if (col >= 0 && FollowPlayheadAction->isChecked())
        CellGrid->FollowColumn(col);
}
