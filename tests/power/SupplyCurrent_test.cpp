#include "power/SupplyCurrent.h"

#include <gtest/gtest.h>

namespace {

FrameStore::Cell Set(int red, int green, int blue) {
    return FrameStore::Cell(FrameStore::SetBit | ColorCode(red, green, blue));
}

FrameStore Filled(int leds, FrameStore::Cell cell, int frames = 1) {
    FrameStore store(leds, frames);
    store.FillFrames(0, frames - 1, cell);
    return store;
}

LedType Preset(const char* name) {
    return *LedTypePreset(QString::fromLatin1(name));
}

// Figures worked out by hand: per LED idle + the sum (or, for a type that draws as its largest channel, the
// largest) of channel mA at full
// x byte / 255; the byte is the level's table byte x brightness / 100, truncated.
TEST(SupplyCurrent, FrameCurrentsMatchHandWorkedFigures) {
    struct Case {
        const char* What;
        const char* Type;
        FrameStore::Cell Cell;
        int Brightness;
        double ExpectedMa; // for 256 LEDs
    } cases[] = {
        {"white, level 15, full", "ws2812b", Set(15, 15, 15), 100, 256 * 43.0}, // 11.008 A
        {"white, 55 mA rule", "55ma", Set(15, 15, 15), 100, 256 * 56.0},        // 14.336 A
        {"white, level 8 (byte 25)", "ws2812b", Set(8, 8, 8), 100, 256 * (1 + 42 * 25 / 255.0)},
        {"white at 50 % (byte 127)", "ws2812b", Set(15, 15, 15), 50, 256 * (1 + 42 * 127 / 255.0)},
        {"red only", "ws2812b", Set(15, 0, 0), 100, 256 * 17.0},
        {"green only", "ws2812b", Set(0, 15, 0), 100, 256 * 12.0},
        {"black: idle only", "ws2812b", Set(0, 0, 0), 100, 256 * 1.0},
        {"empty cells draw as black", "ws2812b", FrameStore::EmptyCell, 100, 256 * 1.0},
        {"12 V white: three strings of 18.5 mA", "ws2811-12v", Set(15, 15, 15), 100, 256 * 56.5},
        {"12 V red 8, green 4", "ws2811-12v", Set(8, 4, 0), 100, 256 * (1 + 18.5 * 30 / 255.0)},
        {"brightness 0: idle only", "55ma", Set(15, 15, 15), 0, 256 * 1.0},
    };
    for (const Case& c : cases) {
        const FrameStore store = Filled(256, c.Cell);
        const LedCurrentTable table(Preset(c.Type), c.Brightness);
        EXPECT_NEAR(FrameCurrentMa(store, 0, table), c.ExpectedMa, 1e-3) << c.What; // to the microampere
    }
    EXPECT_NEAR(FrameCurrentMa(Filled(256, Set(15, 15, 15)), 0, LedCurrentTable(Preset("ws2812b"), 100)) /
                    1000,
                11.0, 0.01);
    EXPECT_NEAR(FrameCurrentMa(Filled(256, Set(15, 15, 15)), 0, LedCurrentTable(Preset("55ma"), 100)) / 1000,
                14.3, 0.05);
}

TEST(SupplyCurrent, ProfileNamesThePeakFrameAndTheMean) {
    FrameStore store(10, 4); // frames: black, red 15, white 15, red 15
    for (int led = 0; led < 10; ++led) {
        store.Set(1, led, Set(15, 0, 0));
        store.Set(2, led, Set(15, 15, 15));
        store.Set(3, led, Set(15, 0, 0));
    }
    const CurrentProfile profile = MeasureCurrent(store, Preset("ws2812b"), 100);
    ASSERT_EQ(profile.FrameMa.size(), 4);
    EXPECT_FLOAT_EQ(profile.FrameMa[0], 10.0f);
    EXPECT_FLOAT_EQ(profile.FrameMa[1], 170.0f);
    EXPECT_DOUBLE_EQ(profile.PeakMa, 430.0);
    EXPECT_EQ(profile.PeakFrame, 2);
    EXPECT_DOUBLE_EQ(profile.MeanMa, (10 + 170 + 430 + 170) / 4.0);
}

// 256 white LEDs against 5 A: 1 + 42 x byte / 255 <= 19.53125 mA needs byte <= 112; brightness 44 gives
// 255 x 44 / 100 = 112, brightness 45 gives 114.
TEST(SupplyCurrent, HighestBrightnessThatFitsIsTheLastThatFits) {
    FrameStore store(256, 3);
    store.FillFrames(1, 1, Set(15, 15, 15)); // the peak in the middle
    const LedType type = Preset("ws2812b");
    EXPECT_EQ(HighestBrightnessThatFits(store, type, 5000), 44);
    EXPECT_LE(MeasureCurrent(store, type, 44).PeakMa, 5000);
    EXPECT_GT(MeasureCurrent(store, type, 45).PeakMa, 5000);

    EXPECT_EQ(HighestBrightnessThatFits(store, type, 20000), 100); // everything fits
    EXPECT_EQ(HighestBrightnessThatFits(store, type, 255), -1);    // idle alone is 256 mA
    EXPECT_EQ(HighestBrightnessThatFits(store, type, 256), 0);     // a peak equal to the budget fits
}

// Level 12 is byte 95: 256 x (1 + 42 x 95 / 255) = 4,261.6 mA fits 5 A; level 13 (byte 133) does not.
TEST(SupplyCurrent, FitFrameLowersEveryChannelJustEnough) {
    FrameStore store(256, 2);
    store.FillFrames(0, 0, Set(15, 15, 15));
    store.FillFrames(1, 1, Set(4, 0, 0));
    const LedType type = Preset("ws2812b");
    EXPECT_FALSE(FitFrame(store, 1, type, 100, 5000)); // fits as it is

    const auto fitted = FitFrame(store, 0, type, 100, 5000);
    ASSERT_TRUE(fitted);
    for (FrameStore::Cell cell : *fitted)
        ASSERT_EQ(cell, Set(12, 12, 12));

    // Not even black fits: the frame comes back black.
    const auto dark = FitFrame(store, 0, type, 100, 100);
    ASSERT_TRUE(dark);
    EXPECT_EQ((*dark)[0], Set(0, 0, 0));
}

} // namespace

namespace {

// Frames as the line carries them (every byte value, in both colour orders, at brightnesses where the
// truncation of byte x brightness / 100 matters) against the rule written out directly.
TEST(SupplyCurrent, BytesOnTheLineFollowTheSameRule) {
    const LedType types[] = {Preset("ws2812b"), LedType{"largest", {}, 18.5, 18.5, 18.5, 1, true},
                             LedType{"odd", {}, 7.3, 0.9, 21, 0.25, false}};
    std::vector<std::uint8_t> frame(256 * 3);
    for (int led = 0; led < 256; ++led) {
        frame[led * 3] = std::uint8_t(led);
        frame[led * 3 + 1] = std::uint8_t(led * 7);
        frame[led * 3 + 2] = std::uint8_t(255 - led * 13);
    }
    for (const LedType& type : types)
        for (int order : {0, 1})
            for (int brightness : {0, 1, 37, 50, 99, 100}) {
                const ColorChannels at = ChannelOffsets(order);
                double expected = 0;
                for (int led = 0; led < 256; ++led) {
                    const std::uint8_t* bytes = &frame[led * 3];
                    const double r = type.RedMa * (bytes[at.Red] * brightness / 100) / 255.0;
                    const double g = type.GreenMa * (bytes[at.Green] * brightness / 100) / 255.0;
                    const double b = type.BlueMa * (bytes[at.Blue] * brightness / 100) / 255.0;
                    expected += type.IdleMa + (type.LargestChannel ? std::max({r, g, b}) : r + g + b);
                }
                EXPECT_NEAR(ByteCurrentTable(type, brightness).Ma(frame.data(), 256, order), expected, 1e-3)
                    << type.Name.toStdString() << " order " << order << " brightness " << brightness;
            }
}

} // namespace
