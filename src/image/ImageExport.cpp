/*
 * Renders a clipped frame range into a QImage, and writes images as PNG. Both renderers clip the
 * range with Clip, size the picture through Allocate, which refuses oversized or unallocatable
 * images with a message, and then fill one scan line at a time from the store's cells. They flip
 * the rows so the highest LED is on top. SavePng takes any image.
 */
#include "image/ImageExport.h"

#include "image/ScreenColors.h"
#include "model/Levels.h"
#include "model/SafeFile.h"

#include <QBuffer>

#include <algorithm>

namespace {

struct IndexRange {
    int First;
    int Count;
};

// Clamps the range to the store. A range wholly outside it, such as first 5 and last 2, or an
// empty store (last becomes -1) gives Count 0.
IndexRange Clip(const FrameStore& store, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, store.FrameCount() - 1);
    return {first, std::max(0, last - first + 1)};
}

QString TooLarge(qint64 width, qint64 height, const char* advice) {
    return QStringLiteral("a picture of %1 x %2 pixels is larger than the limit of %3 pixels (128 MiB); %4")
        .arg(width)
        .arg(height)
        .arg(MaxExportPixels)
        .arg(QLatin1String(advice));
}

ExportResult Allocate(qint64 width, qint64 height, const char* advice) {
    // Each side is capped first, so the int casts below stay in range and the product cannot
    // overflow. The area limit then bounds the memory used.
    if (width > 1'000'000 || height > 1'000'000 || width * height > MaxExportPixels)
        return {{}, TooLarge(width, height, advice)};
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    // A null QImage here means the allocation failed.
    if (image.isNull())
        return {{},
                QStringLiteral("not enough memory for a picture of %1 x %2 pixels").arg(width).arg(height)};
    return {image, {}};
}

} // namespace

ExportResult ExactImage(const FrameStore& store, int first, int last) {
    const IndexRange range = Clip(store, first, last);
    if (range.Count == 0 || store.LedCount() == 0)
        return {{}, QStringLiteral("there are no frames to export")};
    ExportResult result = Allocate(range.Count, store.LedCount(), "export fewer frames");
    if (!result.Error.isEmpty())
        return result;
    const int leds = store.LedCount();
    for (int y = 0; y < leds; ++y) {
        const int led = leds - 1 - y; // LED 0 is the bottom row
        auto* line = reinterpret_cast<QRgb*>(result.Image.scanLine(y));
        for (int x = 0; x < range.Count; ++x) {
            const FrameStore::Cell c = store.At(range.First + x, led);
            line[x] = qRgb(OutputLevels[static_cast<std::size_t>(FrameStore::Red(c))],
                           OutputLevels[static_cast<std::size_t>(FrameStore::Green(c))],
                           OutputLevels[static_cast<std::size_t>(FrameStore::Blue(c))]);
        }
    }
    return result;
}

ExportResult DrawnImage(const FrameStore& store, int first, int last, int cell) {
    const IndexRange range = Clip(store, first, last);
    if (range.Count == 0 || store.LedCount() == 0)
        return {{}, QStringLiteral("there are no frames to export")};
    cell = std::clamp(cell, 1, 100);
    // Each cell takes its size plus one grid line. With cell 10 and 3 frames the width is 3 * 12 +
    // 2 = 38, and the extra line closes the right edge.
    const qint64 pitch = cell + ExportGridLine;
    ExportResult result =
        Allocate(range.Count * pitch + ExportGridLine, store.LedCount() * pitch + ExportGridLine,
                 "use a smaller cell size or export fewer frames");
    if (!result.Error.isEmpty())
        return result;
    QImage& image = result.Image;
    // The grid colour is laid down everywhere first; the cells then cover everything but the
    // lines.
    image.fill(ExportGridColor);
    const int leds = store.LedCount();
    for (int row = 0; row < leds; ++row) {
        const int led = leds - 1 - row; // LED 0 is the bottom row
        const int top = ExportGridLine + row * static_cast<int>(pitch);
        for (int y = top; y < top + cell; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < range.Count; ++x) {
                // Cell x begins after the leading line, at 2 + x * pitch pixels.
                QRgb* px = line + ExportGridLine + x * pitch;
                std::fill(px, px + cell, ScreenRgbOfCell(store.At(range.First + x, led)));
            }
        }
    }
    return result;
}

QString SavePng(const QImage& image, const QString& path) {
    QByteArray png;
    // Encoding into memory first means a picture that cannot be encoded never touches the file on
    // disk.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QStringLiteral("cannot write %1: the picture could not be encoded").arg(path);
    const QString error = WriteFileSafely(path, png);
    if (!error.isEmpty())
        return QStringLiteral("cannot write %1: %2").arg(path, error);
    return {};
}
