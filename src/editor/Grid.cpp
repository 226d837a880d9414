#include "editor/Grid.h"

#include "model/Levels.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

TGrid::TGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::ArrowCursor);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TGrid::SetStore(const TFrameStore* store) {
    m_store = store;
    Refresh();
}

void TGrid::SetCellSize(int size) {
    m_cellSize = std::clamp(size, MinCellSize, MaxCellSize);
    Refresh();
}

void TGrid::SetMarker(int markStart, int markEnd) {
    m_markStart = markStart;
    m_markEnd = markEnd;
}

int TGrid::ColCount() const {
    return m_store ? m_store->FrameCount() : 0;
}
int TGrid::RowCount() const {
    return m_store ? m_store->RowCount() : 0;
}
int TGrid::LeftCol() const {
    return horizontalScrollBar()->value();
}
int TGrid::TopRow() const {
    return verticalScrollBar()->value();
}

void TGrid::ScrollToCell(int col, int row) {
    horizontalScrollBar()->setValue(col);
    verticalScrollBar()->setValue(row);
}

QPoint TGrid::CellAt(const QPoint& pos) const {
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= viewport()->width() || pos.y() >= viewport()->height())
        return {-1, -1};
    const int col = LeftCol() + pos.x() / Pitch();
    const int row = TopRow() + pos.y() / Pitch();
    if (col >= ColCount() || row >= RowCount())
        return {-1, -1};
    return {col, row};
}

QRect TGrid::CellRect(int col, int row) const {
    if (col < LeftCol() || row < TopRow())
        return {};
    const QRect r((col - LeftCol()) * Pitch(), (row - TopRow()) * Pitch(), m_cellSize, m_cellSize);
    return r.intersects(viewport()->rect()) ? r : QRect();
}

void TGrid::UpdateCell(int col, int row) {
    const QRect r = CellRect(col, row);
    if (!r.isEmpty())
        viewport()->update(r);
}

void TGrid::Refresh() {
    UpdateScrollBars();
    viewport()->update();
}

void TGrid::UpdateScrollBars() {
    const int pitch = Pitch();
    const int fullCols = std::max(1, viewport()->width() / pitch);
    const int fullRows = std::max(1, viewport()->height() / pitch);
    horizontalScrollBar()->setRange(0, std::max(0, ColCount() - fullCols));
    horizontalScrollBar()->setPageStep(fullCols);
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - fullRows));
    verticalScrollBar()->setPageStep(fullRows);
}

void TGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TGrid::scrollContentsBy(int, int) {
    viewport()->update();
}

void TGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    PaintArea(painter, event->rect());
}

void TGrid::PaintArea(QPainter& painter, const QRect& area) {
    const int pitch = Pitch();
    const int left = LeftCol();
    const int top = TopRow();
    const int cols = std::max(0, std::min(ColCount() - left, (viewport()->width() + pitch - 1) / pitch));
    const int rows = std::max(0, std::min(RowCount() - top, (viewport()->height() + pitch - 1) / pitch));
    const QRect cellsArea(0, 0, cols * pitch, rows * pitch);
    const QColor beyond = palette().color(QPalette::Disabled, QPalette::WindowText);

    // The area beyond the last column and row.
    const QRegion outside = QRegion(area) - QRegion(cellsArea);
    for (const QRect& r : outside)
        painter.fillRect(r, beyond);

    const QRect todo = area & cellsArea;
    if (todo.isEmpty())
        return;
    painter.fillRect(todo, QColor(LineColor));

    const int c0 = todo.left() / pitch;
    const int c1 = std::min(cols - 1, todo.right() / pitch);
    const int r0 = todo.top() / pitch;
    const int r1 = std::min(rows - 1, todo.bottom() / pitch);
    const QColor face = palette().color(QPalette::Button);
    bool colorCells = false;
    for (int r = r0; r <= r1; ++r) {
        const int row = top + r;
        colorCells = colorCells || row >= 1;
        for (int c = c0; c <= c1; ++c) {
            const QRect rect(c * pitch, r * pitch, m_cellSize, m_cellSize);
            if (m_drawCell)
                m_drawCell(painter, left + c, row, rect);
            else
                DrawStandardCell(painter, *m_store, left + c, row, rect, m_markStart, m_markEnd, face);
        }
    }
    if (colorCells && m_colorCellsPainted)
        m_colorCellsPainted();
}

void TGrid::DrawStandardCell(QPainter& painter, const TFrameStore& store, int col, int row, const QRect& rect,
                             int markStart, int markEnd, const QColor& buttonFace) {
    if (row == 0) {
        const int lo = std::min(markStart, markEnd);
        const int hi = std::max(markStart, markEnd);
        if (col >= lo && col <= hi) {
            painter.fillRect(rect, QColor(255, 192, 192));
            const QRect inner = rect.adjusted(3, 3, -3, -3);
            painter.fillRect(inner, QColor(64, 64, 64));
            painter.fillRect(inner.adjusted(1, 1, -1, -1), Qt::black);
        } else {
            painter.fillRect(rect, buttonFace);
        }
        return;
    }
    const TFrameStore::Cell cell = store.AtRow(col, row);
    painter.fillRect(rect,
                     QColor(ScreenLevels[TFrameStore::Red(cell)], ScreenLevels[TFrameStore::Green(cell)],
                            ScreenLevels[TFrameStore::Blue(cell)]));
}

void TGrid::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    emit gridMouseDown(event->button(), event->buttons(), event->position().toPoint());
}

void TGrid::mouseMoveEvent(QMouseEvent* event) {
    emit gridMouseMove(event->buttons(), event->position().toPoint());
}

void TGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit gridMouseUp(event->button(), event->buttons(), pos);
    // The menu opens on the release, after the release has been handled.
    if (event->button() == Qt::RightButton && viewport()->rect().contains(pos))
        emit contextPopup(pos);
}

void TGrid::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard)
        emit contextPopup(event->pos());
}
