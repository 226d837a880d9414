#pragma once

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

// The editor's live-output panel: the choice of output in its first row, below it the line's figures,
// the frame-rate warning, the achieved rate, the recording row and the recorded count. Collapsed, only
// the first row stays; the arrow at its start opens and closes the rest. The controls keep the names the
// window and its tests know them by; the window connects them.
class OutputPanel : public QFrame {
    Q_OBJECT
public:
    explicit OutputPanel(QWidget* parent = nullptr);

    // Open shows every row, closed only the first. Announces a change with openChanged.
    void SetOpen(bool open);
    bool IsOpen() const { return m_open; }

    QToolButton* CollapseButton = nullptr;
    QComboBox* OutputCombo = nullptr;
    QLabel* LineLabel = nullptr;
    QLabel* RateWarningLabel = nullptr;
    QLabel* AchievedLabel = nullptr;
    QPushButton* RecordButton = nullptr;
    QComboBox* RecordProtocolCombo = nullptr;
    QSpinBox* RecordPortSpin = nullptr;
    QSpinBox* RecordUniverseSpin = nullptr;
    QCheckBox* RecordLoopbackCheck = nullptr;
    QLabel* RecordedLabel = nullptr;
    // Everything below the first row.
    QWidget* Details = nullptr;

signals:
    void openChanged(bool open);

private:
    bool m_open = true;
};
