#pragma once

#include "layout/LedLayout.h"

#include <QFont>
#include <QRectF>
#include <QVector>
#include <QWidget>

#include <optional>

// A picture of a layout: every LED with a place as a circle numbered in wiring order, LED 0 filled in
// another colour, the strip's path as a thin line from each LED to the next (dashed across LEDs without
// a place), LEDs beyond the workspace's LED count drawn dark. The picture fills the widget, keeping the
// layout's proportions; it is empty while no layout is set.
class LayoutDrawing : public QWidget {
    Q_OBJECT
public:
    explicit LayoutDrawing(QWidget* parent = nullptr);

    // The layout to draw (nullopt: none), and how many LEDs the workspace drives.
    void SetLayout(const std::optional<LedLayout>& layout, int litLeds);
    const std::optional<LedLayout>& Layout() const { return m_layout; }

    // The circle of LED `led` in the widget's coordinates, which holds its number; empty for an LED
    // without a place or when no layout is set.
    QRectF LedRect(int led) const;
    // The font of the numbers at the widget's current size.
    QFont LabelFont() const;

    QSize sizeHint() const override { return {360, 360}; }
    QSize minimumSizeHint() const override { return {160, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places every LED in widget coordinates (m_centres, m_diameter) for the current size.
    void Arrange();

    std::optional<LedLayout> m_layout;
    int m_litLeds = LedLayout::MaxLeds;
    QVector<std::optional<QPointF>> m_centres;
    double m_diameter = 0;
};
