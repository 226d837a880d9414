/*
 * Builds LedLayout values for the five kinds of layout and answers where each LED sits. Every
 * factory starts from a default layout, sets its kind and that kind's parameters, and fills
 * m_places with one optional point per LED. It then calls IndexPlaces, which finds shared places
 * and, when every point is a whole grid place, builds the m_ledAt lookup; Ring skips IndexPlaces
 * and leaves the grid empty. MatrixWiring::PlaceOf and LedAt are inverses between an LED's
 * position along the strip and its cell, and Matrix and Tiles use PlaceOf to lay out their cells.
 */
#include "layout/LedLayout.h"

#include "model/Plural.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

// True for the two corners on the right edge, where PlaceOf and LedAt mirror the column to Width -
// 1 - column.
bool StartsRight(MatrixWiring::Corner corner) {
    return corner == MatrixWiring::Corner::TopRight || corner == MatrixWiring::Corner::BottomRight;
}

// True for the two bottom corners, where the row is mirrored to Height - 1 - row.
bool StartsBottom(MatrixWiring::Corner corner) {
    return corner == MatrixWiring::Corner::BottomLeft || corner == MatrixWiring::Corner::BottomRight;
}

// Writes `message` only when the caller gave `error`, and returns an empty optional of the
// factory's type, so each check is one return statement.
template <typename T> std::optional<T> Fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return std::nullopt;
}

// Returns an empty string when both sides are in 1..MaxGridSide, else a message starting with
// `what` ("a matrix" or "tile 2"); the area against MaxLeds is checked by Matrix and Tiles
// themselves.
QString CheckMatrix(const MatrixWiring& wiring, const QString& what) {
    if (wiring.Width < 1 || wiring.Height < 1 || wiring.Width > LedLayout::MaxGridSide ||
        wiring.Height > LedLayout::MaxGridSide)
        return QStringLiteral("%1 of %2 x %3 places: give a width and a height from 1 to %4")
            .arg(what)
            .arg(wiring.Width)
            .arg(wiring.Height)
            .arg(LedLayout::MaxGridSide);
    return QString();
}

} // namespace

std::optional<GridPlace> MatrixWiring::PlaceOf(int led) const {
    // The product is taken in qint64 so a large Width x Height cannot overflow int before the
    // comparison.
    if (Width < 1 || Height < 1 || led < 0 || qint64(led) >= qint64(Width) * Height)
        return std::nullopt;
    const int lineLength = ColumnsFirst ? Height : Width;
    const int line = led / lineLength;
    int along = led % lineLength;
    if (Serpentine && line % 2 == 1)
        along = lineLength - 1 - along;
    GridPlace place = ColumnsFirst ? GridPlace{line, along} : GridPlace{along, line};
    if (StartsRight(Start))
        place.Column = Width - 1 - place.Column;
    if (StartsBottom(Start))
        place.Row = Height - 1 - place.Row;
    return place;
}

std::optional<int> MatrixWiring::LedAt(GridPlace place) const {
    if (place.Column < 0 || place.Row < 0 || place.Column >= Width || place.Row >= Height)
        return std::nullopt;
    const int column = StartsRight(Start) ? Width - 1 - place.Column : place.Column;
    const int row = StartsBottom(Start) ? Height - 1 - place.Row : place.Row;
    const int lineLength = ColumnsFirst ? Height : Width;
    const int line = ColumnsFirst ? column : row;
    int along = ColumnsFirst ? row : column;
    if (Serpentine && line % 2 == 1)
        along = lineLength - 1 - along;
    return line * lineLength + along;
}

double RingShape::AngleOf(int led) const {
    // A ring of zero LEDs gets step 0 instead of a division by zero.
    const double step = Leds > 0 ? 360.0 * led / Leds : 0.0;
    // fmod keeps the sign of its first argument, so a counter-clockwise angle can come out
    // negative and is shifted into 0..360: start 90, 4 LEDs, counter-clockwise, LED 2 gives 90 -
    // 180 = -90, returned as 270.
    const double angle = std::fmod(StartDegrees + (Clockwise ? step : -step), 360.0);
    return angle < 0 ? angle + 360.0 : angle;
}

LedLayout::LedLayout() {
    // A default layout is a full-length strip of MaxLeds places along row 0, indexed as a MaxLeds
    // x 1 grid.
    for (int led = 0; led < MaxLeds; ++led)
        m_places.append(QPointF(led, 0));
    IndexPlaces();
}

std::optional<LedLayout> LedLayout::Strip(int leds, QString* error) {
    if (leds < 1 || leds > MaxLeds)
        return Fail<LedLayout>(
            error,
            QStringLiteral("a strip of %1: give 1 to %2 LEDs").arg(Plural(leds, "LED", "LEDs")).arg(MaxLeds));
    LedLayout layout;
    // The default constructor already holds MaxLeds places, which must go before the requested
    // length is added.
    layout.m_places.clear();
    for (int led = 0; led < leds; ++led)
        layout.m_places.append(QPointF(led, 0));
    layout.IndexPlaces();
    return layout;
}

std::optional<LedLayout> LedLayout::Ring(const RingShape& ring, QString* error) {
    if (ring.Leds < 1 || ring.Leds > MaxLeds)
        return Fail<LedLayout>(error, QStringLiteral("a ring of %1: give 1 to %2 LEDs")
                                          .arg(Plural(ring.Leds, "LED", "LEDs"))
                                          .arg(MaxLeds));
    // A NaN or infinite start would make every AngleOf result non-finite, so it is refused before
    // any place is computed.
    if (!std::isfinite(ring.StartDegrees))
        return Fail<LedLayout>(error, QStringLiteral("the ring's start angle is not a number; give degrees"));
    LedLayout layout;
    layout.m_kind = Category::Ring;
    layout.m_ring = ring;
    // Storing the normalised start keeps StartDegrees in 0..360, so a ring given -30 degrees is
    // kept as 330 and compares equal to one given 330.
    layout.m_ring.StartDegrees = ring.AngleOf(0);
    layout.m_places.clear();
    constexpr double radiansPerDegree = 3.14159265358979323846 / 180.0;
    // Places lie on the unit circle around (0, 0): angle 0 gives (0, -1) and angle 90 gives (1,
    // 0).
    for (int led = 0; led < ring.Leds; ++led) {
        const double angle = layout.m_ring.AngleOf(led) * radiansPerDegree;
        // 0 degrees at the top, growing clockwise on a screen whose y grows downwards.
        layout.m_places.append(QPointF(std::sin(angle), -std::cos(angle)));
    }
    // Clearing the grid makes IsGrid false, so LedAt and GridPlaceOf answer nullopt for a ring.
    layout.m_grid = {};
    layout.m_ledAt.clear();
    return layout;
}

std::optional<LedLayout> LedLayout::Matrix(const MatrixWiring& wiring, QString* error) {
    const QString problem = CheckMatrix(wiring, QStringLiteral("a matrix"));
    if (!problem.isEmpty())
        return Fail<LedLayout>(error, problem);
    if (wiring.Width * wiring.Height > MaxLeds)
        return Fail<LedLayout>(error, QStringLiteral("a matrix of %1 x %2 has %3 places, more than the %4 "
                                                     "LEDs the player drives; make it smaller")
                                          .arg(wiring.Width)
                                          .arg(wiring.Height)
                                          .arg(wiring.Width * wiring.Height)
                                          .arg(MaxLeds));
    LedLayout layout;
    layout.m_kind = Category::Matrix;
    layout.m_matrix = wiring;
    layout.m_places.clear();
    for (int led = 0; led < wiring.Width * wiring.Height; ++led) {
        // PlaceOf cannot answer nullopt here, as both sides are at least 1 and led stays below
        // Width x Height.
        const GridPlace place = *wiring.PlaceOf(led);
        layout.m_places.append(QPointF(place.Column, place.Row));
    }
    layout.IndexPlaces();
    return layout;
}

std::optional<LedLayout> LedLayout::Tiles(const QVector<LayoutTile>& tiles, QString* error) {
    if (tiles.isEmpty())
        return Fail<LedLayout>(error, QStringLiteral("no tiles; give at least one"));
    LedLayout layout;
    layout.m_kind = Category::Tiles;
    layout.m_tiles = tiles;
    layout.m_places.clear();
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const LayoutTile& tile = tiles[i];
        const QString what = QStringLiteral("tile %1").arg(i + 1);
        const QString problem = CheckMatrix(tile.Wiring, what);
        if (!problem.isEmpty())
            return Fail<LedLayout>(error, problem);
        // A tile must lie wholly inside the MaxGridSide x MaxGridSide grid: origin column 250 with
        // width 16 reaches 266 and is refused.
        if (tile.Origin.Column < 0 || tile.Origin.Row < 0 ||
            tile.Origin.Column + tile.Wiring.Width > MaxGridSide ||
            tile.Origin.Row + tile.Wiring.Height > MaxGridSide)
            return Fail<LedLayout>(error, QStringLiteral("%1 at column %2, row %3 reaches outside the grid; "
                                                         "place it within %4 x %4 places")
                                              .arg(what)
                                              .arg(tile.Origin.Column)
                                              .arg(tile.Origin.Row)
                                              .arg(MaxGridSide));
        // Adds this tile's LEDs to those placed so far, in qint64: two 16 x 16 tiles give 256 +
        // 256 = 512 and fail on the second tile.
        if (layout.m_places.size() + qint64(tile.Wiring.Width) * tile.Wiring.Height > MaxLeds)
            return Fail<LedLayout>(error, QStringLiteral("the tiles have more than the %1 LEDs the player "
                                                         "drives; use fewer or smaller tiles")
                                              .arg(MaxLeds));
        for (int led = 0; led < tile.Wiring.Width * tile.Wiring.Height; ++led) {
            const GridPlace place = *tile.Wiring.PlaceOf(led);
            layout.m_places.append(QPointF(tile.Origin.Column + place.Column, tile.Origin.Row + place.Row));
        }
    }
    // Overlaps are found only here: IndexPlaces names the first two LEDs, from any tiles, that
    // land on one cell.
    const QString overlap = layout.IndexPlaces();
    if (!overlap.isEmpty())
        return Fail<LedLayout>(error, QStringLiteral("the tiles overlap: %1; move them apart").arg(overlap));
    return layout;
}

std::optional<LedLayout> LedLayout::Custom(const QVector<std::optional<QPointF>>& places, QString* error) {
    // The vector's length is the LED count, including LEDs without a place at its end.
    if (places.size() > MaxLeds)
        return Fail<LedLayout>(error, QStringLiteral("the map places %1, more than the %2 LEDs the player "
                                                     "drives")
                                          .arg(Plural(places.size(), "LED", "LEDs"))
                                          .arg(MaxLeds));
    bool any = false;
    for (qsizetype led = 0; led < places.size(); ++led) {
        if (!places[led])
            continue;
        any = true;
        const QPointF p = *places[led];
        // Only present places are checked; NaN, infinities and magnitudes beyond MaxCoordinate are
        // refused.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || std::abs(p.x()) > MaxCoordinate ||
            std::abs(p.y()) > MaxCoordinate)
            return Fail<LedLayout>(error, QStringLiteral("LED %1 has no usable place; give coordinates "
                                                         "between -%2 and %2")
                                              .arg(led)
                                              .arg(MaxCoordinate, 0, 'g', 7));
    }
    // An empty vector, or one where no LED has a place, is refused.
    if (!any)
        return Fail<LedLayout>(error, QStringLiteral("the map places no LED; give a place to at least one"));
    LedLayout layout;
    layout.m_kind = Category::Custom;
    layout.m_places = places;
    // Whole coordinates in 0..MaxGridSide-1 make a custom map a grid layout, any other place a
    // plane layout; two LEDs at one place are refused either way.
    const QString duplicate = layout.IndexPlaces();
    if (!duplicate.isEmpty())
        return Fail<LedLayout>(error, duplicate);
    return layout;
}

QString LedLayout::IndexPlaces() {
    // Cleared first, so a layout that turns out to be a plane keeps no earlier lookup.
    m_grid = {};
    m_ledAt.clear();
    // Starts as a grid unless the layout is a ring and becomes a plane at the first present place
    // that is negative, fractional or beyond MaxGridSide - 1; LEDs without a place do not count.
    bool grid = m_kind != Category::Ring;
    GridSize size;
    for (const auto& place : m_places) {
        if (!grid || !place)
            continue;
        const double x = place->x(), y = place->y();
        if (x < 0 || y < 0 || x >= MaxGridSide || y >= MaxGridSide || x != std::floor(x) ||
            y != std::floor(y)) {
            grid = false;
            continue;
        }
        // The grid reaches only to the largest placed column and row: places (0, 0) and (2, 1)
        // give a 3 x 2 grid.
        size.Columns = std::max(size.Columns, int(x) + 1);
        size.Rows = std::max(size.Rows, int(y) + 1);
    }
    const auto shared = [](qsizetype first, qsizetype second, const QPointF& p) {
        return QStringLiteral("LEDs %1 and %2 share the place (%3, %4)")
            .arg(first)
            .arg(second)
            .arg(p.x())
            .arg(p.y());
    };
    // Columns stays 0 when no LED has a place; that case takes the plane branch and leaves IsGrid
    // false.
    if (grid && size.Columns > 0) {
        std::vector<int> ledAt(std::size_t(size.Columns) * std::size_t(size.Rows), -1);
        for (qsizetype led = 0; led < m_places.size(); ++led) {
            if (!m_places[led])
                continue;
            // Row-major cell: place (2, 1) in a 3-column grid is cell 1 * 3 + 2 = 5. A cell that
            // already holds an LED means two LEDs share the place.
            int& cell = ledAt[std::size_t(m_places[led]->y()) * std::size_t(size.Columns) +
                              std::size_t(m_places[led]->x())];
            if (cell >= 0)
                return shared(cell, led, *m_places[led]);
            cell = int(led);
        }
        m_grid = size;
        m_ledAt = std::move(ledAt);
        return QString();
    }
    // A plane compares exact coordinate pairs; on a repeat the earlier LED is found by a linear
    // scan so the message names both.
    std::set<std::pair<double, double>> seen;
    for (qsizetype led = 0; led < m_places.size(); ++led) {
        if (!m_places[led])
            continue;
        if (!seen.insert({m_places[led]->x(), m_places[led]->y()}).second) {
            for (qsizetype first = 0; first < led; ++first)
                if (m_places[first] && m_places[first]->x() == m_places[led]->x() &&
                    m_places[first]->y() == m_places[led]->y())
                    return shared(first, led, *m_places[led]);
        }
    }
    return QString();
}

std::optional<QPointF> LedLayout::Place(int led) const {
    if (led < 0 || led >= m_places.size())
        return std::nullopt;
    return m_places[led];
}

std::optional<GridPlace> LedLayout::GridPlaceOf(int led) const {
    const auto place = Place(led);
    if (!IsGrid() || !place)
        return std::nullopt;
    // The cast is exact, as IndexPlaces sets a grid only when every place is a whole number.
    return GridPlace{int(place->x()), int(place->y())};
}

std::optional<int> LedLayout::LedAt(GridPlace place) const {
    if (!IsGrid() || place.Column < 0 || place.Row < 0 || place.Column >= m_grid.Columns ||
        place.Row >= m_grid.Rows)
        return std::nullopt;
    // -1 marks a cell no LED occupies, such as one a tile does not cover or a custom map leaves
    // out.
    const int led = m_ledAt[std::size_t(place.Row) * std::size_t(m_grid.Columns) + std::size_t(place.Column)];
    if (led < 0)
        return std::nullopt;
    return led;
}
