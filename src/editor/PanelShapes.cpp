#include "editor/PanelShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PanelShapes {

namespace {

GridPlace NearestPlace(QPointF point) {
    return {int(std::floor(point.x() + 0.5)), int(std::floor(point.y() + 0.5))};
}

// Places beyond this distance outside the grid hold no LED: shapes are clipped to the grid plus a margin,
// so a corner dragged far away costs no more than the grid.
GridPlace Clip(GridPlace place, GridSize grid) {
    return {std::clamp(place.Column, -1, grid.Columns), std::clamp(place.Row, -1, grid.Rows)};
}

void AddLed(const LedLayout& layout, GridPlace place, std::vector<int>& leds) {
    if (const std::optional<int> led = layout.LedAt(place))
        leds.push_back(*led);
}

std::vector<int> Sorted(std::vector<int> leds) {
    std::sort(leds.begin(), leds.end());
    leds.erase(std::unique(leds.begin(), leds.end()), leds.end());
    return leds;
}

std::vector<int> GridLine(const LedLayout& layout, GridPlace from, GridPlace to) {
    std::vector<int> leds;
    const int dx = to.Column - from.Column;
    const int dy = to.Row - from.Row;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    // Rounded to the nearest place, from both ends alike (as a stroke on the grid steps).
    for (int i = 0; i <= steps; ++i) {
        const int column = from.Column + (steps == 0 ? 0 : int(std::lround(double(dx) * i / steps)));
        const int row = from.Row + (steps == 0 ? 0 : int(std::lround(double(dy) * i / steps)));
        AddLed(layout, {column, row}, leds);
    }
    return leds;
}

// The box's places inside the shape, as a mask over the box (row by row).
std::vector<int> GridBoxShape(const LedLayout& layout, Shape shape, GridPlace a, GridPlace b, bool filled) {
    const GridSize grid = layout.Grid();
    a = Clip(a, grid);
    b = Clip(b, grid);
    const int c0 = std::min(a.Column, b.Column), c1 = std::max(a.Column, b.Column);
    const int r0 = std::min(a.Row, b.Row), r1 = std::max(a.Row, b.Row);
    // The ellipse inscribed in the box: a place is inside when its middle is. The radii reach 0.4 of a
    // place beyond the outer places' middles, so the ellipse touches every side of the box and a 3 x 3 box
    // holds a cross, not a square.
    const double cx = (c0 + c1) / 2.0, cy = (r0 + r1) / 2.0;
    const double rx = (c1 - c0) / 2.0 + 0.4, ry = (r1 - r0) / 2.0 + 0.4;
    const auto inside = [&](int column, int row) {
        if (column < c0 || column > c1 || row < r0 || row > r1)
            return false;
        if (shape == Shape::Rectangle)
            return true;
        const double x = (column - cx) / rx, y = (row - cy) / ry;
        return x * x + y * y <= 1.0;
    };
    std::vector<int> leds;
    for (int row = r0; row <= r1; ++row)
        for (int column = c0; column <= c1; ++column) {
            if (!inside(column, row))
                continue;
            // The outline: the places inside with a side on a place outside.
            const bool edge = !inside(column - 1, row) || !inside(column + 1, row) ||
                              !inside(column, row - 1) || !inside(column, row + 1);
            if (filled || edge)
                AddLed(layout, {column, row}, leds);
        }
    return leds;
}

double SegmentDistance(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

bool InPlaneShape(Shape shape, QPointF p, QPointF from, QPointF to, bool filled, double reach) {
    if (shape == Shape::Line)
        return SegmentDistance(p, from, to) <= reach;
    const double x0 = std::min(from.x(), to.x()), x1 = std::max(from.x(), to.x());
    const double y0 = std::min(from.y(), to.y()), y1 = std::max(from.y(), to.y());
    if (shape == Shape::Rectangle) {
        const bool outer =
            p.x() >= x0 - reach && p.x() <= x1 + reach && p.y() >= y0 - reach && p.y() <= y1 + reach;
        const bool inner =
            p.x() > x0 + reach && p.x() < x1 - reach && p.y() > y0 + reach && p.y() < y1 - reach;
        return outer && (filled || !inner);
    }
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
    const auto within = [&](double ax, double ay) {
        const double x = (p.x() - cx) / ax, y = (p.y() - cy) / ay;
        return x * x + y * y;
    };
    if (within(rx + reach, ry + reach) > 1.0)
        return false;
    const bool inner = rx > reach && ry > reach && within(rx - reach, ry - reach) < 1.0;
    return filled || !inner;
}

// Per LED with a place, the distance to its nearest neighbour (infinity when it has none).
std::vector<double> NearestDistances(const LedLayout& layout) {
    const int count = layout.LedCount();
    std::vector<double> nearest(std::size_t(count), std::numeric_limits<double>::infinity());
    for (int a = 0; a < count; ++a) {
        const std::optional<QPointF> pa = layout.Place(a);
        if (!pa)
            continue;
        for (int b = a + 1; b < count; ++b)
            if (const std::optional<QPointF> pb = layout.Place(b)) {
                const double d = std::hypot(pa->x() - pb->x(), pa->y() - pb->y());
                nearest[std::size_t(a)] = std::min(nearest[std::size_t(a)], d);
                nearest[std::size_t(b)] = std::min(nearest[std::size_t(b)], d);
            }
    }
    return nearest;
}

} // namespace

double Spacing(const LedLayout& layout) {
    if (layout.IsGrid())
        return 1.0;
    const std::vector<double> nearest = NearestDistances(layout);
    const double least = nearest.empty() ? 1.0 : *std::min_element(nearest.begin(), nearest.end());
    return std::isfinite(least) && least > 0 ? least : 1.0;
}

std::optional<int> LedAt(const LedLayout& layout, QPointF point) {
    if (layout.IsGrid())
        return layout.LedAt(NearestPlace(point));
    const double reach = Spacing(layout) / 2;
    std::optional<int> best;
    double bestDistance = reach;
    for (int led = 0; led < layout.LedCount(); ++led)
        if (const std::optional<QPointF> place = layout.Place(led)) {
            const double d = std::hypot(place->x() - point.x(), place->y() - point.y());
            if (d <= bestDistance) {
                best = led;
                bestDistance = d;
            }
        }
    return best;
}

std::vector<int> ShapeLeds(const LedLayout& layout, Shape shape, QPointF from, QPointF to, bool filled) {
    if (layout.IsGrid()) {
        if (shape == Shape::Line)
            return Sorted(GridLine(layout, NearestPlace(from), NearestPlace(to)));
        return Sorted(GridBoxShape(layout, shape, NearestPlace(from), NearestPlace(to), filled));
    }
    const double reach = Spacing(layout) / 2;
    std::vector<int> leds;
    for (int led = 0; led < layout.LedCount(); ++led)
        if (const std::optional<QPointF> place = layout.Place(led))
            if (InPlaneShape(shape, *place, from, to, filled, reach))
                leds.push_back(led);
    return leds;
}

std::vector<int> FloodFill(const LedLayout& layout, int start, const std::vector<int>& colors) {
    const int count = std::min(layout.LedCount(), int(colors.size()));
    if (start < 0 || start >= count || !layout.Place(start))
        return {};
    const int color = colors[std::size_t(start)];
    std::vector<char> covered(std::size_t(count), 0);
    std::vector<int> pending{start};
    covered[std::size_t(start)] = 1;
    const auto reach = [&](int led) {
        if (led >= 0 && led < count && !covered[std::size_t(led)] && colors[std::size_t(led)] == color) {
            covered[std::size_t(led)] = 1;
            pending.push_back(led);
        }
    };
    std::vector<double> nearest;
    if (!layout.IsGrid())
        nearest = NearestDistances(layout);
    while (!pending.empty()) {
        const int led = pending.back();
        pending.pop_back();
        if (layout.IsGrid()) {
            const GridPlace p = *layout.GridPlaceOf(led);
            for (const GridPlace n : {GridPlace{p.Column - 1, p.Row}, GridPlace{p.Column + 1, p.Row},
                                      GridPlace{p.Column, p.Row - 1}, GridPlace{p.Column, p.Row + 1}})
                if (const std::optional<int> next = layout.LedAt(n))
                    reach(*next);
            continue;
        }
        // On a plane, LEDs are neighbours when they are at most 1.5 times the nearer one's spacing apart:
        // the next LED round a ring, not the one after it.
        const QPointF p = *layout.Place(led);
        for (int other = 0; other < count; ++other) {
            const std::optional<QPointF> q = layout.Place(other);
            if (!q || other == led)
                continue;
            const double limit = 1.5 * std::max(nearest[std::size_t(led)], nearest[std::size_t(other)]);
            if (std::hypot(p.x() - q->x(), p.y() - q->y()) <= limit)
                reach(other);
        }
    }
    std::vector<int> leds;
    for (int led = 0; led < count; ++led)
        if (covered[std::size_t(led)])
            leds.push_back(led);
    return leds;
}

} // namespace PanelShapes
