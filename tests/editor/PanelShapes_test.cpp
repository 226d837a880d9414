#include "editor/PanelShapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using PanelShapes::Shape;

// A 5 x 5 matrix wired row by row from the top left, every row the same way: LED = row * 5 + column.
LedLayout Plain5x5() {
    MatrixWiring wiring;
    wiring.Width = 5;
    wiring.Height = 5;
    wiring.Serpentine = false;
    return *LedLayout::Matrix(wiring);
}

// 8 LEDs round a ring from the top, clockwise: LED 2 at the right, LED 4 at the bottom, LED 6 at the left.
LedLayout Ring8() {
    RingShape ring;
    ring.Leds = 8;
    return *LedLayout::Ring(ring);
}

} // namespace

// The LEDs of rectangles and ellipses, given by hand on a plain 5 x 5 matrix and on a ring.
TEST(PanelShapes, RectangleAndEllipseLeds) {
    struct TestCase {
        std::string Name;
        LedLayout Layout;
        Shape Kind;
        QPointF From, To;
        bool Filled;
        std::vector<int> Leds;
    };
    const std::vector<TestCase> cases = {
        {"rectangle outline",
         Plain5x5(),
         Shape::Rectangle,
         {1, 1},
         {3, 3},
         false,
         {6, 7, 8, 11, 13, 16, 17, 18}},
        {"rectangle filled",
         Plain5x5(),
         Shape::Rectangle,
         {1, 1},
         {3, 3},
         true,
         {6, 7, 8, 11, 12, 13, 16, 17, 18}},
        {"rectangle from the other corner",
         Plain5x5(),
         Shape::Rectangle,
         {3, 3},
         {1, 1},
         false,
         {6, 7, 8, 11, 13, 16, 17, 18}},
        {"rectangle one row", Plain5x5(), Shape::Rectangle, {4, 2}, {0, 2}, false, {10, 11, 12, 13, 14}},
        // The points snap to the nearest place.
        {"rectangle between places", Plain5x5(), Shape::Rectangle, {0.6, 0.7}, {2.4, 1.2}, true, {6, 7}},
        // Sides beyond the grid are not drawn: only the parts inside it.
        {"rectangle past the grid", Plain5x5(), Shape::Rectangle, {3, 3}, {9, 9}, false, {18, 19, 23}},
        {"ellipse filled", Plain5x5(), Shape::Ellipse, {0, 0}, {4, 4}, true, {1,  2,  3,  5,  6,  7,  8,
                                                                              9,  10, 11, 12, 13, 14, 15,
                                                                              16, 17, 18, 19, 21, 22, 23}},
        {"ellipse outline",
         Plain5x5(),
         Shape::Ellipse,
         {0, 0},
         {4, 4},
         false,
         {1, 2, 3, 5, 9, 10, 14, 15, 19, 21, 22, 23}},
        {"ellipse of 3 x 3", Plain5x5(), Shape::Ellipse, {1, 1}, {3, 3}, true, {7, 11, 12, 13, 17}},
        {"ellipse of one place", Plain5x5(), Shape::Ellipse, {2, 2}, {2, 2}, false, {12}},
        {"ellipse 5 x 3 outline",
         Plain5x5(),
         Shape::Ellipse,
         {0, 1},
         {4, 3},
         false,
         {6, 7, 8, 10, 14, 16, 17, 18}},
        {"ring: right half filled", Ring8(), Shape::Rectangle, {0.5, -1.5}, {1.5, 1.5}, true, {1, 2, 3}},
        {"ring: the whole ring's outline",
         Ring8(),
         Shape::Ellipse,
         {-1, -1},
         {1, 1},
         false,
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"ring: a line across", Ring8(), Shape::Line, {-1.2, 0}, {1.2, 0}, false, {2, 6}},
    };
    for (const TestCase& c : cases)
        EXPECT_EQ(PanelShapes::ShapeLeds(c.Layout, c.Kind, c.From, c.To, c.Filled), c.Leds) << c.Name;
}

// A fill covers the LEDs of the start's colour that touch it through sides (never corners) and stops at
// every other colour.
TEST(PanelShapes, FloodFillStopsAtOtherColours) {
    // 5 x 5, row by row:     0 0 1 0 0
    //                        0 0 1 0 0
    //                        1 1 0 0 0
    //                        0 0 0 2 2
    //                        0 0 0 2 0
    const std::vector<int> colors = {0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0,
                                     0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 2, 0};
    const LedLayout grid = Plain5x5();
    EXPECT_EQ(PanelShapes::FloodFill(grid, 0, colors), (std::vector<int>{0, 1, 5, 6}));
    EXPECT_EQ(PanelShapes::FloodFill(grid, 2, colors), (std::vector<int>{2, 7}));
    // LED 12 touches 6 only by a corner; 24 is shut in by the 2s.
    EXPECT_EQ(PanelShapes::FloodFill(grid, 12, colors),
              (std::vector<int>{3, 4, 8, 9, 12, 13, 14, 15, 16, 17, 20, 21, 22}));
    EXPECT_EQ(PanelShapes::FloodFill(grid, 24, colors), (std::vector<int>{24}));
    // LEDs without a colour (beyond the frame) are never covered.
    EXPECT_EQ(PanelShapes::FloodFill(grid, 0, std::vector<int>(3, 0)), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(PanelShapes::FloodFill(grid, 7, std::vector<int>(3, 0)).empty());

    // Round the ring, the fill goes both ways from LED 0 until it meets another colour.
    EXPECT_EQ(PanelShapes::FloodFill(Ring8(), 0, {5, 5, 1, 5, 5, 5, 1, 5}), (std::vector<int>{0, 1, 7}));
    EXPECT_EQ(PanelShapes::FloodFill(Ring8(), 4, {5, 5, 1, 5, 5, 5, 1, 5}), (std::vector<int>{3, 4, 5}));
}

// The LED under a point: the nearest place on a grid, on a plane only within half the spacing.
TEST(PanelShapes, LedUnderAPoint) {
    EXPECT_EQ(PanelShapes::LedAt(Plain5x5(), {1.4, 2.6}), 16);
    EXPECT_EQ(PanelShapes::LedAt(Plain5x5(), {-0.4, 0}), 0);
    EXPECT_EQ(PanelShapes::LedAt(Plain5x5(), {-0.6, 0}), std::nullopt);
    EXPECT_EQ(PanelShapes::LedAt(Ring8(), {0.95, 0.05}), 2);
    EXPECT_EQ(PanelShapes::LedAt(Ring8(), {0, 0}), std::nullopt);
}
