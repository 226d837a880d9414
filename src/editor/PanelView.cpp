/*
 * Draws the LED layout scaled into the widget and turns pointer and key input into signals that
 * carry layout coordinates and the LED under the pointer. UpdateGeometry derives the origin, scale
 * and centring offsets from the layout's extent. PlaceAt and PositionOfPlace invert each other
 * with those values, and every hit test, disc and ring goes through them, so they must be
 * recomputed after each layout change and resize. paintEvent colours each LED from the store's
 * current frame, puts the overlay cell on overlay LEDs, and draws onion-skin halves beneath the
 * discs. Hover is the only place m_hovered changes, which keeps the hover ring, hoveredLedChanged
 * and Identify requests in step.
 */
#include "editor/PanelView.h"

#include "editor/PanelShapes.h"
#include "preview/LedColors.h"
#include "preview/PreviewRender.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// An LED's disc fills this share of its place, as in the strip preview.
constexpr double DiscShare = 0.8;
// The onion skin: the neighbouring frames' colours at this opacity over the background.
constexpr int OnionAlpha = 110;
} // namespace

PanelView::PanelView(QWidget* parent) : QWidget(parent) {
    // Tracking delivers mouseMoveEvent with no button held, so hover and the Identify request
    // follow the bare pointer.
    setMouseTracking(true);
    // Click or Tab focus is needed for keyPressEvent to receive Escape and the frame-stepping
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rect with the background first, so Qt need not erase the widget
    // beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Uses the widget's initial size; resizeEvent recomputes once the real size is known.
    UpdateGeometry();
}

void PanelView::SetLayout(const LedLayout& layout) {
    // An equal layout returns early and keeps the overlay and hover as they are.
    if (layout == m_layout)
        return;
    m_layout = layout;
    // Overlay indices belong to the old layout, so they are dropped.
    m_overlay.clear();
    UpdateGeometry();
    // The hovered LED may not exist in the new layout; this emits hoveredLedChanged(-1) when one
    // was hovered.
    Hover(-1);
    update();
}

void PanelView::SetStore(const FrameStore* store) {
    m_store = store;
    update();
}

void PanelView::SetFrame(int frame) {
    if (frame == m_frame)
        return;
    m_frame = frame;
    update();
}

void PanelView::SetBrightness(int brightness) {
    if (brightness == m_brightness)
        return;
    m_brightness = brightness;
    update();
}

void PanelView::SetOnionSkin(bool on) {
    if (on == m_onionSkin)
        return;
    m_onionSkin = on;
    update();
}

void PanelView::SetIdentify(bool on) {
    if (on == m_identify)
        return;
    m_identify = on;
    // No repaint is needed because Identify draws nothing. Switching on while over an LED requests
    // it at once; switching off always ends with -1, hovered or not.
    if (on && m_hovered >= 0)
        emit identifyRequested(m_hovered);
    else if (!on)
        emit identifyRequested(-1);
}

void PanelView::SetHighlightedLed(int led) {
    if (led == m_highlighted)
        return;
    m_highlighted = led;
    update();
}

// No equality check, so every call repaints; indices outside the layout are skipped when painting.
void PanelView::SetOverlay(std::vector<int> leds, FrameStore::Cell cell) {
    m_overlay = std::move(leds);
    m_overlayCell = cell;
    update();
}

void PanelView::ClearOverlay() {
    if (m_overlay.empty())
        return;
    m_overlay.clear();
    update();
}

QSize PanelView::sizeHint() const {
    return {320, 320};
}

QSize PanelView::minimumSizeHint() const {
    return {120, 80};
}

void PanelView::UpdateGeometry() {
    m_spacing = PanelShapes::Spacing(m_layout);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    // Bounding box of the placed LEDs; with none placed, `any` stays false and the extent is the
    // single point 0,0.
    for (int led = 0; led < m_layout.LedCount(); ++led)
        if (const std::optional<QPointF> p = m_layout.Place(led)) {
            x0 = any ? std::min(x0, p->x()) : p->x();
            y0 = any ? std::min(y0, p->y()) : p->y();
            x1 = any ? std::max(x1, p->x()) : p->x();
            y1 = any ? std::max(y1, p->y()) : p->y();
            any = true;
        }
    if (m_layout.IsGrid()) {
        // The whole grid, empty places too.
        x0 = y0 = 0;
        x1 = m_layout.Grid().Columns - 1;
        y1 = m_layout.Grid().Rows - 1;
    }
    // Half a place for the LEDs at the edge and half a place of margin on every side.
    const double units = m_spacing;
    const double width = x1 - x0 + 2 * units;
    const double height = y1 - y0 + 2 * units;
    // Example: a 10×5 grid with spacing 1 gives width 9+2 = 11 and height 4+2 = 6; a 330×330 view
    // gives scale min(30, 55) = 30, origin (-1,-1), left 0 and top 75. The 1e-6 floor keeps
    // PlaceAt from dividing by zero in an empty widget.
    m_scale = std::max(1e-6, std::min(this->width() / width, this->height() / height));
    m_origin = QPointF(x0 - units, y0 - units);
    m_left = (this->width() - width * m_scale) / 2;
    m_top = (this->height() - height * m_scale) / 2;
}

QPointF PanelView::PlaceAt(QPointF pos) const {
    // Inverse of PositionOfPlace: with the example above, view x 30 gives layout x -1 + 30/30 = 0.
    return {m_origin.x() + (pos.x() - m_left) / m_scale, m_origin.y() + (pos.y() - m_top) / m_scale};
}

QPointF PanelView::PositionOfPlace(QPointF place) const {
    return {m_left + (place.x() - m_origin.x()) * m_scale, m_top + (place.y() - m_origin.y()) * m_scale};
}

std::optional<QPointF> PanelView::PositionOf(int led) const {
    const std::optional<QPointF> place = m_layout.Place(led);
    if (!place)
        return std::nullopt;
    return PositionOfPlace(*place);
}

std::optional<int> PanelView::LedAt(QPointF pos) const {
    return PanelShapes::LedAt(m_layout, PlaceAt(pos));
}

QRgb PanelView::ColorOf(FrameStore::Cell cell) const {
    // Each channel goes through the same brightness curve the strip uses.
    const int red = LedLevelIntensity(FrameStore::Red(cell), m_brightness);
    const int green = LedLevelIntensity(FrameStore::Green(cell), m_brightness);
    const int blue = LedLevelIntensity(FrameStore::Blue(cell), m_brightness);
    // A cell that comes out fully dark is drawn in the renderer's off-LED colour instead of
    // qRgb(0,0,0).
    if (red == 0 && green == 0 && blue == 0)
        return PreviewRenderer::OffLed;
    return qRgb(red, green, blue);
}

void PanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(PreviewRenderer::Background));
    painter.setRenderHint(QPainter::Antialiasing);
    const int frames = m_store ? m_store->FrameCount() : 0;
    // The frame is clamped into the store; -1 when there is no store or no frames, so every cell
    // below is EmptyCell.
    const int frame = frames > 0 ? std::clamp(m_frame, 0, frames - 1) : -1;
    const int storeLeds = m_store ? m_store->LedCount() : 0;
    const auto cellOf = [&](int f, int led) {
        // A frame out of range, or an LED beyond the store's LED count, reads as EmptyCell.
        return f >= 0 && f < frames && led < storeLeds ? m_store->At(f, led) : FrameStore::EmptyCell;
    };
    // Flags for a constant-time overlay lookup per LED instead of searching m_overlay.
    std::vector<char> inOverlay(std::size_t(m_layout.LedCount()), 0);
    for (const int led : m_overlay)
        if (led >= 0 && led < m_layout.LedCount())
            inOverlay[std::size_t(led)] = 1;

    const double place = m_spacing * m_scale;
    // Pixels between neighbouring LEDs and the disc diameter, at least one pixel; spacing 1 at
    // scale 30 gives 30 and 24.
    const double disc = std::max(1.0, place * DiscShare);
    painter.setPen(Qt::NoPen);
    for (int led = 0; led < m_layout.LedCount(); ++led) {
        const std::optional<QPointF> centre = PositionOf(led);
        if (!centre)
            continue;
        if (m_onionSkin && frame >= 0) {
            // The frame before on the left half of a halo, the frame after on the right.
            const QRectF halo(centre->x() - place * 0.48, centre->y() - place * 0.48, place * 0.96,
                              place * 0.96);
            // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: starting
            // at 90 sweeps the left half, at -90 the right. The halo (0.96 of a place) is wider
            // than the disc (0.8), so its rim shows around it.
            for (const auto& [f, start] : {std::pair{frame - 1, 90}, std::pair{frame + 1, -90}}) {
                if (f < 0 || f >= frames)
                    continue;
                const FrameStore::Cell c = cellOf(f, led);
                // Cells whose Code is 0 leave that half of the halo undrawn.
                if (FrameStore::Code(c) == 0)
                    continue;
                QColor color = QColor::fromRgb(ColorOf(c));
                color.setAlpha(OnionAlpha);
                painter.setBrush(color);
                painter.drawPie(halo, start * 16, 180 * 16);
            }
        }
        // An overlay LED shows the overlay cell even when there is no frame.
        const FrameStore::Cell cell = inOverlay[std::size_t(led)] ? m_overlayCell : cellOf(frame, led);
        painter.setBrush(QColor::fromRgb(ColorOf(cell)));
        painter.drawEllipse(*centre, disc / 2, disc / 2);
    }

    // Rings: the LED pointed at in the grid, and the one under the pointer here.
    const auto ring = [&](int led, const QColor& color, double width) {
        if (const std::optional<QPointF> centre = PositionOf(led)) {
            painter.setPen(QPen(color, width));
            painter.setBrush(Qt::NoBrush);
            // The radius sits just outside the disc, so the ring never covers the LED's colour.
            const double radius = disc / 2 + width;
            painter.drawEllipse(*centre, radius, radius);
        }
    };
    if (m_highlighted >= 0)
        ring(m_highlighted, palette().color(QPalette::Highlight).lighter(130), 2.0);
    // When the hovered LED is the highlighted one, only the thicker highlight ring is drawn.
    if (m_hovered >= 0 && m_hovered != m_highlighted)
        ring(m_hovered, QColor(230, 230, 230), 1.0);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter.setBrush(Qt::NoBrush);
        // Inset by half a pixel so the 1-pixel pen lies wholly inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void PanelView::resizeEvent(QResizeEvent*) {
    // Qt repaints after a resize, so only the geometry is recomputed.
    UpdateGeometry();
}

void PanelView::Hover(int led) {
    // Repeated moves over the same LED emit nothing.
    if (led == m_hovered)
        return;
    m_hovered = led;
    update();
    emit hoveredLedChanged(led);
    // Only a real LED is requested here; the -1 endings come from leaveEvent and SetIdentify.
    if (m_identify && led >= 0)
        emit identifyRequested(led);
}

void PanelView::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const int led = LedAt(pos).value_or(-1);
    Hover(led);
    // Repeats the request for the clicked LED even when Hover did not, because it was already
    // hovered.
    if (m_identify && led >= 0)
        emit identifyRequested(led);
    // The layout point is not rounded to a place, so the receiver gets the exact pointer position.
    emit pressed(event->button(), event->buttons(), PlaceAt(pos), led);
}

void PanelView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const int led = LedAt(pos).value_or(-1);
    Hover(led);
    emit moved(event->buttons(), PlaceAt(pos), led);
}

void PanelView::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    // Unlike press and move, release leaves the hover state alone.
    emit released(event->button(), PlaceAt(pos), LedAt(pos).value_or(-1));
}

void PanelView::leaveEvent(QEvent*) {
    // Hover(-1) never emits identifyRequested, so the -1 ending is sent explicitly here.
    Hover(-1);
    if (m_identify)
        emit identifyRequested(-1);
    emit left();
}

void PanelView::keyPressEvent(QKeyEvent* event) {
    // Escape is accepted and not handed on.
    if (event->key() == Qt::Key_Escape) {
        emit cancelRequested();
        event->accept();
        return;
    }
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Left:
        emit frameStepRequested(-1, extend);
        return;
    case Qt::Key_Right:
        emit frameStepRequested(1, extend);
        return;
    case Qt::Key_Home:
        // INT_MIN and INT_MAX stand for "to the first" and "to the last" frame rather than real
        // step counts.
        emit frameStepRequested(INT_MIN, extend);
        return;
    case Qt::Key_End:
        emit frameStepRequested(INT_MAX, extend);
        return;
    default:
        break;
    }
    // Other keys go to QWidget's handler.
    QWidget::keyPressEvent(event);
}
