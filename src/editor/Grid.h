#pragma once

#include "model/FrameStore.h"

#include <QAbstractScrollArea>
#include <QColor>

#include <functional>

class QPainter;

// The editor's frame grid: draws a TFrameStore directly, one column per frame, row 0 the marker row
// and rows 1..LedCount() the LEDs. Cells are square (10..20 pixels) with 2-pixel silver lines after
// every row and column; scrolling moves by whole cells. Only the cells in view are painted, so the
// cost of a repaint does not depend on the length of the animation.
//
// The grid holds no editing rules: mouse input is handed on as signals in viewport coordinates, and
// every cell is drawn through DrawCell (the standard drawing when none is set).
class TGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int MinCellSize = 10;
    static constexpr int MaxCellSize = 20;
    static constexpr int LineWidth = 2;
    static constexpr QRgb LineColor = qRgb(192, 192, 192);

    // Draws cell (col, row) into `rect`, the cell without its grid lines.
    using TDrawCell = std::function<void(QPainter& painter, int col, int row, const QRect& rect)>;

    explicit TGrid(QWidget* parent = nullptr);

    // The store to show; not owned, must outlive the grid or be replaced. nullptr shows no cells.
    void SetStore(const TFrameStore* store);
    const TFrameStore* Store() const { return m_store; }

    void SetDrawCell(TDrawCell draw) { m_drawCell = std::move(draw); }
    // Called after each paint that drew at least one colour cell (row >= 1).
    void SetColorCellsPainted(std::function<void()> done) { m_colorCellsPainted = std::move(done); }

    int CellSize() const { return m_cellSize; }
    // Clamped to MinCellSize..MaxCellSize.
    void SetCellSize(int size);

    // Marked range shown by the standard drawing of the marker row (either end may be the larger).
    void SetMarker(int markStart, int markEnd);

    // The cell under a viewport position, (-1, -1) when the position is not over a cell
    // (grid lines count as part of the cell before them).
    QPoint CellAt(const QPoint& pos) const;
    // Viewport rectangle of a cell without its lines; empty when the cell is scrolled out of view.
    QRect CellRect(int col, int row) const;
    int LeftCol() const;
    int TopRow() const;
    void ScrollToCell(int col, int row);

    // Repaints one cell only.
    void UpdateCell(int col, int row);
    // Re-reads the store's size (scroll ranges) and repaints the whole view.
    void Refresh();

    // Paints the part `area` of the viewport with `painter` (the viewport's paint routine).
    void PaintArea(QPainter& painter, const QRect& area);

    // The standard drawing of one cell: the marker row light red with a black inset square for
    // lo..hi of the marker, button face otherwise; LED rows in their screen colour.
    static void DrawStandardCell(QPainter& painter, const TFrameStore& store, int col, int row,
                                 const QRect& rect, int markStart, int markEnd, const QColor& buttonFace);

signals:
    // `buttons` holds the buttons held, the pressed one included (the released one excluded on release).
    void gridMouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos);
    void gridMouseMove(Qt::MouseButtons buttons, QPoint pos);
    void gridMouseUp(Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos);
    // The popup menu is asked for: after a right button release over the view, or from the keyboard.
    // `pos` is in viewport coordinates.
    void contextPopup(QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int Pitch() const { return m_cellSize + LineWidth; }
    int ColCount() const;
    int RowCount() const;
    void UpdateScrollBars();

    const TFrameStore* m_store = nullptr;
    TDrawCell m_drawCell;
    std::function<void()> m_colorCellsPainted;
    int m_cellSize = 15;
    int m_markStart = 0;
    int m_markEnd = 0;
};
