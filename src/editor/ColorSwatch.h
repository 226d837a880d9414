#pragma once

#include <QFrame>
#include <QPoint>

#include <functional>

// A colour panel of the colour chooser: a filled rectangle with a raised bevel (or flat), a colour code
// in its Tag, and a click signal. As a drag source it starts a text drag once the pointer, with the left
// or right button held, leaves the platform's drag distance from the press point.
class ColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    void SetFlat(bool flat);
    // Fills the panel with `color`.
    void SetColor(const QColor& color);
    QColor Color() const;

    // Makes the panel a drag source; `dragText` gives the text carried by each drag when it starts.
    void SetDragText(std::function<QString()> dragText) { m_dragText = std::move(dragText); }
    // The text a drag would carry now; empty when the panel is no drag source.
    QString DragText() const { return m_dragText ? m_dragText() : QString(); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_tag = 0;
    std::function<QString()> m_dragText;
    QPoint m_pressPos;
    bool m_pressed = false;
};
