#pragma once

#include <QWidget>

class QPainter;
class QPalette;
class Grid;

// The LED numbers beside the grid: LED 0 at the bottom, a number at a readable step, the LED under the
// pointer (over the grid or over the ruler) highlighted; the marker row on top has none. It follows the
// grid's vertical scroll and cell size; only the rows in view are painted.
class LedRuler : public QWidget {
    Q_OBJECT
public:
    explicit LedRuler(Grid& grid, QWidget* parent = nullptr);

    // What one paint shows: the grid's rows as they lie beside the ruler.
    struct BenchView {
        int Offset = 0;     // y of the grid view's top edge in the ruler
        int ViewHeight = 0; // height of the grid view
        int Pitch = 1;
        int CellSize = 1;
        int TopRow = 0;   // first row in view
        int Rows = 0;     // rows of the grid: the marker row and the LEDs
        int Hovered = -1; // row under the pointer, -1 for none
    };
    static void Paint(QPainter& painter, const QRect& rect, const BenchView& view, const QPalette& palette);
    BenchView View() const;

    // The LED under the pointer (over the ruler, else over the grid, else the LED pointed at elsewhere:
    // SetLinkedLed) as the ruler shows it, -1 for none (or the marker row).
    int HoveredLed() const;
    // An LED pointed at in another view (the panel), shown as hovered while the pointer is over neither
    // the ruler nor the grid; -1 for none.
    void SetLinkedLed(int led);
    // Ruler position of row `row`'s middle (in view or not).
    int RowCenter(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Grid& m_grid;
    int m_pointerY = -1; // y of the pointer while it is over the ruler
    int m_linkedLed = -1;
};
