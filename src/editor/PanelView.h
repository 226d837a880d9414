#pragma once

#include "layout/LedLayout.h"
#include "model/FrameStore.h"

#include <QPointF>
#include <QWidget>

#include <optional>
#include <vector>

// The editor's panel view: one frame of the animation drawn as the LEDs sit (a strip as a row, a ring,
// a matrix, tiles, a custom map), as round LEDs with the strip preview's look and display curve, scaled
// to the space. It holds no editing rules: the pointer is handed on as signals with the point in layout
// coordinates and the LED under it, and the window decides what to paint.
//
// Besides the frame it shows: the frames before and after it faintly around each LED (onion skin), the
// LED pointed at in the grid (a ring), and a shape being dragged (its LEDs in the drawing colour).
class PanelView : public QWidget {
    Q_OBJECT
public:
    explicit PanelView(QWidget* parent = nullptr);

    void SetLayout(const LedLayout& layout);
    const LedLayout& Layout() const { return m_layout; }
    // The store to show (not owned; null shows no colours), its frame `frame` and the entry's brightness
    // in percent, as the strip receives it.
    void SetStore(const FrameStore* store);
    void SetFrame(int frame);
    int Frame() const { return m_frame; }
    void SetBrightness(int brightness);
    void SetOnionSkin(bool on);
    bool OnionSkin() const { return m_onionSkin; }
    // The LED pointed at elsewhere (the grid's LED row under the pointer), ringed; -1 for none.
    void SetHighlightedLed(int led);
    int HighlightedLed() const { return m_highlighted; }
    // A shape on its way: `leds` shown in `cell` over the frame until ClearOverlay.
    void SetOverlay(std::vector<int> leds, FrameStore::Cell cell);
    void ClearOverlay();
    const std::vector<int>& Overlay() const { return m_overlay; }

    // The Identify switch: while on, the LED under the pointer and the LED clicked are asked to be lit
    // alone (identifyRequested), and leaving the view (or switching it off) ends that with -1.
    void SetIdentify(bool on);
    bool Identify() const { return m_identify; }

    // The LED under the pointer, -1 when it is over none (or not over the view).
    int HoveredLed() const { return m_hovered; }
    // Layout coordinates of a position in the view, and the view position of an LED's middle (nullopt when
    // it has no place).
    QPointF PlaceAt(QPointF pos) const;
    std::optional<QPointF> PositionOf(int led) const;
    // The view position of layout point `place`.
    QPointF PositionOfPlace(QPointF place) const;
    // The LED a view position falls on.
    std::optional<int> LedAt(QPointF pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // `button` pressed or released at `place` (layout coordinates) over `led` (-1 for none); `buttons`
    // held, the pressed one included.
    void pressed(Qt::MouseButton button, Qt::MouseButtons buttons, QPointF place, int led);
    void moved(Qt::MouseButtons buttons, QPointF place, int led);
    void released(Qt::MouseButton button, QPointF place, int led);
    // The LED under the pointer changed; -1 when the pointer left it or the view.
    void hoveredLedChanged(int led);
    // The pointer left the view.
    void left();
    // Identify switched on: light LED `led` alone on the strip; -1 ends it.
    void identifyRequested(int led);
    // Left or Right (by -1 or 1 frame), Home or End (to the first or the last frame: by INT_MIN or INT_MAX):
    // the current frame is to move; `extend` with Shift.
    void frameStepRequested(int step, bool extend);
    // Escape: the shape being dragged is dropped.
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Fits the layout's extent into the view: scale, offset, disc size.
    void UpdateGeometry();
    void Hover(int led);
    QRgb ColorOf(FrameStore::Cell cell) const;

    LedLayout m_layout;
    const FrameStore* m_store = nullptr;
    int m_frame = 0;
    int m_brightness = 100;
    bool m_onionSkin = false;
    bool m_identify = false;
    int m_highlighted = -1;
    int m_hovered = -1;
    std::vector<int> m_overlay;
    FrameStore::Cell m_overlayCell = FrameStore::EmptyCell;
    // Layout point (min corner of the extent) at view (m_left, m_top), m_scale pixels per layout unit.
    QPointF m_origin;
    double m_scale = 1;
    double m_left = 0;
    double m_top = 0;
    double m_spacing = 1; // layout units between neighbouring LEDs
};
