#pragma once

#include "model/FrameBuffer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class FrameSink;

// Timer interval in milliseconds for a frame rate: 1000 div framesPerSec; rates below 1 play at 1 fps.
int PlayInterval(int framesPerSec);

// What one tick of a playback does.
struct TickAction {
    enum class Kind {
        SendColumn, // send the frame of Column
        SendOff,    // send the all-off frame
        Silent,     // the range is used up and a new pass begins; nothing is sent
        Finished    // the last pass is over; close the port and stop
    };
    Kind What = Kind::Finished;
    int Column = -1; // SendColumn only

    friend bool operator==(const TickAction&, const TickAction&) = default;
};

// The decisions of a playback, one per tick, without a timer or a port.
// Passes run PlayFirst..PlayLast (empty when PlayLast < PlayFirst). Between two passes one tick is
// silent; the end of the last pass is noticed one tick after its last frame.
class PlaySequencer {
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
    TickAction Tick();
};

// One editor's live playback: a PlaySequencer on a wall-clock schedule, handing frames to a sink.
//
// Tick k of a playback falls due `k * Interval()` after the sink has opened. The GUI thread decides each
// tick and builds its frame (with the brightness of that moment); the sink's worker thread puts it on the
// line, so a slow line never holds up the caller. A frame is handed over only when the line has finished
// the one before: frames are never queued behind it. When the line comes free after the next tick fell
// due already, the ticks that fell due while it was busy are decided without sending (counted in
// FramesSkipped()) and only the latest goes out, so a playback takes its nominal time on a slow line
// too. The all-off frame of Send OFF is never skipped.
//
// No call waits for the line or the network: starting, replacing, moving to another sink and ending a
// playback hand their requests to the worker (behind the frame on the line, if any) and return. The
// sink's target is resolved first (a host name is looked up in the background), then opened on the
// worker; the first tick follows once it is open. Answers of requests a newer start or the end of this
// object made pointless are dropped.
//
// Every failure (looking up, opening, a frame) leaves the playback idle with the sink closed before
// `failed` and the reporter come, always from the event loop, never within the call that started it;
// a reporter may show a modal box (and queue its report) freely.
//
// Callbacks (set before the first start; all run on the caller's thread):
// - frame builder: writes one frame of `column` at `brightness` percent into `buffer` (FrameBufferSize bytes)
//   and returns its length; column -1 or a column beyond the animation must give an all-off frame;
// - brightness source: the entry's current brightness, read at every frame;
// - reporter: receives "Com Error:\r\n" + the sink's message.
class LivePlayback : public QObject {
    Q_OBJECT

public:
    using FrameBuilder = std::function<int(int column, int brightness, std::uint8_t* buffer)>;
    using BrightnessSource = std::function<int()>;
    using Reporter = std::function<void(const QString& fullText)>;

    explicit LivePlayback(FrameSink& sink, QObject* parent = nullptr);
    // Returns at once; a frame of this playback still on the line finishes without it.
    ~LivePlayback() override;

    // Where the next StartSending sends. A running playback stops and its sink is closed (on the sink's
    // worker, after the frame on the line).
    void SetSink(FrameSink& sink);
    FrameSink& Sink() const { return *m_sink; }

    void SetFrameBuilder(FrameBuilder builder);
    void SetBrightnessSource(BrightnessSource source);
    void SetReporter(Reporter reporter);

    // Replaces any running playback: sets the state (`loops` counts only with useLoops, else one pass),
    // sets the interval from framesPerSec and (re)opens the sink; the first tick runs as soon as it is
    // open. Send Range: (min marker, max marker, false, false, _, fps); Send All: (0, columns - 1, false,
    // true, Loops, fps); Send OFF: (1, 0, true, false, _, fps). Failures are reported, never thrown.
    void StartSending(int first, int last, bool sendOff, bool useLoops, int loops, int framesPerSec);
    // Stops deciding ticks without touching the sink; a frame on the line still finishes.
    void Stop();

    // From StartSending until the playback finished, failed or was stopped (opening included).
    bool IsPlaying() const { return m_active; }
    const PlaySequencer& Sequencer() const { return m_sequencer; }
    int Interval() const { return m_interval; }

    // Figures of the current (or last) playback.
    int FramesSent() const { return m_sent; }
    int FramesSkipped() const { return m_skipped; }
    // Frames handed to the line per second, from the first frame to the latest; 0 before the second.
    double AchievedFps() const;

signals:
    // A frame was handed to the line: its column, or -1 for the all-off frame.
    void frameSent(int column);
    // The last pass ended normally and the sink was closed.
    void finished();
    // A start or frame failed; the playback is idle and the sink closed. Emitted just before the reporter.
    void failed(const QString& fullText);

private:
    struct SequencerAnswers;
    // What a job on the line tells: its failure (empty when none) and, for a frame, when the line came free.
    struct LineAnswer {
        QString Error;
        qint64 LineFreeAtMs = 0;
    };

    // Runs `job` on the worker of `sink`; its answer comes back to `answer` on this object's thread,
    // unless this object is gone by then.
    void OnWorker(FrameSink* sink, std::function<LineAnswer()> job,
                  std::function<void(const LineAnswer&)> answer);
    void Resolved(quint64 run, const QString& target, const QString& error);
    void Opened(quint64 run, const QString& error);
    // Decides what is due: sends the frame due now, or waits for the line or the next due time.
    void Pump();
    void SendFrame(int column);
    void FrameDone(quint64 run, const QString& error, qint64 lineFreeAtMs);
    void Finish();
    void Closed(quint64 run);
    // Ends the playback (the sink is closed already), then reports.
    void Fail(const QString& message);
    void Report(const QString& message);

    FrameSink* m_sink;
    std::shared_ptr<SequencerAnswers> m_answers;
    PlaySequencer m_sequencer;
    QTimer m_timer;
    QElapsedTimer m_clock;
    FrameBuilder m_frameBuilder;
    BrightnessSource m_brightnessSource;
    Reporter m_reporter;
    std::array<std::uint8_t, FrameBufferSize> m_frameBuffer{};

    int m_interval = 1000;
    quint64 m_run = 0;       // counts the starts and ends; answers of an earlier run are ignored
    bool m_active = false;   // between a start and its end, failure or Stop
    bool m_opening = false;  // the sink of this run is being resolved and opened
    bool m_inFlight = false; // a frame of this run is on the line
    bool m_closing = false;  // the last pass is over and the sink is being closed
    qint64 m_ticks = 0;      // ticks decided in this run
    qint64 m_lineFreeAt = 0; // when the line finished the last frame, ms after the start
    int m_sent = 0;
    int m_skipped = 0;
    qint64 m_firstSentAt = 0;
    qint64 m_lastSentAt = 0;
};
