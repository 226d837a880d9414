#pragma once

#include <QWidget>

class CurrentChart;
class FrameRuler;
class QLabel;
class QToolButton;
class LedRuler;
class QAction;
class Grid;

// The editor's grid with its rulers: frame numbers above, LED numbers on the left, and the playhead of
// live output with the choice to keep it in view.
class GridPane : public QWidget {
    Q_OBJECT
public:
    explicit GridPane(QWidget* parent = nullptr);

    // Shows the playhead over column `col` (the frame being sent or the last one recorded); -1 (or the
    // all-off frame's -1) takes it away. With FollowPlayheadAction checked the grid scrolls to keep it
    // in view.
    void SetPlayhead(int col);
    void ClearPlayhead() { SetPlayhead(-1); }

    Grid* CellGrid = nullptr;
    ::FrameRuler* FrameRuler = nullptr;
    ::LedRuler* LedRuler = nullptr;
    // Under the grid: the current of every frame, its figures in words and the button to the peak frame
    // (the editor window fills them; hidden together with CurrentArea).
    ::CurrentChart* CurrentChart = nullptr;
    QWidget* CurrentArea = nullptr;
    QLabel* CurrentLabel = nullptr;
    QToolButton* PeakButton = nullptr;
    void SetCurrentShown(bool shown);
    // "Follow playhead", checked at first; offered in the frame ruler's context menu, for a menu to add too.
    QAction* FollowPlayheadAction = nullptr;
};
