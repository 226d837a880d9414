#pragma once

#include <QColor>
#include <QWidget>

class QFontMetrics;
class QPainter;
class QPalette;
class Grid;

// The frame numbers above the grid: a tick per frame where they fit, a number at a readable step, the
// marked frames and the frame under the pointer (over the grid or over the ruler) highlighted. It follows the
// grid's horizontal scroll and cell size; only the frames in view are painted.
class FrameRuler : public QWidget {
    Q_OBJECT
public:
    explicit FrameRuler(Grid& grid, QWidget* parent = nullptr);

    // The smallest step of 1, 2, 5, 10, 20, 50, … cells that leaves room for a label `labelSize` pixels
    // long and a gap behind it, with cells `pitch` pixels apart.
    static int LabelStep(int pitch, int labelSize);
    static constexpr int LabelGap = 6;
    // Width of the widest number of `digits` digits.
    static int NumberWidth(const QFontMetrics& metrics, int digits);

    // Fills behind the marked frames and the frame under the pointer: the button face moved towards the
    // highlight colour, the hovered frame further.
    static QColor MarkedColor(const QPalette& palette);
    static QColor HoveredColor(const QPalette& palette);

    // What one paint shows: the grid's columns as they lie under the ruler.
    struct BenchView {
        int Offset = 0;    // x of the grid view's left edge in the ruler
        int ViewWidth = 0; // width of the grid view
        int Pitch = 1;
        int LeftColumn = 0; // first column in view
        int Columns = 0;    // columns of the grid
        int MarkFirst = 0;  // marked columns (inclusive); empty when MarkLast < MarkFirst
        int MarkLast = -1;
        int Hovered = -1; // column under the pointer, -1 for none
    };
    // Paints `view` into `rect` (the ruler's whole area) with the colours of `palette` and the font of
    // `painter`.
    static void Paint(QPainter& painter, const QRect& rect, const BenchView& view, const QPalette& palette);
    BenchView View() const;

    // The frame under the pointer (over the ruler, else over the grid) as the ruler shows it, -1 for none.
    int HoveredFrame() const;
    // Ruler position of column `col`'s middle (in view or not).
    int ColumnCenter(int col) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Grid& m_grid;
    int m_pointerX = -1; // x of the pointer while it is over the ruler
};
