/*
 * Builds the colour group box, where three level sliders, a colour-code field and a current-colour
 * swatch stay in step. Moving a slider rewrites the field and the swatch. Typing a code moves the
 * sliders. Clicking one of the twelve tagged swatches moves the sliders to that swatch's tag. The
 * custom swatches take dropped text as a decimal code through the event filter, then repaint and
 * emit customColorDropped. The current swatch drags its code out as decimal text, so it can be
 * dropped onto a custom swatch.
 */
#include "ColorChooser.h"

#include "ColorSwatch.h"
#include "HexColorEdit.h"
#include "LevelSlider.h"
#include "image/ScreenColors.h"
#include "model/Levels.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

// Where one swatch sits in the group box, the tag it starts with, and its accessible name.
struct PanelPlace {
    int Left, Top, Tag;
    const char* Name;
};

// The custom entries start at tag 0 until SetCustomColors gives them the stored codes.
constexpr std::array<PanelPlace, ColorChooser::PanelCount> PanelPlaces = {{
    {88, 16, 15, "Blue"},
    {114, 16, 255, "Cyan"},
    {88, 40, 240, "Green"},
    {114, 40, 4080, "Yellow"},
    {88, 64, 3840, "Red"},
    {114, 64, 3855, "Magenta"},
    {88, 88, 0, "Black"},
    {114, 88, 4095, "White"},
    {88, 120, 0, "Custom colour 1"},
    {112, 120, 0, "Custom colour 2"},
    {88, 144, 0, "Custom colour 3"},
    {112, 144, 0, "Custom colour 4"},
}};

// A tag of any value as a colour: the low four bits of tag / 256, tag / 16 and tag.
QColor TagColor(int tag) {
    return ScreenQColor(CodeRed(tag), CodeGreen(tag), CodeBlue(tag));
}

// The three sliders share their top edge and size and differ only in column.
LevelSlider* MakeSlider(QWidget* parent, const QColor& color, int left, const QString& name,
                        const QString& accessible) {
    auto* slider = new LevelSlider(color, parent);
    slider->setGeometry(left, 16, 25, 97);
    slider->setObjectName(name);
    slider->setAccessibleName(accessible);
    return slider;
}

} // namespace

ColorChooser::ColorChooser(QWidget* parent) : QGroupBox(QStringLiteral(" Color "), parent) {
    setFixedSize(143, 172);
    setAccessibleName(QStringLiteral("Color"));

    TrackRed =
        MakeSlider(this, QColor(255, 0, 0), 6, QStringLiteral("TrackRed"), QStringLiteral("Red level"));
    TrackGreen =
        MakeSlider(this, QColor(0, 255, 0), 32, QStringLiteral("TrackGreen"), QStringLiteral("Green level"));
    TrackBlue =
        MakeSlider(this, QColor(0, 0, 255), 58, QStringLiteral("TrackBlue"), QStringLiteral("Blue level"));
    // Every slider move, whatever caused it, ends up in TrackPosChange.
    for (LevelSlider* slider : {TrackRed, TrackGreen, TrackBlue})
        connect(slider, &LevelSlider::positionChanged, this, [this] { TrackPosChange(); });

    for (int i = 0; i < PanelCount; ++i) {
        const PanelPlace& place = PanelPlaces[static_cast<std::size_t>(i)];
        auto* panel = new ColorSwatch(this);
        panel->setGeometry(place.Left, place.Top, 20, 20);
        // Zero-padded to two digits from i + 1, so i = 0 gives ColorPanel01.
        panel->setObjectName(QStringLiteral("ColorPanel%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        panel->setAccessibleName(QString::fromLatin1(place.Name));
        panel->SetTag(place.Tag);
        connect(panel, &ColorSwatch::clicked, this, [this, panel] { ColorClick(panel); });
        // Only custom swatches take drops, and the filter routes their drag events to eventFilter.
        if (i >= FirstCustomPanel) {
            panel->setAcceptDrops(true);
            panel->installEventFilter(this);
        }
        ColorPanels[static_cast<std::size_t>(i)] = panel;
    }

    ColorPanel = new ColorSwatch(this);
    ColorPanel->setGeometry(8, 129, 26, 26);
    ColorPanel->setObjectName(QStringLiteral("ColorPanel"));
    ColorPanel->setAccessibleName(QStringLiteral("Current color"));
    ColorPanel->SetFlat(true);
    ColorPanel->setCursor(Qt::PointingHandCursor);
    // The lambda reads HexColor only when a drag starts, so it can be set before HexColor is
    // created below.
    ColorPanel->SetDragText([this] { return QString::number(HexColor->Value()); });

    HexColor = new HexColorEdit(this);
    HexColor->setGeometry(40, 132, 41, 21);
    HexColor->setObjectName(QStringLiteral("HexColor"));
    HexColor->setAccessibleName(QStringLiteral("Color code"));
    HexColor->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    HexColor->setFont(font);
    connect(HexColor, &HexColorEdit::changed, this, [this] { HexColorChange(); });

    // Gives every swatch the colour of its starting tag.
    PaintColorPanels();
}

int ColorChooser::Red() const {
    return TrackRed->Position();
}
int ColorChooser::Green() const {
    return TrackGreen->Position();
}
int ColorChooser::Blue() const {
    return TrackBlue->Position();
}

void ColorChooser::SetLevels(int red, int green, int blue) {
    TrackRed->SetPosition(red);
    TrackGreen->SetPosition(green);
    TrackBlue->SetPosition(blue);
}

FrameStore::Cell ColorChooser::CurrentCell() const {
    return FrameStore::MakeCell(Red(), Green(), Blue());
}

std::array<int, 4> ColorChooser::CustomColors() const {
    std::array<int, 4> codes{};
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = ColorPanels[FirstCustomPanel + i]->Tag();
    return codes;
}

void ColorChooser::SetCustomColors(const std::array<int, 4>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i)
        ColorPanels[FirstCustomPanel + i]->SetTag(codes[i]);
    PaintColorPanels();
}

void ColorChooser::TrackPosChange() {
    if (!m_hexDriving) {
        // The flag is saved and restored, not just cleared, so a nested call keeps the outer
        // state. While it is set, the field's changed signal is ignored by HexColorChange.
        const bool wasSetting = SettingHex;
        SettingHex = true;
        HexColor->SetValue(ColorCode(Red(), Green(), Blue()));
        SettingHex = wasSetting;
    }
    // The current swatch is updated even while the code field drives the sliders.
    ColorPanel->SetColor(ScreenQColor(Red(), Green(), Blue()));
}

void ColorChooser::HexColorChange() {
    if (SettingHex)
        return;
    // One value for all three sliders: each slider that moves rewrites the field.
    const int value = HexColor->Value();
    // The sliders move one after the other; the in-between codes must not be written into the field
    // under the user's cursor. The field gets the final code once, as typed where it holds that value.
    m_hexDriving = true;
    // Example: code 0x3A5 gives red 3, green 10, blue 5.
    SetLevels((value >> 8) & 15, (value >> 4) & 15, value & 15);
    m_hexDriving = false;
    // With the flag cleared, one call writes the field and the swatch from the final levels.
    TrackPosChange();
}

void ColorChooser::ColorClick(ColorSwatch* panel) {
    if (panel == nullptr)
        return;
    const int tag = panel->Tag();
    SetLevels(CodeRed(tag), CodeGreen(tag), CodeBlue(tag));
}

void ColorChooser::PaintColorPanels() {
    for (ColorSwatch* panel : ColorPanels)
        panel->SetColor(TagColor(panel->Tag()));
}

// Any base-10 integer becomes the tag. A non-custom target or non-numeric text returns false, and
// the drop is then ignored.
bool ColorChooser::DropTargetDrop(ColorSwatch* panel, const QString& text) {
    if (!IsCustomPanel(panel))
        return false;
    bool ok = false;
    const int code = text.toInt(&ok, 10);
    if (!ok)
        return false;
    panel->SetTag(code);
    PaintColorPanels();
    emit customColorDropped();
    return true;
}

// Only the slots from FirstCustomPanel on are searched, so the fixed swatches never count as
// custom.
bool ColorChooser::IsCustomPanel(const QObject* object) const {
    for (std::size_t i = FirstCustomPanel; i < ColorPanels.size(); ++i)
        if (ColorPanels[i] == object)
            return true;
    return false;
}

bool ColorChooser::eventFilter(QObject* watched, QEvent* event) {
    if (!IsCustomPanel(watched))
        return QGroupBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Only copy or link is offered. Text-less drags, or drags offering neither action, are
        // refused.
        const Qt::DropActions wanted = drag->possibleActions() & (Qt::CopyAction | Qt::LinkAction);
        if (!drag->mimeData()->hasText() || wanted == Qt::IgnoreAction) {
            drag->ignore();
            return true;
        }
        // A proposed action outside the allowed ones is replaced, with copy preferred over link.
        if (!(drag->proposedAction() & wanted))
            drag->setDropAction(wanted & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
        else
            drag->setDropAction(drag->proposedAction());
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const bool taken = drop->mimeData()->hasText() &&
                           DropTargetDrop(static_cast<ColorSwatch*>(watched), drop->mimeData()->text());
        if (taken)
            drop->acceptProposedAction();
        else
            drop->ignore();
        // Drop events on custom swatches are consumed whether taken or not.
        return true;
    }
    default:
        return QGroupBox::eventFilter(watched, event);
    }
}
