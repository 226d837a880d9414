#pragma once

#include "layout/LedLayout.h"
#include "model/FrameStore.h"
#include "model/Quantize.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

// Pictures and animated pictures into frames (see docs/formats.md, "Images").
//
// Pixel values are taken as the bytes the LEDs should receive: each channel goes to the level whose
// output byte is nearest (optionally dithered), so a picture exported one pixel per cell comes back
// with the same cells. Transparent pixels count as black (the picture is laid over black).

// How a still picture becomes frames.
enum class ImportAxis {
    Columns, // one column per frame (first on the left), one row per LED with LED 0 at the bottom
    Rows,    // one row per frame (first at the top), one column per LED with LED 0 on the left
};

// How each picture of an animated image becomes the LEDs of one frame.
enum class SampleKind {
    Row,     // pixel row At (0 = top), LED 0 on the left
    Column,  // pixel column At (0 = left), LED 0 at the bottom
    Average, // the picture cut into LED-count vertical strips, each averaged; LED 0 on the left
    Layout,  // the picture laid onto the LEDs' layout: each picture, still or animated, gives one frame
};

// How a picture is laid onto a layout's box of cells (LayoutCells) for SampleKind::Layout.
enum class LayoutFit {
    Fit,     // the whole picture inside, centred; black bars where it does not reach
    Fill,    // the box covered, centred; the picture's overhang cut
    Stretch, // the picture stretched to the box
};

struct ImportOptions {
    int Leds = 1;   // 1..256; the picture is scaled to it (area average when shrinking, nearest when
                    // enlarging)
    int Frames = 0; // 0: a still picture keeps its count, an animated one lasts as long as it plays;
                    // else the frame count (a still picture is scaled to it, an animation repeats or is cut)
    int Fps = 25;   // frame rate of the entry, 1..50 (animated images are re-timed to it)
    ImportAxis Axis = ImportAxis::Columns;
    SampleKind Sample = SampleKind::Average;
    int SampleAt = 0; // the row or column of Row and Column sampling
    // Layout sampling: each LED takes the average of the picture's area under its cell; LEDs beyond the
    // layout's places stay black. A still picture gives one frame (Frames copies when set).
    LedLayout Layout;
    LayoutFit Fit = LayoutFit::Fit;
    DitherMode Dither = DitherMode::None;
};

// Limits (refused with a message naming them, before anything is decoded whole).
constexpr qint64 MaxImageFileBytes = qint64(256) << 20; // file size
constexpr qint64 MaxImagePixels = qint64(1) << 25;      // 33,554,432 pixels a picture (128 MiB)
constexpr int MaxImageFrames = 10000;                   // pictures of an animated image
constexpr qint64 MaxAnimationPixels = qint64(1) << 29;  // pixels decoded over all its pictures
constexpr int MaxImportFrames = 65535;                  // frames made (the most a .TP2 file holds)
// Delays of at most this many milliseconds (GIF's 0 and 1 hundredths) are taken as 100 ms.
constexpr int ShortDelayMs = 10;
constexpr int ShortDelayReplacementMs = 100;

// Told how far an import is, now and then, on the thread that imports: `done` of `total` steps (pictures
// of an animation, frames of a still picture; total 0 while unknown). Returning false stops the import,
// which then fails with Cancelled set.
using ImportProgress = std::function<bool(int done, int total)>;

struct ImportResult {
    FrameStore Frames{0, 1}; // the imported frames (Leds LEDs); only valid without Error
    QString Error;           // empty on success; names the file and what to do otherwise
    bool Animated = false;   // the image held more than one picture
    int ImageFrames = 0;     // pictures read
    QSize ImageSize;         // of the picture (the animation's canvas)
    qint64 DurationMs = 0;   // animated: the playing time of one pass (delays as shown)
    bool Cancelled = false;  // the progress callback stopped it
    bool Ok() const { return Error.isEmpty(); }
};

// Imports image bytes; `name` names the image in messages. Safe on any thread (one import per call).
ImportResult ImportImage(const QByteArray& bytes, const QString& name, const ImportOptions& options,
                         const ImportProgress& progress = {});
// Reads `path` (a regular file of at most MaxImageFileBytes) and imports it.
ImportResult ImportImageFile(const QString& path, const ImportOptions& options,
                             const ImportProgress& progress = {});

// File name filter of the readable image formats, for file dialogs, and whether a file name has one
// of their suffixes (for drag and drop).
QString ImageFileFilter();
bool IsImageFileName(const QString& fileName);
