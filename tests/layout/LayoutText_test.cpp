#include "layout/LayoutCells.h"
#include "layout/LayoutText.h"

#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every text form gives the layout it names; the options reach the matrix's wiring.
TEST(LayoutText, TextFormsGiveTheirLayouts) {
    using C = MatrixWiring::Corner;
    struct Case {
        const char* Text;
        LedLayout::Category Kind;
        int Leds;
        GridPlace Led0; // in a grid
        GridPlace Led1;
    };
    const Case cases[] = {
        {"strip", LedLayout::Category::Strip, 5, {0, 0}, {1, 0}},
        {"strip,tr", LedLayout::Category::Matrix, 5, {4, 0}, {3, 0}},
        {"column", LedLayout::Category::Matrix, 5, {0, 4}, {0, 3}}, // LED 0 at the bottom, as in the grid
        {"matrix:3x2", LedLayout::Category::Matrix, 6, {0, 0}, {1, 0}},
        {"Matrix:3x2,BR,v,rows", LedLayout::Category::Matrix, 6, {2, 1}, {2, 0}},
        {"matrix:3x2,tr,h,zigzag", LedLayout::Category::Matrix, 6, {2, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        QString error;
        const auto layout = ParseLayoutText(QString::fromLatin1(c.Text), 5, &error);
        ASSERT_TRUE(layout.has_value()) << c.Text << ": " << error.toStdString();
        EXPECT_EQ(layout->Kind(), c.Kind) << c.Text;
        EXPECT_EQ(layout->LedCount(), c.Leds) << c.Text;
        EXPECT_EQ(layout->GridPlaceOf(0), c.Led0) << c.Text;
        EXPECT_EQ(layout->GridPlaceOf(1), c.Led1) << c.Text;
    }
    const MatrixWiring wiring =
        ParseLayoutText(QStringLiteral("matrix:16x8,bl,v,rows"), 1)->MatrixParameters();
    EXPECT_EQ(wiring, (MatrixWiring{16, 8, C::BottomLeft, true, false}));
    const auto ring = ParseLayoutText(QStringLiteral("ring:24"), 1);
    ASSERT_TRUE(ring.has_value());
    EXPECT_EQ(ring->Kind(), LedLayout::Category::Ring);
    EXPECT_EQ(ring->LedCount(), 24);
    EXPECT_TRUE(LayoutTextTakesLength(QStringLiteral(" Column,bl")));
    EXPECT_FALSE(LayoutTextTakesLength(QStringLiteral("ring:4")));
}

// A map file is read through the map readers; bad text and bad files say what is wrong, and which.
TEST(LayoutText, MapFilesAndErrors) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ledmap = dir.filePath(QStringLiteral("panel.json"));
    ASSERT_TRUE(WriteBytes(ledmap, R"({"map": [0, -1, 1, 3, 2, -1], "width": 3, "height": 2})"));
    const QString hostile = dir.filePath(QStringLiteral("hostile.json"));
    ASSERT_TRUE(WriteBytes(hostile, R"({"map": [1, 0, 1], "width": 3, "height": 1})"));

    const auto map = ParseLayoutText(QStringLiteral("map:") + ledmap, 1);
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->LedCount(), 4);
    EXPECT_EQ(map->GridPlaceOf(1), (GridPlace{2, 0}));

    struct Case {
        QString Text;
        LayoutTextProblem Problem;
    };
    const Case cases[] = {
        {QString(), LayoutTextProblem::Text},
        {QStringLiteral("ring"), LayoutTextProblem::Text},
        {QStringLiteral("ring:0"), LayoutTextProblem::Text},
        {QStringLiteral("ring:257"), LayoutTextProblem::Text},
        {QStringLiteral("matrix:0x4"), LayoutTextProblem::Text},
        {QStringLiteral("matrix:4"), LayoutTextProblem::Text},
        {QStringLiteral("matrix:32x16"), LayoutTextProblem::Text}, // more places than LEDs
        {QStringLiteral("strip,sideways"), LayoutTextProblem::Text},
        {QStringLiteral("map:"), LayoutTextProblem::Text},
        {QStringLiteral("map:") + dir.filePath(QStringLiteral("missing.json")), LayoutTextProblem::File},
        {QStringLiteral("map:") + hostile, LayoutTextProblem::File},
        {QStringLiteral("map:") + dir.path(), LayoutTextProblem::File},
    };
    for (const Case& c : cases) {
        QString error;
        LayoutTextProblem problem = LayoutTextProblem::None;
        EXPECT_FALSE(ParseLayoutText(c.Text, 5, &error, &problem).has_value()) << c.Text.toStdString();
        EXPECT_EQ(problem, c.Problem) << c.Text.toStdString();
        EXPECT_FALSE(error.isEmpty()) << c.Text.toStdString();
    }
    QString error;
    ParseLayoutText(QStringLiteral("map:") + hostile, 1, &error);
    EXPECT_TRUE(error.contains(hostile)) << error.toStdString();
}

// Cells: a grid keeps its places; a ring and a plane map are scaled so the closest LEDs are one cell
// apart; a strip is as long as the LEDs asked for.
TEST(LayoutCells, GridRingAndPlane) {
    const LayoutCells strip = CellsOf(LedLayout(), 3);
    EXPECT_EQ(strip.Width, 3);
    EXPECT_EQ(strip.Height, 1);
    EXPECT_EQ(strip.Centres[2], QPointF(2.5, 0.5));

    const LayoutCells matrix = CellsOf(*ParseLayoutText(QStringLiteral("matrix:2x2,bl"), 1), 6);
    EXPECT_EQ(matrix.Width, 2);
    EXPECT_EQ(matrix.Centres[0], QPointF(0.5, 1.5));
    EXPECT_FALSE(matrix.Centres[4].has_value()); // beyond the layout's LEDs

    const LayoutCells ring = CellsOf(*ParseLayoutText(QStringLiteral("ring:4"), 1), 4);
    // Four LEDs at the top, right, bottom and left; neighbours sqrt(2) apart on a unit circle.
    EXPECT_NEAR(ring.Width, 2 / std::sqrt(2.0) + 1, 1e-9);
    EXPECT_NEAR(ring.Centres[0]->x(), ring.Width / 2, 1e-9);
    EXPECT_NEAR(ring.Centres[0]->y(), 0.5, 1e-9);
    EXPECT_NEAR(ring.Centres[1]->x(), ring.Width - 0.5, 1e-9);

    const auto plane = LedLayout::Custom({QPointF(0, 0), QPointF(1.5, 0), std::nullopt, QPointF(0, 3)});
    ASSERT_TRUE(plane.has_value());
    const LayoutCells cells = CellsOf(*plane, 4);
    EXPECT_EQ(cells.Centres[1], QPointF(1.5, 0.5));
    EXPECT_EQ(cells.Centres[3], QPointF(0.5, 2.5));
    EXPECT_FALSE(cells.Centres[2].has_value());
    EXPECT_EQ(cells.Width, 2);
    EXPECT_EQ(cells.Height, 3);
}
