/*
 * Turns frame data into per-LED RGB bytes and draws clips into a GIF or a single sheet image.
 * LedFrameOf converts one FrameStore frame at a brightness, and LedFrameOfTpm2 reads one framed
 * packet in a given colour order. ForEachFrame walks every frame of every clip, pass after pass,
 * in the order both exports use. PreviewGif and PreviewSheet check sizes first, then for each
 * frame report progress, build the LedFrame and draw it with one PreviewRenderer into a reused
 * image. That image is added to the GIF or painted onto the sheet.
 */
#include "preview/PreviewFrames.h"

#include "layout/LayoutCells.h"
#include "model/Errors.h"
#include "preview/GifWriter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void LedFrameOf(const FrameStore& store, int frame, int brightness, LedFrame& into) {
    const int leds = store.LedCount();
    // The buffer is reused across frames. Zero-filling it first, sized to the store's LED count,
    // makes a frame the store lacks come out as all-black LEDs.
    into.Rgb.assign(std::size_t(leds) * 3, 0);
    const FrameStore::Cell* cells = store.Frame(frame);
    if (!cells)
        return;
    for (int led = 0; led < leds; ++led) {
        const FrameStore::Cell c = cells[led];
        std::uint8_t* rgb = &into.Rgb[std::size_t(led) * 3];
        rgb[0] = LevelToByte(FrameStore::Red(c), brightness);
        rgb[1] = LevelToByte(FrameStore::Green(c), brightness);
        rgb[2] = LevelToByte(FrameStore::Blue(c), brightness);
    }
}

LedFrame LedFrameOf(const FrameStore& store, int frame, int brightness) {
    LedFrame result;
    LedFrameOf(store, frame, brightness, result);
    return result;
}

LedFrame LedFrameOfTpm2(const std::uint8_t* frame, int count, int colorOrder) {
    LedFrame result;
    // Needs at least 5 bytes starting with 0xC9 0xDA; anything else gives an empty frame.
    if (!frame || count < 5 || frame[0] != 0xC9 || frame[1] != 0xDA)
        return result;
    // The big-endian length field counts only as far as bytes follow the 4-byte header, and a tail
    // shorter than 3 bytes is dropped: length 9 with 12 bytes given becomes 8 bytes, so 2 LEDs.
    const int size = std::min(frame[2] * 256 + frame[3], count - 4);
    const int leds = size / 3;
    // The offsets pick each channel out of an LED's three bytes, so the result is always in red,
    // green, blue order.
    const ColorChannels at = ChannelOffsets(colorOrder);
    result.Rgb.resize(std::size_t(leds) * 3);
    for (int led = 0; led < leds; ++led) {
        const std::uint8_t* in = frame + 4 + led * 3;
        std::uint8_t* out = &result.Rgb[std::size_t(led) * 3];
        out[0] = in[at.Red];
        out[1] = in[at.Green];
        out[2] = in[at.Blue];
    }
    return result;
}

qint64 ClipsFrameCount(const std::vector<PreviewClip>& clips) {
    qint64 frames = 0;
    // Clips without a store count no frames, as ForEachFrame skips them too.
    for (const PreviewClip& clip : clips)
        if (clip.Store)
            frames += clip.FrameCount();
    return frames;
}

namespace {

// Calls `draw(frameOfStore, clip)` for every frame of the clips in order.
template <typename Draw> void ForEachFrame(const std::vector<PreviewClip>& clips, Draw draw) {
    for (const PreviewClip& clip : clips) {
        if (!clip.Store)
            continue;
        for (int pass = 0; pass < clip.Passes; ++pass)
            for (int f = clip.First; f <= clip.Last; ++f)
                draw(f, clip);
    }
}

// Tells `progress` about frame `done` of `total`; throws ExportCancelled when it says stop.
void Step(const ExportProgressFn& progress, qint64 done, qint64 total) {
    if (progress && !progress(done, total))
        throw ExportCancelled();
}

// Refuses an export with nothing to draw before any size is worked out.
void CheckSomething(qint64 frames, int leds) {
    if (frames <= 0)
        throw KelvornError(QStringLiteral("there is no frame to export"));
    if (leds < 1)
        throw KelvornError(QStringLiteral("there is no LED to show; set the LED count first"));
}

} // namespace

QByteArray PreviewGif(const std::vector<PreviewClip>& clips, int leds, const PreviewLook& look,
                      const ExportProgressFn& progress) {
    const qint64 frames = ClipsFrameCount(clips);
    CheckSomething(frames, leds);
    const QSize size = PreviewRenderer::ImageSize(look.Layout, leds, std::max(1, look.Pitch));
    // Products are taken in 64 bits: one frame may not exceed MaxSheetPixels, and all frames
    // together not MaxGifPixels.
    if (qint64(size.width()) * size.height() > MaxSheetPixels ||
        qint64(size.width()) * size.height() * frames > MaxGifPixels)
        throw KelvornError(
            QStringLiteral("a GIF of %1 frames of %2 x %3 pixels is larger than the limit of %4 "
                           "pixels; export fewer frames or use smaller LEDs")
                .arg(frames)
                .arg(size.width())
                .arg(size.height())
                .arg(MaxGifPixels));
    // A first walk gathers every duration, so the delays are rounded over the whole GIF; the
    // second walk reads them through k in the same order.
    std::vector<double> durations;
    durations.reserve(std::size_t(frames));
    ForEachFrame(clips, [&](int, const PreviewClip& clip) {
        // A frame lasts 1000 / fps ms with fps at least 1: 30 fps gives 33.3 ms, which
        // CentisecondDelays turns into 3, 4, 3, ... cs.
        durations.push_back(1000.0 / std::max(1, clip.FramesPerSec));
    });
    const std::vector<int> delays = CentisecondDelays(durations);

    PreviewRenderer renderer;
    renderer.SetLayout(look.Layout);
    renderer.SetLedColors(look.LedColors);
    GifEncoder gif(size);
    LedFrame ledFrame;
    QImage image;
    std::size_t k = 0;
    ForEachFrame(clips, [&](int f, const PreviewClip& clip) {
        // Progress is reported before each frame with the count done so far, and once more after
        // the last one before Finish, so a stop there still ends the export.
        Step(progress, qint64(k), frames);
        LedFrameOf(*clip.Store, f, clip.Brightness, ledFrame);
        renderer.Render(ledFrame, leds, size, image);
        gif.Add(image, delays[k++]);
    });
    Step(progress, frames, frames);
    return gif.Finish();
}

QImage PreviewSheet(const std::vector<PreviewClip>& clips, int leds, const PreviewLook& look, int columns,
                    const ExportProgressFn& progress) {
    const qint64 frames = ClipsFrameCount(clips);
    CheckSomething(frames, leds);
    const QSize size = PreviewRenderer::ImageSize(look.Layout, leds, std::max(1, look.Pitch));
    const LayoutCells places = CellsOf(look.Layout, leds);
    const bool oneRow = places.Height <= 1, oneColumn = places.Width <= 1;
    // Automatic columns: one for a layout that is a single row or column, otherwise about the
    // square root of the frame count (capped at 2^20). 10 frames give ceil(3.16) = 4 columns and 3
    // rows.
    if (columns <= 0)
        columns =
            oneRow || oneColumn ? 1 : int(std::ceil(std::sqrt(double(std::min<qint64>(frames, 1 << 20)))));
    // A vertical strip in one column would stack every frame under the last; instead each frame
    // becomes a column of its own, side by side.
    if (oneColumn && !oneRow && columns == 1)
        columns = int(std::min<qint64>(frames, 1 << 20)); // columns of LEDs side by side
    const qint64 rows = (frames + columns - 1) / columns;
    const qint64 width = qint64(columns) * size.width();
    const qint64 height = rows * size.height();
    // Each side stays within 1,000,000 pixels and the area within MaxSheetPixels; QImage yields a
    // null image when it cannot allocate.
    if (width > 1'000'000 || height > 1'000'000 || width * height > MaxSheetPixels)
        throw KelvornError(QStringLiteral("a sheet of %1 x %2 pixels is larger than the limit of %3 pixels; "
                                          "export fewer frames or use smaller LEDs")
                               .arg(width)
                               .arg(height)
                               .arg(MaxSheetPixels));
    QImage sheet(int(width), int(height), QImage::Format_RGB32);
    if (sheet.isNull())
        throw KelvornError(
            QStringLiteral("not enough memory for a sheet of %1 x %2 pixels").arg(width).arg(height));
    sheet.fill(PreviewRenderer::Background);
    PreviewRenderer renderer;
    renderer.SetLayout(look.Layout);
    renderer.SetLedColors(look.LedColors);
    LedFrame ledFrame;
    QImage image;
    QPainter painter(&sheet);
    qint64 k = 0;
    ForEachFrame(clips, [&](int f, const PreviewClip& clip) {
        Step(progress, k, frames);
        LedFrameOf(*clip.Store, f, clip.Brightness, ledFrame);
        renderer.Render(ledFrame, leds, size, image);
        // Frame k goes to column k % columns of row k / columns.
        painter.drawImage(int(k % columns) * size.width(), int(k / columns) * size.height(), image);
        ++k;
    });
    Step(progress, frames, frames);
    return sheet;
}
