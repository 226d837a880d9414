/*
 * Flips, turns and scrolls the colours of a grid-shaped LED layout across a range of frames.
 * Unavailable decides whether a transform fits the layout, and Sources maps each LED to the LED
 * whose colour it takes by inverting the transform on grid places. Apply then copies colours along
 * that map frame by frame. LEDs with no grid place keep their colour, and places that scroll in
 * from outside the grid or have no LED turn black.
 */
#include "generate/GridTransforms.h"

#include <algorithm>
#include <optional>

namespace GridTransforms {

namespace {

int Wrap(long long value, int size) {
    // Adding size before the second modulo keeps negative values in range: -1 in 5 columns gives
    // 4.
    return int(((value % size) + size) % size);
}

// The place whose colour lands on `to`; nullopt when it lies outside the grid.
std::optional<GridPlace> SourcePlace(GridSize grid, GridPlace to, const Transform& t) {
    const int columns = grid.Columns, rows = grid.Rows;
    GridPlace from = to;
    // Each case maps the place being filled back to the place it takes its colour from, so every
    // place gets exactly one source.
    switch (t.What) {
    case Kind::FlipHorizontal:
        from.Column = columns - 1 - to.Column;
        break;
    case Kind::FlipVertical:
        from.Row = rows - 1 - to.Row;
        break;
    case Kind::RotateClockwise: // (c, r) moves to (n-1-r, c)
        from = {to.Row, columns - 1 - to.Column};
        break;
    case Kind::RotateCounterClockwise: // (c, r) moves to (r, n-1-c)
        from = {rows - 1 - to.Row, to.Column};
        break;
    case Kind::Rotate180:
        from = {columns - 1 - to.Column, rows - 1 - to.Row};
        break;
    case Kind::ScrollX: {
        // A positive Amount moves the picture towards higher columns, so column c takes its colour
        // from c - Amount; long long holds the difference for any int Amount.
        const long long column = (long long)to.Column - t.Amount;
        if (t.Wrap)
            from.Column = Wrap(column, columns);
        else if (column < 0 || column >= columns)
            return std::nullopt;
        else
            from.Column = int(column);
        break;
    }
    case Kind::ScrollY: {
        const long long row = (long long)to.Row - t.Amount;
        if (t.Wrap)
            from.Row = Wrap(row, rows);
        else if (row < 0 || row >= rows)
            return std::nullopt;
        else
            from.Row = int(row);
        break;
    }
    }
    return from;
}

} // namespace

QString Unavailable(const LedLayout& layout, Kind kind) {
    if (!layout.IsGrid())
        return QStringLiteral("The workspace's layout is not a grid (a ring, or a map with places between "
                              "whole numbers): choose a strip, matrix or tiles layout to flip, turn or "
                              "scroll the picture.");
    const GridSize grid = layout.Grid();
    // A 90° turn swaps columns and rows, so it only maps the grid onto itself when both counts
    // match.
    if ((kind == Kind::RotateClockwise || kind == Kind::RotateCounterClockwise) && grid.Columns != grid.Rows)
        return QStringLiteral("Turning by 90° needs a square grid; this layout has %1 x %2 places. Turn "
                              "by 180° or flip instead.")
            .arg(grid.Columns)
            .arg(grid.Rows);
    return QString();
}

std::vector<int> Sources(const LedLayout& layout, const Transform& transform, int leds) {
    // An unavailable transform gives an empty map, which Apply takes as nothing to do.
    if (!Unavailable(layout, transform.What).isEmpty())
        return {};
    const GridSize grid = layout.Grid();
    std::vector<int> sources(std::size_t(std::max(leds, 0)));
    for (int led = 0; led < leds; ++led) {
        const std::optional<GridPlace> place = layout.GridPlaceOf(led);
        if (!place) {
            // LEDs outside the grid map to themselves and keep their colour.
            sources[std::size_t(led)] = led;
            continue;
        }
        const std::optional<GridPlace> from = SourcePlace(grid, *place, transform);
        const std::optional<int> source = from ? layout.LedAt(*from) : std::nullopt;
        // A place outside the grid, a place with no LED, or an LED number at or past leds becomes
        // -1, which Apply paints black.
        sources[std::size_t(led)] = source && *source < leds ? *source : -1;
    }
    return sources;
}

bool Apply(FrameStore& store, int first, int last, const LedLayout& layout, const Transform& transform) {
    const int leds = store.LedCount();
    const std::vector<int> sources = Sources(layout, transform, leds);
    if (sources.empty())
        return false;
    // The range may come in either order and is clipped to the store's frames; a range lying
    // wholly outside leaves the loop unrun.
    const int from = std::max(std::min(first, last), 0);
    const int to = std::min(std::max(first, last), store.FrameCount() - 1);
    bool changed = false;
    // Each frame is copied first so every LED reads its source's colour from before the frame
    // changed, not a colour already moved.
    std::vector<FrameStore::Cell> old(static_cast<std::size_t>(leds));
    for (int f = from; f <= to; ++f) {
        FrameStore::Cell* cells = store.Frame(f);
        std::copy_n(cells, leds, old.begin());
        for (int led = 0; led < leds; ++led) {
            const int source = sources[std::size_t(led)];
            const FrameStore::Cell cell = source < 0 ? FrameStore::BlackCell() : old[std::size_t(source)];
            // The result is true only if at least one cell differs from before.
            changed = changed || cell != cells[led];
            cells[led] = cell;
        }
    }
    return changed;
}

} // namespace GridTransforms
