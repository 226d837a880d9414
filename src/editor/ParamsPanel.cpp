/*
 * Builds the fixed-height row of playback controls: three clamping spin boxes, each under a
 * caption, and a "Stop at end" check box, all at absolute positions. `column` places a caption at
 * its designed x, or further right when the previous caption ran long, and returns that x so the
 * spin box beneath it lines up. `nextFree` carries the first free x from each column to the next
 * and finally to the check box.
 */
#include "editor/ParamsPanel.h"

#include "editor/ClampSpinBox.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>

ParamsPanel::ParamsPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Panel1"));
    setFixedHeight(54);

    // The designed columns, moved right where the platform font makes a caption wider than its column.
    int nextFree = 0;
    auto column = [this, &nextFree](const QString& captionText, int x) {
        auto* label = new QLabel(captionText, this);
        x = std::max(x, nextFree);
        label->move(x - 1, 9);
        label->adjustSize();
        // The next column starts 15 pixels after the wider of the 57-pixel spin box and the
        // caption. Example: "Frames/Sec." at 8 whose caption ends at 70 gives max(65, 71) + 15 =
        // 86, so "Loops" moves from 80 to 86.
        nextFree = std::max(x + 57, label->geometry().right() + 1) + 15;
        return x;
    };
    // Every spin box is 57×21 at y 25, under its caption, with the object and accessible names
    // given.
    auto spin = [this](const QString& name, const QString& accessible, int x, int min, int max) {
        auto* box = new ClampSpinBox(this);
        box->setObjectName(name);
        box->setAccessibleName(accessible);
        box->setRange(min, max);
        box->setGeometry(x, 25, 57, 21);
        return box;
    };
    FramesSpin = spin(QStringLiteral("FramesSpin"), QStringLiteral("Frames/Sec."),
                      column(QStringLiteral("Frames/Sec."), 8), 1, 50);
    RepeatSpin = spin(QStringLiteral("RepeatSpin"), QStringLiteral("Loops"),
                      column(QStringLiteral("Loops"), 80), 0, 255);
    BrightSpin = spin(QStringLiteral("BrightSpin"), QStringLiteral("Brightness"),
                      column(QStringLiteral("Brightness"), 152), 0, 100);
    BrightSpin->setSuffix(QStringLiteral("%"));
    StopCheck = new QCheckBox(QStringLiteral("Stop at end"), this);
    StopCheck->setObjectName(QStringLiteral("StopCheck"));
    StopCheck->setAccessibleName(QStringLiteral("Stop at end"));
    // The check box takes its designed 224, or the first free x when the columns were pushed
    // right.
    StopCheck->setGeometry(std::max(224, nextFree), 29, 100, 17);
    StopCheck->adjustSize();
}
