#pragma once

#include "dialogs/NameDialog.h"

#include <functional>

class QCheckBox;
class QSpinBox;

// "New File Data": asks for the name and the playback parameters of a new entry. Created once and reused:
// only the name is cleared at every opening; the spin fields and the check box keep their last values.
class NewEntryDialog : public NameDialog {
    Q_OBJECT
public:
    // nameTaken(name + ".TP2") tells whether an entry already uses that file name; the caller compares
    // ignoring case (see FileNameTaken). balloon: the main window's balloon, used for input errors.
    explicit NewEntryDialog(BalloonHint* balloon,
                            std::function<bool(const QString& fileNameWithExt)> nameTaken = {},
                            QWidget* parent = nullptr);

    // Entered values besides FileName().
    int FramesPerSec() const;
    int Loops() const;
    int Brightness() const;
    bool StopAtEnd() const;

    QSpinBox* FramesSpin = nullptr; // 1..50, starts at 25
    QSpinBox* RepeatSpin = nullptr; // 0..255, starts at 1
    QSpinBox* BrightSpin = nullptr; // 0..100 %, starts at 100
    QCheckBox* StopCheck = nullptr;
};
