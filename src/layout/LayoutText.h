#pragma once

#include "layout/LedLayout.h"

#include <QString>

#include <optional>

// The layout as one line of text, the form every kelvorn_tool command takes as LAYOUT:
//   strip, column                  a strip of `leds` LEDs in a row, or in a column with LED 0 at the bottom
//   matrix:WxH[,tl|tr|bl|br][,h|v][,zigzag|rows]
//                                  a matrix (LED 0's corner, rows or columns first, serpentine or every
//                                  line the same way; default tl, h, zigzag), e.g. matrix:16x8,bl,v
//   ring:N                         N LEDs on a circle, LED 0 at the top, clockwise
//   map:FILE                       a map file (ReadLayoutFile)
// Names and options are taken in any case.

// Why a text gave no layout.
enum class LayoutTextProblem {
    None,
    Text, // the text is no layout (wrong arguments)
    File, // the map file cannot be read or is refused
};

// The layout `text` names; `leds` (1..LedLayout::MaxLeds) is the length of a strip or column. On failure
// nullopt, `error` says what is wrong (naming the file for a map) and `problem` why.
std::optional<LedLayout> ParseLayoutText(const QString& text, int leds, QString* error = nullptr,
                                         LayoutTextProblem* problem = nullptr);

// True for the forms whose length is the `leds` argument (strip, column) rather than their own.
bool LayoutTextTakesLength(const QString& text);

// A map file or the workspace's layout file, read under the map readers' limits (a regular file of at
// most MaxMapBytes): a .csv or text not starting with { or [ is CSV, an object is a layout file or
// else a WLED ledmap, an array a coordinate list. nullopt and `error` (naming the file) otherwise.
std::optional<LedLayout> ReadLayoutFile(const QString& path, QString* error = nullptr);

// The layout in words, as the preview window and kelvorn_tool name it: "strip of 60 LEDs", "ring of 24
// LEDs, LED 0 at 0 degrees, clockwise", "matrix 16 x 16 of 256 LEDs, LED 0 at the top left, rows first,
// serpentine", "2 tiles of 128 LEDs", "map of 40 LEDs, 38 placed".
QString DescribeLayout(const LedLayout& layout);
