#include "ColorSwatch.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

TColorSwatch::TColorSwatch(QWidget* parent) : QFrame(parent) {
    setAutoFillBackground(true);
    SetFlat(false);
    SetColor(Qt::black);
}

void TColorSwatch::SetFlat(bool flat) {
    setFrameStyle(flat ? QFrame::NoFrame : (QFrame::Panel | QFrame::Raised));
    setLineWidth(1);
}

void TColorSwatch::SetColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

QColor TColorSwatch::Color() const {
    return palette().color(QPalette::Window);
}

void TColorSwatch::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
    m_pressPos = event->position().toPoint();
    event->accept();
}

void TColorSwatch::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !m_dragText || !(event->buttons() & (Qt::LeftButton | Qt::RightButton)))
        return;
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressed = false;
    auto* mime = new QMimeData;
    mime->setText(DragText());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}
