/*
 * Draws the LED numbers beside the grid from the grid's scroll position, pitch, cell size and
 * hovered cell, read afresh on every paint. View() gathers these, plus the ruler's own pointer and
 * a linked LED, into a BenchView, and the static Paint draws from that alone. Grid signals and the
 * ruler's pointer events only trigger repaints.
 */
#include "editor/LedRuler.h"

#include "editor/FrameRuler.h"
#include "editor/Grid.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int MajorTick = 4; // length of a labelled LED's tick
constexpr int MinorTick = 2;
constexpr int MinTickGap = 3; // ticks closer than this are left out
constexpr int LabelRight = 6; // room right of a label for its tick
constexpr int MaxLedDigits = 3;
} // namespace

LedRuler::LedRuler(Grid& grid, QWidget* parent) : QWidget(parent), m_grid(grid) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Paint fills the whole rectangle with the button colour first, so nothing underneath needs
    // drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking delivers mouseMoveEvent without a button held, which the hover highlight needs.
    setMouseTracking(true);
    connect(&m_grid, &Grid::viewChanged, this, qOverload<>(&QWidget::update));
    connect(&m_grid, &Grid::hoveredCellChanged, this, qOverload<>(&QWidget::update));
}

LedRuler::BenchView LedRuler::View() const {
    const QWidget* port = m_grid.viewport();
    BenchView view;
    // Both tops are mapped to global coordinates, so the rows line up even when the grid's
    // viewport starts lower than the ruler.
    view.Offset = port->mapToGlobal(QPoint(0, 0)).y() - mapToGlobal(QPoint(0, 0)).y();
    view.ViewHeight = port->height();
    view.Pitch = m_grid.Pitch();
    view.CellSize = m_grid.CellSize();
    view.TopRow = m_grid.TopRow();
    view.Rows = m_grid.RowCount();
    view.Hovered = m_grid.HoveredCell().y();
    // The linked LED counts only while the grid reports no hovered cell; LED n lies on row Rows -
    // 1 - n, so with 11 rows LED 0 is row 10.
    if (view.Hovered < 0 && m_linkedLed >= 0 && m_linkedLed < view.Rows - 1)
        view.Hovered = view.Rows - 1 - m_linkedLed;
    // The pointer over the ruler overrides both: with Offset 10, pitch 12 and TopRow 5, y 40 gives
    // row 5 + 30 / 12 = 7; below the last row it clears the hover.
    if (m_pointerY >= view.Offset && m_pointerY < view.Offset + view.ViewHeight) {
        const int row = view.TopRow + (m_pointerY - view.Offset) / std::max(1, view.Pitch);
        view.Hovered = row < view.Rows ? row : -1;
    }
    return view;
}

void LedRuler::Paint(QPainter& painter, const QRect& rect, const BenchView& view, const QPalette& palette) {
    painter.fillRect(rect, palette.color(QPalette::Button));
    const int y0 = std::max(rect.top(), view.Offset);
    const int y1 = std::min(rect.bottom(), view.Offset + view.ViewHeight - 1);
    const int pitch = std::max(1, view.Pitch);
    // Last row with any part in view, counting a partly shown one: height 100 at pitch 12 shows 9
    // rows, so from TopRow 5 the last is 13 unless the grid ends sooner.
    const int last = std::min(view.Rows, view.TopRow + (view.ViewHeight + pitch - 1) / pitch) - 1;
    if (y0 > y1 || last < view.TopRow)
        return;
    painter.save();
    painter.setClipRect(QRect(rect.left(), y0, rect.width(), y1 - y0 + 1));
    const auto rowY = [&](int row) { return view.Offset + (row - view.TopRow) * pitch; };

    // Row 0 is the marker row: no LED there.
    if (view.Hovered >= std::max(1, view.TopRow) && view.Hovered <= last)
        painter.fillRect(QRect(rect.left(), rowY(view.Hovered), rect.width(), pitch),
                         FrameRuler::HoveredColor(palette));

    const QFontMetrics metrics = painter.fontMetrics();
    const int step = FrameRuler::LabelStep(pitch, metrics.height());
    const QColor ink = palette.color(QPalette::ButtonText);
    painter.setPen(ink);
    const int leds = view.Rows - 1;
    for (int row = std::max(1, view.TopRow); row <= last; ++row) {
        const int led = leds - row; // LED 0 at the bottom
        const int middle = rowY(row) + view.CellSize / 2;
        // A multiple of the label step gets a number and a long tick; other LEDs get a short tick
        // only when rows are at least MinTickGap pixels apart.
        if (led % step == 0) {
            painter.fillRect(QRect(rect.right() - MajorTick + 1, middle, MajorTick, 1), ink);
            painter.drawText(QRect(rect.left(), middle - metrics.height() / 2, rect.width() - LabelRight,
                                   metrics.height()),
                             Qt::AlignRight | Qt::AlignVCenter, QString::number(led));
        } else if (pitch >= MinTickGap) {
            painter.fillRect(QRect(rect.right() - MinorTick + 1, middle, MinorTick, 1), ink);
        }
    }
    painter.restore();
}

int LedRuler::HoveredLed() const {
    const BenchView view = View();
    // Row 0 is the marker row, so it gives -1 like no hover.
    return view.Hovered >= 1 ? view.Rows - 1 - view.Hovered : -1;
}

void LedRuler::SetLinkedLed(int led) {
    if (led == m_linkedLed)
        return;
    m_linkedLed = led;
    update();
}

int LedRuler::RowCenter(int row) const {
    const BenchView view = View();
    return view.Offset + (row - view.TopRow) * view.Pitch + view.CellSize / 2;
}

QSize LedRuler::sizeHint() const {
    return {FrameRuler::NumberWidth(fontMetrics(), MaxLedDigits) + LabelRight + 4, 100};
}

QSize LedRuler::minimumSizeHint() const {
    // Zero minimum height lets the ruler shrink with the grid, while the width still fits
    // three-digit numbers.
    return {sizeHint().width(), 0};
}

void LedRuler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter, rect(), View(), palette());
}

void LedRuler::mouseMoveEvent(QMouseEvent* event) {
    m_pointerY = event->position().toPoint().y();
    update();
}

void LedRuler::leaveEvent(QEvent*) {
    // Clearing it lets View fall back to the grid's hover or the linked LED.
    m_pointerY = -1;
    update();
}
