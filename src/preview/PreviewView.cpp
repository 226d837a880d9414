#include "preview/PreviewView.h"

#include "dialogs/ThemeIcon.h"
#include "model/FrameNumbers.h"
#include "model/TimeText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// ---- View -------------------------------------------------------------------------------------------

TPreviewView::TPreviewView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PreviewView"));
    setAccessibleName(QStringLiteral("Strip preview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 40);
}

void TPreviewView::SetFrame(const TLedFrame& frame, int leds) {
    m_frame = frame;
    m_leds = leds;
    m_dirty = true;
    update();
}

void TPreviewView::SetLayout(const TStripLayout& layout) {
    m_renderer.SetLayout(layout);
    m_dirty = true;
    update();
}

void TPreviewView::SetLedColors(bool ledColors) {
    m_renderer.SetLedColors(ledColors);
    m_dirty = true;
    update();
}

const QImage& TPreviewView::Image() {
    const QSize size = this->size();
    if (m_dirty || m_image.size() != size) {
        m_renderer.Render(m_frame, m_leds, size, m_image);
        m_dirty = false;
    }
    return m_image;
}

void TPreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Image());
}

// ---- Card playback ----------------------------------------------------------------------------------

TCardPlayback::TCardPlayback(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TCardPlayback::Due);
}

void TCardPlayback::SetEntries(std::vector<TCardEntry> entries, FrameSource source) {
    Pause();
    m_source = std::move(source);
    m_player.SetEntries(std::move(entries));
    emit stepChanged();
}

void TCardPlayback::Play() {
    if (m_player.Current().What == TCardStep::TKind::Finished) {
        // At the end of a stopping list (or with nothing loaded) playing starts the list again.
        m_player.Start();
        emit stepChanged();
        if (m_player.Current().What == TCardStep::TKind::Finished)
            return;
    }
    if (m_playing)
        return;
    m_playing = true;
    m_clock.start();
    m_nextDueMs = m_player.Current().DurationMs / m_speed;
    Schedule();
    emit playingChanged(true);
}

void TCardPlayback::Pause() {
    m_timer.stop();
    if (!m_playing)
        return;
    m_playing = false;
    emit playingChanged(false);
}

void TCardPlayback::Schedule() {
    m_timer.start(int(std::max(0.0, std::ceil(m_nextDueMs - double(m_clock.elapsed())))));
}

void TCardPlayback::Due() {
    if (!m_playing)
        return;
    // Frames whose time has passed already (a busy event loop) are passed over, so the card keeps
    // the wall clock; the last one due is shown.
    const double now = double(m_clock.elapsed());
    TCardStep step = m_player.Tick();
    while (step.What == TCardStep::TKind::Show && m_nextDueMs + step.DurationMs / m_speed <= now) {
        m_nextDueMs += step.DurationMs / m_speed;
        step = m_player.Tick();
    }
    if (step.What == TCardStep::TKind::Finished) {
        // The stopping entry's last frame stays shown.
        m_player.StepBack();
        Pause();
        emit stepChanged();
        return;
    }
    emit stepChanged();
    m_nextDueMs += step.DurationMs / m_speed;
    Schedule();
}

void TCardPlayback::StepForward() {
    Pause();
    if (m_player.Tick().What == TCardStep::TKind::Finished)
        m_player.StepBack();
    emit stepChanged();
}

void TCardPlayback::StepBack() {
    Pause();
    m_player.StepBack();
    emit stepChanged();
}

void TCardPlayback::JumpTo(int entry) {
    if (!m_player.JumpTo(entry))
        return;
    if (m_playing) {
        m_clock.start();
        m_nextDueMs = m_player.Current().DurationMs / m_speed;
        Schedule();
    }
    emit stepChanged();
}

void TCardPlayback::SetSpeed(double speed) {
    speed = std::clamp(speed, 0.25, 4.0);
    if (speed == m_speed)
        return;
    if (m_playing) {
        // The time left of the current frame scales with the change.
        const double now = double(m_clock.elapsed());
        m_nextDueMs = now + (m_nextDueMs - now) * m_speed / speed;
        Schedule();
    }
    m_speed = speed;
}

namespace {

// Frames of entry `e` on the time line.
int TimelineFrames(const TCardEntry& e) {
    return e.Frames * std::max(1, e.Loops);
}

} // namespace

int TCardPlayback::TimelineLength() const {
    int length = 0;
    for (const TCardEntry& e : m_player.Entries())
        if (TCardPlayer::Playable(e))
            length += TimelineFrames(e);
    return length;
}

int TCardPlayback::TimelinePosition() const {
    const TCardStep step = m_player.Current();
    if (step.What == TCardStep::TKind::Finished)
        return 0;
    int position = 0;
    const auto& entries = m_player.Entries();
    for (int i = 0; i < step.Entry; ++i)
        if (TCardPlayer::Playable(entries[std::size_t(i)]))
            position += TimelineFrames(entries[std::size_t(i)]);
    const TCardEntry& e = entries[std::size_t(step.Entry)];
    const int pass = e.Loops > 0 ? std::min(step.Pass, e.Loops) : 1;
    return position + (pass - 1) * e.Frames + step.Frame;
}

void TCardPlayback::SeekTimeline(int position) {
    const auto& entries = m_player.Entries();
    for (int i = 0; i < int(entries.size()); ++i) {
        const TCardEntry& e = entries[std::size_t(i)];
        if (!TCardPlayer::Playable(e))
            continue;
        if (position < TimelineFrames(e)) {
            m_player.Seek(i, position % e.Frames, position / e.Frames + 1);
            if (m_playing) {
                m_clock.start();
                m_nextDueMs = m_player.Current().DurationMs / m_speed;
                Schedule();
            }
            emit stepChanged();
            return;
        }
        position -= TimelineFrames(e);
    }
}

qint64 TCardPlayback::TimelineMs(int position) const {
    double ms = 0;
    for (const TCardEntry& e : m_player.Entries()) {
        if (!TCardPlayer::Playable(e))
            continue;
        const int frames = std::min(position, TimelineFrames(e));
        ms += frames * 1000.0 / std::max(1, e.FramesPerSec);
        position -= frames;
        if (position <= 0)
            break;
    }
    return std::llround(ms);
}

TLedFrame TCardPlayback::CurrentFrame() const {
    const TCardStep step = m_player.Current();
    const TFrameStore* store =
        step.What == TCardStep::TKind::Show && m_source ? m_source(step.Entry) : nullptr;
    return store ? LedFrameOf(*store, step.Frame, step.Brightness) : TLedFrame{};
}

QString TCardPlayback::StatusText() const {
    const TCardStep step = m_player.Current();
    if (step.What == TCardStep::TKind::Finished)
        return m_player.Entries().empty() ? QStringLiteral("Card: no entries")
                                          : QStringLiteral("Card: no enabled entry with frames plays");
    const TCardEntry& e = m_player.Entries()[std::size_t(step.Entry)];
    const QString passes = e.Loops > 0 ? QStringLiteral("pass %1 of %2").arg(step.Pass).arg(e.Loops)
                                       : QStringLiteral("pass %1 (endless)").arg(step.Pass);
    return QStringLiteral("Card: %1 \u2014 %2 \u2014 frame %3 of %4")
        .arg(e.Name, passes)
        .arg(FrameNumberText(step.Frame))
        .arg(e.Frames);
}

// ---- Transport ---------------------------------------------------------------------------------------

namespace {

const double Speeds[] = {0.25, 0.5, 1, 2, 4};

QToolButton* Tool(QWidget* parent, const char* name, const char* icon, const QString& text) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(ThemeIcon(QLatin1String(icon)));
    button->setToolTip(text);
    button->setAccessibleName(text);
    return button;
}

} // namespace

TCardTransport::TCardTransport(TCardPlayback& playback, QWidget* parent)
    : QWidget(parent), m_playback(playback) {
    setObjectName(QStringLiteral("CardTransport"));
    ButStepBack = Tool(this, "ButStepBack", "media-seek-backward", QStringLiteral("One frame back"));
    ButPlay = Tool(this, "ButPlay", "media-playback-start", QStringLiteral("Play"));
    ButStepForward = Tool(this, "ButStepForward", "media-seek-forward", QStringLiteral("One frame forward"));
    cbEntry = new QComboBox(this);
    cbEntry->setObjectName(QStringLiteral("cbEntry"));
    cbEntry->setAccessibleName(QStringLiteral("Jump to entry"));
    cbEntry->setToolTip(QStringLiteral("Jump to the first frame of an entry"));
    Timeline = new QSlider(Qt::Horizontal, this);
    Timeline->setObjectName(QStringLiteral("Timeline"));
    Timeline->setAccessibleName(QStringLiteral("Time line"));
    LabTime = new QLabel(this);
    LabTime->setObjectName(QStringLiteral("LabTime"));
    cbSpeed = new QComboBox(this);
    cbSpeed->setObjectName(QStringLiteral("cbSpeed"));
    cbSpeed->setAccessibleName(QStringLiteral("Speed"));
    for (const double speed : Speeds)
        cbSpeed->addItem(QStringLiteral("%1\u00d7").arg(speed), speed);
    cbSpeed->setCurrentIndex(2);
    LabAutostart = new QLabel(this);
    LabAutostart->setObjectName(QStringLiteral("LabAutostart"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButStepBack);
    buttons->addWidget(ButPlay);
    buttons->addWidget(ButStepForward);
    buttons->addWidget(cbEntry, 1);
    buttons->addWidget(new QLabel(QStringLiteral("Speed"), this));
    buttons->addWidget(cbSpeed);
    grid->addLayout(buttons, 0, 0);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(Timeline, 1);
    timeRow->addWidget(LabTime);
    grid->addLayout(timeRow, 1, 0);
    grid->addWidget(LabAutostart, 2, 0);

    connect(ButPlay, &QToolButton::clicked, this, [this] {
        if (m_playback.IsPlaying())
            m_playback.Pause();
        else
            m_playback.Play();
    });
    connect(ButStepBack, &QToolButton::clicked, this, [this] { m_playback.StepBack(); });
    connect(ButStepForward, &QToolButton::clicked, this, [this] { m_playback.StepForward(); });
    connect(cbEntry, &QComboBox::activated, this,
            [this](int index) { m_playback.JumpTo(cbEntry->itemData(index).toInt()); });
    connect(Timeline, &QSlider::valueChanged, this, [this](int value) {
        if (!m_refreshing)
            m_playback.SeekTimeline(value);
    });
    connect(cbSpeed, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_playback.SetSpeed(cbSpeed->itemData(index).toDouble()); });
    connect(&m_playback, &TCardPlayback::stepChanged, this, &TCardTransport::Refresh);
    connect(&m_playback, &TCardPlayback::playingChanged, this, &TCardTransport::Refresh);
}

void TCardTransport::Reload(bool autostart) {
    m_refreshing = true;
    cbEntry->clear();
    const auto& entries = m_playback.Player().Entries();
    for (int i = 0; i < int(entries.size()); ++i)
        if (TCardPlayer::Playable(entries[std::size_t(i)]))
            cbEntry->addItem(entries[std::size_t(i)].Name, i);
    Timeline->setRange(0, std::max(0, m_playback.TimelineLength() - 1));
    m_refreshing = false;
    LabAutostart->setText(
        autostart ? QStringLiteral("Autostart on: the player starts this play list when switched on")
                  : QStringLiteral("Autostart off: the player waits to be started"));
    Refresh();
}

void TCardTransport::Refresh() {
    m_refreshing = true;
    const bool playing = m_playback.IsPlaying();
    ButPlay->setIcon(
        ThemeIcon(playing ? QStringLiteral("media-playback-pause") : QStringLiteral("media-playback-start")));
    ButPlay->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    ButPlay->setAccessibleName(ButPlay->toolTip());
    Timeline->setValue(m_playback.TimelinePosition());
    LabTime->setText(
        QStringLiteral("%1 / %2").arg(DurationText(m_playback.TimelineMs(Timeline->value())),
                                      DurationText(m_playback.TimelineMs(m_playback.TimelineLength()))));
    LabTime->setAccessibleName(QStringLiteral("Time: ") + LabTime->text());
    const int entry = m_playback.Player().Current().Entry;
    const int index = cbEntry->findData(entry);
    if (index >= 0)
        cbEntry->setCurrentIndex(index);
    m_refreshing = false;
}

// ---- Window -----------------------------------------------------------------------------------------

TPreviewWindow::TPreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Strip preview"));
    resize(560, 330);
    View = new TPreviewView(this);

    cbLayout = new QComboBox(this);
    cbLayout->setObjectName(QStringLiteral("cbLayout"));
    cbLayout->setAccessibleName(QStringLiteral("Layout"));
    cbLayout->addItems({QStringLiteral("Row"), QStringLiteral("Column"), QStringLiteral("Matrix")});
    edWidth = new QSpinBox(this);
    edWidth->setObjectName(QStringLiteral("edWidth"));
    edWidth->setAccessibleName(QStringLiteral("Matrix width"));
    edWidth->setRange(1, 256);
    edWidth->setValue(16);
    edHeight = new QSpinBox(this);
    edHeight->setObjectName(QStringLiteral("edHeight"));
    edHeight->setAccessibleName(QStringLiteral("Matrix height"));
    edHeight->setRange(1, 256);
    edHeight->setValue(16);
    cbStart = new QComboBox(this);
    cbStart->setObjectName(QStringLiteral("cbStart"));
    cbStart->setAccessibleName(QStringLiteral("LED 0 corner"));
    cbStart->addItems({QStringLiteral("LED 0 top left"), QStringLiteral("LED 0 top right"),
                       QStringLiteral("LED 0 bottom left"), QStringLiteral("LED 0 bottom right")});
    cbDirection = new QComboBox(this);
    cbDirection->setObjectName(QStringLiteral("cbDirection"));
    cbDirection->setAccessibleName(QStringLiteral("Direction"));
    cbDirection->addItems({QStringLiteral("Along rows"), QStringLiteral("Along columns")});
    chkSerpentine = new QCheckBox(QStringLiteral("Serpentine"), this);
    chkSerpentine->setObjectName(QStringLiteral("chkSerpentine"));
    chkSerpentine->setToolTip(QStringLiteral("Every second line runs back, as a strip folded into a panel"));
    chkSerpentine->setChecked(true);
    chkLedColors = new QCheckBox(QStringLiteral("LED colors"), this);
    chkLedColors->setObjectName(QStringLiteral("chkLedColors"));
    chkLedColors->setToolTip(QStringLiteral("Colors as the strip shows them (level 1 visibly lit); "
                                            "off: the grid's flat colors"));
    chkLedColors->setChecked(true);
    chkLineLimit = new QCheckBox(QStringLiteral("As on the serial line"), this);
    chkLineLimit->setObjectName(QStringLiteral("chkLineLimit"));
    chkLineLimit->setToolTip(
        QStringLiteral("Live output into this window takes each frame's time at 115200 baud "
                       "and skips frames as the strip would"));
    LabStatus = new QLabel(this);
    LabStatus->setObjectName(QStringLiteral("LabStatus"));
    ButExportGif = new QPushButton(QStringLiteral("Export GIF..."), this);
    ButExportGif->setObjectName(QStringLiteral("ButExportGif"));
    ButExportGif->setToolTip(QStringLiteral("The animation shown (or the card) as an animated GIF"));
    ButExportSheet = new QPushButton(QStringLiteral("Export PNG sheet..."), this);
    ButExportSheet->setObjectName(QStringLiteral("ButExportSheet"));
    ButExportSheet->setToolTip(
        QStringLiteral("Every frame of the animation shown (or the card) in one picture"));
    ExportProgress = new QProgressBar(this);
    ExportProgress->setObjectName(QStringLiteral("ExportProgress"));
    ExportProgress->setAccessibleName(QStringLiteral("Export progress"));
    ExportProgress->hide();
    ButCancelExport = new QPushButton(QStringLiteral("Cancel export"), this);
    ButCancelExport->setObjectName(QStringLiteral("ButCancelExport"));
    ButCancelExport->setToolTip(QStringLiteral("Stop the export; the file is not written"));
    ButCancelExport->hide();
    LabExport = new QLabel(this);
    LabExport->setObjectName(QStringLiteral("LabExport"));
    LabExport->setWordWrap(true);
    LabExport->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabExport->hide();
    CardArea = new QWidget(this);
    CardArea->setObjectName(QStringLiteral("CardArea"));
    auto* cardLayout = new QVBoxLayout(CardArea);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    CardArea->hide();

    auto* layoutRow = new QHBoxLayout;
    layoutRow->addWidget(cbLayout);
    layoutRow->addWidget(edWidth);
    layoutRow->addWidget(new QLabel(QStringLiteral("\u00d7"), this));
    layoutRow->addWidget(edHeight);
    layoutRow->addWidget(cbStart);
    layoutRow->addWidget(cbDirection);
    layoutRow->addWidget(chkSerpentine);
    layoutRow->addStretch(1);
    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(chkLedColors);
    optionRow->addWidget(chkLineLimit);
    optionRow->addStretch(1);
    optionRow->addWidget(ButExportGif);
    optionRow->addWidget(ButExportSheet);
    optionRow->addWidget(ExportProgress, 1);
    optionRow->addWidget(ButCancelExport);
    auto* main = new QVBoxLayout(this);
    main->addWidget(View, 1);
    main->addWidget(LabStatus);
    main->addWidget(CardArea);
    main->addLayout(layoutRow);
    main->addLayout(optionRow);
    main->addWidget(LabExport);

    for (QComboBox* combo : {cbLayout, cbStart, cbDirection})
        connect(combo, &QComboBox::currentIndexChanged, this, &TPreviewWindow::LayoutControlsChanged);
    for (QSpinBox* spin : {edWidth, edHeight})
        connect(spin, &QSpinBox::valueChanged, this, &TPreviewWindow::LayoutControlsChanged);
    connect(chkSerpentine, &QCheckBox::toggled, this, &TPreviewWindow::LayoutControlsChanged);
    connect(chkLedColors, &QCheckBox::toggled, this, [this](bool on) {
        View->SetLedColors(on);
        if (!m_setting)
            emit lookChanged();
    });
    connect(chkLineLimit, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_setting)
            emit lineLimitChanged(on);
    });
    connect(ButExportGif, &QPushButton::clicked, this, [this] { emit exportRequested(true); });
    connect(ButExportSheet, &QPushButton::clicked, this, [this] { emit exportRequested(false); });
    connect(ButCancelExport, &QPushButton::clicked, this, &TPreviewWindow::exportCancelRequested);
    LayoutControlsChanged();
}

TStripLayout TPreviewWindow::Layout() const {
    TStripLayout layout;
    layout.Kind = static_cast<TStripLayout::TKind>(cbLayout->currentIndex());
    layout.Width = edWidth->value();
    layout.Height = edHeight->value();
    layout.Start = static_cast<TStripLayout::TCorner>(cbStart->currentIndex());
    layout.Direction = static_cast<TStripLayout::TDirection>(cbDirection->currentIndex());
    layout.Serpentine = chkSerpentine->isChecked();
    return layout;
}

void TPreviewWindow::SetLayout(const TStripLayout& layout) {
    m_setting = true;
    cbLayout->setCurrentIndex(static_cast<int>(layout.Kind));
    edWidth->setValue(layout.Width);
    edHeight->setValue(layout.Height);
    cbStart->setCurrentIndex(static_cast<int>(layout.Start));
    cbDirection->setCurrentIndex(static_cast<int>(layout.Direction));
    chkSerpentine->setChecked(layout.Serpentine);
    m_setting = false;
    LayoutControlsChanged();
}

bool TPreviewWindow::LedColors() const {
    return chkLedColors->isChecked();
}

void TPreviewWindow::SetLedColors(bool ledColors) {
    m_setting = true;
    chkLedColors->setChecked(ledColors);
    View->SetLedColors(ledColors);
    m_setting = false;
}

bool TPreviewWindow::LineLimit() const {
    return chkLineLimit->isChecked();
}

void TPreviewWindow::SetLineLimit(bool limited) {
    m_setting = true;
    chkLineLimit->setChecked(limited);
    m_setting = false;
}

void TPreviewWindow::LayoutControlsChanged() {
    const bool matrix = cbLayout->currentIndex() == static_cast<int>(TStripLayout::TKind::Matrix);
    for (QWidget* w : std::initializer_list<QWidget*>{edWidth, edHeight, cbDirection, chkSerpentine})
        w->setEnabled(matrix);
    View->SetLayout(Layout());
    if (!m_setting)
        emit lookChanged();
}

void TPreviewWindow::ShowFrame(const TLedFrame& frame, int leds, const QString& status) {
    View->SetFrame(frame, leds);
    if (LabStatus->text() != status)
        LabStatus->setText(status);
}

TPreviewLook TPreviewWindow::Look() const {
    TPreviewLook look;
    look.Layout = Layout();
    look.LedColors = LedColors();
    return look;
}

void TPreviewWindow::SetExporting(bool exporting) {
    ButExportGif->setVisible(!exporting);
    ButExportSheet->setVisible(!exporting);
    ExportProgress->setVisible(exporting);
    ButCancelExport->setVisible(exporting);
    if (exporting) {
        LabExport->hide();
        SetExportProgress(0, 0);
    }
}

void TPreviewWindow::ShowExportOutcome(const QString& text) {
    LabExport->setText(text);
    LabExport->show();
}

void TPreviewWindow::SetExportProgress(qint64 done, qint64 total) {
    // The bar counts in permille, so any number of frames fits its int range.
    ExportProgress->setRange(0, 1000);
    ExportProgress->setValue(total > 0 ? int(done * 1000 / total) : 0);
    ExportProgress->setFormat(
        total > 0 ? QStringLiteral("Exporting frame %1 of %2").arg(std::min(done + 1, total)).arg(total)
                  : QStringLiteral("Exporting..."));
}
