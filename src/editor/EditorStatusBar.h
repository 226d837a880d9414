#pragma once

#include <QStatusBar>

class QLabel;

// The editor window's status bar: the cell under the pointer with its colour, the marked frames, and the
// animation's length in frames and time. The window writes the texts (EditorStatusText.h).
class EditorStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit EditorStatusBar(QWidget* parent = nullptr);

    QLabel* PointerLabel = nullptr;
    QLabel* MarkedLabel = nullptr;
    QLabel* LengthLabel = nullptr;
};
