#pragma once

#include "model/FrameStore.h"

#include <QColor>
#include <QRgb>

// The one table of screen colours: how a colour code (red*256 + green*16 + blue) or a cell is drawn
// on screen, in the grid, the colour chooser and every picture drawn as the editor shows it. Each
// level is drawn at ScreenLevels[level]; an empty cell is drawn black.

// Screen colour of a 12-bit colour code (bits above 11 are ignored).
QRgb ScreenRgb(int code);

inline QRgb ScreenRgbOfCell(FrameStore::Cell cell) {
    return ScreenRgb(FrameStore::Code(cell));
}

// Screen colour of three levels (each clamped to 0..15).
QColor ScreenQColor(int red, int green, int blue);
