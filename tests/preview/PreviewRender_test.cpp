#include "layout/LayoutText.h"
#include "preview/PreviewRender.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Centres = std::vector<std::optional<QPointF>>;

double Distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

Centres CentresOf(const LedLayout& layout, int leds, QSize size) {
    PreviewRenderer renderer;
    renderer.SetLayout(layout);
    return renderer.LedCentres(leds, size);
}

} // namespace

// A ring's LEDs sit on a circle around the image's centre, LED 0 at the top and the others clockwise,
// evenly spaced.
TEST(PreviewRender, RingOnItsCircle) {
    RingShape shape;
    shape.Leds = 12;
    const QSize size(400, 300);
    const Centres centres = CentresOf(*LedLayout::Ring(shape), 12, size);
    const QPointF middle(200, 150);
    ASSERT_TRUE(centres[0] && centres[3] && centres[6] && centres[9]);
    const double radius = Distance(*centres[0], middle);
    EXPECT_GT(radius, 50); // scaled into the view, not a dot
    EXPECT_LT(radius, 150);
    for (std::size_t led = 0; led < centres.size(); ++led) {
        ASSERT_TRUE(centres[led].has_value()) << led;
        EXPECT_NEAR(Distance(*centres[led], middle), radius, 1.5) << led;
        EXPECT_NEAR(Distance(*centres[led], *centres[(led + 1) % 12]), Distance(*centres[0], *centres[1]),
                    1.5)
            << led;
    }
    EXPECT_NEAR(centres[0]->x(), middle.x(), 1); // top
    EXPECT_LT(centres[0]->y(), middle.y());
    EXPECT_GT(centres[3]->x(), middle.x() + radius - 1.5); // right: clockwise
    EXPECT_GT(centres[6]->y(), middle.y() + radius - 1.5); // bottom
    EXPECT_LT(centres[9]->x(), middle.x() - radius + 1.5); // left
}

// Two 2 x 2 tiles side by side, the second wired from its bottom right: every LED sits on its grid place
// at one pitch, LEDs 4..7 right of LEDs 0..3. LEDs beyond the layout are not drawn.
TEST(PreviewRender, TilesOnTheirPlaces) {
    MatrixWiring first{2, 2, MatrixWiring::Corner::TopLeft, false, true};
    MatrixWiring second{2, 2, MatrixWiring::Corner::BottomRight, false, true};
    const auto tiles = LedLayout::Tiles({LayoutTile{{0, 0}, first}, LayoutTile{{2, 0}, second}});
    ASSERT_TRUE(tiles.has_value());
    const Centres centres = CentresOf(*tiles, 10, QSize(600, 300));
    ASSERT_TRUE(centres[0] && centres[1]);
    const double pitch = centres[1]->x() - centres[0]->x();
    EXPECT_GT(pitch, 40);
    for (int led = 0; led < 8; ++led) {
        const GridPlace place = *tiles->GridPlaceOf(led);
        ASSERT_TRUE(centres[std::size_t(led)].has_value()) << led;
        EXPECT_NEAR(centres[std::size_t(led)]->x(), centres[0]->x() + place.Column * pitch, 1) << led;
        EXPECT_NEAR(centres[std::size_t(led)]->y(), centres[0]->y() + place.Row * pitch, 1) << led;
    }
    EXPECT_GT(centres[4]->y(), centres[7]->y()); // the second tile starts at its bottom right
    EXPECT_FALSE(centres[8].has_value());
    EXPECT_FALSE(centres[9].has_value());
    // The whole grid centred in the image.
    EXPECT_NEAR((centres[0]->x() + centres[4]->x()) / 2, 300, 1);
}

// A strip is as long as the frames, whatever its own length; a column puts LED 0 at the bottom; the
// image size of an export gives every place its pitch.
TEST(PreviewRender, StripAndColumnFollowTheFrames) {
    const Centres strip = CentresOf(LedLayout(), 3, QSize(500, 100));
    ASSERT_TRUE(strip[0] && strip[1] && strip[2]);
    EXPECT_NEAR(strip[1]->x(), 250, 1);
    EXPECT_NEAR(strip[0]->y(), strip[2]->y(), 0.01);
    const Centres column = CentresOf(*ParseLayoutText(QStringLiteral("column"), 3), 3, QSize(100, 500));
    EXPECT_GT(column[0]->y(), column[2]->y());
    EXPECT_EQ(PreviewRenderer::ImageSize(LedLayout(), 5, 10), QSize(70, 30));
    EXPECT_EQ(PreviewRenderer::ImageSize(*LedLayout::Matrix({4, 3}), 12, 10), QSize(60, 50));
}
