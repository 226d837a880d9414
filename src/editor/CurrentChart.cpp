/*
 * Draws the meter's per-frame current as bars under the grid's columns. Each paint reads the
 * grid's scroll position, pitch and cell size afresh, and the chart repaints on the grid's
 * viewChanged and the meter's measured signals. ScaleMa sets the vertical scale, and ColumnLeft
 * maps a column to a chart x through the window's coordinates, so the bars stay under their
 * columns even when the chart and the grid viewport start at different x.
 */
#include "editor/CurrentChart.h"

#include "editor/CurrentMeter.h"
#include "editor/Grid.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ChartHeight = 48;
constexpr double Headroom = 1.1; // the top of the chart stands this much above the highest figure

} // namespace

CurrentChart::CurrentChart(Grid& grid, QWidget* parent) : QWidget(parent), m_grid(grid) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(tr("The current each frame draws at the entry's brightness; red: above the supply's limit"));
    connect(&m_grid, &Grid::viewChanged, this, qOverload<>(&QWidget::update));
}

// Every connection from the previous meter is dropped before the new one is taken, so a replaced
// meter no longer triggers repaints; a null meter leaves the chart blank.
void CurrentChart::SetMeter(const CurrentMeter* meter) {
    if (m_meter)
        disconnect(m_meter, nullptr, this, nullptr);
    m_meter = meter;
    if (m_meter)
        connect(m_meter, &CurrentMeter::measured, this, qOverload<>(&QWidget::update));
    update();
}

QColor CurrentChart::BarColor(const QPalette& palette) {
    return palette.color(QPalette::Highlight);
}

QColor CurrentChart::OverColor() {
    return QColor(220, 40, 40);
}

double CurrentChart::ScaleMa() const {
    if (!m_meter)
        return 1;
    double top = m_meter->Profile().PeakMa;
    if (m_meter->Setup().Supply.Known())
        top = std::max(top, m_meter->Setup().Supply.LedBudgetMa());
    return std::max(1.0, top * Headroom);
}

int CurrentChart::ColumnLeft(int col) const {
    const QWidget* port = m_grid.viewport();
    // This is the viewport's left edge in chart coordinates, found by mapping both widgets'
    // origins into the window; e.g. a viewport at window x 40 and a chart at x 10 give 30.
    const int offset = port->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    return offset + (col - m_grid.LeftCol()) * m_grid.Pitch();
}

QSize CurrentChart::sizeHint() const {
    return {100, ChartHeight};
}

QSize CurrentChart::minimumSizeHint() const {
    return {0, ChartHeight};
}

void CurrentChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    if (!m_meter)
        return;
    const QVector<float>& frameMa = m_meter->Profile().FrameMa;
    const QWidget* port = m_grid.viewport();
    const int left = m_grid.LeftCol();
    const int offset = ColumnLeft(left);
    const int pitch = std::max(1, m_grid.Pitch());
    const int cell = std::max(1, m_grid.CellSize());
    // The last column in view is the viewport width in pitches rounded up, counted from left and
    // capped by the frame count; e.g. a width of 250 and a pitch of 20 give (250+19)/20 = 13
    // columns.
    const int last = std::min<int>(frameMa.size(), left + (port->width() + pitch - 1) / pitch) - 1;
    painter.setClipRect(QRect(offset, area.top(), port->width(), area.height()));
    const double scale = ScaleMa();
    const int height = area.height() - 1;
    const QColor bar = BarColor(palette());
    const QColor over = OverColor();
    for (int col = left; col <= last; ++col) {
        // Bars are rounded to whole pixels, and a bar that rounds to 0 is skipped; because of
        // Headroom, the tallest bar reaches at most about height/1.1.
        const int barHeight = int(std::lround(frameMa[col] / scale * height));
        if (barHeight <= 0)
            continue;
        const int x = offset + (col - left) * pitch;
        painter.fillRect(QRect(x, area.bottom() - barHeight + 1, cell, barHeight),
                         m_meter->OverBudget(col) ? over : bar);
    }
    // The limit line uses the same scale as the bars, so a bar of a frame over the limit reaches
    // above it.
    if (m_meter->Setup().Supply.Known()) {
        const int y =
            area.bottom() - int(std::lround(m_meter->Setup().Supply.LedBudgetMa() / scale * height));
        painter.setPen(QPen(over, 1, Qt::DashLine));
        painter.drawLine(offset, y, offset + port->width() - 1, y);
    }
}
