#pragma once

#include <QPointF>
#include <QString>
#include <QVector>

#include <optional>
#include <vector>

// A place in a grid: column from the left, row from the top (both from 0).
struct GridPlace {
    int Column = 0;
    int Row = 0;
    friend bool operator==(const GridPlace&, const GridPlace&) = default;
};

// Columns x Rows of a grid.
struct GridSize {
    int Columns = 0;
    int Rows = 0;
    friend bool operator==(const GridSize&, const GridSize&) = default;
};

// How a strip is folded into a matrix of Width x Height places. LED 0 sits in the start corner; the
// strip runs along a row first (or a column, ColumnsFirst) and, serpentine, every second line runs back
// as a strip folded into a panel does; otherwise every line starts on the same side.
struct MatrixWiring {
    enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

    int Width = 16;
    int Height = 16;
    Corner Start = Corner::TopLeft;
    bool ColumnsFirst = false;
    bool Serpentine = true;

    // The place of LED `led` in the matrix; nullopt beyond its Width x Height places (or for a size below
    // 1 x 1).
    std::optional<GridPlace> PlaceOf(int led) const;
    // The LED at `place`; nullopt outside the matrix.
    std::optional<int> LedAt(GridPlace place) const;

    friend bool operator==(const MatrixWiring&, const MatrixWiring&) = default;
};

// LEDs evenly spaced on a circle. LED 0 sits at StartDegrees, measured from the top of the circle
// clockwise as on a clock face; the others follow clockwise or counter-clockwise.
struct RingShape {
    int Leds = 24;
    double StartDegrees = 0;
    bool Clockwise = true;

    // The angle of LED `led` in degrees, 0 <= angle < 360.
    double AngleOf(int led) const;

    friend bool operator==(const RingShape&, const RingShape&) = default;
};

// One matrix of several tiled into a grid: its top-left place in the grid and its wiring. The LEDs of
// a tiled layout run through the tiles in list order.
struct LayoutTile {
    GridPlace Origin;
    MatrixWiring Wiring;
    friend bool operator==(const LayoutTile&, const LayoutTile&) = default;
};

// Where each LED of the strip sits in two dimensions: a strip (one row), a ring, a matrix, tiled
// matrices, or a custom map with a place per LED (an LED without a place is not shown). Every layout
// made through the factories is valid: 1 to MaxLeds LEDs, each place used by one LED at most, grids of
// at most MaxGridSide x MaxGridSide places.
//
// Grid layouts (every kind but the ring, and a custom map whose places are all whole numbers from 0)
// place LEDs on the places of a Columns x Rows grid and answer which LED sits at a place. A ring, and a
// custom map with fractional or negative coordinates, place LEDs in a plane only.
class LedLayout {
public:
    enum class Category { Strip, Ring, Matrix, Tiles, Custom };

    static constexpr int MaxLeds = 256;
    static constexpr int MaxGridSide = 256;
    // Custom coordinates are kept within +-MaxCoordinate.
    static constexpr double MaxCoordinate = 1e6;

    // A strip of MaxLeds LEDs.
    LedLayout();

    // Each returns nullopt and sets `error` (when given) to what is wrong with the parameters.
    static std::optional<LedLayout> Strip(int leds, QString* error = nullptr);
    static std::optional<LedLayout> Ring(const RingShape& ring, QString* error = nullptr);
    static std::optional<LedLayout> Matrix(const MatrixWiring& wiring, QString* error = nullptr);
    static std::optional<LedLayout> Tiles(const QVector<LayoutTile>& tiles, QString* error = nullptr);
    // places[i] is LED i's place (x, y with y growing downwards), nullopt for an LED without one.
    static std::optional<LedLayout> Custom(const QVector<std::optional<QPointF>>& places,
                                           QString* error = nullptr);

    Category Kind() const { return m_kind; }
    int LedCount() const { return int(m_places.size()); }
    bool IsGrid() const { return m_grid.Columns > 0; }
    // The grid of a grid layout; 0 x 0 for a plane.
    GridSize Grid() const { return m_grid; }

    // The place of LED `led`: its column and row in a grid layout, its point on the unit circle around
    // (0, 0) in a ring, its coordinates in a custom map; nullopt for an LED without a place or out of
    // range.
    std::optional<QPointF> Place(int led) const;
    // The grid place of LED `led` in a grid layout; nullopt otherwise.
    std::optional<GridPlace> GridPlaceOf(int led) const;
    // The LED at `place` in a grid layout; nullopt for an empty place, outside the grid, or a plane.
    std::optional<int> LedAt(GridPlace place) const;

    // The parameters the layout was made from (those of its kind; the others keep their defaults).
    const RingShape& RingParameters() const { return m_ring; }
    const MatrixWiring& MatrixParameters() const { return m_matrix; }
    const QVector<LayoutTile>& TileList() const { return m_tiles; }

    friend bool operator==(const LedLayout&, const LedLayout&) = default;

private:
    // Sets the grid and m_ledAt from m_places when every place is a whole-numbered grid place; returns
    // what is wrong when two LEDs share a place, else an empty string.
    QString IndexPlaces();

    Category m_kind = Category::Strip;
    RingShape m_ring;
    MatrixWiring m_matrix;
    QVector<LayoutTile> m_tiles;
    QVector<std::optional<QPointF>> m_places;
    GridSize m_grid;
    std::vector<int> m_ledAt; // Columns x Rows, row by row; -1 for an empty place
};
