/*
 * Edits the LED type and supply figures and shows what a full-white frame of the given number of
 * LEDs would draw. SetSetup fills the widgets and Setup reads them back. In between, choosing a
 * preset copies its figures, editing a figure by hand switches the combo to its last entry,
 * Custom, and every change recomputes the full-white text. m_filling marks the dialog's own widget
 * changes, so TypeChosen and FiguresEdited do not answer them and cannot flip each other back and
 * forth.
 */
#include "dialogs/PowerDialog.h"

#include "dialogs/DialogPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The range is 0..max, so no negative current, voltage or draw can be entered.
QDoubleSpinBox* Spin(QWidget* parent, const QString& name, const QString& accessible, double max,
                     int decimals, const QString& suffix) {
    auto* spin = new QDoubleSpinBox(parent);
    spin->setObjectName(name);
    spin->setAccessibleName(accessible);
    spin->setRange(0, max);
    spin->setDecimals(decimals);
    spin->setSuffix(suffix);
    return spin;
}

} // namespace

PowerDialog::PowerDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PowerDialog"));
    setWindowTitle(QStringLiteral("Power supply"));
    auto* layout = new QVBoxLayout(this);

    auto* ledBox = new QGroupBox(QStringLiteral("LEDs"), this);
    auto* ledLayout = new QVBoxLayout(ledBox);
    auto* ledForm = new QFormLayout;
    ledLayout->addLayout(ledForm);
    TypeCombo = new QComboBox(ledBox);
    TypeCombo->setObjectName(QStringLiteral("TypeCombo"));
    TypeCombo->setAccessibleName(QStringLiteral("LED type"));
    // Three preset names get a readable caption and any other preset shows its name. The item data
    // is always the name, which findData and LedTypePreset look up.
    for (const LedType& type : LedTypePresets())
        TypeCombo->addItem(type.Name == QLatin1String("ws2812b") ? QStringLiteral("WS2812B, 5 V")
                           : type.Name == QLatin1String("55ma")  ? QStringLiteral("55 mA at full white")
                           : type.Name == QLatin1String("ws2811-12v")
                               ? QStringLiteral("12 V, one driver for three LEDs")
                               : type.Name,
                           type.Name);
    // Custom must stay last, because SetSetup and FiguresEdited find it as count() - 1.
    TypeCombo->addItem(QStringLiteral("Custom"), QStringLiteral("custom"));
    ledForm->addRow(QStringLiteral("&Type:"), TypeCombo);
    DescriptionLabel = new QLabel(ledBox);
    DescriptionLabel->setObjectName(QStringLiteral("DescriptionLabel"));
    DescriptionLabel->setWordWrap(true);
    RedSpin = Spin(ledBox, QStringLiteral("RedSpin"), QStringLiteral("Red at full"), PowerFile::MaxChannelMa,
                   2, QStringLiteral(" mA"));
    GreenSpin = Spin(ledBox, QStringLiteral("GreenSpin"), QStringLiteral("Green at full"),
                     PowerFile::MaxChannelMa, 2, QStringLiteral(" mA"));
    BlueSpin = Spin(ledBox, QStringLiteral("BlueSpin"), QStringLiteral("Blue at full"),
                    PowerFile::MaxChannelMa, 2, QStringLiteral(" mA"));
    IdleSpin = Spin(ledBox, QStringLiteral("IdleSpin"), QStringLiteral("Idle"), PowerFile::MaxChannelMa, 2,
                    QStringLiteral(" mA"));
    ledForm->addRow(QStringLiteral("&Red at full:"), RedSpin);
    ledForm->addRow(QStringLiteral("&Green at full:"), GreenSpin);
    ledForm->addRow(QStringLiteral("&Blue at full:"), BlueSpin);
    ledForm->addRow(QStringLiteral("&Idle (black):"), IdleSpin);
    LargestCheck = new QCheckBox(QStringLiteral("Draws as its &largest channel asks"), ledBox);
    LargestCheck->setObjectName(QStringLiteral("LargestCheck"));
    LargestCheck->setToolTip(QStringLiteral("One driver feeding several LEDs in series draws as much as its "
                                            "brightest channel asks, not the sum of the three"));
    ledLayout->addWidget(LargestCheck);
    ledLayout->addWidget(DescriptionLabel);
    layout->addWidget(ledBox);

    auto* supplyBox = new QGroupBox(QStringLiteral("Supply"), this);
    auto* supplyForm = new QFormLayout(supplyBox);
    AmpsSpin = Spin(supplyBox, QStringLiteral("AmpsSpin"), QStringLiteral("Supply current"),
                    PowerFile::MaxAmps, 2, QStringLiteral(" A"));
    // The special text replaces the minimum, 0, so a supply current of 0 reads "not known".
    AmpsSpin->setSpecialValueText(QStringLiteral("not known"));
    VoltsSpin = Spin(supplyBox, QStringLiteral("VoltsSpin"), QStringLiteral("Supply voltage"),
                     PowerFile::MaxVolts, 1, QStringLiteral(" V"));
    // The controller's draw is in mA, so its limit is MaxAmps * 1000, with no decimals.
    ControllerSpin =
        Spin(supplyBox, QStringLiteral("ControllerSpin"), QStringLiteral("Controller's own draw"),
             PowerFile::MaxAmps * 1000, 0, QStringLiteral(" mA"));
    supplyForm->addRow(QStringLiteral("&Current:"), AmpsSpin);
    supplyForm->addRow(QStringLiteral("&Voltage:"), VoltsSpin);
    supplyForm->addRow(QStringLiteral("C&ontroller draws:"), ControllerSpin);
    layout->addWidget(supplyBox);

    FullWhiteLabel = new QLabel(this);
    FullWhiteLabel->setObjectName(QStringLiteral("FullWhiteLabel"));
    FullWhiteLabel->setWordWrap(true);
    layout->addWidget(FullWhiteLabel);
    auto* note = new QLabel(QStringLiteral("Kept in the workspace beside _CONFIG_ (kelvorn-power.json); "
                                           "never written to the card."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Only the supply spins go straight to ShowFullWhite. The type figures go through
    // FiguresEdited, which may also switch the combo to Custom.
    connect(TypeCombo, &QComboBox::currentIndexChanged, this, &PowerDialog::TypeChosen);
    for (QDoubleSpinBox* spin : {RedSpin, GreenSpin, BlueSpin, IdleSpin})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &PowerDialog::FiguresEdited);
    connect(LargestCheck, &QCheckBox::toggled, this, &PowerDialog::FiguresEdited);
    for (QDoubleSpinBox* spin : {AmpsSpin, VoltsSpin, ControllerSpin})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &PowerDialog::ShowFullWhite);
    SetMinimumForWrappedTexts(*this, 340);
    resize(420, 480);
}

void PowerDialog::SetSetup(const PowerSetup& setup, int leds) {
    // At least one LED: a count of 0 or less is shown as 1.
    m_leds = std::max(1, leds);
    // While m_filling is set, TypeChosen and FiguresEdited return at once. The supply spins still
    // call ShowFullWhite, and its last run, at the end, sees all the figures.
    m_filling = true;
    const int preset = TypeCombo->findData(setup.Type.Name);
    const auto presetType = LedTypePreset(setup.Type.Name);
    // A preset's name with other figures is shown as Custom.
    const bool asPreset =
        preset >= 0 && presetType && presetType->RedMa == setup.Type.RedMa &&
        presetType->GreenMa == setup.Type.GreenMa && presetType->BlueMa == setup.Type.BlueMa &&
        presetType->IdleMa == setup.Type.IdleMa && presetType->LargestChannel == setup.Type.LargestChannel;
    // Setting the index while filling does not copy the preset's figures over the setup's own.
    TypeCombo->setCurrentIndex(asPreset ? preset : TypeCombo->count() - 1);
    RedSpin->setValue(setup.Type.RedMa);
    GreenSpin->setValue(setup.Type.GreenMa);
    BlueSpin->setValue(setup.Type.BlueMa);
    IdleSpin->setValue(setup.Type.IdleMa);
    LargestCheck->setChecked(setup.Type.LargestChannel);
    AmpsSpin->setValue(setup.Supply.Amps);
    VoltsSpin->setValue(setup.Supply.Volts);
    ControllerSpin->setValue(setup.Supply.ControllerMa);
    m_filling = false;
    // Set here because TypeChosen, which sets it otherwise, was held off by m_filling.
    DescriptionLabel->setText(asPreset ? presetType->Description : QStringLiteral("Figures of your own."));
    ShowFullWhite();
}

PowerSetup PowerDialog::Setup() const {
    PowerSetup setup;
    const QString name = TypeCombo->currentData().toString();
    // Starts from the preset of the chosen item, keeping its name and description, or from a
    // "custom" type with zero figures when LedTypePreset finds none. The figures are then always
    // taken from the widgets, so hand edits win over the preset.
    setup.Type =
        LedTypePreset(name).value_or(LedType{QStringLiteral("custom"), QString(), 0, 0, 0, 0, false});
    setup.Type.RedMa = RedSpin->value();
    setup.Type.GreenMa = GreenSpin->value();
    setup.Type.BlueMa = BlueSpin->value();
    setup.Type.IdleMa = IdleSpin->value();
    setup.Type.LargestChannel = LargestCheck->isChecked();
    setup.Supply.Amps = AmpsSpin->value();
    setup.Supply.Volts = VoltsSpin->value();
    setup.Supply.ControllerMa = ControllerSpin->value();
    return setup;
}

void PowerDialog::TypeChosen(int index) {
    // Ignores the index changes that SetSetup and FiguresEdited make themselves.
    if (m_filling)
        return;
    const auto preset = LedTypePreset(TypeCombo->itemData(index).toString());
    if (preset) {
        // Held while copying, so that each setValue does not run FiguresEdited, which would switch
        // the combo straight back to Custom.
        m_filling = true;
        RedSpin->setValue(preset->RedMa);
        GreenSpin->setValue(preset->GreenMa);
        BlueSpin->setValue(preset->BlueMa);
        IdleSpin->setValue(preset->IdleMa);
        LargestCheck->setChecked(preset->LargestChannel);
        m_filling = false;
    }
    // For Custom, which has no preset, the figures stay as they were and only the text changes.
    DescriptionLabel->setText(preset ? preset->Description : QStringLiteral("Figures of your own."));
    ShowFullWhite();
}

void PowerDialog::FiguresEdited() {
    if (m_filling)
        return;
    // Figures edited by hand are a type of one's own.
    const int custom = TypeCombo->count() - 1;
    // The combo moves only when it is not already on Custom, and does so under m_filling so that
    // TypeChosen does not run.
    if (TypeCombo->currentIndex() != custom) {
        m_filling = true;
        TypeCombo->setCurrentIndex(custom);
        m_filling = false;
        DescriptionLabel->setText(QStringLiteral("Figures of your own."));
    }
    ShowFullWhite();
}

void PowerDialog::ShowFullWhite() {
    const PowerSetup setup = Setup();
    // One frame of m_leds cells, each filled with the same cell value, is measured by
    // FrameCurrentMa with the table LedCurrentTable builds for the dialog's type.
    FrameStore white(m_leds, 1);
    white.FillFrames(0, 0, FrameStore::Cell(FrameStore::SetBit | 0xFFF));
    const double ma = FrameCurrentMa(white, 0, LedCurrentTable(setup.Type, 100));
    // The mA figure is shown in A with two decimals: 3600 mA reads "3.60 A".
    QString text = QStringLiteral("At full white the %1 LEDs draw %2 A")
                       .arg(m_leds)
                       .arg(QString::number(ma / 1000.0, 'f', 2));
    if (setup.Supply.Known()) {
        const double budget = setup.Supply.LedBudgetMa();
        // A frame drawing no more than the budget fits. Otherwise the budget is shown clamped at
        // 0, so a negative budget reads "0.00 A" instead of a negative figure.
        text += ma <= budget
                    ? QStringLiteral("; the supply gives enough.")
                    : QStringLiteral("; the supply leaves %1 A for them, so bright frames need a lower "
                                     "brightness (the card check and the entry list say which).")
                          .arg(QString::number(std::max(0.0, budget) / 1000.0, 'f', 2));
    } else {
        text += QStringLiteral(". Give the supply's current to have frames checked against it.");
    }
    FullWhiteLabel->setText(text);
    // The texts above wrap: the window is never made so small that it cuts them.
    SetMinimumForWrappedTexts(*this, 340);
}
