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

// Makes `window` (laid out by its layout) no smaller than `width` and the height its layout needs at that
// width. Qt's own minimum of a window leaves word-wrapped labels out, so a window made small would cut
// their lines; call it again when such a text changes.
void SetMinimumForWrappedTexts(QWidget& window, int width);

// Runs a modal dialog, or, with an answer given (see Answerer), shows it modeless and lets the answer
// decide: it returns the result, or -1 after pressing a button itself. A dialog the answer left open is
// closed with the returned result (with Abort, 3, when it returned -1).
int ExecOrRespond(QDialog& dialog, const std::function<int()>& answer);
