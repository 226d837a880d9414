#pragma once

#include <QStringList>

class QWidget;

// Checks of a window's layout as the user sees it, for any window at any size. Each returns one line per
// fault, naming the widgets by object name (or class), empty when there is none.

// Two visible sibling widgets that overlap, among the children of `window` and of the plain containers
// below it (QWidget, QFrame, QGroupBox, QScrollArea contents); the inner parts of Qt's own compound widgets
// are not compared.
QStringList OverlappingWidgets(const QWidget& window);

// Visible labels and buttons whose text does not fit in them (a word-wrapped label: its lines do not fit
// its height).
QStringList CutTexts(const QWidget& window);

// Tabs through `window` once around its focus chain (the window must be active) and names every stop
// that is not visible to the user: a hidden widget, or one covered at its centre by another.
QStringList HiddenFocusStops(QWidget& window);
