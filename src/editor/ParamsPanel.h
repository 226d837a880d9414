#pragma once

#include <QFrame>

class QCheckBox;
class ClampSpinBox;

// The row of the entry's playback parameters below the grid: frames per second, loops, brightness and
// "Stop at end", in the designed columns (moved right where the platform font needs the room). The
// controls keep the names the window and its tests know them by.
class ParamsPanel : public QFrame {
    Q_OBJECT
public:
    explicit ParamsPanel(QWidget* parent = nullptr);

    ClampSpinBox* FramesSpin = nullptr;
    ClampSpinBox* RepeatSpin = nullptr;
    ClampSpinBox* BrightSpin = nullptr;
    QCheckBox* StopCheck = nullptr;
};
