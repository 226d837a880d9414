/*
 * Tests the conversions between 4-bit levels and output bytes at a brightness percentage, the
 * packing of three levels into a colour code, and the channel byte offsets for each colour order.
 * Levels and brightness are clamped before use.
 */
#include "model/Levels.h"

#include <gtest/gtest.h>

TEST(Levels, LevelToByteTruncatesAtBrightness) {
    struct Case {
        int level, brightness, byte;
    };
    // The full-brightness byte is scaled and truncated: 255 * 50 / 100 = 127.5 gives 127, and 255
    // * 99 / 100 = 252.45 gives 252.
    const Case cases[] = {
        {15, 100, 255}, {15, 50, 127},  {15, 99, 252}, {1, 50, 0},     {7, 0, 0},    {15, 0, 0},
        {8, 100, 25},   {15, 150, 255}, {15, -5, 0},   {16, 100, 255}, {-1, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelToByte(c.level, c.brightness), c.byte) << c.level << " at " << c.brightness;
}

// A byte maps to the largest level whose full-brightness byte does not exceed it, so 254 stays at
// 14.
TEST(Levels, ByteToLevelTakesLargestLevelNotAbove) {
    struct Case {
        int byte, level;
    };
    const Case cases[] = {{0, 0},    {4, 3},    {16, 6}, {100, 12}, {200, 14},
                          {254, 14}, {255, 15}, {1, 1},  {134, 13}};
    for (const Case& c : cases)
        EXPECT_EQ(ByteToLevel(static_cast<std::uint8_t>(c.byte)), c.level) << c.byte;
}

TEST(Levels, EveryLevelSurvivesFullBrightnessByteAndBack) {
    for (int level = 0; level < 16; ++level)
        EXPECT_EQ(ByteToLevel(LevelToByte(level, 100)), level);
}

TEST(Levels, ColourCode) {
    EXPECT_EQ(ColorCode(15, 8, 0), 3968);
    EXPECT_EQ(ColorCode(20, -3, 15), 0xF0F); // out-of-range levels are clamped
    EXPECT_EQ(CodeRed(3968), 15);
    EXPECT_EQ(CodeGreen(3968), 8);
    EXPECT_EQ(CodeBlue(3968), 0);
}

TEST(Levels, ChannelOffsetsForEveryColourOrder) {
    struct Case {
        int order, red, green, blue;
    };
    // Any order other than RGB places the channels as GRB does.
    const Case cases[] = {{0, 1, 0, 2}, {1, 0, 1, 2}, {2, 1, 0, 2}, {-1, 1, 0, 2}};
    for (const Case& c : cases) {
        const ColorChannels off = ChannelOffsets(c.order);
        EXPECT_EQ(off.Red, c.red) << c.order;
        EXPECT_EQ(off.Green, c.green) << c.order;
        EXPECT_EQ(off.Blue, c.blue) << c.order;
    }
}
