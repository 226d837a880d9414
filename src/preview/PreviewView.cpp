/*
 * Holds the preview window's widgets and the card playback they drive. PreviewView renders the
 * current frame lazily into a cached image when it paints. CardPlayback steps a CardPlayer with a
 * single-shot precise timer measured against one elapsed clock. Each due time is added to
 * m_nextDueMs rather than restarted, so timer lateness does not accumulate, and the timeline
 * methods flatten playable entries and their passes into one frame count. CardTransport turns
 * button, combo and slider input into playback calls and redraws itself on stepChanged and
 * playingChanged. PreviewWindow lays out the view with layout, colour, line-limit, current and
 * export controls, and forwards user changes as signals.
 */
#include "preview/PreviewView.h"

#include "dialogs/ThemeIcon.h"
#include "layout/LayoutText.h"
#include "model/FrameNumbers.h"
#include "model/TimeText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PreviewView"));
    setAccessibleName(QStringLiteral("Strip preview"));
    // paintEvent draws an image exactly the widget's size, covering every pixel, so Qt need not
    // erase the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 40);
}

void PreviewView::SetFrame(const LedFrame& frame, int leds) {
    m_frame = frame;
    m_leds = leds;
    // Rendering waits for the next paint through Image(), so several frames arriving between
    // paints cost a single render.
    m_dirty = true;
    update();
}

void PreviewView::SetLayout(const LedLayout& layout) {
    m_renderer.SetLayout(layout);
    m_dirty = true;
    update();
}

void PreviewView::SetLedColors(bool ledColors) {
    m_renderer.SetLedColors(ledColors);
    m_dirty = true;
    update();
}

const QImage& PreviewView::Image() {
    const QSize size = this->size();
    // Re-renders only when something changed or the widget was resized; otherwise the cached image
    // is returned as it is.
    if (m_dirty || m_image.size() != size) {
        m_renderer.Render(m_frame, m_leds, size, m_image);
        m_dirty = false;
    }
    return m_image;
}

void PreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Image());
}

// ---- Card playback ----------------------------------------------------------------------------------

CardPlayback::CardPlayback(QObject* parent) : QObject(parent) {
    // Each Due computes and starts the next interval itself, so the timer must not repeat. The
    // precise type keeps millisecond frame times.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CardPlayback::Due);
}

void CardPlayback::SetEntries(std::vector<CardEntry> entries, FrameSource source) {
    // Stops the timer before the entries change, so no tick runs against the old list.
    Pause();
    m_source = std::move(source);
    m_player.SetEntries(std::move(entries));
    emit stepChanged();
}

void CardPlayback::Play() {
    if (m_player.Current().What == CardPlayerStep::Category::Finished) {
        // At the end of a stopping list (or with nothing loaded) playing starts the list again.
        m_player.Start();
        emit stepChanged();
        // Still finished after Start means no entry can play, so playback stays paused.
        if (m_player.Current().What == CardPlayerStep::Category::Finished)
            return;
    }
    // Already running with frames left: nothing to restart.
    if (m_playing)
        return;
    m_playing = true;
    m_clock.start();
    // Due times are measured from this fresh clock. The current frame lasts its duration over the
    // speed, for example 40 ms at 2x gives 20 ms.
    m_nextDueMs = m_player.Current().DurationMs / m_speed;
    Schedule();
    emit playingChanged(true);
}

void CardPlayback::Pause() {
    m_timer.stop();
    if (!m_playing)
        return;
    m_playing = false;
    emit playingChanged(false);
}

void CardPlayback::Schedule() {
    // Waits the remaining whole milliseconds, rounded up, and never less than zero, so a deadline
    // already passed fires at once. For example, due 40.0 with 37 ms elapsed waits 3 ms.
    m_timer.start(int(std::max(0.0, std::ceil(m_nextDueMs - double(m_clock.elapsed())))));
}

void CardPlayback::Due() {
    if (!m_playing)
        return;
    // Frames whose time has passed already (a busy event loop) are passed over, so the card keeps
    // the wall clock; the last one due is shown.
    const double now = double(m_clock.elapsed());
    CardPlayerStep step = m_player.Tick();
    // Example at 1x with 40 ms frames: due 40 and now 130. The frame ending at 80 is skipped, as
    // is the one ending at 120. The frame ending at 160 is shown, and the next due time becomes
    // 160.
    while (step.What == CardPlayerStep::Category::Show && m_nextDueMs + step.DurationMs / m_speed <= now) {
        m_nextDueMs += step.DurationMs / m_speed;
        step = m_player.Tick();
    }
    if (step.What == CardPlayerStep::Category::Finished) {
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

void CardPlayback::StepForward() {
    Pause();
    // A forward step past the end is undone, so the last frame stays current.
    if (m_player.Tick().What == CardPlayerStep::Category::Finished)
        m_player.StepBack();
    emit stepChanged();
}

void CardPlayback::StepBack() {
    Pause();
    m_player.StepBack();
    emit stepChanged();
}

void CardPlayback::JumpTo(int entry) {
    if (!m_player.JumpTo(entry))
        return;
    if (m_playing) {
        // The jumped-to frame gets its full duration from now, not the remainder of the old
        // frame's time.
        m_clock.start();
        m_nextDueMs = m_player.Current().DurationMs / m_speed;
        Schedule();
    }
    emit stepChanged();
}

void CardPlayback::SetSpeed(double speed) {
    // The same range as the transport's Speeds table.
    speed = std::clamp(speed, 0.25, 4.0);
    if (speed == m_speed)
        return;
    if (m_playing) {
        // The time left of the current frame scales with the change.
        const double now = double(m_clock.elapsed());
        // Rescales the remaining time with the old speed still in m_speed. For example, now 100
        // and due 140 going from 1x to 2x gives 100 + 40*1/2 = 120. When paused only the speed is
        // stored, because Play computes the due time afresh.
        m_nextDueMs = now + (m_nextDueMs - now) * m_speed / speed;
        Schedule();
    }
    m_speed = speed;
}

namespace {

// Frames of entry `e` on the time line.
int TimelineFrames(const CardEntry& e) {
    // Endless entries (Loops 0 or below) take one pass on the timeline.
    return e.Frames * std::max(1, e.Loops);
}

} // namespace

int CardPlayback::TimelineLength() const {
    // Entries CardPlayer cannot play take no room, matching TimelinePosition and SeekTimeline.
    int length = 0;
    for (const CardEntry& e : m_player.Entries())
        if (CardPlayer::Playable(e))
            length += TimelineFrames(e);
    return length;
}

int CardPlayback::TimelinePosition() const {
    const CardPlayerStep step = m_player.Current();
    if (step.What == CardPlayerStep::Category::Finished)
        return 0;
    int position = 0;
    const auto& entries = m_player.Entries();
    for (int i = 0; i < step.Entry; ++i)
        if (CardPlayer::Playable(entries[std::size_t(i)]))
            position += TimelineFrames(entries[std::size_t(i)]);
    const CardEntry& e = entries[std::size_t(step.Entry)];
    // The pass is capped at Loops, and endless entries always count as pass 1. For example, 50
    // frames, 3 loops, pass 2 and frame 10 gives the frames of earlier entries + 50 + 10.
    const int pass = e.Loops > 0 ? std::min(step.Pass, e.Loops) : 1;
    return position + (pass - 1) * e.Frames + step.Frame;
}

void CardPlayback::SeekTimeline(int position) {
    const auto& entries = m_player.Entries();
    for (int i = 0; i < int(entries.size()); ++i) {
        const CardEntry& e = entries[std::size_t(i)];
        if (!CardPlayer::Playable(e))
            continue;
        if (position < TimelineFrames(e)) {
            // Splits the offset inside this entry into frame and pass. For example, 50 frames and
            // position 110 give frame 10, pass 3. A position past every entry matches none and
            // changes nothing.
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

qint64 CardPlayback::TimelineMs(int position) const {
    double ms = 0;
    for (const CardEntry& e : m_player.Entries()) {
        if (!CardPlayer::Playable(e))
            continue;
        const int frames = std::min(position, TimelineFrames(e));
        // Each entry's frames last at its own rate, at least 1 fps. For example, position 130 over
        // 100 frames at 25 fps and then 50 fps gives 4000 + 600 = 4600 ms.
        ms += frames * 1000.0 / std::max(1, e.FramesPerSec);
        position -= frames;
        // Stops once the position is used up, so later entries add nothing.
        if (position <= 0)
            break;
    }
    return std::llround(ms);
}

LedFrame CardPlayback::CurrentFrame() const {
    const CardPlayerStep step = m_player.Current();
    const FrameStore* store =
        step.What == CardPlayerStep::Category::Show && m_source ? m_source(step.Entry) : nullptr;
    return store ? LedFrameOf(*store, step.Frame, step.Brightness) : LedFrame{};
}

QString CardPlayback::StatusText() const {
    const CardPlayerStep step = m_player.Current();
    if (step.What == CardPlayerStep::Category::Finished)
        return m_player.Entries().empty() ? QStringLiteral("Card: no entries")
                                          : QStringLiteral("Card: no enabled entry with frames plays");
    const CardEntry& e = m_player.Entries()[std::size_t(step.Entry)];
    const QString passes = e.Loops > 0 ? QStringLiteral("pass %1 of %2").arg(step.Pass).arg(e.Loops)
                                       : QStringLiteral("pass %1 (endless)").arg(step.Pass);
    return QStringLiteral("Card: %1 \u2014 %2 \u2014 frame %3 of %4")
        .arg(e.Name, passes)
        .arg(FrameNumberText(step.Frame))
        .arg(e.Frames);
}

// ---- Transport ---------------------------------------------------------------------------------------

namespace {

// Index 2 (1x) is the default the constructor selects.
const double Speeds[] = {0.25, 0.5, 1, 2, 4};

QToolButton* Tool(QWidget* parent, const char* name, const char* icon, const QString& text) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(ThemeIcon(QLatin1String(icon)));
    button->setToolTip(text);
    // The tool tip doubles as the accessible name, so both always match.
    button->setAccessibleName(text);
    return button;
}

} // namespace

CardTransport::CardTransport(CardPlayback& playback, QWidget* parent)
    : QWidget(parent), m_playback(playback) {
    setObjectName(QStringLiteral("CardTransport"));
    StepBackButton = Tool(this, "StepBackButton", "media-seek-backward", QStringLiteral("One frame back"));
    PlayButton = Tool(this, "PlayButton", "media-playback-start", QStringLiteral("Play"));
    StepForwardButton =
        Tool(this, "StepForwardButton", "media-seek-forward", QStringLiteral("One frame forward"));
    EntryCombo = new QComboBox(this);
    EntryCombo->setObjectName(QStringLiteral("EntryCombo"));
    EntryCombo->setAccessibleName(QStringLiteral("Jump to entry"));
    EntryCombo->setToolTip(QStringLiteral("Jump to the first frame of an entry"));
    Timeline = new QSlider(Qt::Horizontal, this);
    Timeline->setObjectName(QStringLiteral("Timeline"));
    Timeline->setAccessibleName(QStringLiteral("Time line"));
    LabTime = new QLabel(this);
    LabTime->setObjectName(QStringLiteral("LabTime"));
    SpeedCombo = new QComboBox(this);
    SpeedCombo->setObjectName(QStringLiteral("SpeedCombo"));
    SpeedCombo->setAccessibleName(QStringLiteral("Speed"));
    for (const double speed : Speeds)
        SpeedCombo->addItem(QStringLiteral("%1\u00d7").arg(speed), speed);
    // Set before the connections below, so construction does not call SetSpeed.
    SpeedCombo->setCurrentIndex(2);
    AutostartLabel = new QLabel(this);
    AutostartLabel->setObjectName(QStringLiteral("AutostartLabel"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StepBackButton);
    buttons->addWidget(PlayButton);
    buttons->addWidget(StepForwardButton);
    buttons->addWidget(EntryCombo, 1);
    buttons->addWidget(new QLabel(QStringLiteral("Speed"), this));
    buttons->addWidget(SpeedCombo);
    grid->addLayout(buttons, 0, 0);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(Timeline, 1);
    timeRow->addWidget(LabTime);
    grid->addLayout(timeRow, 1, 0);
    grid->addWidget(AutostartLabel, 2, 0);

    connect(PlayButton, &QToolButton::clicked, this, [this] {
        if (m_playback.IsPlaying())
            m_playback.Pause();
        else
            m_playback.Play();
    });
    connect(StepBackButton, &QToolButton::clicked, this, [this] { m_playback.StepBack(); });
    connect(StepForwardButton, &QToolButton::clicked, this, [this] { m_playback.StepForward(); });
    connect(EntryCombo, &QComboBox::activated, this,
            [this](int index) { m_playback.JumpTo(EntryCombo->itemData(index).toInt()); });
    connect(Timeline, &QSlider::valueChanged, this, [this](int value) {
        // Programmatic slider moves during Reload and Refresh must not seek back into the
        // playback.
        if (!m_refreshing)
            m_playback.SeekTimeline(value);
    });
    connect(SpeedCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_playback.SetSpeed(SpeedCombo->itemData(index).toDouble()); });
    connect(&m_playback, &CardPlayback::stepChanged, this, &CardTransport::Refresh);
    connect(&m_playback, &CardPlayback::playingChanged, this, &CardTransport::Refresh);
}

void CardTransport::Reload(bool autostart) {
    // Guards the slider: setRange clamps its value, which emits valueChanged.
    m_refreshing = true;
    EntryCombo->clear();
    const auto& entries = m_playback.Player().Entries();
    for (int i = 0; i < int(entries.size()); ++i)
        if (CardPlayer::Playable(entries[std::size_t(i)]))
            EntryCombo->addItem(entries[std::size_t(i)].Name, i);
    // An empty or unplayable list gives the range 0..0.
    Timeline->setRange(0, std::max(0, m_playback.TimelineLength() - 1));
    m_refreshing = false;
    AutostartLabel->setText(
        autostart ? QStringLiteral("Autostart on: the player starts this play list when switched on")
                  : QStringLiteral("Autostart off: the player waits to be started"));
    Refresh();
}

void CardTransport::Refresh() {
    m_refreshing = true;
    const bool playing = m_playback.IsPlaying();
    PlayButton->setIcon(
        ThemeIcon(playing ? QStringLiteral("media-playback-pause") : QStringLiteral("media-playback-start")));
    PlayButton->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    PlayButton->setAccessibleName(PlayButton->toolTip());
    // The value is clamped to the slider's range, so the time label reads the slider, not the raw
    // position.
    Timeline->setValue(m_playback.TimelinePosition());
    LabTime->setText(
        QStringLiteral("%1 / %2").arg(DurationText(m_playback.TimelineMs(Timeline->value())),
                                      DurationText(m_playback.TimelineMs(m_playback.TimelineLength()))));
    LabTime->setAccessibleName(QStringLiteral("Time: ") + LabTime->text());
    const int entry = m_playback.Player().Current().Entry;
    const int index = EntryCombo->findData(entry);
    // An entry not in the combo gives -1, and the selection is left as it was.
    if (index >= 0)
        EntryCombo->setCurrentIndex(index);
    m_refreshing = false;
}

// ---- Window -----------------------------------------------------------------------------------------

PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Strip preview"));
    resize(560, 330);
    View = new PreviewView(this);

    LayoutEdit = new QLineEdit(this);
    LayoutEdit->setObjectName(QStringLiteral("LayoutEdit"));
    LayoutEdit->setAccessibleName(QStringLiteral("Layout"));
    LayoutEdit->setReadOnly(true);
    LayoutEdit->setToolTip(QStringLiteral("Where the workspace's LEDs sit; change it with Layout..."));
    EditLayoutButton = new QPushButton(QStringLiteral("Layout..."), this);
    EditLayoutButton->setObjectName(QStringLiteral("EditLayoutButton"));
    EditLayoutButton->setToolTip(
        QStringLiteral("Edit the workspace's layout: strip, ring, matrix, tiles or map"));
    LedColorsCheck = new QCheckBox(QStringLiteral("LED colors"), this);
    LedColorsCheck->setObjectName(QStringLiteral("LedColorsCheck"));
    LedColorsCheck->setToolTip(QStringLiteral("Colors as the strip shows them (level 1 visibly lit); "
                                              "off: the grid's flat colors"));
    // Starts checked, matching the renderer's default of LED colours.
    LedColorsCheck->setChecked(true);
    LineLimitCheck = new QCheckBox(QStringLiteral("As on the serial line"), this);
    LineLimitCheck->setObjectName(QStringLiteral("LineLimitCheck"));
    LineLimitCheck->setToolTip(
        QStringLiteral("Live output into this window takes each frame's time at 115200 baud "
                       "and skips frames as the strip would"));
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    CurrentLabel = new QLabel(this);
    CurrentLabel->setObjectName(QStringLiteral("CurrentLabel"));
    CurrentLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ExportGifButton = new QPushButton(QStringLiteral("Export GIF..."), this);
    ExportGifButton->setObjectName(QStringLiteral("ExportGifButton"));
    ExportGifButton->setToolTip(QStringLiteral("The animation shown (or the card) as an animated GIF"));
    ExportSheetButton = new QPushButton(QStringLiteral("Export PNG sheet..."), this);
    ExportSheetButton->setObjectName(QStringLiteral("ExportSheetButton"));
    ExportSheetButton->setToolTip(
        QStringLiteral("Every frame of the animation shown (or the card) in one picture"));
    ExportProgress = new QProgressBar(this);
    ExportProgress->setObjectName(QStringLiteral("ExportProgress"));
    ExportProgress->setAccessibleName(QStringLiteral("Export progress"));
    // The progress and cancel controls appear only while SetExporting(true) is in effect.
    ExportProgress->hide();
    CancelExportButton = new QPushButton(QStringLiteral("Cancel export"), this);
    CancelExportButton->setObjectName(QStringLiteral("CancelExportButton"));
    CancelExportButton->setToolTip(QStringLiteral("Stop the export; the file is not written"));
    CancelExportButton->hide();
    ExportLabel = new QLabel(this);
    ExportLabel->setObjectName(QStringLiteral("ExportLabel"));
    ExportLabel->setWordWrap(true);
    ExportLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ExportLabel->hide();
    CardArea = new QWidget(this);
    CardArea->setObjectName(QStringLiteral("CardArea"));
    auto* cardLayout = new QVBoxLayout(CardArea);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    CardArea->hide();

    auto* layoutRow = new QHBoxLayout;
    auto* layoutLabel = new QLabel(QStringLiteral("Layout:"), this);
    layoutLabel->setBuddy(LayoutEdit);
    layoutRow->addWidget(layoutLabel);
    layoutRow->addWidget(LayoutEdit, 1);
    layoutRow->addWidget(EditLayoutButton);
    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(LedColorsCheck);
    optionRow->addWidget(LineLimitCheck);
    optionRow->addStretch(1);
    optionRow->addWidget(ExportGifButton);
    optionRow->addWidget(ExportSheetButton);
    optionRow->addWidget(ExportProgress, 1);
    optionRow->addWidget(CancelExportButton);
    auto* main = new QVBoxLayout(this);
    main->addWidget(View, 1);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(StatusLabel, 1);
    statusRow->addWidget(CurrentLabel);
    main->addLayout(statusRow);
    main->addWidget(CardArea);
    main->addLayout(layoutRow);
    main->addLayout(optionRow);
    main->addWidget(ExportLabel);

    connect(EditLayoutButton, &QPushButton::clicked, this, &PreviewWindow::editLayoutRequested);
    // The view follows every toggle, but lookChanged is emitted only for user clicks, not for
    // SetLedColors.
    connect(LedColorsCheck, &QCheckBox::toggled, this, [this](bool on) {
        View->SetLedColors(on);
        if (!m_setting)
            emit lookChanged();
    });
    connect(LineLimitCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_setting)
            emit lineLimitChanged(on);
    });
    connect(ExportGifButton, &QPushButton::clicked, this, [this] { emit exportRequested(true); });
    connect(ExportSheetButton, &QPushButton::clicked, this, [this] { emit exportRequested(false); });
    connect(CancelExportButton, &QPushButton::clicked, this, &PreviewWindow::exportCancelRequested);
    // Labels the starting layout "strip" instead of describing it.
    SetLayout(Layout(), QStringLiteral("strip"));
}

void PreviewWindow::SetLayout(const LedLayout& layout, const QString& name) {
    View->SetLayout(layout);
    // An empty name falls back to the layout's own description.
    const QString text = name.isEmpty() ? DescribeLayout(layout) : name;
    LayoutEdit->setText(text);
    // Shows the start of a text too long for the field.
    LayoutEdit->setCursorPosition(0);
    LayoutEdit->setToolTip(text + QStringLiteral("; change it with Layout..."));
}

bool PreviewWindow::LedColors() const {
    return LedColorsCheck->isChecked();
}

void PreviewWindow::SetLedColors(bool ledColors) {
    m_setting = true;
    LedColorsCheck->setChecked(ledColors);
    // Called directly because setChecked emits toggled only on a change, and the view must match
    // either way.
    View->SetLedColors(ledColors);
    m_setting = false;
}

bool PreviewWindow::LineLimit() const {
    return LineLimitCheck->isChecked();
}

void PreviewWindow::SetLineLimit(bool limited) {
    m_setting = true;
    LineLimitCheck->setChecked(limited);
    m_setting = false;
}

void PreviewWindow::ShowFrame(const LedFrame& frame, int leds, const QString& status) {
    View->SetFrame(frame, leds);
    // Skips setText when the text is unchanged, as this runs for every frame.
    if (StatusLabel->text() != status)
        StatusLabel->setText(status);
    // Kept so that ShowCurrent can recompute when the LED type changes.
    m_shown = frame;
    m_shownLeds = leds;
    ShowCurrent();
}

void PreviewWindow::SetLedType(const LedType& type) {
    if (type == m_ledType)
        return;
    m_ledType = type;
    m_currentTable = ByteCurrentTable(type, 100);
    ShowCurrent();
}

void PreviewWindow::ShowCurrent() {
    // Never reads past the frame's bytes, nor beyond the LEDs laid out. With no LEDs the text is
    // empty and the label blanks.
    const int leds = std::min(m_shownLeds, m_shown.LedCount());
    QString text;
    if (leds > 0)
        text = QStringLiteral("%1 A").arg(m_currentTable.Ma(m_shown.Rgb.data(), leds, 1) / 1000.0, 0, 'f', 2);
    if (CurrentLabel->text() != text)
        CurrentLabel->setText(text);
    CurrentLabel->setToolTip(
        QStringLiteral("The current the %1 LEDs draw for the frame shown").arg(m_ledType.Description));
}

PreviewLook PreviewWindow::Look() const {
    // Pitch keeps its default of 12 pixels per place.
    PreviewLook look;
    look.Layout = Layout();
    look.LedColors = LedColors();
    return look;
}

void PreviewWindow::SetExporting(bool exporting) {
    ExportGifButton->setVisible(!exporting);
    ExportSheetButton->setVisible(!exporting);
    ExportProgress->setVisible(exporting);
    CancelExportButton->setVisible(exporting);
    if (exporting) {
        // Clears the outcome of an earlier export and resets the bar.
        ExportLabel->hide();
        SetExportProgress(0, 0);
    }
}

void PreviewWindow::ShowExportOutcome(const QString& text) {
    ExportLabel->setText(text);
    ExportLabel->show();
}

void PreviewWindow::SetExportProgress(qint64 done, qint64 total) {
    // The bar counts in permille, so any number of frames fits its int range.
    ExportProgress->setRange(0, 1000);
    // For example, 37 of 200 frames done gives 185 and the text "frame 38 of 200". The frame
    // number is capped at the total, and a total of 0 shows an empty bar with a generic text.
    ExportProgress->setValue(total > 0 ? int(done * 1000 / total) : 0);
    ExportProgress->setFormat(
        total > 0 ? QStringLiteral("Exporting frame %1 of %2").arg(std::min(done + 1, total)).arg(total)
                  : QStringLiteral("Exporting..."));
}
