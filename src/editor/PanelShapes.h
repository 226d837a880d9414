#pragma once

#include "layout/LedLayout.h"

#include <QPointF>

#include <cstdint>
#include <optional>
#include <vector>

// What the panel's painting tools reach, without widgets: the LEDs under a point, on a line, in a
// rectangle or ellipse, and the region a flood fill covers. Points are in layout coordinates (a grid
// layout's places are whole columns and rows; a ring or custom map places LEDs anywhere in a plane).
//
// On a grid layout the shapes are drawn on the places as on a picture (the line steps place by place; the
// rectangle and ellipse fill the box between the two corner places) and a fill spreads to the 4 places
// beside each place. On a plane the shapes take the LEDs whose points lie within half the LEDs' spacing of
// the shape, and a fill spreads between LEDs about one spacing apart.
namespace PanelShapes {

enum class Shape { Line, Rectangle, Ellipse };

// The smallest distance between two LEDs with a place (1 on a grid layout, and for fewer than two LEDs).
double Spacing(const LedLayout& layout);

// The LED that `point` falls on: on a grid the place it is nearest to, on a plane the nearest LED within
// half the spacing; nullopt for none.
std::optional<int> LedAt(const LedLayout& layout, QPointF point);

// The LEDs of `shape` from `from` to `to` (the line's ends, the box's opposite corners), each once, in
// ascending order. A rectangle or ellipse is its outline, or with `filled` its whole area.
std::vector<int> ShapeLeds(const LedLayout& layout, Shape shape, QPointF from, QPointF to, bool filled);

// The LEDs a flood fill from `start` covers: `start` and every LED reached from it through neighbours of
// the same colour as `start` (colors[led], compared as they are). LEDs from colors.size() on are never
// covered. Ascending order; empty when `start` has no place or no colour.
std::vector<int> FloodFill(const LedLayout& layout, int start, const std::vector<int>& colors);

} // namespace PanelShapes
