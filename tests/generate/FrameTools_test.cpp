/*
 * Tests the frame editing tools on small stores written as text, so each result is compared as a
 * whole grid of cells. Store turns one string per frame into a FrameStore, Text turns a store back
 * into the same format, and Same compares two stores cell by cell. The tests cover the cells each
 * tool leaves, brightness scaling, tools undone by their inverses, the false result when nothing
 * changes, rectangle copy, fill and paste, and the text form of a copied block. Every tool case
 * starts from a fresh copy of Fixture, so no case sees another's changes.
 */
#include "generate/FrameTools.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace FrameTools;

namespace {

using Cell = FrameStore::Cell;

// Builds a set cell from a three-digit code by splitting it into its channels; Text prints the
// same code back with %03X, so C(0xABC) reads "ABC".
Cell C(int code) {
    return FrameStore::MakeCell(CodeRed(code), CodeGreen(code), CodeBlue(code));
}

// A store from text: one string per frame, cells of LED 0 first, "---" for an empty cell.
FrameStore Store(const std::vector<std::string>& frames) {
    // Each cell takes three characters plus one separating space, and the last cell has no space,
    // hence the +1: "100 200 300 ---" is 15 characters, and (15 + 1) / 4 gives 4 LEDs. The first
    // frame sets the width for all frames.
    const int leds = int((frames.front().size() + 1) / 4);
    // Cells written as "---" are never Set, so they keep the store's initial state, which Text
    // prints as "---" again.
    FrameStore store(leds, int(frames.size()));
    for (int f = 0; f < int(frames.size()); ++f)
        for (int i = 0; i < leds; ++i) {
            // Cell i starts at character i * 4; stoi below reads the three characters as base-16.
            const std::string cell = frames[std::size_t(f)].substr(std::size_t(i) * 4, 3);
            if (cell != "---")
                store.Set(f, i, C(std::stoi(cell, nullptr, 16)));
        }
    return store;
}

std::vector<std::string> Text(const FrameStore& store) {
    std::vector<std::string> frames;
    for (int f = 0; f < store.FrameCount(); ++f) {
        std::string text;
        for (int i = 0; i < store.LedCount(); ++i) {
            char cell[8];
            const Cell c = store.At(f, i);
            // An empty cell selects the "---" format, which has no conversion, so the code
            // argument is ignored for it; the buffer holds three digits and the terminator.
            std::snprintf(cell, sizeof cell, FrameStore::IsEmpty(c) ? "---" : "%03X", FrameStore::Code(c));
            // Single spaces between cells give exactly the format Store reads, so results can be
            // compared with the case strings.
            text += (i > 0 ? " " : "") + std::string(cell);
        }
        frames.push_back(text);
    }
    return frames;
}

// Different sizes make the stores unequal; otherwise every cell must compare equal, so an empty
// cell and a black one count as different.
bool Same(const FrameStore& a, const FrameStore& b) {
    if (a.LedCount() != b.LedCount() || a.FrameCount() != b.FrameCount())
        return false;
    for (int f = 0; f < a.FrameCount(); ++f)
        for (int i = 0; i < a.LedCount(); ++i)
            if (a.At(f, i) != b.At(f, i))
                return false;
    return true;
}

// Four frames of four LEDs, every cell different, one empty.
const std::vector<std::string> Fixture = {"100 200 300 ---", "010 020 030 040", "001 002 003 004",
                                          "111 222 333 444"};

} // namespace

TEST(FrameTools, ToolsGiveTheExpectedCells) {
    struct TestCase {
        const char* Name;
        std::function<bool(FrameStore&)> Tool;
        std::vector<std::string> Expected;
    };
    // Reverse takes its frame marks in either order. ShiftTime moves LED i by i times the step,
    // wrapping inside the frames: over frames 1..3 LED 1 moves one frame, LED 2 two, and LED 3
    // three, which is a full turn.
    const TestCase cases[] = {
        {"reverse frames 1..3",
         [](FrameStore& s) { return Reverse(s, 3, 1); },
         {"100 200 300 ---", "111 222 333 444", "001 002 003 004", "010 020 030 040"}},
        {"mirror frames 0..1",
         [](FrameStore& s) { return Mirror(s, 0, 1); },
         {"--- 300 200 100", "040 030 020 010", "001 002 003 004", "111 222 333 444"}},
        {"rotate up by 1",
         [](FrameStore& s) { return ShiftLeds(s, 0, 0, 1, true); },
         {"--- 100 200 300", "010 020 030 040", "001 002 003 004", "111 222 333 444"}},
        {"rotate down by 5 is down by 1",
         [](FrameStore& s) { return ShiftLeds(s, 1, 1, -5, true); },
         {"100 200 300 ---", "020 030 040 010", "001 002 003 004", "111 222 333 444"}},
        {"shift up by 2 without wrap: black comes in",
         [](FrameStore& s) { return ShiftLeds(s, 3, 3, 2, false); },
         {"100 200 300 ---", "010 020 030 040", "001 002 003 004", "000 000 111 222"}},
        {"time shift of one frame per LED, round inside frames 1..3",
         [](FrameStore& s) { return ShiftTime(s, 1, 3, 1); },
         {"100 200 300 ---", "010 222 003 040", "001 020 333 004", "111 002 030 444"}},
        {"time shift back by one frame per LED",
         [](FrameStore& s) { return ShiftTime(s, 1, 3, -1); },
         {"100 200 300 ---", "010 002 333 040", "001 222 030 004", "111 020 003 444"}},
        {"replace a colour, empty cells count as black",
         [](FrameStore& s) {
             s.Set(1, 1, C(0x000));
             // Frame 0's empty LED 3 becomes ABC as well, and the black cell set just above shows
             // that black cells match too.
             return ReplaceColor(s, 0, 1, 0x000, 0xABC);
         },
         {"100 200 300 ABC", "010 ABC 030 040", "001 002 003 004", "111 222 333 444"}},
        {"marks beyond the store are clipped",
         [](FrameStore& s) { return Reverse(s, 2, 99); },
         {"100 200 300 ---", "010 020 030 040", "111 222 333 444", "001 002 003 004"}},
    };
    for (const TestCase& c : cases) {
        FrameStore store = Store(Fixture);
        // Every listed tool changes at least one cell, so each must report true.
        EXPECT_TRUE(c.Tool(store)) << c.Name;
        EXPECT_EQ(Text(store), c.Expected) << c.Name;
    }
}

TEST(FrameTools, ScaleBrightnessWorksInLightAndKeepsEmptyCells) {
    // Half the light: level 15 (255) -> 127.5 -> 13, level 8 (25) -> 12.5 -> 6, level 1 (1) -> 0.5 -> 0
    // (a tie goes to the lower level).
    FrameStore store = Store({"F81 ---", "F81 000"});
    // Only frame 0 is scaled; frame 1 keeps its black cell, and the empty cell in frame 0 stays
    // empty.
    EXPECT_TRUE(ScaleBrightness(store, 0, 0, 50));
    EXPECT_EQ(Text(store), (std::vector<std::string>{"D60 ---", "F81 000"}));
    // Twice the light clips at level 15; 100 % changes nothing.
    store = Store({"E81 ---"});
    // Doubling E81 gives F (clipped), A and 2.
    EXPECT_TRUE(ScaleBrightness(store, 0, 0, 200));
    EXPECT_EQ(Text(store), (std::vector<std::string>{"FA2 ---"}));
    // Scaling by 100 % leaves every cell as it is, so the tool reports false.
    EXPECT_FALSE(ScaleBrightness(store, 0, 0, 100));
    // At 0 % every set cell turns black, while the empty cell is still printed as "---".
    EXPECT_TRUE(ScaleBrightness(store, 0, 0, 0));
    EXPECT_EQ(Text(store), (std::vector<std::string>{"000 ---"}));
}

TEST(FrameTools, InversesRestoreTheStoreExactly) {
    struct TestCase {
        const char* Name;
        std::function<bool(FrameStore&)> Tool;
        std::function<bool(FrameStore&)> Inverse;
    };
    const TestCase cases[] = {
        {"reverse twice", [](FrameStore& s) { return Reverse(s, 0, 3); },
         [](FrameStore& s) { return Reverse(s, 3, 0); }},
        {"mirror twice", [](FrameStore& s) { return Mirror(s, 1, 3); },
         [](FrameStore& s) { return Mirror(s, 1, 3); }},
        {"rotate by k and -k", [](FrameStore& s) { return ShiftLeds(s, 0, 3, 3, true); },
         [](FrameStore& s) { return ShiftLeds(s, 0, 3, -3, true); }},
        {"time shift by k and -k", [](FrameStore& s) { return ShiftTime(s, 0, 3, 5); },
         [](FrameStore& s) { return ShiftTime(s, 0, 3, -5); }},
    };
    const FrameStore original = Store(Fixture);
    for (const TestCase& c : cases) {
        FrameStore store = original;
        EXPECT_TRUE(c.Tool(store)) << c.Name;
        // Checks that the tool really moved something, so the round trip below is not passing on
        // an unchanged store.
        EXPECT_FALSE(Same(store, original)) << c.Name;
        EXPECT_TRUE(c.Inverse(store)) << c.Name;
        EXPECT_TRUE(Same(store, original)) << c.Name;
    }
    // Tools that find nothing to change say so.
    FrameStore store = original;
    // A range of one frame has nothing to reverse.
    EXPECT_FALSE(Reverse(store, 2, 2));
    // Rotating 4 LEDs by 4 is a whole turn, and over 4 frames a time shift by 4 moves every LED by
    // a multiple of 4 frames, so both leave every cell in place.
    EXPECT_FALSE(ShiftLeds(store, 0, 3, 4, true));
    EXPECT_FALSE(ShiftTime(store, 0, 3, 4));
    EXPECT_FALSE(ReplaceColor(store, 0, 3, 0x123, 0x456));
    // Frames 5..9 lie wholly beyond the 4 frames, so nothing is left to mirror after clipping.
    EXPECT_FALSE(Mirror(store, 5, 9));
    EXPECT_TRUE(Same(store, original));
}

TEST(FrameTools, RectanglesCopyCutPasteAndFill) {
    const FrameStore original = Store(Fixture);
    // Frames 1..2, LEDs 2..3, given by any two corners.
    const CellArea rect = Normalized(original, 2, 3, 1, 2);
    // CellArea lists first frame, last frame, first LED and last LED; the corners (2, 3) and (1,
    // 2) are sorted into frames 1..2 and LEDs 2..3.
    EXPECT_EQ(rect, (CellArea{1, 2, 2, 3}));
    const CellBlock block = CopyRect(original, rect);
    EXPECT_EQ(block.Frames, 2);
    EXPECT_EQ(block.Leds, 2);

    // Cut is copy and fill with black; pasting the block at its place restores the store.
    FrameStore store = original;
    // Fill writes black cells, not empty ones, and changing cells makes it return true.
    EXPECT_TRUE(FillRect(store, rect, FrameStore::BlackCell()));
    EXPECT_EQ(Text(store), (std::vector<std::string>{"100 200 300 ---", "010 020 000 000", "001 002 000 000",
                                                     "111 222 333 444"}));
    // The LED argument names where the block's highest LED lands; lower LEDs of the block go below
    // it. Here LED 3 of the block goes back on LED 3 of frame 1.
    EXPECT_TRUE(PasteBlock(store, block, 1, 3));
    EXPECT_TRUE(Same(store, original));

    // Pasted with its top-left corner at frame 3, LED 1: what falls outside the store is dropped;
    // empty cells are pasted as empty.
    const CellBlock withEmpty = CopyRect(original, {0, 1, 2, 3});
    // The block covers frames 0..1 and LEDs 2..3, so its top LED (empty) lands on LED 1 and LED 2
    // (300) lands on LED 0. Its second frame would fall on frame 4, which does not exist.
    EXPECT_TRUE(PasteBlock(store, withEmpty, 3, 1));
    EXPECT_EQ(Text(store)[3], "300 --- 333 444");
    // Off the store entirely: nothing happens.
    EXPECT_FALSE(PasteBlock(store, block, 9, 1));
    // With its top LED at -5, every LED of the block falls below LED 0.
    EXPECT_FALSE(PasteBlock(store, block, 0, -5));
    // A rectangle of frames beyond the store copies no cells at all.
    EXPECT_TRUE(CopyRect(original, {5, 6, 0, 1}).IsEmpty());
}

TEST(FrameTools, CellTextIsTheGridAsShown) {
    const CellBlock block = CopyRect(Store(Fixture), {0, 1, 2, 3});
    const QString text = BlockToText(block);
    // Each text row is one LED, from the highest LED down, and each column is one frame.
    EXPECT_EQ(text, QStringLiteral("--- 040\n300 030\n")); // the top LED first, a column per frame
    EXPECT_EQ(BlockFromText(text), block);
    // Blanks, Windows line ends and colour prefixes are tolerated.
    EXPECT_EQ(BlockFromText(QStringLiteral("\r\n  --- \t$040\r\n#300   030\r\n\n")), block);

    // These are, in order: no text, blanks only, a two-digit cell, rows of different widths,
    // non-hex digits, signed numbers and a four-digit cell.
    const char* bad[] = {"", "   \n", "F00 0F", "F00 0F0\n00F", "F00 GGG", "F00 +12", "F00 -12", "FFFF"};
    for (const char* text : bad)
        EXPECT_FALSE(BlockFromText(QLatin1String(text)).has_value()) << text;
    QString tall;
    for (int i = 0; i < 257; ++i)
        tall += QStringLiteral("F00\n");
    // A column of 257 rows is rejected.
    EXPECT_FALSE(BlockFromText(tall).has_value());
}
