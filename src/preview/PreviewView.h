#pragma once

#include "model/FrameStore.h"
#include "output/CardPlayer.h"
#include "power/SupplyCurrent.h"
#include "preview/PreviewFrames.h"
#include "preview/PreviewRender.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

// The strip drawn as round LEDs, scaled to the widget. A new frame or size is drawn once into an
// image; a repaint only puts that image on screen.
class PreviewView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);

    void SetFrame(const LedFrame& frame, int leds);
    const LedFrame& Frame() const { return m_frame; }
    int Leds() const { return m_leds; }
    void SetLayout(const LedLayout& layout);
    void SetLedColors(bool ledColors);
    const PreviewRenderer& Renderer() const { return m_renderer; }
    // The image shown (drawn on demand).
    const QImage& Image();

    QSize sizeHint() const override { return {520, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewRenderer m_renderer;
    LedFrame m_frame;
    int m_leds = 0;
    QImage m_image;
    bool m_dirty = true;
};

// The card played on the wall clock through a CardPlayer: each frame stays for its duration divided by
// the speed. Frames come from `source` (the entry's animation, or nullptr when there is none).
class CardPlayback : public QObject {
    Q_OBJECT
public:
    using FrameSource = std::function<const FrameStore*(int entry)>;

    explicit CardPlayback(QObject* parent = nullptr);

    // Loads a play list (stops and goes to its start).
    void SetEntries(std::vector<CardEntry> entries, FrameSource source);
    const CardPlayer& Player() const { return m_player; }

    void Play();
    void Pause();
    bool IsPlaying() const { return m_playing; }
    void StepForward();
    void StepBack();
    void JumpTo(int entry);
    // 0.25 .. 4.
    void SetSpeed(double speed);
    double Speed() const { return m_speed; }

    // The time line: one run through the play list (CardPlayer::ListPass), counted in frames.
    int TimelineLength() const;
    // Where the current frame is on it (its pass folded into the run's passes; later passes of an
    // endless entry show as its one pass).
    int TimelinePosition() const;
    void SeekTimeline(int position);
    // The playing time from the start of the time line to `position` (each entry at its own rate).
    qint64 TimelineMs(int position) const;

    // The frame shown now, as the strip gets it; empty when nothing plays.
    LedFrame CurrentFrame() const;
    // "ANIM01.TP2 — pass 2 of 3 — frame 5 of 40" or why nothing plays.
    QString StatusText() const;

signals:
    // The frame shown changed (a tick, a step, a jump, a new list).
    void stepChanged();
    // Play or pause changed; also when a stopping entry ended the play list.
    void playingChanged(bool playing);

private:
    void Schedule();
    void Due();

    CardPlayer m_player;
    FrameSource m_source;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_nextDueMs = 0;
    double m_speed = 1;
    bool m_playing = false;
};

// Transport controls of the card player: play/pause, step back and forward, the entry to jump to, a
// time line, the speed and the autostart state of the card. The position in words is the preview
// window's status line.
class CardTransport : public QWidget {
    Q_OBJECT
public:
    explicit CardTransport(CardPlayback& playback, QWidget* parent = nullptr);

    // Fills the entry list from the playback's entries and shows the card's autostart state.
    void Reload(bool autostart);

    QToolButton* PlayButton = nullptr;
    QToolButton* StepBackButton = nullptr;
    QToolButton* StepForwardButton = nullptr;
    QComboBox* EntryCombo = nullptr;
    QSlider* Timeline = nullptr;
    QLabel* LabTime = nullptr; // "0:04.8 / 1:00.0": the current frame's start and the run's length
    QComboBox* SpeedCombo = nullptr;
    QLabel* AutostartLabel = nullptr;

private:
    void Refresh();

    CardPlayback& m_playback;
    bool m_refreshing = false;
};

// The strip preview window: the view on the workspace's layout (named in a read-only line beside the
// "Layout..." button that asks to edit it), LED colours or flat grid colours, "as on the serial line" for
// live output into it, exports, and the card player's transport controls when a card plays.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget* parent = nullptr);

    const LedLayout& Layout() const { return View->Renderer().Layout(); }
    // Draws the LEDs on `layout` and names it `name` (empty: DescribeLayout's words).
    void SetLayout(const LedLayout& layout, const QString& name = {});
    bool LedColors() const;
    void SetLedColors(bool ledColors);
    bool LineLimit() const;
    void SetLineLimit(bool limited);

    // Shows a frame with a status line ("Live output", "Editing ...", the card's position), and beside it
    // the current its LEDs draw ("2.31 A"): its bytes as the line carries them, the brightness applied.
    void ShowFrame(const LedFrame& frame, int leds, const QString& status);
    // The kind of LED the current is worked out for (the workspace's; WS2812B at first).
    void SetLedType(const LedType& type);

    // How an export draws the LEDs: the window's layout and colour mode.
    PreviewLook Look() const;
    // While an export runs its progress and Cancel show, and the export buttons are off.
    void SetExporting(bool exporting);
    void SetExportProgress(qint64 done, qint64 total);
    // Tells how the last export ended, below the export buttons.
    void ShowExportOutcome(const QString& text);

    PreviewView* View = nullptr;
    QLineEdit* LayoutEdit = nullptr; // the layout in words, read-only
    QPushButton* EditLayoutButton = nullptr;
    QCheckBox* LedColorsCheck = nullptr;
    QCheckBox* LineLimitCheck = nullptr;
    QLabel* StatusLabel = nullptr;
    QLabel* CurrentLabel = nullptr; // the current of the frame shown; empty while no LED shows
    QPushButton* ExportGifButton = nullptr;
    QPushButton* ExportSheetButton = nullptr;
    QProgressBar* ExportProgress = nullptr;
    QPushButton* CancelExportButton = nullptr;
    // The outcome of the last export (the status line belongs to what the window shows).
    QLabel* ExportLabel = nullptr;
    // Where the card player's transport goes (hidden while no card plays).
    QWidget* CardArea = nullptr;

signals:
    // The colour mode changed (to be kept in the settings).
    void lookChanged();
    // The "Layout..." button: the user wants to edit the workspace's layout.
    void editLayoutRequested();
    void lineLimitChanged(bool limited);
    // The export buttons: `gif` true for the GIF.
    void exportRequested(bool gif);
    void exportCancelRequested();

private:
    void ShowCurrent();

    bool m_setting = false;
    LedType m_ledType = *LedTypePreset(QStringLiteral("ws2812b"));
    ByteCurrentTable m_currentTable{m_ledType, 100};
    LedFrame m_shown; // the frame on screen, for its current after a change of LED type
    int m_shownLeds = 0;
};
