/*
 * Tests FrameStore: a frames-by-LEDs table of cells holding 4-bit red, green and blue levels. An
 * empty cell is kept apart from black. A row view puts LED 0 at the bottom under an extra marker
 * row. Out-of-range reads and writes are ignored, and frame insert, remove and resize clamp their
 * ranges. The helpers give each frame the colour code f + 1, so any reordering shows in FrameIds.
 */
#include "model/FrameStore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The colour codes of every LED of every frame, frame by frame, LED 0 first.
std::vector<int> Codes(const FrameStore& store) {
    std::vector<int> codes;
    for (int f = 0; f < store.FrameCount(); ++f)
        for (int led = 0; led < store.LedCount(); ++led)
            codes.push_back(FrameStore::Code(store.At(f, led)));
    return codes;
}

// A store whose frame f has every LED at colour code f + 1, to tell frames apart.
FrameStore Numbered(int leds, int frames) {
    // FillFrames takes an inclusive first and last frame, so (f, f) fills frame f alone.
    FrameStore store(leds, frames);
    for (int f = 0; f < frames; ++f)
        store.FillFrames(f, f, FrameStore::MakeCell(0, 0, f + 1));
    return store;
}

std::vector<int> FrameIds(const FrameStore& store) {
    std::vector<int> ids;
    for (int f = 0; f < store.FrameCount(); ++f)
        ids.push_back(FrameStore::Code(store.At(f, 0)));
    return ids;
}

} // namespace

TEST(FrameStore, RowsMapLedZeroToTheBottom) {
    FrameStore store(16, 2);
    // RowCount is LedCount + 1. Row 0 is the marker and row r holds LED LedCount - r, so LED 0 is
    // row 16 and LED 15 is row 1.
    EXPECT_EQ(store.RowCount(), 17);
    store.Set(1, 0, FrameStore::MakeCell(1, 2, 3));
    store.Set(1, 15, FrameStore::MakeCell(4, 5, 6));
    EXPECT_EQ(store.AtRow(1, 16), FrameStore::MakeCell(1, 2, 3));
    EXPECT_EQ(store.AtRow(1, 1), FrameStore::MakeCell(4, 5, 6));

    // The marker row holds nothing, and writing into it changes nothing.
    store.SetRow(1, 0, FrameStore::MakeCell(15, 15, 15));
    EXPECT_TRUE(FrameStore::IsEmpty(store.AtRow(1, 0)));
    store.SetRow(0, 16, FrameStore::MakeCell(7, 7, 7));
    EXPECT_EQ(store.At(0, 0), FrameStore::MakeCell(7, 7, 7));
}

TEST(FrameStore, CellsClampLevelsAndEmptyReadsBlack) {
    // Each level is clamped to 0 to 15: 16 and 255 become 15, and -1 becomes 0.
    const FrameStore::Cell c = FrameStore::MakeCell(16, 255, -1);
    EXPECT_EQ(FrameStore::Red(c), 15);
    EXPECT_EQ(FrameStore::Green(c), 15);
    EXPECT_EQ(FrameStore::Blue(c), 0);
    // The code packs red, green and blue as hex digits: 15 * 256 + 8 * 16 + 0 = 3968.
    EXPECT_EQ(FrameStore::Code(FrameStore::MakeCell(15, 8, 0)), 3968);

    EXPECT_TRUE(FrameStore::IsEmpty(FrameStore::EmptyCell));
    EXPECT_FALSE(FrameStore::IsEmpty(FrameStore::BlackCell()));
    EXPECT_EQ(FrameStore::Code(FrameStore::EmptyCell), 0);
    // An empty cell reads as code 0 whatever its other bits hold.
    EXPECT_EQ(FrameStore::Code(FrameStore::EmptyCell | 0x0ABC), 0); // stray bits of an empty cell
}

TEST(FrameStore, OutOfRangeAccessIsHarmless) {
    FrameStore store(4, 2);
    const std::vector<int> before = Codes(store);
    // Each pair is one step outside a bound. Set ignores it, and At returns an empty cell.
    for (auto [frame, led] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 4}}) {
        store.Set(frame, led, FrameStore::MakeCell(15, 15, 15));
        EXPECT_TRUE(FrameStore::IsEmpty(store.At(frame, led)));
    }
    EXPECT_EQ(Codes(store), before);
    EXPECT_EQ(store.Frame(-1), nullptr);
    EXPECT_EQ(store.Frame(2), nullptr);
}

TEST(FrameStore, InsertFramesGivesEmptyCellsAtClampedPosition) {
    struct Case {
        int at, count;
        std::vector<int> ids; // colour code of LED 0 per frame; 0 = empty
    };
    // The position is clamped to 0 to FrameCount: 9 appends and -4 inserts at the front. With at
    // 1, count 1, frames 1, 2, 3 become 1, 0, 2, 3.
    const Case cases[] = {
        {0, 2, {0, 0, 1, 2, 3}}, {1, 1, {1, 0, 2, 3}},  {3, 1, {1, 2, 3, 0}},
        {9, 1, {1, 2, 3, 0}},    {-4, 1, {0, 1, 2, 3}}, {1, 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        FrameStore store = Numbered(2, 3);
        store.InsertFrames(c.at, c.count);
        EXPECT_EQ(FrameIds(store), c.ids) << "at " << c.at << " count " << c.count;
        for (int f = 0; f < store.FrameCount(); ++f)
            if (c.ids[f] == 0) {
                EXPECT_TRUE(FrameStore::IsEmpty(store.At(f, 1)));
            }
    }
}

TEST(FrameStore, RemoveFramesNeverRemovesTheLastFrame) {
    struct Case {
        int frames, at, count, removed;
        std::vector<int> ids;
    };
    // The result is the number of frames actually removed, and at least one frame always stays.
    // For example, 3 frames with at 0 and count 3 removes 2, leaving frame 3. A count of 9 is cut
    // at the end, and a position outside the frames removes none.
    const Case cases[] = {
        {4, 1, 2, 2, {1, 4}}, {4, 2, 9, 2, {1, 2}},    {3, 0, 3, 2, {3}},        {3, 0, 99, 2, {3}},
        {1, 0, 1, 0, {1}},    {3, 3, 1, 0, {1, 2, 3}}, {3, -1, 1, 0, {1, 2, 3}}, {3, 1, 0, 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        FrameStore store = Numbered(3, c.frames);
        EXPECT_EQ(store.RemoveFrames(c.at, c.count), c.removed) << c.frames << "/" << c.at << "/" << c.count;
        EXPECT_EQ(FrameIds(store), c.ids) << c.frames << "/" << c.at << "/" << c.count;
    }
}

TEST(FrameStore, FrameCountAndLedCountChanges) {
    FrameStore store = Numbered(2, 3);
    // Growing adds empty frames; asking for 0 frames leaves one.
    store.SetFrameCount(5);
    EXPECT_EQ(FrameIds(store), (std::vector<int>{1, 2, 3, 0, 0}));
    store.SetFrameCount(0);
    EXPECT_EQ(FrameIds(store), (std::vector<int>{1}));

    store.SetFrameCount(2);
    // The LED count is clamped to 256, and afterwards every cell reads empty.
    store.SetLedCount(300);
    EXPECT_EQ(store.LedCount(), 256);
    EXPECT_EQ(store.FrameCount(), 2);
    for (int code : Codes(store))
        EXPECT_EQ(code, 0);
    EXPECT_TRUE(FrameStore::IsEmpty(store.At(0, 0)));

    EXPECT_EQ(FrameStore(4, 0).FrameCount(), 1);
}

TEST(FrameStore, FillFramesClipsToTheStore) {
    FrameStore store = Numbered(2, 4);
    const FrameStore::Cell red = FrameStore::MakeCell(15, 0, 0);
    // The inclusive ranges are clipped to the store: -3..1 fills frames 0 and 1, 3..10 fills frame
    // 3, and 2..1 fills nothing. 0xF00 is red's code.
    store.FillFrames(-3, 1, red);
    store.FillFrames(3, 10, red);
    store.FillFrames(2, 1, FrameStore::BlackCell()); // empty range
    EXPECT_EQ(FrameIds(store), (std::vector<int>{0xF00, 0xF00, 3, 0xF00}));
    EXPECT_EQ(store.At(1, 1), red);
}
