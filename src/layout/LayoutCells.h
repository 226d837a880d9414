#pragma once

#include "layout/LedLayout.h"

#include <QPointF>

#include <optional>
#include <vector>

// The LEDs of a layout as cells of one size, the form the preview draws and a picture is sampled in.
// Each LED owns a unit square centred on its place, inside a box of Width x Height cells whose top left
// is (0, 0): in a grid layout the cell is its grid place (centre column + 0.5, row + 0.5, the box the
// grid); in a ring or a custom map the places are scaled so that the two closest LEDs lie one cell
// apart (at most LedLayout::MaxGridSide cells a side, closer LEDs then overlap).
struct LayoutCells {
    double Width = 1;
    double Height = 1;
    // The centre of LED 0, 1, ... of the `leds` asked for; nullopt for an LED without a place.
    std::vector<std::optional<QPointF>> Centres;
};

// The cells of the first `leds` LEDs of `layout`. A strip layout is taken as a strip of `leds` LEDs (the
// frames' length, whatever the layout holds); in any other layout LEDs beyond its own have no place and
// the box stays the layout's.
LayoutCells CellsOf(const LedLayout& layout, int leds);
