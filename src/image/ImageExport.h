#pragma once

#include "model/FrameStore.h"

#include <QImage>
#include <QString>

// Pictures of an animation's frames: a column per frame (first frame on the left), a row per LED with
// LED 0 at the bottom, as the editor's grid shows them.

// The largest picture made: 32 Mi pixels, 128 MiB in memory.
constexpr qint64 MaxExportPixels = qint64(1) << 25;
// Width of the lines between cells in a drawn picture.
constexpr int ExportGridLine = 2;
constexpr QRgb ExportGridColor = 0xFFC0C0C0;

struct ExportResult {
    QImage Image;  // null on error
    QString Error; // why no picture was made; empty on success
};

// One pixel per cell holding the bytes the LEDs receive at full brightness (OutputLevels), so that
// importing the picture gives the same cells back. Empty cells are black. Frames first..last are
// clipped to the store.
ExportResult ExactImage(const FrameStore& store, int first, int last);

// Frames first..last drawn as the editor shows them: cells of `cell` pixels (1..100) in screen
// colours, with ExportGridLine-pixel lines around them.
ExportResult DrawnImage(const FrameStore& store, int first, int last, int cell);

// Encodes `image` as PNG and writes it to `path` atomically (nothing is left behind on failure).
// Returns the error naming the file, or an empty string.
QString SavePng(const QImage& image, const QString& path);
