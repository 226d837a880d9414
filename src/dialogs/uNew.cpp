/*
 * Builds the "New File Data" dialog. It holds the shared name field, three labelled spin boxes in
 * one column for frame rate, loops and brightness, and a "Stop at end" check box. The OK/Abort
 * footer sits below whatever height the check box needs, and the window height follows from that.
 * The getters return the fields' current values.
 */
#include "dialogs/uNew.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace {

// The range is set before the value because QSpinBox starts at 0..99. Otherwise a start value such
// as the brightness's 100 would be clamped to 99 first.
QSpinBox* MakeSpin(QWidget* parent, const char* name, const QString& caption, int lo, int hi, int value,
                   const QRect& geometry) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setAccessibleName(caption);
    spin->setRange(lo, hi);
    spin->setValue(value);
    spin->setGeometry(geometry);
    return spin;
}

} // namespace

TNewForm::TNewForm(TBalloonHint* balloon, std::function<bool(const QString&)> nameTaken, QWidget* parent)
    : TNameDialog(balloon, std::move(nameTaken), parent) {
    setObjectName(QStringLiteral("NewForm"));
    setWindowTitle(QStringLiteral("New File Data"));

    // All fields start at x = 92, to the right of the 80-pixel labels.
    constexpr int fieldLeft = 92;
    AddNameField(QRect(8, 11, 80, 16), QRect(fieldLeft, 8, 80, 22), QRect(fieldLeft + 84, 11, 36, 16));

    QLabel* labFrames = AddLabel("LabFrames", QStringLiteral("Frames/Sec."), QRect(8, 36, 80, 16));
    edFrames =
        MakeSpin(this, "edFrames", QStringLiteral("Frames/Sec."), 1, 50, 25, QRect(fieldLeft, 33, 64, 22));
    labFrames->setBuddy(edFrames);
    QLabel* labLoops = AddLabel("LabLoops", QStringLiteral("Loops"), QRect(8, 61, 80, 16));
    edRepeat = MakeSpin(this, "edRepeat", QStringLiteral("Loops"), 0, 255, 1, QRect(fieldLeft, 58, 64, 22));
    labLoops->setBuddy(edRepeat);
    QLabel* labBright = AddLabel("LabBright", QStringLiteral("Brightness"), QRect(8, 86, 80, 16));
    edBright =
        MakeSpin(this, "edBright", QStringLiteral("Brightness"), 0, 100, 100, QRect(fieldLeft, 83, 64, 22));
    edBright->setSuffix(QStringLiteral("%"));
    labBright->setBuddy(edBright);

    chkStop = new QCheckBox(QStringLiteral("Stop at end"), this);
    chkStop->setObjectName(QStringLiteral("chkStop"));
    chkStop->setAccessibleName(chkStop->text());
    // At least as tall as the style draws it, the window growing below it when that is more than 17.
    const int checkHeight = std::max(17, chkStop->sizeHint().height());
    chkStop->setGeometry(fieldLeft, 107, 120, checkHeight);
    // With the default 17-pixel check box, the footer starts at 124 and the window is 154 tall. A
    // 20-pixel size hint moves the footer to 127 and makes the window 157 tall.
    const int footerTop = std::max(124, 107 + checkHeight);
    setFixedSize(217, footerTop + 30);

    AddButtons(footerTop);
    // Tab order follows the layout from top to bottom, then OK, then Abort.
    setTabOrder(edFilename, edFrames);
    setTabOrder(edFrames, edRepeat);
    setTabOrder(edRepeat, edBright);
    setTabOrder(edBright, chkStop);
    setTabOrder(chkStop, ButOk);
    setTabOrder(ButOk, ButAbort);
}

int TNewForm::FramesPerSec() const {
    return edFrames->value();
}
int TNewForm::Loops() const {
    return edRepeat->value();
}
int TNewForm::Brightness() const {
    return edBright->value();
}
bool TNewForm::StopAtEnd() const {
    return chkStop->isChecked();
}
