/*
 * Draws a layout as numbered circles joined by the wiring path, scaled to fit the widget.
 * SetLayout and resizeEvent both call Arrange, which turns the layout's places into widget-pixel
 * centres and one shared circle diameter. paintEvent and LedRect only read those cached values.
 * LabelFont sizes the numbers from that diameter. Any change to the layout or the size must
 * therefore go through Arrange before painting.
 */
#include "dialogs/LayoutDrawing.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Pixels kept clear on every side of the picture.
constexpr double Margin = 6;
// The share of the distance between neighbouring LEDs that a circle takes.
constexpr double CircleShare = 0.86;
// Numbers smaller than this are not drawn: they could not be read.
constexpr int SmallestLabelPixels = 6;

} // namespace

LayoutDrawing::LayoutDrawing(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LayoutDrawing"));
    setAccessibleName(QStringLiteral("Layout drawing"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

// Arrange runs before update so the repaint uses centres for the new layout.
void LayoutDrawing::SetLayout(const std::optional<LedLayout>& layout, int litLeds) {
    m_layout = layout;
    m_litLeds = litLeds;
    Arrange();
    update();
}

// Qt repaints after a resize, so recomputing the centres is enough here.
void LayoutDrawing::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

// With no layout or no placed LED, m_centres is left empty and paintEvent draws nothing.
void LayoutDrawing::Arrange() {
    m_centres.clear();
    m_diameter = 0;
    if (!m_layout)
        return;
    const int count = m_layout->LedCount();
    QVector<QPointF> points;
    double left = std::numeric_limits<double>::max(), top = left;
    double right = std::numeric_limits<double>::lowest(), bottom = right;
    for (int led = 0; led < count; ++led)
        if (const auto place = m_layout->Place(led)) {
            points << *place;
            left = std::min(left, place->x());
            right = std::max(right, place->x());
            top = std::min(top, place->y());
            bottom = std::max(bottom, place->y());
        }
    if (points.isEmpty())
        return;
    // The distance between neighbours: one place in a grid, else the closest two LEDs.
    double pitch = 1;
    // Searching all pairs is quadratic in the LED count. Coincident points give zero, and NaN also
    // fails the `> 0` test; both fall back to 1.
    if (!m_layout->IsGrid() && points.size() > 1) {
        pitch = std::numeric_limits<double>::max();
        for (qsizetype i = 0; i < points.size(); ++i)
            for (qsizetype j = i + 1; j < points.size(); ++j)
                pitch =
                    std::min(pitch, std::hypot(points[i].x() - points[j].x(), points[i].y() - points[j].y()));
        if (!(pitch > 0))
            pitch = 1;
    }
    // A grid's bounds cover the whole grid, not just the placed LEDs, so empty cells still take
    // space and the proportions hold.
    if (m_layout->IsGrid()) {
        left = top = 0;
        right = m_layout->Grid().Columns - 1;
        bottom = m_layout->Grid().Rows - 1;
    }
    // Adding one pitch leaves half a pitch around the outer centres. For example, a 16 x 16 grid
    // in a 360 x 360 widget gives span 16 and scale (360 - 12) / 16 = 21.75. The offset is 6, LED
    // at x 0 is centred at 6 + 0.5 * 21.75 = 16.875, and the diameter is 21.75 * 0.86 ≈ 18.7.
    const double spanX = right - left + pitch, spanY = bottom - top + pitch;
    const double scale =
        std::max(0.0, std::min((width() - 2 * Margin) / spanX, (height() - 2 * Margin) / spanY));
    const double offsetX = (width() - spanX * scale) / 2, offsetY = (height() - spanY * scale) / 2;
    m_diameter = pitch * scale * CircleShare;
    // Entries stay nullopt for LEDs without a place; LedRect and paintEvent skip them.
    m_centres.resize(count);
    for (int led = 0; led < count; ++led)
        if (const auto place = m_layout->Place(led))
            m_centres[led] = QPointF(offsetX + (place->x() - left + pitch / 2) * scale,
                                     offsetY + (place->y() - top + pitch / 2) * scale);
}

QRectF LayoutDrawing::LedRect(int led) const {
    if (led < 0 || led >= m_centres.size() || !m_centres[led])
        return {};
    const QPointF centre = *m_centres[led];
    return {centre.x() - m_diameter / 2, centre.y() - m_diameter / 2, m_diameter, m_diameter};
}

QFont LayoutDrawing::LabelFont() const {
    QFont label = font();
    // The widest number ("255") fits across its circle, never larger than the window's text.
    const double widest = QFontMetricsF(font()).horizontalAdvance(QStringLiteral("888"));
    // For example, a diameter of 18.7 and a measured width of 24 give fit ≈ 0.62. A 13 px window
    // font then becomes floor(13 * 0.62) = 8 px. The size never drops below 1 px.
    const double fit = widest > 0 ? m_diameter * 0.8 / widest : 1.0;
    const int pixels = QFontInfo(font()).pixelSize();
    label.setPixelSize(std::max(1, int(std::floor(pixels * std::min(1.0, fit)))));
    return label;
}

void LayoutDrawing::paintEvent(QPaintEvent*) {
    if (m_centres.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::Text);
    const QColor lit(255, 214, 102), dark(150, 150, 150), first(80, 200, 120);

    // The path first, under the LEDs.
    QPen path(text, 1);
    // The dashed pen marks a link that jumps over LEDs without a place.
    QPen gap(text, 1, Qt::DashLine);
    std::optional<QPointF> previous;
    bool skipped = false;
    // For centres A, none, B, the line from A to B is dashed. A leading unplaced LED sets skipped
    // only once a placed LED has been seen.
    for (const auto& centre : m_centres) {
        if (!centre) {
            skipped = previous.has_value();
            continue;
        }
        if (previous) {
            painter.setPen(skipped ? gap : path);
            painter.drawLine(*previous, *centre);
        }
        previous = centre;
        skipped = false;
    }

    // The labels are drawn after the path, so each circle covers the ends of its lines.
    const QFont label = LabelFont();
    const bool numbers = QFontInfo(label).pixelSize() >= SmallestLabelPixels;
    painter.setFont(label);
    for (int led = 0; led < m_centres.size(); ++led) {
        if (!m_centres[led])
            continue;
        const QRectF circle = LedRect(led);
        // LEDs from m_litLeds onward count as not driven; the default MaxLeds lights every LED.
        const bool on = led < m_litLeds;
        // LED 0 always gets the text colour, a 2 px pen and the first-LED fill, whether lit or
        // not.
        painter.setPen(QPen(led == 0 ? text : (on ? text : dark), led == 0 ? 2 : 1));
        painter.setBrush(led == 0 ? first : (on ? lit : palette().color(QPalette::Base)));
        painter.drawEllipse(circle);
        if (numbers) {
            painter.setPen(on ? QColor(Qt::black) : dark);
            painter.drawText(circle, Qt::AlignCenter, QString::number(led));
        }
    }
}
