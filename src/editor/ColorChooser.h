#pragma once

#include "model/FrameStore.h"

#include <QGroupBox>

#include <array>

class LevelSlider;
class HexColorEdit;
class ColorSwatch;

// The colour chooser of an editor window, the group " Color ": three level sliders that hold the current
// colour, the hex field with its colour code and the current-colour panel (both follow the sliders),
// eight preset and four custom colour panels. A click on a preset or custom panel makes its colour
// current; the current-colour panel can be dragged (as decimal text) onto a custom panel to keep it there.
class ColorChooser : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int PanelCount = 12;
    static constexpr int FirstCustomPanel = 8; // ColorPanel09 .. ColorPanel12 are the custom colours

    explicit ColorChooser(QWidget* parent = nullptr);

    // The current colour: the levels of the three sliders.
    int Red() const;
    int Green() const;
    int Blue() const;
    // Sets TrackRed, TrackGreen and TrackBlue, in this order; the rest of the group follows.
    void SetLevels(int red, int green, int blue);
    // The cell string of the current colour.
    FrameStore::Cell CurrentCell() const;

    // Colour codes of ColorPanel09 .. ColorPanel12.
    std::array<int, 4> CustomColors() const;
    // Sets the custom colour codes (any integer; shown through the tag decoding) and repaints the panels.
    void SetCustomColors(const std::array<int, 4>& codes);

    // Rewrites the hex field (SettingHex set meanwhile) and the current-colour panel from the sliders.
    void TrackPosChange();
    // A change of the hex field's text: sets the three sliders from the one value it holds, unless
    // TrackPosChange is writing the field.
    void HexColorChange();
    // Makes the colour of `panel` (one of the twelve colour panels) current.
    void ColorClick(ColorSwatch* panel);
    // Colours the twelve panels after their tags.
    void PaintColorPanels();
    // Text dropped on a custom panel: stores it as the panel's colour code when it is a decimal integer
    // and repaints; returns false (nothing changed) otherwise.
    bool DropTargetDrop(ColorSwatch* panel, const QString& text);

    // The group's controls (owned by the group).
    LevelSlider* TrackRed = nullptr;
    LevelSlider* TrackGreen = nullptr;
    LevelSlider* TrackBlue = nullptr;
    HexColorEdit* HexColor = nullptr;
    ColorSwatch* ColorPanel = nullptr;
    std::array<ColorSwatch*, PanelCount> ColorPanels{}; // ColorPanel01 .. ColorPanel12

signals:
    // A custom colour was changed by a drop.
    void customColorDropped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsCustomPanel(const QObject* object) const;

    bool SettingHex = false;
    bool m_hexDriving = false; // the hex field is setting the sliders
};
