/*
 * Turns a play range into timed frames for a sink. PlaySequencer is a plain state machine that
 * decides one tick at a time, and LivePlayback drives it from a single-shot precise timer on the
 * GUI thread. LivePlayback builds each frame there and posts the open, send and close jobs to the
 * sink's worker. Each job's answer comes back as a queued call through the shared SequencerAnswers
 * object, tagged with the run number, so answers from an older start or from after Stop are
 * ignored. Pump does nothing while m_opening, m_inFlight or m_closing is set, and each answer
 * clears its flag and pumps again.
 */
#include "output/PlaySequencer.h"

#include "model/Errors.h"
#include "model/FailureOf.h"
#include "output/FrameSink.h"

#include <QMetaObject>
#include <QMutex>

#include <algorithm>
#include <exception>

namespace {

// Runs `step`, a use of the line in the sink's worker; when it fails, the sink is closed and the reason
// returned, otherwise an empty text.
template <typename Step> QString RunOrClose(FrameSink* sink, Step step) {
    const QString error = FailureOf(step).value_or(QString());
    // The close runs on the same worker thread as the step, so it is done before the answer is
    // posted back.
    if (!error.isEmpty())
        sink->Close();
    return error;
}

} // namespace

// Integer division: 30 fps gives 33 ms, and 0 or negative rates give 1000 ms; rates above 1000 fps
// give 0, which StartSending raises to 1.
int PlayInterval(int framesPerSec) {
    return 1000 / std::max(framesPerSec, 1);
}

void PlaySequencer::Start(std::int32_t first, std::int32_t last, bool sendOff, std::int32_t loops) {
    SendOff = sendOff;
    PlayFirst = first;
    PlayLast = last;
    PlayNext = first;
    // A negative count would never count down to 0: it plays endlessly, like 0.
    LoopsLeft = std::max(loops, 0);
}

// Example: Start(2, 3, false, 2) yields column 2, column 3, Silent, column 2, column 3, Finished.
// Start(1, 0, true, 1) yields SendOff, then Finished.
TickAction PlaySequencer::Tick() {
    if (PlayNext <= PlayLast)
        return {TickAction::Kind::SendColumn, PlayNext++};
    if (SendOff) {
        SendOff = false;
        ++PlayNext;
        return {TickAction::Kind::SendOff, -1};
    }
    // 0 means endless: the range is rewound without counting, so a Silent tick separates every
    // pair of passes.
    if (LoopsLeft == 0) {
        PlayNext = PlayFirst;
        return {TickAction::Kind::Silent, -1};
    }
    // Reaching 0 here means the pass just ended was the last one.
    if (--LoopsLeft == 0)
        return {TickAction::Kind::Finished, -1};
    PlayNext = PlayFirst;
    return {TickAction::Kind::Silent, -1};
}

// The way back from the workers: a job posts its answer only while the playback is alive (the
// destructor clears the pointer); answers posted before are dropped with the object.
struct LivePlayback::SequencerAnswers {
    QMutex Lock;
    LivePlayback* Playback = nullptr;

    // Runs on the worker thread. Holding the lock across the queued call keeps the destructor from
    // completing between the check and the post.
    void Post(std::function<void()> answer) {
        const QMutexLocker lock(&Lock);
        if (Playback)
            QMetaObject::invokeMethod(Playback, std::move(answer), Qt::QueuedConnection);
    }
};

LivePlayback::LivePlayback(FrameSink& sink, QObject* parent)
    : QObject(parent), m_sink(&sink), m_answers(std::make_shared<SequencerAnswers>()) {
    m_answers->Playback = this;
    // Single-shot: Pump re-arms the timer each time with the time left until the next tick is due.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LivePlayback::Pump);
}

// Once this returns, no worker can queue a new call to this object.
LivePlayback::~LivePlayback() {
    const QMutexLocker lock(&m_answers->Lock);
    m_answers->Playback = nullptr;
}

void LivePlayback::OnWorker(FrameSink* sink, std::function<LineAnswer()> job,
                            std::function<void(const LineAnswer&)> answer) {
    // The job captures the answers object rather than this, so only the posted answer ever touches
    // the playback.
    sink->Worker().Post([answers = m_answers, job = std::move(job), answer = std::move(answer)] {
        const LineAnswer result = job();
        answers->Post([answer, result] { answer(result); });
    });
}

void LivePlayback::SetSink(FrameSink& sink) {
    if (&sink == m_sink)
        return;
    FrameSink* old = m_sink;
    if (m_active) {
        // A playback moving to another output leaves nothing open behind it.
        Stop();
        // Stop has already bumped m_run, so a frame still on the line finishes first and its
        // answer is ignored.
        old->Worker().Post([old] { old->Close(); });
    }
    m_sink = &sink;
}

void LivePlayback::SetFrameBuilder(FrameBuilder builder) {
    m_frameBuilder = std::move(builder);
}

void LivePlayback::SetBrightnessSource(BrightnessSource source) {
    m_brightnessSource = std::move(source);
}

void LivePlayback::SetReporter(Reporter reporter) {
    m_reporter = std::move(reporter);
}

void LivePlayback::StartSending(int first, int last, bool sendOff, bool useLoops, int loops,
                                int framesPerSec) {
    m_timer.stop();
    // The new run number turns away the answers of every job from the previous run.
    const quint64 run = ++m_run;
    m_sequencer.Start(first, last, sendOff, useLoops ? loops : 1);
    // Keeps Pump from dividing by an interval of 0.
    m_interval = std::max(1, PlayInterval(framesPerSec));
    m_active = true;
    m_opening = true;
    m_inFlight = false;
    m_closing = false;
    m_ticks = 0;
    m_lineFreeAt = 0;
    m_sent = 0;
    m_skipped = 0;
    m_sink->Resolve(m_sink->Target(), this, [this, run](const QString& target, const QString& error) {
        Resolved(run, target, error);
    });
}

void LivePlayback::Resolved(quint64 run, const QString& target, const QString& error) {
    if (run != m_run)
        return;
    // Opening waits behind the frame on the line (of this or another playback of the sink) on the worker.
    FrameSink* sink = m_sink;
    OnWorker(
        sink,
        [sink, target, error]() -> LineAnswer {
            if (!error.isEmpty()) {
                // Even when the lookup fails, a port left open by an earlier start is closed.
                sink->Close(); // what an earlier start left open
                return {error};
            }
            return {RunOrClose(sink, [&] { sink->Open(target); })};
        },
        [this, run](const LineAnswer& answer) { Opened(run, answer.Error); });
}

void LivePlayback::Opened(quint64 run, const QString& error) {
    if (run != m_run)
        return;
    m_opening = false;
    if (!error.isEmpty()) {
        Fail(error);
        return;
    }
    // Tick k falls due k * m_interval ms after this point.
    m_clock.start();
    Pump();
}

void LivePlayback::Stop() {
    m_timer.stop();
    m_active = false;
    m_opening = false;
    m_inFlight = false;
    m_closing = false;
    // Answers of jobs still on the worker now carry an old run number and are dropped.
    ++m_run;
}

double LivePlayback::AchievedFps() const {
    // Measured over m_sent - 1 gaps in nanoseconds: 11 frames over 1e9 ns give 10 fps.
    if (m_sent < 2 || m_lastSentAt <= m_firstSentAt)
        return 0;
    return (m_sent - 1) * 1e9 / double(m_lastSentAt - m_firstSentAt);
}

void LivePlayback::Pump() {
    if (!m_active || m_opening || m_inFlight || m_closing)
        return;
    try {
        const qint64 now = m_clock.elapsed();
        // Example: with an interval of 40 and now at 100, dueNow is 3, so ticks 0, 1 and 2 (due at
        // 0, 40 and 80 ms) are due.
        const qint64 dueNow = now / m_interval + 1; // ticks whose time has come
        if (m_ticks >= dueNow) {
            // Every due tick is decided already, so the timer waits until tick m_ticks falls due.
            m_timer.start(int(m_ticks * m_interval - now));
            return;
        }
        // Ticks whose successor fell due while the line was still busy are skipped.
        const qint64 dueWhileBusy = m_lineFreeAt / m_interval + 1;
        for (;;) {
            const TickAction action = m_sequencer.Tick();
            ++m_ticks;
            switch (action.What) {
            case TickAction::Kind::SendColumn:
                if (m_ticks < dueWhileBusy) {
                    ++m_skipped;
                    continue;
                }
                SendFrame(action.Column);
                break;
            case TickAction::Kind::SendOff:
                SendFrame(-1);
                break;
            case TickAction::Kind::Silent:
                // A Silent tick is followed at once only when more ticks are already due.
                if (m_ticks < dueNow)
                    continue;
                break;
            case TickAction::Kind::Finished:
                Finish();
                return;
            }
            // At most one frame leaves per call; FrameDone pumps again for the next.
            break;
        }
        // With a frame in flight, no timer is set; FrameDone resumes the schedule.
        if (m_active && !m_inFlight)
            m_timer.start(int(std::max<qint64>(0, m_ticks * m_interval - m_clock.elapsed())));
    } catch (const std::exception& e) {
        // Nothing may escape into the event loop; any failure of a tick ends the playback, and the report
        // follows once the sink is closed.
        Stop();
        // The close answer does not check the run, so the report still arrives, after the sink is
        // closed.
        FrameSink* sink = m_sink;
        const QString message = QString::fromLocal8Bit(e.what());
        OnWorker(
            sink,
            [sink] {
                sink->Close();
                return LineAnswer();
            },
            [this, message](const LineAnswer&) { Report(message); });
    }
}

void LivePlayback::SendFrame(int column) {
    // The off frame (column -1) gets brightness 0; with no source set, brightness is 100.
    const int brightness = column >= 0 ? (m_brightnessSource ? m_brightnessSource() : 100) : 0;
    const int length = m_frameBuilder ? m_frameBuilder(column, brightness, m_frameBuffer.data()) : 0;
    // A negative or oversized length is clamped into the buffer's bounds.
    QByteArray frame(reinterpret_cast<const char*>(m_frameBuffer.data()),
                     std::clamp(length, 0, FrameBufferSize));

    FrameSink* sink = m_sink;
    const quint64 run = m_run;
    // The copy lets the worker report LineFreeAtMs on the same time base as m_clock.
    const QElapsedTimer clock = m_clock;
    m_inFlight = true;
    OnWorker(
        sink,
        [sink, frame = std::move(frame), clock]() -> LineAnswer {
            const QString error = RunOrClose(sink, [&] {
                sink->Send(reinterpret_cast<const std::uint8_t*>(frame.constData()), int(frame.size()));
            });
            return {error, clock.elapsed()};
        },
        [this, run](const LineAnswer& answer) { FrameDone(run, answer.Error, answer.LineFreeAtMs); });

    // The figures count frames handed to the worker, not frames finished on the line.
    const qint64 at = m_clock.nsecsElapsed();
    if (m_sent == 0)
        m_firstSentAt = at;
    m_lastSentAt = at;
    ++m_sent;
    emit frameSent(column);
}

void LivePlayback::FrameDone(quint64 run, const QString& error, qint64 lineFreeAtMs) {
    if (run != m_run)
        return;
    m_inFlight = false;
    // Pump uses this in its next call to decide which ticks to skip.
    m_lineFreeAt = lineFreeAtMs;
    if (!error.isEmpty()) {
        Fail(error);
        return;
    }
    // Pump re-arms the timer itself.
    m_timer.stop();
    Pump();
}

void LivePlayback::Finish() {
    m_timer.stop();
    // Blocks Pump until Closed ends the run.
    m_closing = true;
    FrameSink* sink = m_sink;
    const quint64 run = m_run;
    OnWorker(
        sink,
        [sink] {
            sink->Close();
            return LineAnswer();
        },
        [this, run](const LineAnswer&) { Closed(run); });
}

void LivePlayback::Closed(quint64 run) {
    if (run != m_run)
        return;
    m_closing = false;
    m_active = false;
    emit finished();
}

void LivePlayback::Fail(const QString& message) {
    Stop();
    Report(message);
}

void LivePlayback::Report(const QString& message) {
    const QString text = QStringLiteral("Com Error:\r\n") + message;
    emit failed(text);
    if (m_reporter)
        m_reporter(text);
}
