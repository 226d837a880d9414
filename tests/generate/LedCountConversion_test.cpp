/*
 * Checks ConvertLedCount by writing frames as short hex text, converting them to a new LED count
 * with Keep or Stretch, and comparing the result turned back into text. A parameterised table
 * covers padding, cutting, stretching and squeezing over several frames. A separate test stretches
 * 24 LEDs to 256 and squeezes them back.
 */
#include "generate/LedCountConversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A frame from text: cells of LED 0 first, three hex digits each, "---" for an empty cell.
FrameStore Frames(const std::vector<std::string>& frames) {
    // Each cell takes three digits and a space except the last, so n cells use 4n - 1 characters:
    // "F00 0F0 00F" has 11, and (11 + 1) / 4 = 3 LEDs. An empty first frame means no LEDs, and
    // every frame is read at the first frame's width.
    const int leds = frames.front().empty() ? 0 : int((frames.front().size() + 1) / 4);
    FrameStore store(leds, int(frames.size()));
    for (int f = 0; f < int(frames.size()); ++f)
        for (int i = 0; i < leds; ++i) {
            const std::string cell = frames[std::size_t(f)].substr(std::size_t(i) * 4, 3);
            // A skipped cell keeps whatever the new store holds, which the tables expect to print
            // back as "---".
            if (cell == "---")
                continue;
            // The three digits form one code, e.g. 0xF80 splits into red 15 (code >> 8), green 8
            // and blue 0.
            const int code = std::stoi(cell, nullptr, 16);
            store.Set(f, i, FrameStore::MakeCell(code >> 8, (code >> 4) & 15, code & 15));
        }
    return store;
}

std::vector<std::string> Text(const FrameStore& store) {
    std::vector<std::string> frames;
    for (int f = 0; f < store.FrameCount(); ++f) {
        std::string text;
        for (int i = 0; i < store.LedCount(); ++i) {
            char cell[8];
            const FrameStore::Cell c = store.At(f, i);
            // For an empty cell the format has no conversion, so the code argument is ignored and
            // "---" is printed.
            std::snprintf(cell, sizeof cell, FrameStore::IsEmpty(c) ? "---" : "%03X", FrameStore::Code(c));
            text += (i > 0 ? " " : "") + std::string(cell);
        }
        frames.push_back(text);
    }
    return frames;
}

// One table row: Name becomes the test name, From is the input text, and Expected is the text
// after converting to Leds with Fit.
struct Case {
    const char* Name;
    std::vector<std::string> From;
    int Leds;
    LedFit Fit;
    std::vector<std::string> Expected;
};

class LedCountConversionTable : public testing::TestWithParam<Case> {};

TEST_P(LedCountConversionTable, FitsEveryFrame) {
    const Case& c = GetParam();
    EXPECT_EQ(Text(ConvertLedCount(Frames(c.From), c.Leds, c.Fit)), c.Expected);
}

// Every frame is converted, not only the first; empty cells stay empty where LEDs are kept or copied.
INSTANTIATE_TEST_SUITE_P(
    Fits, LedCountConversionTable,
    testing::Values(
        Case{"PadAddsBlack", {"F00 ---", "0F0 00F"}, 4, LedFit::Keep, {"F00 --- 000 000", "0F0 00F 000 000"}},
        Case{"CutDropsTheLastLeds", {"F00 0F0 00F", "111 222 333"}, 2, LedFit::Keep, {"F00 0F0", "111 222"}},
        Case{"SameCountIsUnchanged", {"F00 ---"}, 2, LedFit::Stretch, {"F00 ---"}},
        Case{"StretchRepeatsEachLed",
             {"F00 0F0 ---", "111 222 333"},
             6,
             LedFit::Stretch,
             {"F00 F00 0F0 0F0 --- ---", "111 111 222 222 333 333"}},
        Case{"StretchToAnUnevenCount", {"111 222"}, 5, LedFit::Stretch, {"111 111 222 222 222"}},
        Case{"SqueezeTakesTheCentres", {"111 222 333 444 555 666"}, 3, LedFit::Stretch, {"222 444 666"}},
        Case{"SqueezeToOneLedTakesTheMiddle", {"111 222 333"}, 1, LedFit::Stretch, {"222"}},
        Case{"StretchFromNoLedsIsBlack", {""}, 2, LedFit::Stretch, {"000 000"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

TEST(LedCountConversion, StretchAcrossTheWholeRangeKeepsTheEnds) {
    FrameStore from(24, 2);
    // Only frame 1 is filled, with a different red and green pair for each of the 24 LEDs (i % 16,
    // i / 16), so any LED taken from the wrong source shows up.
    for (int i = 0; i < 24; ++i)
        from.Set(1, i, FrameStore::MakeCell(i % 16, i / 16, 1));
    const FrameStore up = ConvertLedCount(from, 256, LedFit::Stretch);
    ASSERT_EQ(up.LedCount(), 256);
    ASSERT_EQ(up.FrameCount(), 2);
    EXPECT_EQ(up.At(1, 0), from.At(1, 0));
    EXPECT_EQ(up.At(1, 255), from.At(1, 23));
    // Squeezing back gives the original frames: every old LED is the nearest source of a new one.
    EXPECT_EQ(Text(ConvertLedCount(up, 24, LedFit::Stretch)), Text(from));
}

} // namespace
