/*
 * Draws the frame ruler above the grid and follows the pointer over it. Each paint takes a
 * snapshot of the grid's scroll position, pitch, column count, marker and hovered cell through
 * View(). The static Paint draws that snapshot and reads nothing else, so it can also be given a
 * view built by hand. The ruler repaints when the grid signals a view or hover change and when the
 * pointer moves over or leaves the ruler; the pointer position it keeps overrides the grid's
 * hovered cell. Labels are spaced by LabelStep, sized to the widest frame number, and unlabelled
 * ticks by MinorStep below that step.
 */
#include "editor/FrameRuler.h"

#include "model/FrameNumbers.h"
#include "editor/Grid.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int MajorTick = 7; // length of a labelled frame's tick
constexpr int MinorTick = 3;
constexpr int MinTickGap = 3; // ticks closer than this are left out
constexpr int LabelLeft = 2;  // a label starts this far right of its tick

// Counts decimal digits by dividing by ten until one digit is left; 0 and negative numbers give 1.
// E.g. 120 → 12 → 1 gives 3.
int DigitsOf(int number) {
    int digits = 1;
    for (; number >= 10; number /= 10)
        ++digits;
    return digits;
}

// Moves each RGB channel `percent` percent of the way from `from` to `to`, truncating in integer
// division; alpha is not taken over. E.g. a channel of 200 towards 100 at 35 gives 200 +
// (-100)*35/100 = 165.
QColor Towards(const QColor& from, const QColor& to, int percent) {
    const auto mix = [percent](int a, int b) { return a + (b - a) * percent / 100; };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

// The step between ticks without a label: the smallest of the 1, 2, 5 series dividing `step` whose ticks
// stand apart; 0 for none.
int MinorStep(int step, int pitch) {
    // Only decades below `step` are tried, so a step of 1 gives 0 (no minor ticks). E.g. step 10
    // at pitch 1: minors 1 and 2 would be 1 and 2 px apart, under MinTickGap, so 5 is returned; at
    // pitch 4 it is 1.
    for (int decade = 1; decade < step; decade *= 10)
        for (const int factor : {1, 2, 5}) {
            const int minor = factor * decade;
            if (minor < step && step % minor == 0 && minor * pitch >= MinTickGap)
                return minor;
        }
    return 0;
}

} // namespace

// The ruler is as wide as its place and as high as sizeHint. Paint fills the whole rect first, so
// the widget is opaque. Mouse tracking delivers moves without a button held, which the hover
// needs.
FrameRuler::FrameRuler(Grid& grid, QWidget* parent) : QWidget(parent), m_grid(grid) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    connect(&m_grid, &Grid::viewChanged, this, qOverload<>(&QWidget::update));
    connect(&m_grid, &Grid::hoveredCellChanged, this, qOverload<>(&QWidget::update));
}

// The label size is clamped to 0..2^20 and the pitch to at least 1, so the search always ends, and
// 64-bit products cannot overflow. E.g. pitch 6 and label 16 px need 22: 1*6 and 2*6 fall short,
// 5*6 = 30 is enough, so the step is 5.
int FrameRuler::LabelStep(int pitch, int labelSize) {
    const qint64 need = std::clamp(labelSize, 0, 1 << 20) + LabelGap;
    const qint64 cell = std::max(1, pitch);
    for (qint64 decade = 1;; decade *= 10)
        for (const qint64 factor : {1, 2, 5})
            if (factor * decade * cell >= need)
                return static_cast<int>(factor * decade);
}

// Takes the widest digit glyph times the count, so the width covers every number of that length,
// even when digits differ in width.
int FrameRuler::NumberWidth(const QFontMetrics& metrics, int digits) {
    int widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest * digits;
}

QColor FrameRuler::MarkedColor(const QPalette& palette) {
    return Towards(palette.color(QPalette::Button), palette.color(QPalette::Highlight), 35);
}

QColor FrameRuler::HoveredColor(const QPalette& palette) {
    return Towards(palette.color(QPalette::Button), palette.color(QPalette::Highlight), 70);
}

// Offset maps the grid viewport's left edge into ruler coordinates through global positions, so
// widgets between the two do not matter. The marker ends are sorted because either one may be the
// larger.
FrameRuler::BenchView FrameRuler::View() const {
    const QWidget* port = m_grid.viewport();
    BenchView view;
    view.Offset = port->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    view.ViewWidth = port->width();
    view.Pitch = m_grid.Pitch();
    view.LeftColumn = m_grid.LeftCol();
    view.Columns = m_grid.ColCount();
    view.MarkFirst = std::min(m_grid.MarkerStart(), m_grid.MarkerEnd());
    view.MarkLast = std::max(m_grid.MarkerStart(), m_grid.MarkerEnd());
    view.Hovered = m_grid.HoveredCell().x();
    // The column under the ruler's pointer wins over the grid's hover. E.g. Offset 40, pitch 10,
    // LeftColumn 5, pointer at 73 gives 5 + 33/10 = 8. A column past the last one gives -1.
    if (m_pointerX >= view.Offset && m_pointerX < view.Offset + view.ViewWidth) {
        const int col = view.LeftColumn + (m_pointerX - view.Offset) / std::max(1, view.Pitch);
        view.Hovered = col < view.Columns ? col : -1;
    }
    return view;
}

void FrameRuler::Paint(QPainter& painter, const QRect& rect, const BenchView& view, const QPalette& palette) {
    painter.fillRect(rect, palette.color(QPalette::Button));
    const int x0 = std::max(rect.left(), view.Offset);
    const int x1 = std::min(rect.right(), view.Offset + view.ViewWidth - 1);
    const int pitch = std::max(1, view.Pitch);
    // The last column at least partly in view, capped at the final column. E.g. width 95, pitch
    // 10, LeftColumn 3, 50 columns: ceil(95/10) = 10, min(50, 13) - 1 = 12.
    const int last = std::min(view.Columns, view.LeftColumn + (view.ViewWidth + pitch - 1) / pitch) - 1;
    // Only the background is painted when the viewport lies outside rect or no column is in view;
    // with zero columns, last is -1.
    if (x0 > x1 || last < view.LeftColumn)
        return;
    painter.save();
    painter.setClipRect(QRect(x0, rect.top(), x1 - x0 + 1, rect.height()));
    const auto columnX = [&](int col) { return view.Offset + (col - view.LeftColumn) * pitch; };

    // The marked band is clipped to the visible columns; an empty marker or one entirely out of
    // view leaves markFirst > markLast, and nothing is drawn.
    const int markFirst = std::max(view.MarkFirst, view.LeftColumn);
    const int markLast = std::min(view.MarkLast, last);
    if (markFirst <= markLast)
        painter.fillRect(
            QRect(columnX(markFirst), rect.top(), (markLast - markFirst + 1) * pitch, rect.height()),
            MarkedColor(palette));
    // The hovered column is painted after the marked band, so its stronger fill shows on top of a
    // marked frame.
    if (view.Hovered >= view.LeftColumn && view.Hovered <= last)
        painter.fillRect(QRect(columnX(view.Hovered), rect.top(), pitch, rect.height()),
                         HoveredColor(palette));

    // Numbers as wide as the last frame's leave room for every label.
    const QFontMetrics metrics = painter.fontMetrics();
    const int step =
        LabelStep(pitch, LabelLeft + NumberWidth(metrics, DigitsOf(FrameNumberOf(view.Columns - 1))));
    const int minor = MinorStep(step, pitch);
    const QColor ink = palette.color(QPalette::ButtonText);
    painter.setPen(ink);
    const int baseline = rect.top() + 1 + metrics.ascent();
    for (int col = view.LeftColumn; col <= last; ++col) {
        const int number = FrameNumberOf(col);
        const int x = columnX(col);
        // Labels fall on frame numbers divisible by the step, so they stay on the same frames
        // while scrolling. Ticks stand on the bottom edge.
        if (number % step == 0) {
            painter.fillRect(QRect(x, rect.bottom() - MajorTick + 1, 1, MajorTick), ink);
            painter.drawText(QPoint(x + LabelLeft, baseline), QString::number(number));
        } else if (minor > 0 && number % minor == 0) {
            painter.fillRect(QRect(x, rect.bottom() - MinorTick + 1, 1, MinorTick), ink);
        }
    }
    painter.restore();
}

int FrameRuler::HoveredFrame() const {
    return View().Hovered;
}

// The column's left edge, computed as in Paint, plus half the grid's cell size. It is not clipped,
// so columns out of view give x outside the ruler.
int FrameRuler::ColumnCenter(int col) const {
    const BenchView view = View();
    return view.Offset + (col - view.LeftColumn) * view.Pitch + m_grid.CellSize() / 2;
}

QSize FrameRuler::sizeHint() const {
    return {100, fontMetrics().height() + 5};
}

QSize FrameRuler::minimumSizeHint() const {
    return {0, fontMetrics().height() + 5};
}

void FrameRuler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter, rect(), View(), palette());
}

void FrameRuler::mouseMoveEvent(QMouseEvent* event) {
    m_pointerX = event->position().toPoint().x();
    update();
}

void FrameRuler::leaveEvent(QEvent*) {
    // With -1 the ruler's own pointer no longer counts while -1 lies left of the viewport's
    // offset; View then shows the grid's hovered cell.
    m_pointerX = -1;
    update();
}
