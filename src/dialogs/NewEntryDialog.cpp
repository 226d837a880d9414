/*
 * Lays out the New File Data form on NameDialog's pieces at fixed pixel positions: the name field,
 * three spin boxes and the Stop check box, then the button strip. The strip's positions need the
 * fixed size to be set before AddButtons is called. The getters read the widgets directly.
 */
#include "dialogs/NewEntryDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

QSpinBox* MakeSpin(QWidget* parent, const char* name, const QString& caption, int lo, int hi, int value,
                   const QRect& geometry) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setAccessibleName(caption);
    // Range is set before value because QSpinBox starts at 0..99, so setting 100 first would be
    // clamped to 99 before the range grew.
    spin->setRange(lo, hi);
    spin->setValue(value);
    spin->setGeometry(geometry);
    return spin;
}

} // namespace

NewEntryDialog::NewEntryDialog(BalloonHint* balloon, std::function<bool(const QString&)> nameTaken,
                               QWidget* parent)
    : NameDialog(balloon, std::move(nameTaken), parent) {
    setObjectName(QStringLiteral("NewForm"));
    setWindowTitle(QStringLiteral("New File Data"));
    setFixedSize(217, 154);

    constexpr int fieldLeft = 92;
    // The ".TP2" label sits at 92 + 84 = 176, just to the right of the 80-pixel field.
    AddNameField(QRect(8, 11, 80, 16), QRect(fieldLeft, 8, 80, 22), QRect(fieldLeft + 84, 11, 36, 16));

    QLabel* labFrames = AddLabel("FramesLabel", QStringLiteral("Frames/Sec."), QRect(8, 36, 80, 16));
    FramesSpin =
        MakeSpin(this, "FramesSpin", QStringLiteral("Frames/Sec."), 1, 50, 25, QRect(fieldLeft, 33, 64, 22));
    labFrames->setBuddy(FramesSpin);
    QLabel* labLoops = AddLabel("LoopsLabel", QStringLiteral("Loops"), QRect(8, 61, 80, 16));
    RepeatSpin =
        MakeSpin(this, "RepeatSpin", QStringLiteral("Loops"), 0, 255, 1, QRect(fieldLeft, 58, 64, 22));
    labLoops->setBuddy(RepeatSpin);
    QLabel* labBright = AddLabel("BrightLabel", QStringLiteral("Brightness"), QRect(8, 86, 80, 16));
    BrightSpin =
        MakeSpin(this, "BrightSpin", QStringLiteral("Brightness"), 0, 100, 100, QRect(fieldLeft, 83, 64, 22));
    BrightSpin->setSuffix(QStringLiteral("%"));
    labBright->setBuddy(BrightSpin);

    StopCheck = new QCheckBox(QStringLiteral("Stop at end"), this);
    StopCheck->setObjectName(QStringLiteral("StopCheck"));
    StopCheck->setAccessibleName(StopCheck->text());
    StopCheck->setGeometry(fieldLeft, 107, 120, 17);

    // The 30-pixel strip starting at 124 ends at 154, the window's fixed height.
    AddButtons(124);
    // Tab goes down the fields, then to OK before Abort, even though Abort stands to OK's left.
    setTabOrder(FilenameField, FramesSpin);
    setTabOrder(FramesSpin, RepeatSpin);
    setTabOrder(RepeatSpin, BrightSpin);
    setTabOrder(BrightSpin, StopCheck);
    setTabOrder(StopCheck, OkButton);
    setTabOrder(OkButton, AbortButton);
}

int NewEntryDialog::FramesPerSec() const {
    return FramesSpin->value();
}
int NewEntryDialog::Loops() const {
    return RepeatSpin->value();
}
int NewEntryDialog::Brightness() const {
    return BrightSpin->value();
}
bool NewEntryDialog::StopAtEnd() const {
    return StopCheck->isChecked();
}
