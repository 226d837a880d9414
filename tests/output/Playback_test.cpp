/*
 * Drives LivePlayback against a pseudo-terminal and checks the exact serial bytes it writes, the
 * signals it emits and the state it ends in. Each test builds a Rig, which owns the PtyPair, a
 * SerialLink that reads the port name from the Rig whenever it opens, and a LivePlayback whose
 * frame builder, brightness source and reporter all use Rig fields by reference. After a command
 * finishes, Wire decodes the bytes the pty captured by matching them, frame by frame, against
 * frames rebuilt from a ten-column reference animation. Each report also records whether playback
 * was still running and whether the port was still open when the report arrived.
 */
#include "PtyPair.h"

#include "model/Tp2File.h"
#include "output/PlaySequencer.h"
#include "output/SerialLink.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int Leds = 3;
// At 50 fps the tick interval is 1000 / 50 = 20 ms, which the command test checks.
constexpr int Fps = 50;
// Both the rig's frame builder and FrameOf use this order, so wire frames and reference frames can
// match byte for byte.
constexpr int ColorOrder = 0;
// This is the length of the reference animation in Wire. A column at or beyond it cannot be
// recognised, so it decodes as -2.
constexpr int MaxColumns = 10;

// An animation whose columns differ in which channels are lit (at any brightness): the bits of
// column + 1 light LED 0's red, green and blue and LED 1's red; LED 2 is always white.
FrameStore Animation(int columns) {
    FrameStore store(Leds, columns);
    for (int column = 0; column < columns; ++column) {
        // Column 0 gives bits 1 and lights only LED 0's red, while column 7 gives bits 8 and
        // lights only LED 1's red. The cells of column c depend only on c, so Animation(3) and
        // Animation(10) agree on their shared columns.
        const int bits = column + 1;
        auto level = [bits](int bit) { return (bits >> bit & 1) * 15; };
        store.Set(column, 0, FrameStore::MakeCell(level(0), level(1), level(2)));
        store.Set(column, 1, FrameStore::MakeCell(level(3), 0, 0));
        store.Set(column, 2, FrameStore::MakeCell(15, 15, 15));
    }
    return store;
}

// Builds one frame into a stack buffer and copies only the length BuildFrame returns. Wire passes
// column -1 and brightness 0 to get the all-off frame it expects after Send OFF.
QByteArray FrameOf(const FrameStore& store, int column, int brightness) {
    std::uint8_t buffer[FrameBufferSize];
    const int length = BuildFrame(store, column, brightness, ColorOrder, buffer);
    return QByteArray(reinterpret_cast<const char*>(buffer), length);
}

// Each reporter call is stored with the state seen at that moment. Callers expect both flags to be
// false: playback had already stopped and the port was closed before the text went out.
struct SinkReport {
    QString Text;
    bool PlayingAtReport;
    bool OpenAtReport;
};

// One editor's playback wired to a pseudo-terminal player.
struct Rig {
    PtyPair Pty;
    // The port name source reads this value each time the link opens. Clearing it therefore makes
    // the next open fail.
    QString PortName = Pty.SlavePath();
    FrameStore Store = Animation(3);
    int Brightness = 50;
    SerialLink Comm;
    std::vector<SinkReport> Reports;
    // This member is declared last because MakePlayback uses Comm, and its lambdas read Store,
    // Brightness, PortName and Reports. Members are initialised in declaration order and destroyed
    // in reverse, so the playback is destroyed before the link it was given.
    std::unique_ptr<LivePlayback> Playback = MakePlayback();

    std::unique_ptr<LivePlayback> MakePlayback() {
        Comm.SetPortNameSource([this] { return PortName; });
        auto playback = std::make_unique<LivePlayback>(Comm);
        // The reporter keeps this raw pointer to call IsPlaying. Moving the unique_ptr into the
        // member does not move the object, so the pointer stays valid.
        LivePlayback* raw = playback.get();
        playback->SetFrameBuilder([this](int column, int brightness, std::uint8_t* buffer) {
            return BuildFrame(Store, column, brightness, ColorOrder, buffer);
        });
        playback->SetBrightnessSource([this] { return Brightness; });
        playback->SetReporter([this, raw](const QString& text) {
            Reports.push_back({text, raw->IsPlaying(), Comm.IsOpen()});
        });
        return playback;
    }

    // What each frame on the wire shows: {column, brightness}, {-1, 0} for all LEDs off, {-2, 0} for
    // anything else.
    std::vector<std::pair<int, int>> Wire() {
        const FrameStore reference = Animation(MaxColumns);
        const QByteArray bytes = Pty.Bytes();
        std::vector<std::pair<int, int>> shown;
        qsizetype at = 0;
        while (at < bytes.size()) {
            std::pair<int, int> match{-2, 0};
            // The length of this all-off frame is the step taken after every match, so matched
            // column frames are assumed to have the same length.
            QByteArray frame = FrameOf(reference, -1, 0);
            if (bytes.mid(at, frame.size()) != frame) {
                // The break leaves only the brightness loop; the match.first == -2 condition then
                // ends the column loop. Example: the bytes of column 1 at 50 fail against column 0
                // at 50 and at 100, then match column 1 at 50 and give {1, 50}.
                for (int column = 0; column < MaxColumns && match.first == -2; ++column)
                    for (int brightness : {50, 100})
                        if (bytes.mid(at, frame.size()) == FrameOf(reference, column, brightness)) {
                            match = {column, brightness};
                            break;
                        }
            } else {
                match = {-1, 0};
            }
            shown.push_back(match);
            // After unrecognised bytes the frame boundaries are unknown, so decoding stops with
            // one -2 entry.
            if (match.first == -2)
                break;
            at += frame.size();
        }
        return shown;
    }

    std::vector<int> WireColumns() {
        std::vector<int> columns;
        for (const auto& [column, brightness] : Wire())
            columns.push_back(column);
        return columns;
    }

    std::vector<int> WireBrightness() {
        std::vector<int> levels;
        for (const auto& [column, brightness] : Wire())
            levels.push_back(brightness);
        return levels;
    }
};

// Runs the event loop until the condition holds, for at most 10 s. On timeout it returns false, so
// ASSERT_TRUE fails the test instead of leaving it hanging.
bool WaitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 10000);
}

} // namespace

TEST(LivePlayback, CommandsSendTheirFramesThenClosePort) {
    struct Case {
        const char* name;
        int columns;
        int first, last;
        bool sendOff, useLoops;
        int loops;
        int brightness;
        std::vector<int> wire;
    };
    // Send OFF ignores first, last and the loop settings and sends one all-off frame. A range of
    // 1..4 over three columns sends columns 1 and 2, then all-off frames for the missing columns 3
    // and 4.
    const std::vector<Case> cases = {
        {"Send All, 3 frames, Loops 2", 3, 0, 2, false, true, 2, 50, {0, 1, 2, 0, 1, 2}},
        {"Send All, Loops 1", 2, 0, 1, false, true, 1, 50, {0, 1}},
        {"Send Range, marker 5..2, Loops ignored", 8, 2, 5, false, false, 3, 50, {2, 3, 4, 5}},
        {"Send Range, one column", 8, 6, 6, false, false, 3, 50, {6}},
        {"Send OFF at full brightness", 3, 1, 0, true, false, 2, 100, {-1}},
        {"range past the last column (frames deleted)", 3, 1, 4, false, false, 1, 100, {1, 2, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Replacing the store after the playback exists is allowed because the builder reads
        // rig.Store by reference for each frame.
        rig.Store = Animation(c.columns);
        rig.Brightness = c.brightness;
        QSignalSpy sent(rig.Playback.get(), &LivePlayback::frameSent);
        QSignalSpy finished(rig.Playback.get(), &LivePlayback::finished);

        rig.Playback->StartSending(c.first, c.last, c.sendOff, c.useLoops, c.loops, Fps);
        EXPECT_TRUE(rig.Playback->IsPlaying());
        EXPECT_EQ(rig.Playback->Interval(), 20);

        ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
        EXPECT_EQ(rig.WireColumns(), c.wire);
        // frameSent fires once for each frame on the wire, including all-off frames.
        EXPECT_EQ(sent.count(), int(c.wire.size()));
        EXPECT_FALSE(rig.Comm.IsOpen());
        EXPECT_FALSE(rig.Playback->IsPlaying());
        EXPECT_TRUE(rig.Reports.empty());
    }
}

TEST(LivePlayback, BrightnessAppliesFromNextFrame) {
    Rig rig;
    rig.Store = Animation(4);
    QSignalSpy finished(rig.Playback.get(), &LivePlayback::finished);
    // Frames 0 and 1 have already been built at 50 when the brightness changes, so only frames 2
    // and 3 use 100. The brightness source is read once per frame.
    QObject::connect(rig.Playback.get(), &LivePlayback::frameSent, [&](int column) {
        if (column == 1)
            rig.Brightness = 100;
    });
    rig.Playback->StartSending(0, 3, false, true, 1, Fps);
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(rig.WireBrightness(), (std::vector<int>{50, 50, 100, 100}));
}

TEST(LivePlayback, NewCommandReplacesRunningPlaybackAtOnce) {
    Rig rig;
    QSignalSpy sent(rig.Playback.get(), &LivePlayback::frameSent);
    QSignalSpy finished(rig.Playback.get(), &LivePlayback::finished);
    // Commands arrive from the event loop between ticks, as button clicks do.
    auto command = [&](int first, int last, bool sendOff, bool useLoops) {
        // A zero-delay single shot queues the new command on the event loop, so it runs between
        // ticks rather than inside the frameSent handler.
        QTimer::singleShot(0, rig.Playback.get(), [&, first, last, sendOff, useLoops] {
            rig.Playback->StartSending(first, last, sendOff, useLoops, 0, Fps);
        });
    };
    QObject::connect(rig.Playback.get(), &LivePlayback::frameSent, [&] {
        // After the fourth frame (0, 1, 2, 0), Send All restarts at column 0, and frames 5, 6 and
        // 7 are 0, 1, 2. At count 7, Send OFF adds the final -1.
        if (sent.count() == 4)
            command(0, 2, false, true); // Send All again during endless play
        if (sent.count() == 7)
            command(1, 0, true, false); // Send OFF
    });

    rig.Playback->StartSending(0, 2, false, true, 0, Fps); // endless
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(rig.WireColumns(), (std::vector<int>{0, 1, 2, 0, 0, 1, 2, -1}));
    EXPECT_FALSE(rig.Comm.IsOpen());
    EXPECT_TRUE(rig.Reports.empty());
}

TEST(LivePlayback, OpenFailureReportsAndStopsRunningPlayback) {
    Rig rig;
    QSignalSpy sent(rig.Playback.get(), &LivePlayback::frameSent);
    rig.Playback->StartSending(0, 2, false, true, 0, Fps);
    // Waiting for two frames makes sure the second command replaces a playback that is already
    // running.
    ASSERT_TRUE(WaitFor([&] { return sent.count() >= 2; }));

    // The port name source now returns an empty name, so the next open fails.
    rig.PortName.clear();
    rig.Playback->StartSending(0, 2, false, true, 0, Fps);
    ASSERT_TRUE(WaitFor([&] { return !rig.Reports.empty(); }));
    ASSERT_EQ(rig.Reports.size(), 1u);
    EXPECT_EQ(rig.Reports[0].Text,
              QStringLiteral("Com Error:\r\nUnable to open com port (Error: 2: No such file or directory)"));
    EXPECT_FALSE(rig.Reports[0].PlayingAtReport);
    EXPECT_FALSE(rig.Reports[0].OpenAtReport);
    EXPECT_FALSE(rig.Playback->IsPlaying());
}

TEST(LivePlayback, PeerGoneMidPlaybackEndsIdleWithPortClosed) {
    Rig rig;
    QSignalSpy failed(rig.Playback.get(), &LivePlayback::failed);
    QObject::connect(rig.Playback.get(), &LivePlayback::frameSent, [&](int column) {
        // Closing the master from the event loop, after column 1, makes a later write or buffer
        // discard fail. Either message is accepted, depending on which operation meets the closed
        // peer first.
        if (column == 1)
            QTimer::singleShot(0, [&] { rig.Pty.CloseMaster(); });
    });
    rig.Playback->StartSending(0, 2, false, true, 0, Fps);
    ASSERT_TRUE(WaitFor([&] { return failed.count() == 1; }));

    ASSERT_EQ(rig.Reports.size(), 1u);
    const QString& text = rig.Reports[0].Text;
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Com Error:\r\nUnable to write to the com port (Error: ")) ||
        text.startsWith(QStringLiteral("Com Error:\r\nUnable to discard the com port's buffers (Error: ")))
        << text.toStdString();
    EXPECT_FALSE(rig.Reports[0].PlayingAtReport);
    EXPECT_FALSE(rig.Reports[0].OpenAtReport);
    EXPECT_FALSE(rig.Playback->IsPlaying());
    EXPECT_FALSE(rig.Comm.IsOpen());
}

TEST(LivePlayback, PortClosedByAnotherWindowStopsThisOne) {
    Rig rig;
    // A second playback shares the same SerialLink. It has no reporter, so every report comes from
    // the rig's playback.
    LivePlayback other(rig.Comm);
    other.SetFrameBuilder([&](int column, int brightness, std::uint8_t* buffer) {
        return BuildFrame(rig.Store, column, brightness, ColorOrder, buffer);
    });
    QSignalSpy sent(rig.Playback.get(), &LivePlayback::frameSent);
    QSignalSpy failed(rig.Playback.get(), &LivePlayback::failed);
    QSignalSpy otherFinished(&other, &LivePlayback::finished);

    rig.Playback->StartSending(0, 2, false, true, 0, Fps); // endless
    ASSERT_TRUE(WaitFor([&] { return sent.count() >= 2; }));
    other.StartSending(1, 0, true, false, 0,
                       Fps); // Send OFF in the other window, closing the port at its end
    ASSERT_TRUE(WaitFor([&] { return failed.count() == 1; }));

    EXPECT_EQ(otherFinished.count(), 1);
    ASSERT_EQ(rig.Reports.size(), 1u);
    EXPECT_EQ(rig.Reports[0].Text,
              QStringLiteral("Com Error:\r\nThe com port is not open (it was closed by another window)"));
    EXPECT_FALSE(rig.Playback->IsPlaying());
    EXPECT_FALSE(rig.Comm.IsOpen());
    // No entry may decode as -2, so frames from the two playbacks must never interleave inside a
    // frame.
    for (int column : rig.WireColumns())
        EXPECT_NE(column, -2) << "frames of both windows arrive whole";
}
