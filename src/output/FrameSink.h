#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class QThread;

// What one frame costs on a line: the bytes that leave per frame, the time they take and the highest
// frame rate the line carries. A line without a limit worth counting has FrameMs and MaxFps 0.
struct LineFigures {
    int FrameBytes = 0;
    double FrameMs = 0;
    double MaxFps = 0;
    // A network protocol that splits a frame: its name and the packets of one frame (empty: one packet).
    QString Protocol;
    int Packets = 1;
};

// Serial link at 115200 baud, 10 bit times per byte (start, 8 data, stop): 3 * leds + 5 bytes a frame.
LineFigures SerialLineFigures(int leds);

// A thread of its own that runs jobs one after the other, in the order they were handed in. It owns
// whatever its jobs create (a serial port, a socket): nothing else touches those objects.
class OutputWorker {
public:
    OutputWorker();
    // Runs what is queued, then ends the thread (waits at most for the job on the line).
    ~OutputWorker();
    OutputWorker(const OutputWorker&) = delete;
    OutputWorker& operator=(const OutputWorker&) = delete;

    // Queues `job`; returns at once. Jobs must not throw.
    void Post(std::function<void()> job);
    // Queues `job` and waits until it (and everything queued before it) has run.
    void Run(const std::function<void()>& job);

private:
    std::unique_ptr<QThread> m_thread;
    QObject* m_context = nullptr; // lives in m_thread; jobs run as its queued calls
};

// Where live output goes. Open, Send and Close run on the sink's worker thread during a playback
// (or on the one thread that uses the sink directly, as tests and tools may); Target, Resolve and
// Figures run on the thread that starts playbacks. Failures throw KelvornError with a message naming
// the failing step.
class FrameSink {
public:
    virtual ~FrameSink();

    // What Open connects to, read when a playback starts (a port name, a network target).
    virtual QString Target() const = 0;
    // Receives the target to hand to Open, or (with an empty target) why `target` cannot be used.
    using ResolvedFn = std::function<void(const QString& target, const QString& error)>;
    // Looks up what Open needs from elsewhere (a host name's address) without waiting for it. `done`
    // runs at once when there is nothing to look up, else later from the event loop of `context`'s
    // thread, never once `context` is gone. By default the target goes to Open as it is.
    virtual void Resolve(const QString& target, QObject* context, ResolvedFn done);
    // Closes the sink if open, then opens it for `target`. On failure the sink stays closed.
    virtual void Open(const QString& target) = 0;
    // Puts one TPM2 data frame (C9 DA size-high size-low, LED bytes, 36) on the line; returns once it has
    // left or the sink's write time-out has run out.
    virtual void Send(const std::uint8_t* frame, int count) = 0;
    // Closes the sink if it is open; never fails.
    virtual void Close() = 0;
    // The sink is about to go: a Send waiting for the line stops waiting, and every later Send puts
    // its frame out only as far as the line takes it at once. Safe from any thread; there is no way
    // back. Sinks whose Send never waits long need not do anything.
    virtual void Abandon() {}
    // Safe from any thread.
    virtual bool IsOpen() const = 0;
    // The line's figures for a strip of `leds` LEDs.
    virtual LineFigures Figures(int leds) const = 0;

    // The thread that owns this sink's line; started on first use.
    OutputWorker& Worker();

protected:
    // Abandons the line, lets the queued jobs run, closes the sink on the worker and ends the thread.
    // Every derived destructor calls it first, while its members are still alive.
    void EndWorker();

private:
    std::unique_ptr<OutputWorker> m_worker;
};
