#include "PtyPair.h"

#include "output/FrameSink.h"
#include "output/PlaySequencer.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A sink without a port: every frame occupies the "line" for a fixed time, and what arrived is kept with
// the time it started to go out.
class RecordingSink : public FrameSink {
public:
    explicit RecordingSink(int lineMs) : m_lineMs(lineMs) { m_clock.start(); }
    ~RecordingSink() override { EndWorker(); }

    QString Target() const override { return QStringLiteral("recorder"); }
    void Open(const QString&) override { m_open = true; }
    void Send(const std::uint8_t* frame, int count) override {
        const qint64 at = m_clock.elapsed();
        QThread::msleep(unsigned(m_lineMs)); // the line time of the frame
        QMutexLocker lock(&m_lock);
        m_frames.push_back({count > 0 ? int(frame[0]) - 1 : -9, at});
    }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    LineFigures Figures(int) const override { return {}; }

    struct Arrival {
        int Column;
        qint64 AtMs;
    };
    std::vector<Arrival> Frames() {
        QMutexLocker lock(&m_lock);
        return m_frames;
    }

private:
    int m_lineMs;
    QElapsedTimer m_clock;
    std::atomic<bool> m_open{false};
    QMutex m_lock;
    std::vector<Arrival> m_frames;
};

// A frame builder that puts column + 1 into the first byte, so the sink can tell the frames apart.
int ColumnFrame(int column, int, std::uint8_t* buffer) {
    buffer[0] = std::uint8_t(column + 1);
    return 1;
}

} // namespace

TEST(PlaybackSchedule, SlowLineKeepsTheWallClockAndCountsSkippedFrames) {
    EnsureApp();
    // 25 frames at 25 fps (one second) on a line that takes 67 ms per frame (256 LEDs at 115200 baud).
    constexpr int Frames = 25;
    RecordingSink sink(67);
    LivePlayback playback(sink);
    playback.SetFrameBuilder(ColumnFrame);
    QSignalSpy finished(&playback, &LivePlayback::finished);

    QElapsedTimer clock;
    clock.start();
    playback.StartSending(0, Frames - 1, false, true, 1, 25);
    EXPECT_LT(clock.elapsed(), 60) << "starting waits for the open only, not for the frame on the line";
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    const qint64 took = clock.elapsed();

    // The end is noticed one tick after the last frame's due time: 25 ticks of 40 ms.
    EXPECT_GE(took, Frames * 40);
    EXPECT_LT(took, Frames * 40 + 2 * 67 + 100) << "frames were queued behind the line";
    EXPECT_GT(playback.FramesSkipped(), 0);
    EXPECT_EQ(playback.FramesSent() + playback.FramesSkipped(), Frames);
    EXPECT_FALSE(sink.IsOpen());

    const auto frames = sink.Frames();
    ASSERT_EQ(int(frames.size()), playback.FramesSent());
    EXPECT_EQ(frames.front().Column, 0);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_GT(frames[i].Column, frames[i - 1].Column);
        // The line is never given a frame before it has finished the one before.
        EXPECT_GE(frames[i].AtMs - frames[i - 1].AtMs, 67);
        // A frame goes out no earlier than its due time.
        EXPECT_GE(frames[i].AtMs - frames[0].AtMs + 1, frames[i].Column * 40);
    }
    EXPECT_GE(frames.back().Column, Frames - 2) << "the end of the animation is reached in time";
    EXPECT_LT(playback.AchievedFps(), 1000.0 / 67 + 1);
}

TEST(PlaybackSchedule, FastLineSendsEveryFrameAndOffIsNeverSkipped) {
    EnsureApp();
    RecordingSink sink(0);
    LivePlayback playback(sink);
    playback.SetFrameBuilder(ColumnFrame);
    QSignalSpy finished(&playback, &LivePlayback::finished);
    playback.StartSending(0, 4, false, true, 2, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    EXPECT_EQ(playback.FramesSent(), 10);
    EXPECT_EQ(playback.FramesSkipped(), 0);

    // Send OFF on a slow line: its one frame goes out.
    RecordingSink slow(67);
    playback.SetSink(slow);
    playback.StartSending(1, 0, true, false, 0, 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 10000));
    ASSERT_EQ(slow.Frames().size(), 1u);
    EXPECT_EQ(slow.Frames()[0].Column, -1);
}
