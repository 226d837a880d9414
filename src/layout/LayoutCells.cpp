/*
 * Turns a layout into unit cells for picture sampling and the preview. Strips become one row of
 * `leds` cells and grids use their grid places. Any other layout has its placed LEDs shifted so
 * the leftmost and topmost centres sit half a cell in, and scaled so the closest pair lies one
 * cell apart.
 */
#include "layout/LayoutCells.h"

#include <algorithm>
#include <cmath>
#include <limits>

LayoutCells CellsOf(const LedLayout& layout, int leds) {
    LayoutCells cells;
    // Negative counts become zero, so converting to size_t never yields a huge vector size.
    leds = std::max(leds, 0);
    cells.Centres.assign(std::size_t(leds), std::nullopt);
    if (layout.Kind() == LedLayout::Category::Strip) {
        cells.Width = std::max(leds, 1);
        for (int led = 0; led < leds; ++led)
            cells.Centres[std::size_t(led)] = QPointF(led + 0.5, 0.5);
        return cells;
    }
    if (layout.IsGrid()) {
        cells.Width = std::max(layout.Grid().Columns, 1);
        cells.Height = std::max(layout.Grid().Rows, 1);
        for (int led = 0; led < leds; ++led)
            if (const auto place = layout.GridPlaceOf(led))
                cells.Centres[std::size_t(led)] = QPointF(place->Column + 0.5, place->Row + 0.5);
        return cells;
    }

    // The box is measured over all of the layout's placed LEDs, not only the first `leds`, so it
    // stays the layout's.
    std::vector<QPointF> points;
    for (int led = 0; led < layout.LedCount(); ++led)
        if (const auto place = layout.Place(led))
            points.push_back(*place);
    if (points.empty())
        return cells;
    double left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    double spacing = std::numeric_limits<double>::infinity();
    // Pairwise search, quadratic in the number of placed LEDs.
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j)
            spacing =
                std::min(spacing, std::hypot(points[i].x() - points[j].x(), points[i].y() - points[j].y()));
    const double extent = std::max(right - left, bottom - top);
    if (!std::isfinite(spacing) || spacing <= 0)
        spacing = extent > 0 ? extent : 1.0; // one LED
    // Keeps (right - left) / spacing at most MaxGridSide - 1, so Width and Height never exceed
    // MaxGridSide and closer LEDs overlap. For example, x places 0, 2 and 10 give spacing 2, Width
    // 10 / 2 + 1 = 6, and the LED at 2 centred at 1.5.
    spacing = std::max(spacing, extent / (LedLayout::MaxGridSide - 1));
    cells.Width = (right - left) / spacing + 1;
    cells.Height = (bottom - top) / spacing + 1;
    for (int led = 0; led < leds; ++led)
        if (const auto place = layout.Place(led))
            cells.Centres[std::size_t(led)] =
                QPointF((place->x() - left) / spacing + 0.5, (place->y() - top) / spacing + 0.5);
    return cells;
}
