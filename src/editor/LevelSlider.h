#pragma once

#include <QColor>
#include <QWidget>

// A vertical level slider 0..15: 0 at the bottom, 15 at the top. The bar shows a gradient from black to
// the channel's full colour inside a sunken border; a black arrow at the left points at the level.
// Pressing the left button and dragging sets the level from the pointer's height.
class LevelSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int MinLevel = 0;
    static constexpr int MaxLevel = 15;

    explicit LevelSlider(const QColor& channelColor, QWidget* parent = nullptr);

    int Position() const { return m_position; }
    // Sets the level; a level outside 0..15 is ignored. Emits positionChanged only when it changes.
    void SetPosition(int level);

    QSize sizeHint() const override { return {25, 97}; }

signals:
    void positionChanged(int level);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    static constexpr int ArrowWidth = 7;
    static constexpr int Margin = 4; // space above level 15 and below level 0 for the arrow

    QRect BarRect() const;
    int LevelY(int level) const;
    int LevelAt(int y) const;

    QColor m_channelColor;
    int m_position = 0;
};
