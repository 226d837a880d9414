// One playback tick (build a frame from the animation and write it to the port) for a short and a
// full-length strip, the frame period a 50 fps playback achieves over 200 frames against its
// 20 ms interval, and the longest stall of the GUI thread's event loop while 256-LED frames are
// played at 50 fps on a line that takes 67 ms per frame (the worker thread writes) compared with
// writing on the GUI thread itself, and while playbacks start, switch output and end on a line that
// takes no bytes at all. The player is a pseudo-terminal whose other side a thread drains, so
// these figures hold no line time: a real port at 115200 baud adds about 4.6 ms (16 LEDs) or 67 ms (256 LEDs)
// per frame to each tick.

#include "model/Tp2File.h"
#include "output/FrameSink.h"
#include "output/PlaySequencer.h"
#include "output/SerialLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pseudo-terminal pair whose master side is read continuously by a thread of its own.
class DrainedPty {
public:
    DrainedPty() {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        m_slavePath = QString::fromLocal8Bit(name);
        termios raw{};
        ::tcgetattr(m_master, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_master, TCSANOW, &raw);
        m_reader = std::thread([this] {
            char chunk[4096];
            pollfd fd{m_master, POLLIN, 0};
            while (!m_stop.load()) {
                if (::poll(&fd, 1, 10) > 0 && (fd.revents & POLLIN)) {
                    const ssize_t n = ::read(m_master, chunk, sizeof chunk);
                    if (n > 0)
                        m_received.fetch_add(n);
                }
            }
        });
    }
    ~DrainedPty() {
        m_stop.store(true);
        if (m_reader.joinable())
            m_reader.join();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    bool Valid() const { return m_master >= 0; }
    QString SlavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_received{0};
    std::thread m_reader;
};

FrameStore Animation(int leds, int frames) {
    FrameStore store(leds, frames);
    for (int frame = 0; frame < frames; ++frame)
        for (int led = 0; led < leds; ++led)
            store.Set(frame, led, FrameStore::MakeCell(frame + led, 15 - led % 16, led * 3));
    return store;
}

void BM_Tick(benchmark::State& state) {
    const int leds = int(state.range(0));
    DrainedPty pty;
    if (!pty.Valid()) {
        state.SkipWithError("openpty failed");
        return;
    }
    const FrameStore store = Animation(leds, 25);
    SerialLink comm;
    comm.SetPortNameSource([&] { return pty.SlavePath(); });
    comm.OpenPort();
    std::uint8_t buffer[FrameBufferSize];
    int column = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const int length = BuildFrame(store, column, 80, 0, buffer);
        comm.SendBuffer(buffer, length);
        bytes += length;
        column = (column + 1) % store.FrameCount();
    }
    state.SetBytesProcessed(bytes);
    state.counters["frame_bytes"] = 3 * leds + 5;
}
BENCHMARK(BM_Tick)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

// "Send All" of 200 frames at 50 fps: the mean and the longest time between two frames.
void BM_FramePeriod50Fps(benchmark::State& state) {
    const int leds = int(state.range(0));
    constexpr int Frames = 200;
    DrainedPty pty;
    if (!pty.Valid()) {
        state.SkipWithError("openpty failed");
        return;
    }
    const FrameStore store = Animation(leds, Frames);
    SerialLink comm;
    comm.SetPortNameSource([&] { return pty.SlavePath(); });
    LivePlayback playback(comm);
    playback.SetFrameBuilder([&](int column, int brightness, std::uint8_t* buffer) {
        return BuildFrame(store, column, brightness, 0, buffer);
    });
    playback.SetBrightnessSource([] { return 100; });
    QString failure;
    playback.SetReporter([&](const QString& text) { failure = text; });

    double meanMs = 0;
    double maxMs = 0;
    for (auto _ : state) {
        std::vector<qint64> sentAt;
        sentAt.reserve(Frames);
        QElapsedTimer clock;
        QEventLoop loop;
        auto sent = QObject::connect(&playback, &LivePlayback::frameSent,
                                     [&] { sentAt.push_back(clock.nsecsElapsed()); });
        QObject::connect(&playback, &LivePlayback::finished, &loop, &QEventLoop::quit);
        QObject::connect(&playback, &LivePlayback::failed, &loop, &QEventLoop::quit);
        clock.start();
        playback.StartSending(0, Frames - 1, false, true, 1, 50);
        if (playback.IsPlaying())
            loop.exec();
        QObject::disconnect(sent);
        if (!failure.isEmpty() || sentAt.size() != std::size_t(Frames)) {
            state.SkipWithError("playback failed");
            return;
        }
        meanMs = double(sentAt.back() - sentAt.front()) / (Frames - 1) / 1e6;
        maxMs = 0;
        for (std::size_t i = 1; i < sentAt.size(); ++i)
            maxMs = std::max(maxMs, double(sentAt[i] - sentAt[i - 1]) / 1e6);
    }
    state.counters["interval_ms"] = PlayInterval(50);
    state.counters["period_ms"] = meanMs;
    state.counters["max_period_ms"] = maxMs;
    state.counters["late_pct"] = (meanMs / PlayInterval(50) - 1) * 100;
}
BENCHMARK(BM_FramePeriod50Fps)->Arg(16)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

// A line without a port: each frame occupies it for the line time of 256 LEDs at 115200 baud.
class SlowSink : public FrameSink {
public:
    ~SlowSink() override { EndWorker(); }
    QString Target() const override { return QStringLiteral("slow line"); }
    void Open(const QString&) override { m_open = true; }
    void Send(const std::uint8_t*, int) override { QThread::usleep(67100); }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    LineFigures Figures(int leds) const override { return SerialLineFigures(leds); }

private:
    std::atomic<bool> m_open{false};
};

// Runs the event loop for `ms` while a 1 ms timer measures the longest gap between two of its timeouts.
double LongestStallMs(int ms) {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    clock.start();
    probe.start(1);
    loop.exec();
    // A gap of one timer period is no stall.
    return std::max(0.0, double(longest) / 1e6 - 1.0);
}

// The same probe with nothing playing: what the machine itself (scheduling, other load) adds.
void BM_GuiStallIdle(benchmark::State& state) {
    double stall = 0;
    for (auto _ : state)
        stall = LongestStallMs(2000);
    state.counters["longest_stall_ms"] = stall;
}
BENCHMARK(BM_GuiStallIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

// 256-LED frames at 50 fps for two seconds through LivePlayback: the GUI thread builds and hands over.
void BM_GuiStallWhilePlaying(benchmark::State& state) {
    const FrameStore store = Animation(256, 100);
    SlowSink sink;
    LivePlayback playback(sink);
    playback.SetFrameBuilder([&](int column, int brightness, std::uint8_t* buffer) {
        return BuildFrame(store, column, brightness, 0, buffer);
    });
    double stall = 0;
    for (auto _ : state) {
        playback.StartSending(0, store.FrameCount() - 1, false, true, 0, 50);
        stall = LongestStallMs(2000);
        playback.Stop();
    }
    state.counters["longest_stall_ms"] = stall;
    state.counters["sent"] = playback.FramesSent();
    state.counters["skipped"] = playback.FramesSkipped();
    state.counters["achieved_fps"] = playback.AchievedFps();
}
BENCHMARK(BM_GuiStallWhilePlaying)->Iterations(1)->Unit(benchmark::kMillisecond);

// A serial line that takes no bytes: a pseudo-terminal whose output is stopped (as by flow control), so
// a frame written to it waits for the whole write time-out (100 ms per byte + 1 s: 6.3 s for 16 LEDs,
// 78 s for 256).
class StuckPty {
public:
    StuckPty() {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        m_slavePath = QString::fromLocal8Bit(name);
        ::tcflow(m_slave, TCOOFF);
    }
    ~StuckPty() {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    bool Valid() const { return m_master >= 0; }
    QString SlavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

// While a frame is stuck on the serial line: Send OFF at 100 ms, a switch to another output with Send
// All at 300 ms and the end of the playback (its editor closed) at 500 ms; the longest stall of the GUI
// thread's event loop over one second. Then the serial port is destroyed as the program does when it
// ends: how long that takes.
void BM_GuiStallStuckLine(benchmark::State& state) {
    const int leds = int(state.range(0));
    const FrameStore store = Animation(leds, 10);
    StuckPty pty;
    if (!pty.Valid()) {
        state.SkipWithError("openpty failed");
        return;
    }
    double stall = 0;
    double shutdownMs = 0;
    for (auto _ : state) {
        auto comm = std::make_unique<SerialLink>();
        comm->SetPortNameSource([&] { return pty.SlavePath(); });
        SlowSink other;
        auto playback = std::make_unique<LivePlayback>(*comm);
        playback->SetFrameBuilder([&](int column, int brightness, std::uint8_t* buffer) {
            return BuildFrame(store, column, brightness, 0, buffer);
        });
        {
            QEventLoop loop;
            QObject::connect(playback.get(), &LivePlayback::frameSent, &loop, &QEventLoop::quit);
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            playback->StartSending(0, store.FrameCount() - 1, false, true, 0, 50);
            if (playback->FramesSent() == 0)
                loop.exec();
        }
        if (playback->FramesSent() != 1) {
            state.SkipWithError("the first frame did not reach the line");
            return;
        }
        QTimer::singleShot(100, [&] { playback->StartSending(1, 0, true, false, 0, 50); });
        QTimer::singleShot(300, [&] {
            playback->SetSink(other);
            playback->StartSending(0, store.FrameCount() - 1, false, true, 0, 50);
        });
        QTimer::singleShot(500, [&] { playback.reset(); });
        stall = LongestStallMs(1000);
        QElapsedTimer clock;
        clock.start();
        comm.reset();
        shutdownMs = double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["longest_stall_ms"] = stall;
    state.counters["shutdown_ms"] = shutdownMs;
}
BENCHMARK(BM_GuiStallStuckLine)->Arg(16)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same frames written on the GUI thread itself, one per 20 ms timer tick: the stall a playback
// without its worker thread causes.
void BM_GuiStallWritingOnGuiThread(benchmark::State& state) {
    const FrameStore store = Animation(256, 100);
    SlowSink sink;
    sink.Open(QString());
    std::uint8_t buffer[FrameBufferSize];
    int column = 0;
    double stall = 0;
    for (auto _ : state) {
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const int length = BuildFrame(store, column, 100, 0, buffer);
            sink.Send(buffer, length);
            column = (column + 1) % store.FrameCount();
        });
        tick.start(20);
        stall = LongestStallMs(2000);
    }
    state.counters["longest_stall_ms"] = stall;
}
BENCHMARK(BM_GuiStallWritingOnGuiThread)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
