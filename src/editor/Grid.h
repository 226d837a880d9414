#pragma once

#include "model/FrameStore.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QTimer>

#include <functional>
#include <vector>

class QPainter;

// The editor's frame grid: draws a FrameStore directly, one column per frame, row 0 the marker row
// and rows 1..LedCount() the LEDs. Cells are square (1..40 pixels) with silver lines after every row
// and column (2 pixels wide from cell size 8 on, 1 pixel from 3, none below, so a whole strip fits a
// window); scrolling moves by whole cells. Only the cells in view are painted, so the
// cost of a repaint does not depend on the length of the animation.
//
// The grid holds no editing rules: mouse input is handed on as signals in viewport coordinates, and
// every cell's look is asked of DrawCell (the standard look when none is set). The view is composed
// scan line by scan line into an image, so a repaint writes each pixel of the view once, whatever the
// number of cells it shows.
//
// Moving about: a drag past the view's edge scrolls on its own, faster the further out the pointer is,
// and hands on as a move the position at the edge, kept on the last frame and LED in view (so a drag
// reaches them at full scroll); the wheel scrolls frames when there is nothing to scroll vertically,
// Shift+wheel scrolls frames always, Ctrl+wheel asks for a zoom; Home and End go to the first and last frame;
// the arrow keys ask to move the cell cursor (an outline, in the highlight colour while the grid has the
// focus).
//
// The grid keeps what its rulers show: the cell under the pointer (followed without a button held too),
// the marked range and the playhead, a line over the column of the frame on its way to the strip.
class Grid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int MinCellSize = 1;
    static constexpr int MaxCellSize = 40;
    static constexpr int DefaultCellSize = 15;
    // The width of the lines from cell size 8 on (the marker square needs that room too).
    static constexpr int LineWidth = 2;
    // The width of the lines at `cellSize`.
    static int LineWidthAt(int cellSize) { return cellSize >= 8 ? LineWidth : cellSize >= 3 ? 1 : 0; }
    static constexpr QRgb LineColor = qRgb(192, 192, 192);
    // Colour of the area beyond the last frame and below the last LED: the window colour of `palette`,
    // moved away from the grid lines and from black (an off LED) where it is close to either, so the
    // end of the animation stands out in light and dark palettes alike.
    static QRgb BeyondColor(const QPalette& palette);

    // How one cell looks: filled with Fill; with MarkerSquare a black square with a 1-pixel (64, 64, 64)
    // outline, inset 3 pixels on every side, is drawn over it.
    struct CellLook {
        QRgb Fill = 0;
        bool MarkerSquare = false;
    };
    // The look of cell (col, row); asked for every cell a repaint shows.
    using DrawCell = std::function<CellLook(int col, int row)>;

    explicit Grid(QWidget* parent = nullptr);

    // The store to show; not owned, must outlive the grid or be replaced. nullptr shows no cells.
    void SetStore(const FrameStore* store);
    // Shows `count` columns instead of the store's frames (a preview of another length; DrawCell then
    // gives every cell's look); a negative count goes back to the store's frame count.
    void SetColumnCount(int count);
    const FrameStore* Store() const { return m_store; }

    void SetDrawCell(DrawCell draw) { m_drawCell = std::move(draw); }
    // Called after each paint that drew at least one colour cell (row >= 1).
    void SetColorCellsPainted(std::function<void()> done) { m_colorCellsPainted = std::move(done); }

    int CellSize() const { return m_cellSize; }
    // Clamped to MinCellSize..MaxCellSize.
    void SetCellSize(int size);

    // The largest cell size at which every row (`rows`) or every column (`columns`) is in view without
    // scrolling that way, the scroll bars the other way included; MinCellSize when none fits.
    int SizeToFitRows() const;
    int SizeToFitColumns() const;

    // The cell cursor (col, row), drawn as an outline; (-1, -1) hides it.
    void SetCursorCell(QPoint cell);
    QPoint CursorCell() const { return m_cursor; }
    // Scrolls the least needed to bring cell (col, row) into view.
    void ScrollToShow(int col, int row);

    // Marked range shown by the standard drawing of the marker row (either end may be the larger).
    void SetMarker(int markStart, int markEnd);
    int MarkerStart() const { return m_markStart; }
    int MarkerEnd() const { return m_markEnd; }

    // Column of the playhead, -1 for none; repaints the columns it leaves and enters.
    void SetPlayhead(int col);
    int Playhead() const { return m_playhead; }
    // Brings column `col` into view a page at a time: a column out of view becomes the first one shown.
    void FollowColumn(int col);

    // The cell under the pointer, (-1, -1) when the pointer is not over a cell.
    QPoint HoveredCell() const { return m_hovered; }

    // Horizontal and vertical distance from one cell to the next: the cell and its line.
    static int PitchOf(int cellSize) { return cellSize + LineWidthAt(cellSize); }
    int Pitch() const { return PitchOf(m_cellSize); }
    // Columns shown (the frames, or the count SetColumnCount gave) and rows (the marker row and the LEDs).
    int ColCount() const;
    int RowCount() const;
    // Columns that fit the view whole; at least 1.
    int FullCols() const;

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
    // Repaints the columns first..last that are in view.
    void UpdateFrames(int first, int last);
    // Scrolls the least needed to bring column `col` into view.
    void ScrollToColumn(int col);
    // Re-reads the store's size (scroll ranges) and repaints the whole view.
    void Refresh();

    // Paints the part `area` of the viewport with `painter` (the viewport's paint routine).
    void PaintArea(QPainter& painter, const QRect& area);

    // The standard look of a cell: in the marker row light red (255, 192, 192) with the marker square
    // for columns lo..hi of the marker, button face otherwise; LED rows in their screen colour.
    static CellLook StandardLook(const FrameStore& store, int col, int row, int markStart, int markEnd,
                                 QRgb buttonFace);

signals:
    // `buttons` holds the buttons held, the pressed one included (the released one excluded on release).
    void gridMouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos);
    void gridMouseMove(Qt::MouseButtons buttons, QPoint pos);
    void gridMouseUp(Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos);
    // The popup menu is asked for: after a right button release over the view, or from the keyboard.
    // `pos` is in viewport coordinates.
    void contextPopup(QPoint pos);
    // Ctrl+wheel: `steps` cell sizes bigger (positive) or smaller (negative).
    void zoomRequested(int steps);
    // Home or End took the view to column `col`, the first or the last frame.
    void jumpedTo(int col);
    // HoveredCell() changed: the pointer moved to another cell, off the cells, or the cells moved under it.
    void hoveredCellChanged(QPoint cell);
    // What the rulers show changed: scroll position, cell size, view size, column or row count, marker
    // or playhead.
    void viewChanged();
    // An arrow key: move the cell cursor by (dx, dy) cells; `extend` when Shift was held.
    void cursorKey(int dx, int dy, bool extend);
    // The pointer left the view.
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int SizeToFit(int count, bool columns) const;
    void UpdateCursorArea();
    void UpdateScrollBars();
    // Takes the cell under the last pointer position as the hovered one, announcing a change.
    void UpdateHovered();
    // Draws the playhead into the composed view where it crosses `area`.
    void DrawPlayhead(const QRect& area, int rows);
    // One tick of the scrolling while a drag is past the edge.
    void AutoScroll();
    void BuildLine(std::vector<QRgb>& line, const CellLook* looks, int x0, int x1, int c0, int c1,
                   int cellsRight, QRgb beyond, int variant);

    const FrameStore* m_store = nullptr;
    int m_columns = -1; // columns shown instead of the store's frames; negative: the frames
    DrawCell m_drawCell;
    std::function<void()> m_colorCellsPainted;
    int m_cellSize = DefaultCellSize;
    QPoint m_cursor{-1, -1};
    int m_markStart = 0;
    int m_markEnd = 0;
    int m_playhead = -1;
    QPoint m_pointer{-1, -1}; // viewport position of the pointer while it is over the view
    QPoint m_hovered{-1, -1};
    // Reused between repaints: the composed view, the looks of the cells in the area and three line patterns.
    QImage m_buffer;
    std::vector<CellLook> m_looks;
    std::vector<QRgb> m_lines[3];
    QTimer m_autoScroll;
    QPoint m_dragPos; // viewport position of the pointer during a drag
    Qt::MouseButtons m_dragButtons;
    int m_wheelRest = 0; // wheel angle not yet turned into whole steps
};
