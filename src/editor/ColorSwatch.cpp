/*
 * Implements the colour panel: the fill is the palette's Window colour, drawn by the auto-filled
 * background. The mouse handlers share m_pressed and m_pressPos, so a press ends either as a click
 * on release or as a text drag once the pointer has moved far enough, never both.
 */
#include "ColorSwatch.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

ColorSwatch::ColorSwatch(QWidget* parent) : QFrame(parent) {
    setAutoFillBackground(true);
    SetFlat(false);
    SetColor(Qt::black);
}

void ColorSwatch::SetFlat(bool flat) {
    setFrameStyle(flat ? QFrame::NoFrame : (QFrame::Panel | QFrame::Raised));
    setLineWidth(1);
}

void ColorSwatch::SetColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

QColor ColorSwatch::Color() const {
    return palette().color(QPalette::Window);
}

void ColorSwatch::mousePressEvent(QMouseEvent* event) {
    // Only a left or right press arms the panel; any other button clears m_pressed, so neither a
    // drag nor a click follows it.
    m_pressed = event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
    m_pressPos = event->position().toPoint();
    event->accept();
}

void ColorSwatch::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !m_dragText || !(event->buttons() & (Qt::LeftButton | Qt::RightButton)))
        return;
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // m_pressed is cleared before exec, which runs the whole drag, so the release that ends the
    // drag does not also emit clicked.
    m_pressed = false;
    auto* mime = new QMimeData;
    mime->setText(DragText());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}
