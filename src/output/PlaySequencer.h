#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>

class TComm;

// Timer interval in milliseconds for a frame rate: 1000 div framesPerSec; rates below 1 play at 1 fps.
int PlayInterval(int framesPerSec);

// What one tick of a playback does.
struct TTickAction {
    enum class Kind {
        SendColumn, // send the frame of Column
        SendOff,    // send the all-off frame
        Silent,     // the range is used up and a new pass begins; nothing is sent
        Finished    // the last pass is over; close the port and stop
    };
    Kind What = Kind::Finished;
    int Column = -1; // SendColumn only

    friend bool operator==(const TTickAction&, const TTickAction&) = default;
};

// The decisions of a playback, one per tick, without a timer or a port.
// Passes run PlayFirst..PlayLast (empty when PlayLast < PlayFirst). Between two passes one tick is
// silent; the end of the last pass is noticed one tick after its last frame.
class TPlaySequencer {
public:
    bool SendOff = false; // an all-off frame is still to be sent once the range is used up
    std::int32_t PlayFirst = 0;
    std::int32_t PlayLast = -1; // inclusive
    std::int32_t PlayNext = 0;  // column of the next tick
    std::int32_t LoopsLeft = 1; // passes still to play, the current one included; 0 = endless

    // `loops` is the number of passes; 0 or below plays endlessly.
    void Start(std::int32_t first, std::int32_t last, bool sendOff, std::int32_t loops);
    // Decides the next tick and moves the state past it. A send that then fails ends the playback, so
    // the state needs no undo.
    TTickAction Tick();
};

// One editor's live playback: a timer-driven TPlaySequencer writing frames to the shared TComm.
//
// Ticks never overlap: the timer is stopped when a tick starts and started again at its end, so the frame
// period is the interval plus the time the tick took. Each frame is built when it is sent, with the
// brightness of that moment. Every failure leaves the playback idle with the port closed before the
// reporter is called, so a reporter may show a modal box (and queue its report) freely.
//
// Callbacks (set before the first start; all run on the GUI thread, inside StartSending or a tick):
// - frame builder: writes one frame of `column` at `brightness` percent into `buffer` (FrameBytes bytes)
//   and returns its length; column -1 or a column beyond the animation must give an all-off frame;
// - brightness source: the entry's current brightness, read at every frame;
// - reporter: receives "Com Error:\r\n" + the serial link's message.
class TPlayback : public QObject {
    Q_OBJECT

public:
    using FrameBuilder = std::function<int(int column, int brightness, std::uint8_t* buffer)>;
    using BrightnessSource = std::function<int()>;
    using Reporter = std::function<void(const QString& fullText)>;

    static constexpr int FrameBytes = 1024;

    explicit TPlayback(TComm& comm, QObject* parent = nullptr);
    ~TPlayback() override;

    void SetFrameBuilder(FrameBuilder builder);
    void SetBrightnessSource(BrightnessSource source);
    void SetReporter(Reporter reporter);

    // Replaces any running playback: sets the state (`loops` counts only with useLoops, else one pass),
    // (re)opens the port, sets the interval from framesPerSec and runs the first tick at once.
    // Send Range: (min marker, max marker, false, false, _, fps); Send All: (0, columns - 1, false, true,
    // Loops, fps); Send OFF: (1, 0, true, false, _, fps). Failures are reported, never thrown.
    void StartSending(int first, int last, bool sendOff, bool useLoops, int loops, int framesPerSec);
    // Stops the timer without touching the port.
    void Stop();

    bool IsPlaying() const { return m_timer.isActive(); }
    const TPlaySequencer& Sequencer() const { return m_sequencer; }
    int Interval() const { return m_timer.interval(); }

signals:
    // A frame went out: its column, or -1 for the all-off frame.
    void frameSent(int column);
    // The last pass ended normally and the port was closed.
    void finished();
    // A start or tick failed; the playback is idle and the port closed. Emitted just before the reporter.
    void failed(const QString& fullText);

private:
    void PlayTimerTimer();
    // Ends the playback (timer stopped, port closed), then reports.
    void Fail(const QString& message);
    void Report(const QString& message);

    TComm& m_comm;
    TPlaySequencer m_sequencer;
    QTimer m_timer;
    FrameBuilder m_frameBuilder;
    BrightnessSource m_brightnessSource;
    Reporter m_reporter;
    std::array<std::uint8_t, FrameBytes> m_frameBuffer{};
};
