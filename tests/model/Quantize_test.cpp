#include "model/Quantize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Mean output byte of one channel over the written cells of `store`.
double MeanRedByte(const FrameStore& store) {
    double sum = 0;
    for (int f = 0; f < store.FrameCount(); ++f)
        for (int i = 0; i < store.LedCount(); ++i)
            sum += OutputLevels[static_cast<std::size_t>(FrameStore::Red(store.At(f, i)))];
    return sum / (store.FrameCount() * store.LedCount());
}

FrameStore QuantizeFlat(float red, int frames, int leds, DitherMode dither) {
    std::vector<float> rgb(static_cast<std::size_t>(frames * leds * 3), 0.0f);
    for (std::size_t k = 0; k < rgb.size(); k += 3)
        rgb[k] = red;
    FrameStore store(leds, frames);
    QuantizeFrames(rgb.data(), frames, leds, dither, store);
    return store;
}

} // namespace

TEST(Quantize, NearestLevelOfEveryByte) {
    for (int byte = 0; byte <= 255; ++byte) {
        const int level = NearestLevel(byte);
        ASSERT_GE(level, 0);
        ASSERT_LE(level, 15);
        const int dist = std::abs(OutputLevels[static_cast<std::size_t>(level)] - byte);
        for (int other = 0; other < 16; ++other) {
            const int d = std::abs(OutputLevels[static_cast<std::size_t>(other)] - byte);
            EXPECT_TRUE(d > dist || (d == dist && other >= level))
                << "byte " << byte << " went to level " << level << ", level " << other << " is nearer";
        }
    }
    // Ties go down; values near the top go up where the floor rule would not.
    EXPECT_EQ(NearestLevel(4), 3);
    EXPECT_EQ(NearestLevel(10), 5);
    EXPECT_EQ(NearestLevel(220), 15);
    EXPECT_EQ(NearestLevel(254), 15);
    EXPECT_EQ(NearestLevel(-7), 0);
    EXPECT_EQ(NearestLevel(300), 15);
}

TEST(Quantize, DitheringKeepsMeanOfFlatArea) {
    // Values between levels: without dithering the mean moves to a level byte.
    for (const float value : {4.0f, 10.0f, 30.0f, 60.0f, 114.0f, 150.0f, 220.0f}) {
        const double ordered = MeanRedByte(QuantizeFlat(value, 1, 256, DitherMode::Ordered));
        EXPECT_NEAR(ordered, value, 0.07 * (value < 20 ? 20 : value)) << "ordered " << value;
        const double diffused = MeanRedByte(QuantizeFlat(value, 32, 64, DitherMode::Diffusion));
        EXPECT_NEAR(diffused, value, 0.03 * (value < 20 ? 20 : value)) << "diffusion " << value;
        // Error moves on to later frames too: one LED alone keeps its mean over time.
        const double overTime = MeanRedByte(QuantizeFlat(value, 256, 1, DitherMode::Diffusion));
        EXPECT_NEAR(overTime, value, 0.03 * (value < 20 ? 20 : value)) << "one LED " << value;
    }
    EXPECT_NEAR(MeanRedByte(QuantizeFlat(150.0f, 1, 256, DitherMode::None)), 133.0, 0.01);
}

TEST(Quantize, LevelsAndEdgesAreExact) {
    // A value that sits on a level stays on it with every method; extremes stay at 0 and 15.
    for (const DitherMode d : {DitherMode::None, DitherMode::Ordered, DitherMode::Diffusion})
        for (const float v : {0.0f, 25.0f, 133.0f, 255.0f, -40.0f, 400.0f}) {
            const FrameStore s = QuantizeFlat(v, 4, 20, d);
            const int want = NearestLevel(static_cast<int>(std::clamp(v, 0.0f, 255.0f)));
            for (int f = 0; f < 4; ++f)
                for (int i = 0; i < 20; ++i)
                    ASSERT_EQ(FrameStore::Red(s.At(f, i)), want) << v << " dither " << static_cast<int>(d);
        }
}

TEST(Quantize, WritesChannelsIntoFramesFromFirstFrame) {
    // Two frames of two LEDs: R,G,B go to the cell's red, green and blue; frames land from firstFrame on.
    const float rgb[] = {255, 0, 25, 5, 133, 0, /* frame 1 */ 0, 0, 0, 184, 184, 184};
    FrameStore store(3, 4);
    QuantizeFrames(rgb, 2, 2, DitherMode::None, store, 2);
    EXPECT_TRUE(FrameStore::IsEmpty(store.At(1, 0)));
    EXPECT_EQ(store.At(2, 0), FrameStore::MakeCell(15, 0, 8));
    EXPECT_EQ(store.At(2, 1), FrameStore::MakeCell(4, 13, 0));
    EXPECT_EQ(store.At(3, 0), FrameStore::BlackCell()); // black is written, not left empty
    EXPECT_EQ(store.At(3, 1), FrameStore::MakeCell(14, 14, 14));
    EXPECT_TRUE(FrameStore::IsEmpty(store.At(2, 2))); // LEDs beyond the input are untouched
    // Frames beyond the store are skipped without writing outside it.
    QuantizeFrames(rgb, 2, 2, DitherMode::Diffusion, store, 3);
    EXPECT_EQ(store.At(3, 0), FrameStore::MakeCell(15, 0, 8));
}
