#pragma once

#include "layout/LedLayout.h"
#include "model/FrameStore.h"

#include <QString>

#include <vector>

// Frame tools in two dimensions: the picture the LEDs of a grid layout show is flipped, turned or
// scrolled, and every LED takes the colour of the LED whose place maps onto its own. Places are those of
// LedLayout::GridPlaceOf (column from the left, row from the top); the whole grid (Columns x Rows) turns
// or flips, whatever its empty places.
//
// - An LED without a place (beyond the layout's LEDs, or without one in a custom map) keeps its colour.
// - An LED whose colour would come from outside the grid, from an empty place or from an LED the frames
//   do not hold, turns black; a colour whose place maps outside the grid or onto an empty place leaves.
// - Cells move as they are: an empty cell stays empty where it lands.
namespace GridTransforms {

enum class Kind {
    FlipHorizontal,         // left and right change sides
    FlipVertical,           // top and bottom change sides
    RotateClockwise,        // 90 degrees; square grids only
    RotateCounterClockwise, // 90 degrees; square grids only
    Rotate180,
    ScrollX, // Amount places to the right (negative: to the left)
    ScrollY  // Amount places down (negative: up)
};

struct Transform {
    Kind What = Kind::FlipHorizontal;
    int Amount = 0;   // the scrolls only
    bool Wrap = true; // the scrolls only: what leaves one edge comes in at the other; else black comes in
};

// Why `kind` cannot run on `layout`, as a sentence that says what to do; empty when it can.
QString Unavailable(const LedLayout& layout, Kind kind);

// For each of `leds` LEDs, the LED whose colour it takes (itself when it has no place), or -1 for black.
// Empty when the transform is unavailable on the layout.
std::vector<int> Sources(const LedLayout& layout, const Transform& transform, int leds);

// Runs the transform on frames first..last (inclusive, either may be the larger; clipped to the store).
// True when it changed a cell; false (the store untouched) when it is unavailable on the layout.
bool Apply(FrameStore& store, int first, int last, const LedLayout& layout, const Transform& transform);

} // namespace GridTransforms
