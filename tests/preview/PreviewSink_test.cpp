#include "model/Errors.h"
#include "model/Tp2File.h"
#include "output/PlaySequencer.h"
#include "preview/PreviewFrames.h"
#include "preview/PreviewSink.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

FrameStore Ramp(int leds, int frames) {
    FrameStore store(leds, frames);
    for (int f = 0; f < frames; ++f)
        for (int led = 0; led < leds; ++led)
            store.Set(f, led, FrameStore::MakeCell(f % 16, led % 16, 15));
    return store;
}

void Play(LivePlayback& playback, int last, int fps) {
    QSignalSpy finished(&playback, &LivePlayback::finished);
    playback.StartSending(0, last, false, true, 1, fps);
    ASSERT_TRUE(finished.wait(10000));
}

} // namespace

// Send All into the preview: every frame arrives decoded from the line's colour order, at the entry's
// brightness, and the sink ends closed.
TEST(SinkWithPreview, PlaybackShowsEveryFrameInOrder) {
    const FrameStore store = Ramp(4, 6);
    PreviewSink sink;
    sink.SetColorOrder(0); // GRB on the line
    LivePlayback playback(sink);
    playback.SetFrameBuilder([&](int column, int brightness, std::uint8_t* buffer) {
        return BuildFrame(store, column, brightness, 0, buffer);
    });
    playback.SetBrightnessSource([] { return 50; });
    std::vector<LedFrame> shown;
    QObject::connect(&sink, &PreviewSink::frameReceived, [&] { shown.push_back(sink.LatestFrame()); });
    Play(playback, 5, 50);
    EXPECT_EQ(sink.FramesReceived(), 6);
    EXPECT_EQ(playback.FramesSkipped(), 0);
    EXPECT_FALSE(sink.IsOpen());
    QTRY_VERIFY(!shown.empty());
    EXPECT_EQ(shown.back().Rgb, LedFrameOf(store, 5, 50).Rgb);
}

// "As on the serial line": 256 LEDs take 67 ms a frame at 115200 baud, so a 50 fps playback skips
// frames into the preview as it does on the strip, and keeps its duration.
TEST(SinkWithPreview, LineLimitSkipsAsTheSerialLineDoes) {
    const FrameStore store = Ramp(256, 20);
    PreviewSink sink;
    LivePlayback playback(sink);
    playback.SetFrameBuilder([&](int column, int brightness, std::uint8_t* buffer) {
        return BuildFrame(store, column, brightness, 0, buffer);
    });
    sink.SetLineLimit(true);
    EXPECT_NEAR(sink.Figures(256).MaxFps, 14.9, 0.1);
    Play(playback, 19, 50);
    EXPECT_GT(playback.FramesSkipped(), 5);
    EXPECT_EQ(playback.FramesSent() + playback.FramesSkipped(), 20);

    sink.SetLineLimit(false);
    EXPECT_EQ(sink.Figures(256).MaxFps, 0);
    Play(playback, 19, 50);
    EXPECT_EQ(playback.FramesSkipped(), 0);
}

// Preview beside a line: frames reach both; a failing line fails the send (the preview still shows it).
TEST(SinkWithPreview, TeeFeedsLineAndPreview) {
    PreviewSink line; // a real sink with a worker of its own, standing in for the strip
    PreviewSink preview;
    TeeSink tee(line, preview);
    const FrameStore store = Ramp(3, 2);
    std::uint8_t buffer[FrameBufferSize];
    const int length = BuildFrame(store, 1, 100, 0, buffer);

    tee.Open(tee.Target());
    EXPECT_TRUE(line.IsOpen());
    tee.Send(buffer, length);
    EXPECT_EQ(line.LatestFrame().Rgb, LedFrameOf(store, 1, 100).Rgb);
    EXPECT_EQ(preview.LatestFrame().Rgb, LedFrameOf(store, 1, 100).Rgb);
    tee.Close();
    EXPECT_FALSE(line.IsOpen());
    EXPECT_THROW(tee.Send(buffer, length), KelvornError);
    EXPECT_EQ(preview.FramesReceived(), 2);
}

// Frames from the line in either colour order give the same colours; a frame that is no data frame
// gives none.
TEST(SinkWithPreview, DecodesBothColourOrders) {
    const FrameStore store = Ramp(5, 3);
    for (const int order : {0, 1}) {
        std::uint8_t buffer[FrameBufferSize];
        const int length = BuildFrame(store, 2, 100, order, buffer);
        EXPECT_EQ(LedFrameOfTpm2(buffer, length, order).Rgb, LedFrameOf(store, 2, 100).Rgb) << order;
    }
    const std::uint8_t junk[] = {0xC9, 0xAA, 0, 3, 1, 2, 3, 0x36};
    EXPECT_EQ(LedFrameOfTpm2(junk, sizeof junk, 0).LedCount(), 0);
}
