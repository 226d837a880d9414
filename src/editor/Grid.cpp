/*
 * Draws a FrameStore as a scrollable grid of square cells and hands mouse, wheel and key input on
 * as signals. The scroll bars count whole cells, so their values are the first column and row
 * shown, and Pitch() turns cells into pixels. A repaint gathers the looks of the cells in each
 * damaged rectangle, builds up to three pixel-row patterns per grid row with BuildLine, and copies
 * them into m_buffer. It then draws the playhead into that image, copies the image to the viewport
 * and paints the cursor ring over it. A timer drives the scrolling while a drag is past the edge.
 */
#include "editor/Grid.h"

#include "image/ScreenColors.h"
#include "model/Levels.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

Grid::Grid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::ArrowCursor);
    // The rulers show the cell under the pointer without a button held too.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // PaintArea writes every pixel of each rectangle it is given, so Qt need not clear the
    // background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button held report the cell under the pointer.
    viewport()->setMouseTracking(true);
    // With tracking, scrollContentsBy runs while a bar is dragged, so the cells and the rulers
    // follow at once.
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    // Scroll values are cell indices rather than pixels, so one step moves one column or row.
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One auto-scroll tick every 40 ms, about 25 per second.
    m_autoScroll.setInterval(40);
    connect(&m_autoScroll, &QTimer::timeout, this, &Grid::AutoScroll);
}

void Grid::SetStore(const FrameStore* store) {
    m_store = store;
    Refresh();
}

void Grid::SetCellSize(int size) {
    m_cellSize = std::clamp(size, MinCellSize, MaxCellSize);
    Refresh();
}

int Grid::SizeToFitRows() const {
    return SizeToFit(RowCount(), false);
}

int Grid::SizeToFitColumns() const {
    return SizeToFit(ColCount(), true);
}

// Tries cell sizes from MaxCellSize down and returns the first that fits. Example for columns: 100
// frames, a view 800 pixels wide whose rows fit vertically: size 8 has pitch 10 and needs 1000
// pixels, size 7 has pitch 8 and needs exactly 800, so 7 is returned. Size 1 is never tried in the
// loop; it is the fallback.
int Grid::SizeToFit(int count, bool columns) const {
    // The view without scroll bars; the bar across the fitted direction takes its room when the other
    // direction still scrolls at that size.
    const QSize full = maximumViewportSize();
    const int across =
        columns ? horizontalScrollBar()->sizeHint().height() : verticalScrollBar()->sizeHint().width();
    const int other = columns ? RowCount() : ColCount();
    for (int size = MaxCellSize; size > MinCellSize; --size) {
        const int pitch = size + LineWidthAt(size);
        const int otherRoom = columns ? full.height() : full.width();
        // When the other direction scrolls, its bar lies across the fitted direction and takes the
        // width or height of the bar from the room.
        const bool otherScrolls = other * pitch > otherRoom;
        const int room = (columns ? full.width() : full.height()) - (otherScrolls ? across : 0);
        if (count * pitch <= room)
            return size;
    }
    return MinCellSize;
}

void Grid::SetCursorCell(QPoint cell) {
    if (cell == m_cursor)
        return;
    // Repaints the old cursor area, then the new one.
    UpdateCursorArea();
    m_cursor = cell;
    UpdateCursorArea();
}

void Grid::UpdateCursorArea() {
    if (m_cursor.x() < 0)
        return;
    const int pitch = Pitch();
    // The 2 extra pixels on each side cover the cursor ring, which PaintArea draws at most
    // LineWidth wide.
    viewport()->update(QRect((m_cursor.x() - LeftCol()) * pitch - 2, (m_cursor.y() - TopRow()) * pitch - 2,
                             m_cellSize + 4, m_cellSize + 4));
}

void Grid::ScrollToShow(int col, int row) {
    ScrollToColumn(col);
    // At least one row, so a view shorter than one cell still scrolls to the row.
    const int fullRows = std::max(1, viewport()->height() / Pitch());
    if (row < TopRow())
        verticalScrollBar()->setValue(row);
    else if (row >= TopRow() + fullRows)
        verticalScrollBar()->setValue(row - fullRows + 1);
}

void Grid::SetMarker(int markStart, int markEnd) {
    if (markStart == m_markStart && markEnd == m_markEnd)
        return;
    m_markStart = markStart;
    m_markEnd = markEnd;
    emit viewChanged();
}

void Grid::SetPlayhead(int col) {
    if (col == m_playhead)
        return;
    const int old = m_playhead;
    m_playhead = col;
    // Only the column left and the column entered are repainted, not the whole view.
    if (old >= 0)
        UpdateFrames(old, old);
    if (col >= 0)
        UpdateFrames(col, col);
    emit viewChanged();
}

void Grid::FollowColumn(int col) {
    // setValue clamps to the scroll range, so near the end the column may not become the leftmost
    // one.
    if (col < LeftCol() || col >= LeftCol() + FullCols())
        horizontalScrollBar()->setValue(col);
}

void Grid::UpdateHovered() {
    const QPoint cell = m_pointer.x() < 0 ? QPoint(-1, -1) : CellAt(m_pointer);
    if (cell == m_hovered)
        return;
    m_hovered = cell;
    emit hoveredCellChanged(cell);
}

void Grid::SetColumnCount(int count) {
    m_columns = count;
    Refresh();
}

int Grid::ColCount() const {
    if (!m_store)
        return 0;
    // The count from SetColumnCount is used only while a DrawCell is set, because without one
    // PaintArea reads the store's frames directly.
    return m_columns >= 0 && m_drawCell ? m_columns : m_store->FrameCount();
}
int Grid::RowCount() const {
    return m_store ? m_store->RowCount() : 0;
}
int Grid::LeftCol() const {
    return horizontalScrollBar()->value();
}
int Grid::TopRow() const {
    return verticalScrollBar()->value();
}

void Grid::ScrollToCell(int col, int row) {
    horizontalScrollBar()->setValue(col);
    verticalScrollBar()->setValue(row);
}

QPoint Grid::CellAt(const QPoint& pos) const {
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= viewport()->width() || pos.y() >= viewport()->height())
        return {-1, -1};
    // Integer division puts each line pixel into the cell before it. Example: cell size 15, pitch
    // 17, x = 16 gives the first column in view.
    const int col = LeftCol() + pos.x() / Pitch();
    const int row = TopRow() + pos.y() / Pitch();
    if (col >= ColCount() || row >= RowCount())
        return {-1, -1};
    return {col, row};
}

QRect Grid::CellRect(int col, int row) const {
    // Cells scrolled out to the left or above give an empty rectangle; cells off to the right or
    // below fail the intersection test instead.
    if (col < LeftCol() || row < TopRow())
        return {};
    const QRect r((col - LeftCol()) * Pitch(), (row - TopRow()) * Pitch(), m_cellSize, m_cellSize);
    return r.intersects(viewport()->rect()) ? r : QRect();
}

void Grid::UpdateCell(int col, int row) {
    const QRect r = CellRect(col, row);
    if (!r.isEmpty())
        viewport()->update(r);
}

void Grid::UpdateFrames(int first, int last) {
    const int left = LeftCol();
    // One column more than FullCols covers the partly shown column at the right edge.
    const int cols = FullCols() + 1;
    first = std::max(first, left);
    last = std::min(last, left + cols);
    if (first > last)
        return;
    viewport()->update(
        QRect((first - left) * Pitch(), 0, (last - first + 1) * Pitch(), viewport()->height()));
}

int Grid::FullCols() const {
    return std::max(1, viewport()->width() / Pitch());
}

void Grid::ScrollToColumn(int col) {
    if (col < LeftCol())
        horizontalScrollBar()->setValue(col);
    else if (col >= LeftCol() + FullCols())
        horizontalScrollBar()->setValue(col - FullCols() + 1);
}

void Grid::Refresh() {
    UpdateScrollBars();
    viewport()->update();
    UpdateHovered();
    emit viewChanged();
}

void Grid::UpdateScrollBars() {
    const int pitch = Pitch();
    // The maximum leaves the last full page ending on the last column. Example: 100 columns with
    // 30 in view give the range 0..70.
    const int fullCols = std::max(1, viewport()->width() / pitch);
    const int fullRows = std::max(1, viewport()->height() / pitch);
    horizontalScrollBar()->setRange(0, std::max(0, ColCount() - fullCols));
    horizontalScrollBar()->setPageStep(fullCols);
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - fullRows));
    verticalScrollBar()->setPageStep(fullRows);
}

void Grid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The ranges and page steps depend on the viewport size.
    UpdateScrollBars();
    UpdateHovered();
    emit viewChanged();
}

// The pixel deltas are ignored: scroll values are cells, and the whole view moves, so it is all
// repainted.
void Grid::scrollContentsBy(int, int) {
    viewport()->update();
    UpdateHovered();
    emit viewChanged();
}

bool Grid::viewportEvent(QEvent* event) {
    // Leaving the view clears the pointer position, so the hovered cell becomes (-1, -1).
    if (event->type() == QEvent::Leave) {
        m_pointer = QPoint(-1, -1);
        UpdateHovered();
        emit pointerLeft();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void Grid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // Each rectangle of the damaged region is composed on its own, so only those pixels are
    // rebuilt.
    for (const QRect& r : event->region())
        PaintArea(painter, r);
}

namespace {
constexpr QRgb MarkerFill = qRgb(255, 192, 192);
constexpr QRgb MarkerOutline = qRgb(64, 64, 64);
constexpr QRgb MarkerInner = qRgb(0, 0, 0);
// The playhead: a light line with dark edges, seen over any LED colour.
constexpr QRgb PlayheadInner = qRgb(255, 255, 255);
constexpr QRgb PlayheadEdge = qRgb(0, 0, 0);
// Indices into m_lines and values of BuildLine's `variant`.
enum { PlainLine = 0, OutlineLine = 1, InnerLine = 2 };
// Below this cell size the marker square has no room: marked cells show their fill alone.
constexpr int MarkerSquareMin = 8;

QRgb ScreenColorOf(int code) {
    return ScreenRgb(code);
}
} // namespace

// Example: LineColor has lightness 192. A window lightness of 200 is within 48 and not below it,
// so it becomes 240. One of 180 becomes 144. A dark 30 is far from the lines but below 48, so it
// is raised to 48.
QRgb Grid::BeyondColor(const QPalette& palette) {
    // Lightness distance that reads as a different area at a glance.
    constexpr int MinDistance = 48;
    const int line = QColor(LineColor).lightness();
    QColor color = palette.color(QPalette::Active, QPalette::Window);
    int lightness = color.lightness();
    if (std::abs(lightness - line) < MinDistance)
        lightness = lightness >= line ? std::min(255, line + MinDistance) : line - MinDistance;
    if (lightness < MinDistance)
        lightness = MinDistance;
    // Hue and saturation of the window colour are kept; only the lightness moves.
    color.setHsl(color.hslHue(), color.hslSaturation(), lightness);
    return color.rgb();
}

// One pixel row of the view between x0 and x1 (inclusive) for `looks` (columns c0..c1 in view order): cells,
// their right-hand lines, and the area beyond the last column. `variant` picks the pixel row of the marker
// square: none, its outline rows, or its inner rows.
void Grid::BuildLine(std::vector<QRgb>& line, const CellLook* looks, int x0, int x1, int c0, int c1,
                     int cellsRight, QRgb beyond, int variant) {
    const int pitch = Pitch();
    const int size = m_cellSize;
    QRgb* const px = line.data();
    // Clipping keeps a cell that is partly outside the area from writing outside x0..x1.
    const auto fill = [px, x0, x1](int from, int to, QRgb colour) { // inclusive, clipped to x0..x1
        from = std::max(from, x0);
        to = std::min(to, x1);
        for (int x = from; x <= to; ++x)
            px[x] = colour;
    };
    for (int c = c0; c <= c1; ++c) {
        const CellLook& look = looks[c - c0];
        const int cx = c * pitch;
        // Fast path: the cell and its line lie inside the area, so they are written without
        // clipping.
        if (cx >= x0 && cx + pitch - 1 <= x1) { // the whole cell and its line lie in the area
            QRgb* const p = px + cx;
            const QRgb colour = look.Fill;
            for (int i = 0; i < size; ++i)
                p[i] = colour;
            for (int i = size; i < pitch; ++i)
                p[i] = LineColor;
        } else {
            fill(cx, cx + m_cellSize - 1, look.Fill);
            fill(cx + m_cellSize, cx + pitch - 1, LineColor);
        }
        // The square spans cx+3 to cx+size-4. Example: size 15 gives 9 pixels, from cx+3 to cx+11.
        // Outline rows are one solid run; inner rows have the outline at both ends and black
        // between.
        if (look.MarkerSquare && variant != PlainLine && size >= MarkerSquareMin) {
            const int sl = cx + 3;
            const int sr = cx + m_cellSize - 4;
            if (variant == OutlineLine) {
                fill(sl, sr, MarkerOutline);
            } else {
                fill(sl, sl, MarkerOutline);
                fill(sl + 1, sr - 1, MarkerInner);
                fill(sr, sr, MarkerOutline);
            }
        }
    }
    // cellsRight is the first pixel after the last column's line; when it lies beyond x1 nothing
    // is filled.
    fill(cellsRight, x1, beyond);
}

void Grid::PaintArea(QPainter& painter, const QRect& requested) {
    const QRect view = viewport()->rect();
    const QRect area = requested & view;
    if (area.isEmpty())
        return;
    // The image is reallocated only when the viewport size changes; its pixels are rebuilt for
    // each area anyway.
    if (m_buffer.size() != view.size())
        m_buffer = QImage(view.size(), QImage::Format_RGB32);
    // Line patterns only grow, so indices x0..x1 stay valid for the current view width.
    for (auto& line : m_lines)
        if (line.size() < static_cast<std::size_t>(view.width()))
            line.resize(static_cast<std::size_t>(view.width()));

    const int pitch = Pitch();
    const int left = LeftCol();
    const int top = TopRow();
    // Columns with any pixel in view, rounded up, capped by the columns left after the scroll
    // position. Example: width 100 and pitch 17 give 6.
    const int cols = std::max(0, std::min(ColCount() - left, (view.width() + pitch - 1) / pitch));
    const int rows = std::max(0, std::min(RowCount() - top, (view.height() + pitch - 1) / pitch));
    const int cellsRight = cols * pitch;
    const QRgb beyond = BeyondColor(palette());
    const QRgb face = palette().color(QPalette::Button).rgb();
    const int x0 = area.left();
    const int x1 = area.right();
    const int c0 = x0 / pitch;
    // When the area lies wholly beyond the last column, c0 exceeds c1, no looks are gathered, and
    // BuildLine only fills the beyond colour.
    const int c1 = std::min(cols - 1, x1 / pitch);
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0 + 1) * sizeof(QRgb);
    // Copies only the area's part, x0..x1, of a line pattern into scan line y.
    const auto put = [&](int y, const std::vector<QRgb>& line) {
        std::memcpy(reinterpret_cast<QRgb*>(m_buffer.scanLine(y)) + x0, line.data() + x0, bytes);
    };

    // The looks of the cells in the area, gathered frame by frame (a frame's cells are contiguous in the
    // store) and kept row by row for composing.
    const int r0 = area.top() / pitch;
    const int r1 = std::min(rows - 1, area.bottom() / pitch);
    const int nc = std::max(0, c1 - c0 + 1);
    const int nr = std::max(0, r1 - r0 + 1);
    m_looks.resize(static_cast<std::size_t>(nc) * static_cast<std::size_t>(nr));
    for (int c = 0; c < nc; ++c) {
        const int col = left + c0 + c;
        // With a DrawCell every look comes from it and the store's frames are not read.
        if (m_drawCell) {
            for (int r = 0; r < nr; ++r)
                m_looks[static_cast<std::size_t>(r) * nc + c] = m_drawCell(col, top + r0 + r);
            continue;
        }
        // LED rows read the frame back to front: row 1 is its last cell and row LedCount() its
        // first. Example: with 10 LEDs, row 1 reads frame[9].
        const FrameStore::Cell* frame = m_store->Frame(col);
        const int leds = m_store->LedCount();
        for (int r = 0; r < nr; ++r) {
            const int row = top + r0 + r;
            m_looks[static_cast<std::size_t>(r) * nc + c] =
                row == 0 ? StandardLook(*m_store, col, 0, m_markStart, m_markEnd, face)
                         : CellLook{ScreenColorOf(FrameStore::Code(frame[leds - row])), false};
        }
    }

    // Set once any LED row with at least one column is composed; it decides whether the callback
    // runs after the paint.
    bool colorCells = false;
    int y = area.top();
    while (y <= area.bottom()) {
        const int r = y / pitch;
        // Everything below the last row is the beyond colour, so the remaining scan lines are
        // copied and the loop ends.
        if (r >= rows) { // below the last row
            std::fill(m_lines[PlainLine].begin() + x0, m_lines[PlainLine].begin() + x1 + 1, beyond);
            for (; y <= area.bottom(); ++y)
                put(y, m_lines[PlainLine]);
            break;
        }
        const int row = top + r;
        const int cellTop = r * pitch;
        // A band is one grid row: its cell pixels, then the line pixels below them, clipped to the
        // area.
        const int bandEnd = std::min(area.bottom(), cellTop + pitch - 1);
        const int cellEnd = std::min(bandEnd, cellTop + m_cellSize - 1);

        const CellLook* looks = m_looks.data() + static_cast<std::size_t>(r - r0) * nc;
        bool anySquare = false;
        // The two marker patterns are built only when a square is shown in this row and the cell
        // size leaves room for it.
        for (int i = 0; i < nc && m_cellSize >= MarkerSquareMin; ++i)
            anySquare = anySquare || looks[i].MarkerSquare;
        colorCells = colorCells || (row >= 1 && c1 >= c0);

        BuildLine(m_lines[PlainLine], looks, x0, x1, c0, c1, cellsRight, beyond, PlainLine);
        if (anySquare) {
            BuildLine(m_lines[OutlineLine], looks, x0, x1, c0, c1, cellsRight, beyond, OutlineLine);
            BuildLine(m_lines[InnerLine], looks, x0, x1, c0, c1, cellsRight, beyond, InnerLine);
        }
        for (; y <= cellEnd; ++y) {
            const int inner = y - cellTop;
            int variant = PlainLine;
            // Example: size 15 gives outline rows at 3 and 11 and inner rows 4..10; the other rows
            // are plain.
            if (anySquare && inner >= 3 && inner <= m_cellSize - 4)
                variant = (inner == 3 || inner == m_cellSize - 4) ? OutlineLine : InnerLine;
            put(y, m_lines[variant]);
        }
        if (y <= bandEnd) { // the line below the row
            // The outline pattern serves as scratch for the line below the row; it is rebuilt
            // before the next row uses it as an outline.
            std::vector<QRgb>& line = m_lines[OutlineLine];
            std::fill(line.begin() + x0, line.begin() + x1 + 1, beyond);
            const int silverEnd = std::min(x1, cellsRight - 1);
            if (silverEnd >= x0)
                std::fill(line.begin() + x0, line.begin() + silverEnd + 1, LineColor);
            for (; y <= bandEnd; ++y)
                put(y, line);
        }
    }
    // The playhead goes into the image before the copy, so the cursor ring painted afterwards lies
    // over it.
    DrawPlayhead(area, rows);
    painter.drawImage(area.topLeft(), m_buffer, area);
    if (m_cursor.x() >= left && m_cursor.y() >= top && m_cursor.x() < ColCount() &&
        m_cursor.y() < RowCount()) {
        // The cursor: a ring on the lines around its cell (a pixel wide where there are no lines), in the
        // highlight colour while the grid has the focus, dark grey otherwise.
        const int ring = std::max(1, LineWidthAt(m_cellSize));
        const QRect cell((m_cursor.x() - left) * pitch, (m_cursor.y() - top) * pitch, m_cellSize, m_cellSize);
        const QRect outer = cell.adjusted(-ring, -ring, ring, ring);
        if (outer.intersects(area)) {
            const QColor colour = hasFocus() ? palette().color(QPalette::Highlight) : QColor(Qt::darkGray);
            painter.save();
            // Clipped to the area, so the ring does not paint over pixels outside the rectangle
            // being repainted.
            painter.setClipRect(area);
            painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), ring), colour);
            painter.fillRect(QRect(outer.left(), cell.bottom() + 1, outer.width(), ring), colour);
            painter.fillRect(QRect(outer.left(), cell.top(), ring, cell.height()), colour);
            painter.fillRect(QRect(cell.right() + 1, cell.top(), ring, cell.height()), colour);
            painter.restore();
        }
    }
    // Runs once per painted rectangle, after the copy and the cursor.
    if (colorCells && m_colorCellsPainted)
        m_colorCellsPainted();
}

void Grid::DrawPlayhead(const QRect& area, int rows) {
    const int left = LeftCol();
    // No playhead when it is scrolled out to the left or lies beyond the columns.
    if (m_playhead < left || m_playhead >= ColCount())
        return;
    // Over the middle of a wide cell, so the frame's colours stay in sight beside it; over the whole
    // cell and its line where the cells are narrow.
    const int cx = (m_playhead - left) * Pitch();
    const bool wide = m_cellSize >= 8;
    // Example: size 15 gives a 3-pixel bar from cx+6, and size 40 an 8-pixel bar from cx+16. Size
    // 5 gives a bar over the whole pitch of 6 pixels.
    const int width = wide ? std::max(3, m_cellSize / 5) : Pitch();
    const int bx0 = wide ? cx + (m_cellSize - width) / 2 : cx;
    const int bx1 = bx0 + width - 1;
    const int x0 = std::max(bx0, area.left());
    const int x1 = std::min(bx1, area.right());
    // The bar ends at the last row's line and does not run into the area below.
    const int y1 = std::min(area.bottom(), rows * Pitch() - 1);
    if (x0 > x1)
        return;
    for (int y = area.top(); y <= y1; ++y) {
        QRgb* const line = reinterpret_cast<QRgb*>(m_buffer.scanLine(y));
        for (int x = x0; x <= x1; ++x)
            line[x] = width >= 3 && (x == bx0 || x == bx1) ? PlayheadEdge : PlayheadInner;
    }
}

Grid::CellLook Grid::StandardLook(const FrameStore& store, int col, int row, int markStart, int markEnd,
                                  QRgb buttonFace) {
    if (row == 0) {
        // Ordering the ends lets the marker be set in either direction.
        const int lo = std::min(markStart, markEnd);
        const int hi = std::max(markStart, markEnd);
        if (col >= lo && col <= hi)
            return {MarkerFill, true};
        return {buttonFace, false};
    }
    return {ScreenColorOf(FrameStore::Code(store.AtRow(col, row))), false};
}

void Grid::mousePressEvent(QMouseEvent* event) {
    // Takes focus on a click, so the arrow keys reach the grid and the ring shows the focus
    // colour.
    setFocus(Qt::MouseFocusReason);
    emit gridMouseDown(event->button(), event->buttons(), event->position().toPoint());
}

void Grid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Outside the view the pointer counts as off, so the hovered cell clears during a drag past
    // the edge.
    m_pointer = viewport()->rect().contains(pos) ? pos : QPoint(-1, -1);
    UpdateHovered();
    const bool dragging = (event->buttons() & (Qt::LeftButton | Qt::RightButton)) != 0;
    if (dragging && !viewport()->rect().contains(pos)) {
        m_dragPos = pos;
        m_dragButtons = event->buttons();
        if (!m_autoScroll.isActive()) {
            m_autoScroll.start();
            // One tick at once, so the scrolling starts without waiting for the first timeout.
            AutoScroll();
        }
    } else {
        m_autoScroll.stop();
    }
    emit gridMouseMove(event->buttons(), pos);
}

void Grid::AutoScroll() {
    const QRect view = viewport()->rect();
    // How far the pointer is out, in cells: one cell per tick at the edge, one more per cell further out.
    auto speed = [this](int outside) {
        if (outside == 0)
            return 0;
        // Example: pitch 17 with the pointer 40 pixels out gives 1 + 2 = 3 cells per tick.
        const int cells = 1 + std::abs(outside) / Pitch();
        return outside < 0 ? -cells : cells;
    };
    const int dx = m_dragPos.x() < view.left()    ? m_dragPos.x() - view.left()
                   : m_dragPos.x() > view.right() ? m_dragPos.x() - view.right()
                                                  : 0;
    const int dy = m_dragPos.y() < view.top()      ? m_dragPos.y() - view.top()
                   : m_dragPos.y() > view.bottom() ? m_dragPos.y() - view.bottom()
                                                   : 0;
    if (dx == 0 && dy == 0) {
        m_autoScroll.stop();
        return;
    }
    // setValue clamps to the range, so at full scroll the tick scrolls nothing but the move below
    // is still handed on.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + speed(dx));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + speed(dy));
    // The marker or the stroke follows to the last cell in view on that side: at full scroll the view's
    // edge may lie beyond the last frame or LED, where no cell is.
    const int pitch = Pitch();
    // Capped at the last pixel of the last column and row in view, their lines included.
    const int right = std::min(view.right(), (ColCount() - LeftCol()) * pitch - 1);
    const int bottom = std::min(view.bottom(), (RowCount() - TopRow()) * pitch - 1);
    // With no cell in view on that side, no move is handed on.
    if (right < view.left() || bottom < view.top())
        return;
    const QPoint edge(std::clamp(m_dragPos.x(), view.left(), right),
                      std::clamp(m_dragPos.y(), view.top(), bottom));
    // The buttons saved from the last real move are used, since a timer tick carries none.
    emit gridMouseMove(m_dragButtons, edge);
}

void Grid::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    // The vertical delta is preferred; a purely horizontal wheel or tilt gives the horizontal one.
    const int amount = angle.y() != 0 ? angle.y() : angle.x();
    const bool zoom = event->modifiers().testFlag(Qt::ControlModifier);
    const bool frames = event->modifiers().testFlag(Qt::ShiftModifier) ||
                        verticalScrollBar()->maximum() == 0 || (angle.y() == 0 && angle.x() != 0);
    if (!zoom && !frames) {
        // Default scrolling drops any part notch kept for frames or zoom.
        m_wheelRest = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    // Whole notches of 120; a fine-grained wheel adds up to them.
    m_wheelRest += amount;
    // Example: three events of 40 reach 120 and give one notch with nothing left. An event of -130
    // gives -1 notch, since division truncates toward zero, and keeps -10.
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    if (notches == 0)
        return;
    if (zoom) {
        emit zoomRequested(notches);
        return;
    }
    // Away from the user (positive) goes back towards the first frame.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() -
                                    notches * QApplication::wheelScrollLines());
}

void Grid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The ring's colour depends on the focus, so its area is repainted.
    UpdateCursorArea();
}

void Grid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    UpdateCursorArea();
}

void Grid::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is dropped, so the keypad arrows move the cursor too.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
        const int key = event->key();
        const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
        const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
        if (dx != 0 || dy != 0) {
            emit cursorKey(dx, dy, mods == Qt::ShiftModifier);
            event->accept();
            return;
        }
    }
    // Here the raw modifiers must be none.
    if (event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        const bool home = event->key() == Qt::Key_Home;
        horizontalScrollBar()->setValue(home ? 0 : horizontalScrollBar()->maximum());
        // jumpedTo is sent only when there are columns to jump to.
        if (ColCount() > 0)
            emit jumpedTo(home ? 0 : ColCount() - 1);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void Grid::mouseReleaseEvent(QMouseEvent* event) {
    // The auto-scroll stops only once no button is held.
    if (event->buttons() == Qt::NoButton)
        m_autoScroll.stop();
    const QPoint pos = event->position().toPoint();
    emit gridMouseUp(event->button(), event->buttons(), pos);
    // The menu opens on the release, after the release has been handled.
    if (event->button() == Qt::RightButton && viewport()->rect().contains(pos))
        emit contextPopup(pos);
}

void Grid::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // Context events from the mouse are swallowed, since the right button release opens the menu.
    if (event->reason() != QContextMenuEvent::Keyboard)
        return;
    // From the keyboard the menu opens at the cell cursor when it is in view.
    const QRect cursor = m_cursor.x() >= 0 ? CellRect(m_cursor.x(), m_cursor.y()) : QRect();
    // Falls back to the event's position when there is no cursor or its cell is scrolled out of
    // view.
    emit contextPopup(cursor.isEmpty() ? event->pos() : cursor.center());
}
