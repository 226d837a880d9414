/*
 * Checks that each LedLayout factory (Matrix, Ring, Tiles, Custom, Strip) builds the right two-way
 * mapping between LED numbers and places, and that bad parameters are refused with a message
 * naming the fault. The matrix test runs every start corner over two panel shapes. Its expected
 * places are written once for a top-left start and mirrored for the other corners. It also checks
 * that a bare MatrixWiring answers the same as the layout built from it. A shared helper checks
 * that each LED of a grid layout has a place of its own that maps back to that LED.
 */
#include "layout/LedLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>

namespace {

using Corner = MatrixWiring::Corner;

// Builds a label for failure messages. The corner is found by indexing with int(w.Start), so the
// label is right only while Start's values 0 to 3 follow the order tl, tr, bl, br.
std::string Name(const MatrixWiring& w) {
    const char* corners[] = {"tl", "tr", "bl", "br"};
    return std::to_string(w.Width) + "x" + std::to_string(w.Height) + " " + corners[int(w.Start)] +
           (w.ColumnsFirst ? " columns" : " rows") + (w.Serpentine ? " serpentine" : " straight");
}

// Every LED has a place of its own inside the grid, and the LED at that place is the LED itself; every
// place of a full grid holds an LED.
void ExpectOneToOne(const LedLayout& layout, const std::string& name) {
    // Holds (column, row) pairs already seen; an insert that adds nothing means two LEDs were
    // given one place.
    std::set<std::pair<int, int>> used;
    for (int led = 0; led < layout.LedCount(); ++led) {
        const auto place = layout.GridPlaceOf(led);
        // A failing ASSERT here returns from this helper only, so the calling test goes on to its
        // next case.
        ASSERT_TRUE(place.has_value()) << name << " LED " << led;
        // LedAt must undo GridPlaceOf for every LED, or preview lookups by place would find the
        // wrong LED.
        EXPECT_EQ(layout.LedAt(*place), led) << name << " LED " << led;
        EXPECT_TRUE(used.insert({place->Column, place->Row}).second) << name << " LED " << led;
    }
}

} // namespace

// Every start corner, rows or columns first, serpentine or not, for 16 x 16 and 8 x 32. The places of
// LEDs 0, 15, 16 and 255 are given for the top-left start; a start in another corner is the same
// wiring mirrored left to right (tr), top to bottom (bl) or both (br).
TEST(MatrixLayout, EveryWiringOfTwoPanels) {
    // Led15, Led16 and Led255 mark the end of the first run, the start of the second and the last
    // LED. For 16 x 16, rows first and serpentine: row 0 ends with LED 15 at column 15. LED 16
    // turns back on row 1 at column 15. LED 255 ends odd row 15 running leftwards, at column 0.
    struct TestCase {
        int Width, Height;
        bool ColumnsFirst, Serpentine;
        GridPlace Led15, Led16, Led255;
    };
    const TestCase cases[] = {
        {16, 16, false, true, {15, 0}, {15, 1}, {0, 15}}, {16, 16, false, false, {15, 0}, {0, 1}, {15, 15}},
        {16, 16, true, true, {0, 15}, {1, 15}, {15, 0}},  {16, 16, true, false, {0, 15}, {1, 0}, {15, 15}},
        {8, 32, false, true, {0, 1}, {0, 2}, {0, 31}},    {8, 32, false, false, {7, 1}, {0, 2}, {7, 31}},
        {8, 32, true, true, {0, 15}, {0, 16}, {7, 0}},    {8, 32, true, false, {0, 15}, {0, 16}, {7, 31}},
    };
    for (const TestCase& c : cases) {
        for (const Corner corner :
             {Corner::TopLeft, Corner::TopRight, Corner::BottomLeft, Corner::BottomRight}) {
            const MatrixWiring wiring{c.Width, c.Height, corner, c.ColumnsFirst, c.Serpentine};
            const std::string name = Name(wiring);
            const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
            const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
            // Flips the column for a right-hand start and the row for a bottom start. For example,
            // with a tr start on 16 x 16 rows, {15, 0} becomes {0, 0}.
            const auto mirrored = [&](GridPlace p) {
                return GridPlace{right ? c.Width - 1 - p.Column : p.Column,
                                 bottom ? c.Height - 1 - p.Row : p.Row};
            };
            QString error;
            const auto layout = LedLayout::Matrix(wiring, &error);
            ASSERT_TRUE(layout.has_value()) << name << ": " << error.toStdString();
            EXPECT_EQ(layout->LedCount(), 256) << name;
            EXPECT_EQ(layout->Grid(), (GridSize{c.Width, c.Height})) << name;
            // LED 0 sits in the start corner, which is mirrored({0, 0}) for that corner.
            EXPECT_EQ(layout->GridPlaceOf(0), mirrored({0, 0})) << name;
            EXPECT_EQ(layout->GridPlaceOf(15), mirrored(c.Led15)) << name;
            EXPECT_EQ(layout->GridPlaceOf(16), mirrored(c.Led16)) << name;
            EXPECT_EQ(layout->GridPlaceOf(255), mirrored(c.Led255)) << name;
            ExpectOneToOne(*layout, name);
            // The wiring answers the same without a layout object (as the preview asks it).
            for (const int led : {0, 15, 16, 255}) {
                EXPECT_EQ(wiring.PlaceOf(led), layout->GridPlaceOf(led)) << name << " LED " << led;
                EXPECT_EQ(wiring.LedAt(*wiring.PlaceOf(led)), led) << name << " LED " << led;
            }
            // 256 is one past the last LED of both panels, so there is no place to give.
            EXPECT_FALSE(wiring.PlaceOf(256).has_value()) << name;
            // Column Width and row -1 are each one step outside the grid.
            EXPECT_FALSE(layout->LedAt({c.Width, 0}).has_value()) << name;
            EXPECT_FALSE(layout->LedAt({0, -1}).has_value()) << name;
        }
    }
}

TEST(RingLayout, AnglesAndPlaces) {
    struct TestCase {
        RingShape Ring;
        std::vector<double> Degrees;
    };
    // The third value picks the direction: true adds 360 / Leds degrees per LED, false takes it
    // away. Angles wrap into 0 to 360, so a start of -30 gives 330, 90, 210, and a start of 720
    // gives 0.
    const TestCase cases[] = {
        {{4, 0, true}, {0, 90, 180, 270}},
        {{4, 90, false}, {90, 0, 270, 180}},
        {{3, -30, true}, {330, 90, 210}},
        {{8, 720, true}, {0, 45, 90, 135, 180, 225, 270, 315}},
        {{1, 45, true}, {45}},
    };
    for (const TestCase& c : cases) {
        const auto layout = LedLayout::Ring(c.Ring);
        ASSERT_TRUE(layout.has_value());
        ASSERT_EQ(layout->LedCount(), int(c.Degrees.size()));
        for (int led = 0; led < layout->LedCount(); ++led)
            EXPECT_NEAR(c.Ring.AngleOf(led), c.Degrees[std::size_t(led)], 1e-9)
                << c.Ring.Leds << " LEDs from " << c.Ring.StartDegrees << ", LED " << led;
    }
    // 0 degrees at the top, 90 to the right (y grows downwards); a ring is no grid.
    const auto ring = *LedLayout::Ring({4, 0, true});
    // The expected places fit x = sin(angle) and y = -cos(angle) on a unit circle: 0 degrees gives
    // (0, -1) and 90 gives (1, 0).
    EXPECT_NEAR(ring.Place(0)->x(), 0, 1e-12);
    EXPECT_NEAR(ring.Place(0)->y(), -1, 1e-12);
    EXPECT_NEAR(ring.Place(1)->x(), 1, 1e-12);
    EXPECT_NEAR(ring.Place(1)->y(), 0, 1e-12);
    EXPECT_FALSE(ring.IsGrid());
    EXPECT_FALSE(ring.GridPlaceOf(0).has_value());
    EXPECT_FALSE(ring.LedAt({0, 0}).has_value());
    // 4 is one past the last of the ring's four LEDs.
    EXPECT_FALSE(ring.Place(4).has_value());
}

// Two 8 x 8 panels side by side, the second upside down, and a 4 x 2 strip of panel below.
TEST(TiledLayout, LedsRunThroughTheTilesInOrder) {
    // The tiles hold 64 + 64 + 8 = 136 LEDs. The grid spans the tiles' outer edges: 8 + 8 = 16
    // wide and 8 + 2 = 10 high.
    const QVector<LayoutTile> tiles{{{0, 0}, {8, 8, Corner::TopLeft, false, true}},
                                    {{8, 0}, {8, 8, Corner::BottomRight, false, true}},
                                    {{2, 8}, {4, 2, Corner::TopLeft, true, false}}};
    QString error;
    const auto layout = LedLayout::Tiles(tiles, &error);
    ASSERT_TRUE(layout.has_value()) << error.toStdString();
    EXPECT_EQ(layout->LedCount(), 136);
    EXPECT_EQ(layout->Grid(), (GridSize{16, 10}));
    // LED 63 ends the first tile on odd row 7, which serpentine wiring runs leftwards, so it lands
    // at column 0.
    EXPECT_EQ(layout->GridPlaceOf(63), (GridPlace{0, 7}));
    // LED 64 starts the second tile in its bottom-right corner: local (7, 7) plus the tile's
    // origin (8, 0) gives (15, 7).
    EXPECT_EQ(layout->GridPlaceOf(64), (GridPlace{15, 7}));
    EXPECT_EQ(layout->GridPlaceOf(127), (GridPlace{15, 0}));
    // The small tile is wired columns first and straight. LED 128 is at its origin (2, 8), LED 129
    // goes down to (2, 9), and LED 130 starts the next column at (3, 8).
    EXPECT_EQ(layout->GridPlaceOf(128), (GridPlace{2, 8}));
    EXPECT_EQ(layout->GridPlaceOf(129), (GridPlace{2, 9}));
    EXPECT_EQ(layout->GridPlaceOf(130), (GridPlace{3, 8}));
    // (0, 8) lies inside the 16 x 10 grid but left of the small tile, so no LED is there.
    EXPECT_FALSE(layout->LedAt({0, 8}).has_value()); // beside the small tile: no LED
    ExpectOneToOne(*layout, "tiles");
}

TEST(CustomLayout, GapsAndGridOrPlane) {
    // Whole, non-negative coordinates make a grid one larger than the largest column and row: (2,
    // 0) and (0, 1) give 3 x 2. The empty entry still counts as LED 1, but it has no place.
    const auto grid = LedLayout::Custom({QPointF(2, 0), std::nullopt, QPointF(0, 1)});
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(grid->LedCount(), 3);
    EXPECT_TRUE(grid->IsGrid());
    EXPECT_EQ(grid->Grid(), (GridSize{3, 2}));
    EXPECT_FALSE(grid->Place(1).has_value());
    EXPECT_EQ(grid->LedAt({2, 0}), 0);
    EXPECT_EQ(grid->LedAt({0, 1}), 2);
    EXPECT_FALSE(grid->LedAt({1, 0}).has_value());

    // A fractional or a negative coordinate turns the layout into a plane, where lookups by grid
    // place find nothing.
    for (const QPointF odd : {QPointF(0.5, 0), QPointF(-1, 0)}) {
        const auto plane = LedLayout::Custom({QPointF(0, 0), odd});
        ASSERT_TRUE(plane.has_value());
        EXPECT_FALSE(plane->IsGrid());
        EXPECT_EQ(plane->Place(1), odd);
        EXPECT_FALSE(plane->LedAt({0, 0}).has_value());
    }

    const auto strip = LedLayout::Strip(3);
    ASSERT_TRUE(strip.has_value());
    EXPECT_EQ(strip->Grid(), (GridSize{3, 1}));
    EXPECT_EQ(strip->LedAt({2, 0}), 2);
    // A default-built layout holds MaxLeds LEDs.
    EXPECT_EQ(LedLayout().LedCount(), LedLayout::MaxLeds);
}

TEST(LedLayout, InvalidParametersAreRefusedWithAReason) {
    // 257 entries, one more than the limit that the strip and ring cases below are refused at.
    const QVector<std::optional<QPointF>> tooMany(257, QPointF(0, 0));
    struct TestCase {
        const char* Name;
        std::optional<LedLayout> (*Make)(QString*);
        const char* Says;
    };
    const TestCase cases[] = {
        {"empty strip", [](QString* e) { return LedLayout::Strip(0, e); }, "give 1 to 256 LEDs"},
        {"long strip", [](QString* e) { return LedLayout::Strip(257, e); }, "257 LEDs"},
        {"big ring",
         [](QString* e) {
             return LedLayout::Ring({300, 0, true}, e);
         },
         "300 LEDs"},
        {"ring at NaN",
         [](QString* e) {
             return LedLayout::Ring({8, std::numeric_limits<double>::quiet_NaN(), true}, e);
         },
         "start angle"},
        {"matrix of 272",
         [](QString* e) {
             // 17 x 16 = 272 places, more than the LED limit; wiring given only as a size is still
             // checked.
             return LedLayout::Matrix({17, 16}, e);
         },
         "272 places"},
        {"matrix 0 wide",
         [](QString* e) {
             return LedLayout::Matrix({0, 4}, e);
         },
         "0 x 4"},
        {"no tiles", [](QString* e) { return LedLayout::Tiles({}, e); }, "no tiles"},
        {"overlapping tiles",
         [](QString* e) {
             // Both 4 x 4 tiles cover the cell (3, 3).
             return LedLayout::Tiles({{{0, 0}, {4, 4}}, {{3, 3}, {4, 4}}}, e);
         },
         "overlap"},
        {"tiles of 320 LEDs",
         [](QString* e) {
             // 16 x 16 + 8 x 8 = 320 LEDs.
             return LedLayout::Tiles({{{0, 0}, {16, 16}}, {{16, 0}, {8, 8}}}, e);
         },
         "more than the 256"},
        {"tile off the grid",
         [](QString* e) {
             // The tile's origin at column -1 puts part of it off the grid; the message counts
             // tiles from 1.
             return LedLayout::Tiles({{{-1, 0}, {4, 4}}}, e);
         },
         "tile 1"},
        {"custom NaN",
         [](QString* e) {
             return LedLayout::Custom({QPointF(0, 0), QPointF(std::numeric_limits<double>::quiet_NaN(), 1)},
                                      e);
         },
         "LED 1"},
        {"custom duplicate",
         [](QString* e) {
             // Duplicate places are caught off a grid (here) and on one (below) alike.
             return LedLayout::Custom({QPointF(0.5, 1), QPointF(2, 2), QPointF(0.5, 1)}, e);
         },
         "LEDs 0 and 2 share"},
        {"custom duplicate on a grid",
         [](QString* e) {
             return LedLayout::Custom({QPointF(1, 1), QPointF(1, 1)}, e);
         },
         "LEDs 0 and 1 share"},
        {"custom with no place", [](QString* e) { return LedLayout::Custom({std::nullopt}, e); }, "no LED"},
        {"custom far away", [](QString* e) { return LedLayout::Custom({QPointF(0, 1e9)}, e); }, "LED 0"},
    };
    for (const TestCase& c : cases) {
        QString error;
        // Each factory must return nothing and leave a reason whose text holds the case's
        // fragment.
        EXPECT_FALSE(c.Make(&error).has_value()) << c.Name;
        EXPECT_TRUE(error.contains(QLatin1String(c.Says))) << c.Name << ": " << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(LedLayout::Custom(tooMany, &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String("257 LEDs"))) << error.toStdString();
}
