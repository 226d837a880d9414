/*
 * Builds the debug window as a fixed-size top-level widget holding one read-only, fixed-font text
 * memo, and empties the memo on a double click. The click is caught by an event filter on the
 * memo's viewport, which is the widget that receives the mouse events.
 */
#include "app/DebugWindow.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

DebugWindow::DebugWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Debug"));
    setWindowTitle(QStringLiteral("Debug"));
    setFixedSize(590, 531);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setAccessibleName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo);
}

void DebugWindow::MemoDblClick() {
    Memo->clear();
}

bool DebugWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        MemoDblClick();
        // Returning true keeps the double click from also reaching the memo.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
