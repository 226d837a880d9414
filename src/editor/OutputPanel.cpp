/*
 * Builds the output panel as a vertical layout: a first row with the collapse arrow, the caption
 * and the output choice, then a Details widget holding the value labels and the recording row, so
 * hiding Details hides all of them at once. Choosing a record protocol resets the port and the
 * universe range to that protocol's own. SetOpen keeps the arrow's direction, the button's checked
 * state and the visibility of Details in step.
 */
#include "editor/OutputPanel.h"

#include "editor/EditorIcons.h"
#include "output/NetProtocols.h"
#include "output/Tpm2Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A label that shows a value or nothing: without text it takes no room, so a line of the panel appears
// only while it has something to say. It wraps at the panel's width.
class ValueLabel : public QLabel {
public:
    // Wrapping lets a long value break over lines instead of widening the panel; heightForWidth
    // below then reports the wrapped height.
    explicit ValueLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }
    // Empty text reports a zero size, so the layout gives the line no room.
    QSize sizeHint() const override { return text().isEmpty() ? QSize(0, 0) : QLabel::sizeHint(); }
    QSize minimumSizeHint() const override {
        return text().isEmpty() ? QSize(0, 0) : QLabel::minimumSizeHint();
    }
    int heightForWidth(int width) const override {
        return text().isEmpty() ? 0 : QLabel::heightForWidth(width);
    }
};

// Record's picture: the theme's, else a red dot (the only red dot of the window).
QIcon RecordIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
    return EditorIcon(QStringLiteral("media-record"), QIcon(pixmap));
}

} // namespace

OutputPanel::OutputPanel(QWidget* parent) : QFrame(parent) {
    // One row for the output and one for recording; the figures, the warning and the counts each have a
    // line of their own across the window and wrap when it is narrow, so none is cut.
    setObjectName(QStringLiteral("PanelOutput"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(2);

    // Parented to the panel rather than Details, so it stays visible when the panel is closed.
    CollapseButton = new QToolButton(this);
    CollapseButton->setObjectName(QStringLiteral("CollapseButton"));
    CollapseButton->setAutoRaise(true);
    CollapseButton->setCheckable(true);
    // Checked matches m_open starting true; SetOpen acts only on a change, so the two must agree
    // from the start.
    CollapseButton->setChecked(true);
    CollapseButton->setArrowType(Qt::DownArrow);
    CollapseButton->setAccessibleName(QStringLiteral("Output details"));
    CollapseButton->setToolTip(QStringLiteral("Show or hide the line's figures and recording"));
    auto* outputCaption = new QLabel(QStringLiteral("Output"), this);
    OutputCombo = new QComboBox(this);
    OutputCombo->setObjectName(QStringLiteral("OutputCombo"));
    OutputCombo->setAccessibleName(QStringLiteral("Output"));
    OutputCombo->setToolTip(
        QStringLiteral("Where Send Range, Send All and Send OFF go: the serial port of the main "
                       "window or a network target (Network targets... in the main window)"));
    OutputCombo->setMinimumWidth(150);
    outputCaption->setBuddy(OutputCombo);
    auto* outputRow = new QHBoxLayout;
    outputRow->setSpacing(8);
    outputRow->addWidget(CollapseButton);
    outputRow->addWidget(outputCaption);
    // Stretch 1 gives the combo all the width the arrow and caption leave.
    outputRow->addWidget(OutputCombo, 1);
    layout->addLayout(outputRow);

    Details = new QWidget(this);
    Details->setObjectName(QStringLiteral("OutputDetails"));
    auto* details = new QVBoxLayout(Details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(2);
    // A value label has no fixed accessible name: a screen reader reads its text, the value, and its
    // description says what it is.
    auto valueLabel = [this](const QString& name, const QString& what) {
        // Parented to Details, so each value line hides with it.
        auto* label = new ValueLabel(Details);
        label->setObjectName(name);
        label->setAccessibleDescription(what);
        return label;
    };
    LineLabel = valueLabel(QStringLiteral("LineLabel"), QStringLiteral("Line"));
    RateWarningLabel = valueLabel(QStringLiteral("RateWarningLabel"), QStringLiteral("Frame rate warning"));
    RateWarningLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    AchievedLabel = valueLabel(QStringLiteral("AchievedLabel"), QStringLiteral("Achieved rate"));
    details->addWidget(LineLabel);
    details->addWidget(RateWarningLabel);
    details->addWidget(AchievedLabel);

    RecordButton = new QPushButton(RecordIcon(), QStringLiteral("Record"), Details);
    RecordButton->setObjectName(QStringLiteral("RecordButton"));
    RecordButton->setAccessibleName(QStringLiteral("Record"));
    RecordButton->setCheckable(true);
    RecordButton->setToolTip(
        QStringLiteral("Append the frames another program sends over TPM2.net (or plain TPM2 "
                       "over UDP), E1.31, Art-Net or DDP to this animation, at its frame rate"));
    RecordProtocolCombo = new QComboBox(Details);
    RecordProtocolCombo->setObjectName(QStringLiteral("RecordProtocolCombo"));
    RecordProtocolCombo->setAccessibleName(QStringLiteral("Record protocol"));
    for (const NetProtocol protocol :
         {NetProtocol::Tpm2Net, NetProtocol::E131, NetProtocol::ArtNet, NetProtocol::Ddp})
        RecordProtocolCombo->addItem(ProtocolName(protocol), int(protocol));
    RecordProtocolCombo->setToolTip(QStringLiteral("The protocol the other program sends"));
    RecordPortSpin = new QSpinBox(Details);
    RecordPortSpin->setObjectName(QStringLiteral("RecordPortSpin"));
    RecordPortSpin->setAccessibleName(QStringLiteral("Record port"));
    RecordPortSpin->setRange(1, 65535);
    // protocolChosen below overwrites this straight away with the first item's default port.
    RecordPortSpin->setValue(Tpm2NetPort);
    RecordPortSpin->setPrefix(QStringLiteral("UDP port "));
    RecordUniverseSpin = new QSpinBox(Details);
    RecordUniverseSpin->setObjectName(QStringLiteral("RecordUniverseSpin"));
    RecordUniverseSpin->setAccessibleName(QStringLiteral("Record universe"));
    RecordUniverseSpin->setPrefix(QStringLiteral("universe "));
    RecordUniverseSpin->setToolTip(
        QStringLiteral("The first universe of the frame (E1.31 and Art-Net; 170 LEDs per universe)"));
    RecordLoopbackCheck = new QCheckBox(QStringLiteral("This computer only"), Details);
    RecordLoopbackCheck->setObjectName(QStringLiteral("RecordLoopbackCheck"));
    RecordLoopbackCheck->setAccessibleName(QStringLiteral("This computer only"));
    RecordLoopbackCheck->setToolTip(
        QStringLiteral("Listen on the loopback interface only, so other machines cannot send"));
    RecordLoopbackCheck->setChecked(true); // other machines only by the user's choice
    // Each protocol's own port and first universe.
    auto protocolChosen = [this] {
        const auto protocol = NetProtocol(RecordProtocolCombo->currentData().toInt());
        const bool dmx = protocol == NetProtocol::E131 || protocol == NetProtocol::ArtNet;
        RecordPortSpin->setValue(DefaultPort(protocol));
        RecordUniverseSpin->setRange(protocol == NetProtocol::E131 ? 1 : 0,
                                     protocol == NetProtocol::E131 ? E131UniverseMax : ArtNetUniverseMax);
        RecordUniverseSpin->setValue(protocol == NetProtocol::E131 ? 1 : 0);
        RecordUniverseSpin->setVisible(dmx);
    };
    connect(RecordProtocolCombo, &QComboBox::currentIndexChanged, this, protocolChosen);
    // The first item became current while the items were added, before this connection existed, so
    // no signal reached protocolChosen for it; this call sets its port, range and visibility.
    protocolChosen();
    RecordedLabel = valueLabel(QStringLiteral("RecordedLabel"), QStringLiteral("Recorded frames"));
    auto* recordRow = new QHBoxLayout;
    recordRow->setSpacing(8);
    recordRow->addWidget(RecordButton);
    recordRow->addWidget(RecordProtocolCombo);
    recordRow->addWidget(RecordPortSpin);
    recordRow->addWidget(RecordUniverseSpin);
    recordRow->addWidget(RecordLoopbackCheck);
    // The stretch keeps the record controls together at the left.
    recordRow->addStretch(1);
    details->addLayout(recordRow);
    details->addWidget(RecordedLabel);
    layout->addWidget(Details);

    // Clicking the arrow toggles it, and that is what calls SetOpen.
    connect(CollapseButton, &QToolButton::toggled, this, &OutputPanel::SetOpen);
}

void OutputPanel::SetOpen(bool open) {
    // Ends a loop: setChecked below emits toggled when the state changes, which calls SetOpen
    // again; m_open is already set by then, so that call returns here.
    if (open == m_open)
        return;
    m_open = open;
    CollapseButton->setChecked(open);
    CollapseButton->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    // Hiding Details takes every row but the first out of the layout.
    Details->setVisible(open);
    emit openChanged(open);
}
