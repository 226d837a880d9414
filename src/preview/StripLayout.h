#pragma once

#include <QString>

#include <optional>

// Where the LEDs of a strip sit in the strip preview, in the preview's own text form; the places come
// from the layout library's matrix wiring (layout/LedLayout.h).
//
// Every layout is a matrix of Width x Height places: a row is N x 1, a column 1 x N. LED 0 sits in the
// start corner; the strip runs from there along a row (Horizontal) or a column (Vertical) first, and in a
// serpentine layout every second line runs back, as a strip folded into a panel does. LEDs beyond the
// matrix's places are not shown; places beyond the last LED stay empty.
struct StripLayout {
    enum class Category { Row, Column, Matrix };
    enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
    enum class StripDirection { Horizontal, Vertical };

    Category Kind = Category::Row;
    int Width = 16;  // Matrix only, 1..256
    int Height = 16; // Matrix only, 1..256
    Corner Start = Corner::TopLeft;
    StripDirection Direction = StripDirection::Horizontal;
    bool Serpentine = true; // Matrix only

    friend bool operator==(const StripLayout&, const StripLayout&) = default;
};

// Places of the layout for `leds` LEDs.
struct StripExtent {
    int Columns = 0;
    int Rows = 0;
};
StripExtent LayoutSize(const StripLayout& layout, int leds);

// The place (column, row; row 0 at the top) of LED `led` of `leds`; nullopt when it has no place.
struct LedPosition {
    int Column = 0;
    int Row = 0;
    friend bool operator==(const LedPosition&, const LedPosition&) = default;
};
std::optional<LedPosition> LedPlace(const StripLayout& layout, int led, int leds);

// Text form, as kelvorn_tool takes it and the settings keep it: "strip", "column" or "matrix:WxH",
// optionally followed by ",CORNER" (tl, tr, bl, br), ",h" or ",v" (direction) and ",zigzag" or ",rows"
// (serpentine or every line in the same direction), e.g. "matrix:16x8,bl,v".
QString LayoutText(const StripLayout& layout);
// Parses LayoutText's form; on failure returns nullopt and sets `error` to what is wrong.
std::optional<StripLayout> ParseLayout(const QString& text, QString* error = nullptr);
