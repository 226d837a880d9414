/*
 * Checks how a strip layout maps each LED index to a (column, row) place: plain rows and columns,
 * serpentine and straight matrices from every corner and direction, and LEDs that fall outside the
 * grid. Places are gathered for a run of LEDs and compared as whole lists. Each matrix case is
 * also turned into text and parsed back to the same layout. Malformed layout text must fail and
 * leave an error message.
 */
#include "preview/StripLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using Places = std::vector<std::pair<int, int>>; // (column, row) of LED 0, 1, ...

// Records (-1, -1) where LedPlace gives no place, so an unplaced LED shows up in the comparison
// instead of being skipped.
Places PlacesOf(const StripLayout& layout, int leds) {
    Places places;
    for (int led = 0; led < leds; ++led) {
        const auto place = LedPlace(layout, led, leds);
        places.emplace_back(place ? place->Column : -1, place ? place->Row : -1);
    }
    return places;
}

// Sets every matrix field explicitly, serpentine unless asked otherwise, so the cases below differ
// only in corner and direction.
StripLayout Matrix(int w, int h, StripLayout::Corner start, StripLayout::StripDirection direction,
                   bool serpentine = true) {
    StripLayout layout;
    layout.Kind = StripLayout::Category::Matrix;
    layout.Width = w;
    layout.Height = h;
    layout.Start = start;
    layout.Direction = direction;
    layout.Serpentine = serpentine;
    return layout;
}

} // namespace

TEST(StripLayout, RowAndColumn) {
    StripLayout row;
    EXPECT_EQ(PlacesOf(row, 3), (Places{{0, 0}, {1, 0}, {2, 0}}));
    // A default row runs left to right; starting at the top right reverses it, so 3 LEDs take
    // columns 2, 1, 0.
    row.Start = StripLayout::Corner::TopRight;
    EXPECT_EQ(PlacesOf(row, 3), (Places{{2, 0}, {1, 0}, {0, 0}}));

    const StripLayout column = *ParseLayout(QStringLiteral("column")); // LED 0 at the bottom, as in the grid
    EXPECT_EQ(PlacesOf(column, 3), (Places{{0, 2}, {0, 1}, {0, 0}}));
    EXPECT_EQ(LayoutSize(column, 3).Rows, 3);
}

// A 3 x 2 serpentine matrix from each corner, running along rows and along columns.
TEST(StripLayout, SerpentineFromEveryCorner) {
    using C = StripLayout::Corner;
    using D = StripLayout::StripDirection;
    struct TestCase {
        C Start;
        D Direction;
        Places Expected;
    };
    // Each list traces the snake: from the top left along rows, LEDs 0..2 fill row 0 and LEDs 3..5
    // run back along row 1 from column 2.
    const TestCase cases[] = {
        {C::TopLeft, D::Horizontal, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}},
        {C::TopRight, D::Horizontal, {{2, 0}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {C::BottomLeft, D::Horizontal, {{0, 1}, {1, 1}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {C::BottomRight, D::Horizontal, {{2, 1}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {2, 0}}},
        {C::TopLeft, D::Vertical, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}}},
        {C::TopRight, D::Vertical, {{2, 0}, {2, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}}},
        {C::BottomLeft, D::Vertical, {{0, 1}, {0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 0}}},
        {C::BottomRight, D::Vertical, {{2, 1}, {2, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
    };
    for (const TestCase& c : cases) {
        const StripLayout layout = Matrix(3, 2, c.Start, c.Direction);
        EXPECT_EQ(PlacesOf(layout, 6), c.Expected) << LayoutText(layout).toStdString();
        // The text form gives the same layout back.
        EXPECT_EQ(ParseLayout(LayoutText(layout)), layout);
    }
    // Without serpentine every row runs the same way.
    EXPECT_EQ(PlacesOf(Matrix(2, 2, C::TopLeft, D::Horizontal, false), 4),
              (Places{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
}

TEST(StripLayout, MoreLedsThanPlacesAndParsing) {
    const StripLayout layout = *ParseLayout(QStringLiteral("matrix:2x2"));
    // Index 4 is past the four places of a 2x2 matrix even though 6 LEDs are counted, and a
    // negative index gets no place either.
    EXPECT_FALSE(LedPlace(layout, 4, 6).has_value()); // beyond the matrix: not shown
    EXPECT_FALSE(LedPlace(layout, -1, 6).has_value());
    std::set<std::pair<int, int>> distinct;
    // Four LEDs on four places must give four distinct pairs, so no two LEDs share a place.
    for (const auto& place : PlacesOf(layout, 4))
        distinct.insert(place);
    EXPECT_EQ(distinct.size(), 4u);

    for (const char* bad : {"", "ring", "matrix:0x4", "matrix:4", "matrix:4x999", "strip,sideways"}) {
        QString error;
        EXPECT_FALSE(ParseLayout(QString::fromLatin1(bad), &error).has_value()) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    // Mixed-case keywords are accepted here, and this text yields a layout that is not serpentine.
    const auto parsed = ParseLayout(QStringLiteral("Matrix:16x8,BR,v,rows"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->Width, 16);
    EXPECT_EQ(parsed->Start, StripLayout::Corner::BottomRight);
    EXPECT_EQ(parsed->Direction, StripLayout::StripDirection::Vertical);
    EXPECT_FALSE(parsed->Serpentine);
}
