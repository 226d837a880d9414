#include "model/Levels.h"
#include "preview/LedColors.h"

#include <gtest/gtest.h>

// The display curve at the levels and brightnesses that matter: off stays black, level 1 at full
// brightness is clearly lit (where the grid's flat colour of 17 reads as black), level 15 is full, and
// a brightness that scales a level's byte to 0 turns the LED off.
TEST(LedColors, CurveAtLevelsAndBrightness) {
    struct TestCase {
        int Level;
        int Brightness;
        int Min;
        int Max;
    };
    const TestCase cases[] = {
        {0, 0, 0, 0},  {0, 50, 0, 0},      {0, 100, 0, 0},
        {1, 0, 0, 0},  {1, 50, 0, 0},      {1, 100, 60, 70}, // byte 1: lit; byte 0 at 50 %: off
        {15, 0, 0, 0}, {15, 50, 190, 205}, {15, 100, 255, 255},
    };
    for (const TestCase& c : cases) {
        const int v = LedLevelIntensity(c.Level, c.Brightness);
        EXPECT_GE(v, c.Min) << "level " << c.Level << " at " << c.Brightness << " %";
        EXPECT_LE(v, c.Max) << "level " << c.Level << " at " << c.Brightness << " %";
    }
}

TEST(LedColors, CurveNeverFallsAndTableMatches) {
    const auto& table = LedScreenTable();
    EXPECT_EQ(table[0], 0);
    for (int b = 1; b < 256; ++b) {
        EXPECT_GE(LedScreenIntensity(b), LedScreenIntensity(b - 1)) << b;
        EXPECT_EQ(table[std::size_t(b)], LedScreenIntensity(b)) << b;
    }
    // Out-of-range bytes are clamped, never read past the table.
    EXPECT_EQ(LedScreenIntensity(-5), 0);
    EXPECT_EQ(LedScreenIntensity(999), 255);
    // The flat grid colour of a byte is its level's screen colour.
    EXPECT_EQ(FlatScreenIntensity(1), 17);
    EXPECT_EQ(FlatScreenIntensity(255), 255);
}
