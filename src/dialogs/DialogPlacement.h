#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

// Top-left corner that centres a window of `size` over the rectangle `over`:
// over.left + (over.width - size.width) div 2, likewise for top; each raised to 0 when negative.
QPoint CentredOver(const QRect& over, const QSize& size);

// Moves `window` centred over `over`'s outer rectangle (CentredOver). The window's own size is taken as its
// client size, since frame metrics of a window not yet shown are unknown. Nothing happens for a null `over`.
void CentreOver(QWidget* window, const QWidget* over);

// Runs a modal dialog, or, with an answer given (see Answerer), shows it modeless and lets the answer
// decide: it returns the result, or -1 after pressing a button itself. A dialog the answer left open is
// closed with the returned result (with Abort, 3, when it returned -1).
int ExecOrRespond(QDialog& dialog, const std::function<int()>& answer);
