#pragma once

#include <QWidget>

class CurrentMeter;
class Grid;

// The current of every frame as a strip chart under the grid, a bar per frame column: it follows the
// grid's horizontal scroll and cell size as the frame ruler does, and paints only the frames in view. With
// a known supply its limit for the LEDs is a line across, and the frames above it are red. The figures
// are the meter's; the chart draws nothing before it has measured.
class CurrentChart : public QWidget {
    Q_OBJECT
public:
    explicit CurrentChart(Grid& grid, QWidget* parent = nullptr);

    void SetMeter(const CurrentMeter* meter);

    // The bar colours: within the supply's limit, above it.
    static QColor BarColor(const QPalette& palette);
    static QColor OverColor();
    // The milliamperes the chart's full height stands for: the peak or the limit, the larger, with room
    // above; at least 1.
    double ScaleMa() const;
    // Chart position of column `col`'s left edge (in view or not).
    int ColumnLeft(int col) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Grid& m_grid;
    const CurrentMeter* m_meter = nullptr;
};
