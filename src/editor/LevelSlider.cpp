/*
 * Maps levels 0..15 linearly onto the widget's height between two margins and back, painting the
 * bar and arrow from the stored level and setting it from left-button presses and drags.
 */
#include "LevelSlider.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

LevelSlider::LevelSlider(const QColor& channelColor, QWidget* parent)
    : QWidget(parent), m_channelColor(channelColor) {
    setCursor(Qt::SizeVerCursor);
    // Without focus the slider takes no keys; only the mouse sets it.
    setFocusPolicy(Qt::NoFocus);
}

void LevelSlider::SetPosition(int level) {
    if (level < MinLevel || level > MaxLevel || level == m_position)
        return;
    m_position = level;
    update();
    emit positionChanged(level);
}

QRect LevelSlider::BarRect() const {
    return {ArrowWidth + 1, 0, width() - ArrowWidth - 1, height()};
}

int LevelSlider::LevelY(int level) const {
    const int top = Margin;
    const int bottom = height() - 1 - Margin;
    // Integer mapping: at height 97, top is 4 and bottom 92, so level 7 lands at 92 - 88 * 7 / 15
    // = 51.
    return bottom - (bottom - top) * level / MaxLevel;
}

int LevelSlider::LevelAt(int y) const {
    const int top = Margin;
    const int bottom = height() - 1 - Margin;
    // A widget too short for its margins would divide by zero, so the level stays as it is.
    if (bottom <= top)
        return m_position;
    // Rounded inverse of LevelY: y 51 gives 41 * 15 / 88, about 6.99, so 7 again.
    const double level = std::round(double(bottom - y) * MaxLevel / (bottom - top));
    return std::clamp(static_cast<int>(level), MinLevel, MaxLevel);
}

void LevelSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect bar = BarRect();
    qDrawShadePanel(&painter, bar, palette(), true, 1);
    const QRect inner = bar.adjusted(1, 1, -1, -1);
    QLinearGradient gradient(inner.bottomLeft(), inner.topLeft());
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, m_channelColor);
    painter.fillRect(inner, gradient);

    const int y = LevelY(m_position);
    const QPolygon arrow({QPoint(0, y - 4), QPoint(ArrowWidth - 1, y), QPoint(0, y + 4)});
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow);
}

void LevelSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        SetPosition(LevelAt(event->position().toPoint().y()));
}

void LevelSlider::mouseMoveEvent(QMouseEvent* event) {
    // buttons() holds the buttons down during the move, so a drag begun with the left button keeps
    // setting the level.
    if (event->buttons() & Qt::LeftButton)
        SetPosition(LevelAt(event->position().toPoint().y()));
}
