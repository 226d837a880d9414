/*
 * Tests the grid transforms: a layout places each LED on a grid, and Apply flips, turns or scrolls
 * the colours of a range of frames over that grid, while Unavailable returns a message when a
 * transform cannot work on a layout. Every LED starts with a colour coded by its own index, so the
 * picture afterwards shows where each colour went. The cases cover serpentine and column-wired
 * matrices, strips, tiles with a gap, rings and custom maps. They also cover LEDs beyond the
 * layout, LEDs without a place, empty cells, frames outside the range, and the result that says
 * whether anything changed.
 */
#include "generate/GridTransforms.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace GridTransforms;

namespace {

using Cell = FrameStore::Cell;

// LED i shows colour code i + 1, so every colour names the LED it started on.
Cell ColourOf(int led) {
    // The codes start at 1 so that no LED's colour equals the black cell, whose code is 0.
    return Cell(FrameStore::SetBit | (led + 1));
}

LedLayout Matrix(int width, int height, MatrixWiring::Corner start, bool columnsFirst, bool serpentine) {
    // The arguments are width, height, start corner, column-first wiring and serpentine.
    return *LedLayout::Matrix({width, height, start, columnsFirst, serpentine});
}

// The 4 x 4 serpentine panel wired from the top left, row by row:
//    0  1  2  3
//    7  6  5  4
//    8  9 10 11
//   15 14 13 12
LedLayout Serpentine4() {
    return Matrix(4, 4, MatrixWiring::Corner::TopLeft, false, true);
}

// 3 x 2 places wired from the bottom left, column by column, every column upwards:
//   1 3 5
//   0 2 4
LedLayout ThreeByTwo() {
    return Matrix(3, 2, MatrixWiring::Corner::BottomLeft, true, false);
}

// Two 2 x 2 serpentine tiles with an empty column between them:
//   0 1 _ 4 5
//   3 2 _ 7 6
LedLayout TwoTiles() {
    const MatrixWiring tile{2, 2, MatrixWiring::Corner::TopLeft, false, true};
    // Each tile is placed with its top-left corner at a grid position; the second starts at column
    // 3, so column 2 has no LED.
    return *LedLayout::Tiles({{{0, 0}, tile}, {{3, 0}, tile}});
}

// One transform case: the layout, the number of LEDs in the frames (which may differ from the
// layout's), the transform, and the expected picture.
struct Case {
    const char* Name;
    LedLayout Layout;
    int Leds; // of the frames
    Transform What;
    // The picture afterwards, row by row from the top: at each place the LED whose colour shows there,
    // "." for black, "_" for a place without an LED.
    std::vector<std::string> Picture;
};

} // namespace

TEST(GridTransforms, MoveEveryColourToItsMappedPlace) {
    using K = Kind;
    // Scrolling left 5 on a width of 4 wraps to a scroll of 1, and scrolling 3 rows down on a grid
    // of 2 rows swaps the rows. A strip is one row, so flipping it vertically changes nothing, and
    // scrolling it right 7 on 5 places is the same as scrolling right 2.
    const Case cases[] = {
        {"4x4 flip horizontally",
         Serpentine4(),
         16,
         {K::FlipHorizontal},
         {"3 2 1 0", "4 5 6 7", "11 10 9 8", "12 13 14 15"}},
        {"4x4 flip vertically",
         Serpentine4(),
         16,
         {K::FlipVertical},
         {"15 14 13 12", "8 9 10 11", "7 6 5 4", "0 1 2 3"}},
        {"4x4 turn clockwise",
         Serpentine4(),
         16,
         {K::RotateClockwise},
         {"15 8 7 0", "14 9 6 1", "13 10 5 2", "12 11 4 3"}},
        {"4x4 turn counter-clockwise",
         Serpentine4(),
         16,
         {K::RotateCounterClockwise},
         {"3 4 11 12", "2 5 10 13", "1 6 9 14", "0 7 8 15"}},
        {"4x4 scroll right 1, wrapping",
         Serpentine4(),
         16,
         {K::ScrollX, 1, true},
         {"3 0 1 2", "4 7 6 5", "11 8 9 10", "12 15 14 13"}},
        {"4x4 scroll up 1, black comes in",
         Serpentine4(),
         16,
         {K::ScrollY, -1, false},
         {"7 6 5 4", "8 9 10 11", "15 14 13 12", ". . . ."}},
        {"4x4 scroll left 5, wrapping",
         Serpentine4(),
         16,
         {K::ScrollX, -5, true},
         {"1 2 3 0", "6 5 4 7", "9 10 11 8", "14 13 12 15"}},
        // Only 10 LEDs in the frames: the places of LEDs 10..15 give black.
        {"4x4 of 10 LEDs flip vertically",
         Serpentine4(),
         10,
         {K::FlipVertical},
         {". . . .", "8 9 . .", "7 6 5 4", "0 1 2 3"}},
        {"3x2 turn 180", ThreeByTwo(), 6, {K::Rotate180}, {"4 2 0", "5 3 1"}},
        {"3x2 scroll left 2, black comes in", ThreeByTwo(), 6, {K::ScrollX, -2, false}, {"5 . .", "4 . ."}},
        {"3x2 scroll down 3, wrapping", ThreeByTwo(), 6, {K::ScrollY, 3, true}, {"0 2 4", "1 3 5"}},
        {"strip flip horizontally", *LedLayout::Strip(5), 5, {K::FlipHorizontal}, {"4 3 2 1 0"}},
        {"strip turn 180", *LedLayout::Strip(5), 5, {K::Rotate180}, {"4 3 2 1 0"}},
        {"strip flip vertically", *LedLayout::Strip(5), 5, {K::FlipVertical}, {"0 1 2 3 4"}},
        {"strip scroll right 2, black comes in",
         *LedLayout::Strip(5),
         5,
         {K::ScrollX, 2, false},
         {". . 0 1 2"}},
        {"strip scroll right 7, wrapping", *LedLayout::Strip(5), 5, {K::ScrollX, 7, true}, {"3 4 0 1 2"}},
        // LEDs 4 and 5 have no place in a strip of 4: they keep their colours.
        {"strip of 4 under 6 LEDs flip horizontally",
         *LedLayout::Strip(4),
         6,
         {K::FlipHorizontal},
         {"3 2 1 0"}},
        {"tiles flip horizontally", TwoTiles(), 8, {K::FlipHorizontal}, {"5 4 _ 1 0", "6 7 _ 2 3"}},
        // What lands on the empty column or leaves the grid is gone; black comes in behind it.
        {"tiles scroll right 1, black comes in",
         TwoTiles(),
         8,
         {K::ScrollX, 1, false},
         {". 0 _ . 4", ". 3 _ . 7"}},
        {"tiles scroll right 1, wrapping", TwoTiles(), 8, {K::ScrollX, 1, true}, {"5 0 _ . 4", "6 3 _ . 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case here is expected to be available on its layout.
        ASSERT_TRUE(Unavailable(c.Layout, c.What.What).isEmpty());
        FrameStore store(c.Leds, 3);
        for (int f = 0; f < 3; ++f)
            for (int led = 0; led < c.Leds; ++led)
                store.Set(f, led, ColourOf(led));
        store.Set(2, 0, FrameStore::EmptyCell); // frame 2 lies outside the frames worked on
        const FrameStore before = store;
        // The frame marks 1 and 0 are given in reverse order and still cover frames 0..1; frame 2
        // stays outside.
        Apply(store, 1, 0, c.Layout, c.What);

        ASSERT_EQ(int(c.Picture.size()), c.Layout.Grid().Rows);
        for (int row = 0; row < c.Layout.Grid().Rows; ++row) {
            std::istringstream words(c.Picture[std::size_t(row)]);
            std::string word;
            // Words are read left to right, so the word's position is its column.
            for (int column = 0; words >> word; ++column) {
                const std::optional<int> led = c.Layout.LedAt({column, row});
                SCOPED_TRACE("column " + std::to_string(column) + ", row " + std::to_string(row));
                // A "_" must appear exactly where the layout has no LED.
                ASSERT_EQ(word == "_", !led.has_value());
                // Places whose LED lies beyond the frames' LEDs are not checked, since no colour
                // is stored there.
                if (!led || *led >= c.Leds)
                    continue;
                const Cell expected = word == "." ? FrameStore::BlackCell() : ColourOf(std::stoi(word));
                for (int f = 0; f < 2; ++f)
                    EXPECT_EQ(store.At(f, *led), expected) << "frame " << f;
            }
        }
        for (int led = 0; led < c.Leds; ++led) {
            // LEDs without a grid place must keep their own colour; only frame 0 is checked for
            // this.
            if (!c.Layout.GridPlaceOf(led)) {
                EXPECT_EQ(store.At(0, led), ColourOf(led)) << "LED " << led << " without a place";
            }
            EXPECT_EQ(store.At(2, led), before.At(2, led)) << "frame 2, LED " << led;
        }
    }
}

TEST(GridTransforms, EmptyCellsTravelAndTheResultSaysWhetherAnythingChanged) {
    const LedLayout strip = *LedLayout::Strip(3);
    FrameStore store(3, 1);
    store.Set(0, 2, ColourOf(2)); // LEDs 0 and 1 empty
    // Flipping moves empty cells as well as set ones, so the empty LEDs 0 and 1 end up on LEDs 1
    // and 2 instead of turning black.
    EXPECT_TRUE(Apply(store, 0, 0, strip, {Kind::FlipHorizontal}));
    EXPECT_EQ(store.At(0, 0), ColourOf(2));
    EXPECT_TRUE(FrameStore::IsEmpty(store.At(0, 1)));
    EXPECT_TRUE(FrameStore::IsEmpty(store.At(0, 2)));
    // A strip is a single row, so a vertical flip moves nothing, and scrolling 3 places on a strip
    // of 3 with wrap is a full turn; both report false.
    EXPECT_FALSE(Apply(store, 0, 0, strip, {Kind::FlipVertical}));
    EXPECT_FALSE(Apply(store, 0, 0, strip, {Kind::ScrollX, 3, true}));
}

TEST(GridTransforms, UnavailableWhereThePlacesAreNoGrid) {
    const LedLayout ring = *LedLayout::Ring({12, 0, true});
    const LedLayout fractional = *LedLayout::Custom({QPointF(0, 0), QPointF(0.5, 1)});
    const LedLayout wholeCustom = *LedLayout::Custom({QPointF(1, 0), std::nullopt, QPointF(0, 1)});
    struct Availability {
        const char* Name;
        LedLayout Layout;
        Kind What;
        bool Available;
    };
    // Quarter turns need a square grid, so 3 x 2 and a 5-LED strip are refused while a 1 x 1 grid
    // is accepted. A ring and a map with a fractional position form no grid, so they refuse every
    // transform. A map with whole-numbered positions spans 2 x 2, which is square.
    const Availability cases[] = {
        {"ring flip", ring, Kind::FlipHorizontal, false},
        {"ring scroll", ring, Kind::ScrollX, false},
        {"fractional map turn 180", fractional, Kind::Rotate180, false},
        {"3x2 turn clockwise", ThreeByTwo(), Kind::RotateClockwise, false},
        {"3x2 turn counter-clockwise", ThreeByTwo(), Kind::RotateCounterClockwise, false},
        {"strip turn clockwise", *LedLayout::Strip(5), Kind::RotateClockwise, false},
        {"3x2 turn 180", ThreeByTwo(), Kind::Rotate180, true},
        {"whole-numbered map turn clockwise", wholeCustom, Kind::RotateClockwise, true},
        {"single LED turn clockwise", *LedLayout::Strip(1), Kind::RotateClockwise, true},
    };
    for (const Availability& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Unavailable(c.Layout, c.What).isEmpty(), c.Available);
        FrameStore store(c.Layout.LedCount(), 1);
        for (int led = 0; led < store.LedCount(); ++led)
            store.Set(0, led, ColourOf(led));
        const FrameStore before = store;
        // Apply is called even when the transform is unavailable; it must then report no change
        // and leave the frame exactly as it was.
        const bool changed = Apply(store, 0, 0, c.Layout, {c.What, 1, true});
        if (!c.Available) {
            EXPECT_FALSE(changed);
            EXPECT_TRUE(std::equal(before.Frame(0), before.Frame(0) + before.LedCount(), store.Frame(0)));
        }
    }
    // The message names the grid's size as width x height.
    EXPECT_TRUE(Unavailable(ThreeByTwo(), Kind::RotateClockwise).contains(QStringLiteral("3 x 2")));
}

TEST(GridTransforms, CustomMapWithAnLedWithoutAPlace) {
    // LED 0 at (1, 0), LED 1 without a place, LED 2 at (0, 1): a 2 x 2 grid with two empty places.
    const LedLayout map = *LedLayout::Custom({QPointF(1, 0), std::nullopt, QPointF(0, 1)});
    FrameStore store(3, 1);
    for (int led = 0; led < 3; ++led)
        store.Set(0, led, ColourOf(led));
    // Turning clockwise takes (1, 0) to (1, 1), an empty place, and (0, 1) to (0, 0), another one.
    EXPECT_TRUE(Apply(store, 0, 0, map, {Kind::RotateClockwise}));
    // LED 0's colour lands on an empty place and is lost, and black takes its LED; LED 1 has no
    // place and keeps its colour.
    EXPECT_EQ(store.At(0, 0), FrameStore::BlackCell());
    EXPECT_EQ(store.At(0, 1), ColourOf(1));
    EXPECT_EQ(store.At(0, 2), FrameStore::BlackCell());
    // Turning 180 swaps the two.
    store.Set(0, 0, ColourOf(0));
    store.Set(0, 2, ColourOf(2));
    EXPECT_TRUE(Apply(store, 0, 0, map, {Kind::Rotate180}));
    // A half turn maps (1, 0) and (0, 1) onto each other, so the two colours trade LEDs.
    EXPECT_EQ(store.At(0, 0), ColourOf(2));
    EXPECT_EQ(store.At(0, 2), ColourOf(0));
}
