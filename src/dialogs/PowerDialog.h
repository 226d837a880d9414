#pragma once

#include "power/PowerFile.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

// What the workspace's LEDs are and what feeds them: an LED type (a preset or figures of one's own) and
// the supply. The figure under the fields says what the whole strip draws at full white, so a user sees
// at once whether the supply is sized for it.
class PowerDialog : public QDialog {
    Q_OBJECT
public:
    explicit PowerDialog(QWidget* parent = nullptr);

    // Shows `setup` for a strip of `leds` LEDs.
    void SetSetup(const PowerSetup& setup, int leds);
    PowerSetup Setup() const;

    QComboBox* TypeCombo = nullptr; // the presets, then "Custom"
    QDoubleSpinBox* RedSpin = nullptr;
    QDoubleSpinBox* GreenSpin = nullptr;
    QDoubleSpinBox* BlueSpin = nullptr;
    QDoubleSpinBox* IdleSpin = nullptr;
    QCheckBox* LargestCheck = nullptr;
    QDoubleSpinBox* VoltsSpin = nullptr;
    QDoubleSpinBox* AmpsSpin = nullptr;
    QDoubleSpinBox* ControllerSpin = nullptr;
    QLabel* DescriptionLabel = nullptr;
    QLabel* FullWhiteLabel = nullptr;

private:
    void TypeChosen(int index);
    void FiguresEdited();
    void ShowFullWhite();

    int m_leds = 1;
    bool m_filling = false;
};
