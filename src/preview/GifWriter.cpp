/*
 * Turns a sequence of frames into an animated GIF held in memory. GifEncoder opens a giflib writer
 * whose output callback appends to a QByteArray in its state. At construction it writes the screen
 * header and an endless-loop block. Each Add reduces one frame to at most 256 colours with
 * Palette, maps every pixel to a palette index, then writes a delay block, the frame's own colour
 * map and its rows. Finish closes the writer and hands back the bytes, and after it both Add and
 * Finish throw; CentisecondDelays makes the per-frame delays Add expects.
 */
#include "preview/GifWriter.h"

#include "model/Errors.h"

#include <gif_lib.h>

#include <QHash>

#include <algorithm>
#include <cmath>

// Keeps a running end time and gives each frame the gap between its rounded end and the one
// before, so rounding errors never pile up: three frames of 33.3 ms end at 3.33, 6.66 and 9.99 cs,
// rounded to 3, 7 and 10, giving delays 3, 4 and 3. Negative durations count as zero.
std::vector<int> CentisecondDelays(const std::vector<double>& frameMs) {
    std::vector<int> delays;
    delays.reserve(frameMs.size());
    double end = 0;
    long long shown = 0; // centiseconds handed out so far
    for (const double ms : frameMs) {
        end += std::max(ms, 0.0);
        const long long due = std::llround(end / 10);
        delays.push_back(int(due - shown));
        shown = due;
    }
    return delays;
}

namespace {

// Output callback for EGifOpen: UserData is the QByteArray passed there, and returning the full
// length reports every byte as written.
int WriteToArray(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

struct ColorCount {
    QRgb Color;
    int Count;
};

int Channel(QRgb c, int channel) {
    return channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c);
}

// At most 256 colours for a frame: all of them when there are no more, otherwise a median cut (the box
// of colours with the widest channel range is split at its pixel-weighted median until there are 256,
// each box giving its weighted mean).
std::vector<QRgb> Palette(std::vector<ColorCount>& histogram) {
    std::vector<QRgb> palette;
    if (histogram.size() <= 256) {
        for (const ColorCount& c : histogram)
            palette.push_back(c.Color);
        return palette;
    }
    // A box is a contiguous slice of the histogram; Range is the widest spread of any one channel
    // in it and Channel is that channel.
    struct ColorBox {
        std::size_t Begin, End;
        int Channel;
        int Range;
    };
    auto measure = [&histogram](std::size_t begin, std::size_t end) {
        // Range starts at -1 so that a box whose colours are all equal still gets channel 0 with
        // range 0.
        ColorBox box{begin, end, 0, -1};
        for (int ch = 0; ch < 3; ++ch) {
            int lo = 255, hi = 0;
            for (std::size_t i = begin; i < end; ++i) {
                lo = std::min(lo, Channel(histogram[i].Color, ch));
                hi = std::max(hi, Channel(histogram[i].Color, ch));
            }
            if (hi - lo > box.Range) {
                box.Range = hi - lo;
                box.Channel = ch;
            }
        }
        return box;
    };
    std::vector<ColorBox> boxes{measure(0, histogram.size())};
    while (boxes.size() < 256) {
        const auto widest =
            std::max_element(boxes.begin(), boxes.end(),
                             [](const ColorBox& a, const ColorBox& b) { return a.Range < b.Range; });
        // Stops once the widest box has no spread, since the histogram's colours are distinct and
        // every box then holds one colour, so fewer than 256 boxes may remain.
        if (widest->Range <= 0 || widest->End - widest->Begin < 2)
            break;
        const ColorBox box = *widest;
        // Sorting only this box's slice leaves the other boxes intact, as each covers its own
        // contiguous range.
        std::sort(histogram.begin() + std::ptrdiff_t(box.Begin), histogram.begin() + std::ptrdiff_t(box.End),
                  [&box](const ColorCount& a, const ColorCount& b) {
                      return Channel(a.Color, box.Channel) < Channel(b.Color, box.Channel);
                  });
        long long total = 0;
        for (std::size_t i = box.Begin; i < box.End; ++i)
            total += histogram[i].Count;
        long long running = 0;
        // The cut falls at the first index where the pixels before it reach half the box's total,
        // never past End - 1, so both halves keep a colour: counts 5, 1, 1, 1 (total 8) cut after
        // the first, as 5 x 2 >= 8.
        std::size_t cut = box.Begin + 1;
        for (std::size_t i = box.Begin; i < box.End - 1; ++i) {
            running += histogram[i].Count;
            cut = i + 1;
            if (running * 2 >= total)
                break;
        }
        *widest = measure(box.Begin, cut);
        boxes.push_back(measure(cut, box.End));
    }
    // Each box becomes its pixel-weighted mean colour; n is never zero because every box holds at
    // least one colour counted at least once.
    for (const ColorBox& box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (std::size_t i = box.Begin; i < box.End; ++i) {
            const double weight = histogram[i].Count;
            r += qRed(histogram[i].Color) * weight;
            g += qGreen(histogram[i].Color) * weight;
            b += qBlue(histogram[i].Color) * weight;
            n += weight;
        }
        palette.push_back(qRgb(int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n))));
    }
    return palette;
}

// Turns a giflib error code into a KelvornError naming the step that failed.
[[noreturn]] void Fail(const char* step, int code) {
    throw KelvornError(QStringLiteral("GIF %1 failed: %2")
                           .arg(QLatin1String(step), QString::fromLatin1(GifErrorString(code))));
}

} // namespace

// Holds the giflib handle and the buffer its callback appends to; Bytes must live as long as Gif,
// which closes into it.
struct GifEncoder::EncoderState {
    QByteArray Bytes;
    GifFileType* Gif = nullptr;
};

GifEncoder::GifEncoder(QSize size) : m_state(std::make_unique<EncoderState>()), m_size(size) {
    // GIF stores width and height in 16 bits, so both must lie in 1..65535.
    if (size.width() < 1 || size.height() < 1 || size.width() > 65535 || size.height() > 65535)
        throw KelvornError(
            QStringLiteral("a GIF of %1 x %2 pixels cannot be written").arg(size.width()).arg(size.height()));
    int error = 0;
    m_state->Gif = EGifOpen(&m_state->Bytes, WriteToArray, &error);
    if (!m_state->Gif)
        Fail("start", error);
    GifFileType* gif = m_state->Gif;
    // Selects GIF89a, which the loop and delay extensions need.
    EGifSetGifVersion(gif, true);
    // Colour resolution 8 and no global colour map: each frame carries its own map, written in
    // Add.
    if (EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, nullptr) == GIF_ERROR)
        Fail("header", gif->Error);
    // Loops endlessly, as a preview of the strip does.
    static const unsigned char Netscape[] = "NETSCAPE2.0";
    // The loop sub-block: 1, then a little-endian loop count of 0, which means endless. Only 11
    // bytes of the name are written, leaving out its terminating zero.
    static const unsigned char Loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, Netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 3, Loop) == GIF_ERROR || EGifPutExtensionTrailer(gif) == GIF_ERROR)
        Fail("loop block", gif->Error);
}

GifEncoder::~GifEncoder() {
    // Closes the writer only when Finish has not; errors are ignored here, and the bytes go with
    // the state.
    if (m_state->Gif) {
        int error = 0;
        EGifCloseFile(m_state->Gif, &error);
    }
}

void GifEncoder::Add(const QImage& frame, int delayCs) {
    GifFileType* gif = m_state->Gif;
    if (!gif)
        throw KelvornError(QStringLiteral("the GIF is finished already"));
    // A frame of another size is stretched to the GIF's size without keeping its aspect ratio.
    // RGB32 makes each scan line an array of QRgb, and masking with 0xFFFFFF below drops the alpha
    // byte so it never splits a colour.
    QImage image = frame.size() == m_size ? frame : frame.scaled(m_size);
    image = image.convertToFormat(QImage::Format_RGB32);
    const int w = m_size.width(), h = m_size.height();

    // The frame's colours with their pixel counts.
    QHash<QRgb, int> counts;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            ++counts[line[x] & 0xFFFFFF];
    }
    std::vector<ColorCount> histogram;
    histogram.reserve(std::size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        histogram.push_back({it.key(), it.value()});
    const std::vector<QRgb> palette = Palette(histogram);
    const int used = int(palette.size());
    // GIF colour maps hold a power of two entries, at least 2: 5 colours give a map of 8, with the
    // three unused entries black.
    int mapSize = 2;
    while (mapSize < used)
        mapSize *= 2;
    std::vector<GifColorType> colors(std::size_t(mapSize), GifColorType{0, 0, 0});
    for (int i = 0; i < used; ++i) {
        const QRgb c = palette[std::size_t(i)];
        colors[std::size_t(i)] = {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }
    // Every colour of the frame is drawn as its nearest palette colour (itself when it is in it).
    QHash<QRgb, int> index;
    // Palette reordered the histogram but kept every colour, so each pixel colour gets an index.
    // Squared RGB distance picks the nearest entry, the lowest index wins ties, and the search
    // stops at an exact match.
    for (const ColorCount& entry : histogram) {
        const QRgb c = entry.Color;
        int best = 0;
        long bestDistance = -1;
        for (int p = 0; p < used && bestDistance != 0; ++p) {
            const QRgb q = palette[std::size_t(p)];
            const long dr = qRed(c) - qRed(q), dg = qGreen(c) - qGreen(q), db = qBlue(c) - qBlue(q);
            const long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = p;
            }
        }
        index.insert(c, best);
    }

    GraphicsControlBlock control{};
    // No disposal, and every image covers the whole screen, so each frame simply replaces the
    // last; the delay is clamped to GIF's 16-bit field.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = std::clamp(delayCs, 0, 65535);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR)
        Fail("frame delay", gif->Error);

    ColorMapObject* map = GifMakeMapObject(mapSize, colors.data());
    if (!map)
        throw KelvornError(QStringLiteral("GIF palette failed: not enough memory"));
    // Not interlaced, placed at 0,0 and as large as the screen; the map is freed right after,
    // whether or not this succeeded.
    const int described = EGifPutImageDesc(gif, 0, 0, w, h, false, map);
    GifFreeMapObject(map);
    if (described == GIF_ERROR)
        Fail("frame", gif->Error);
    std::vector<GifPixelType> pixels(static_cast<std::size_t>(w));
    // Rows go top to bottom through one reused row of indices.
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            pixels[std::size_t(x)] = GifPixelType(index.value(line[x] & 0xFFFFFF));
        if (EGifPutLine(gif, pixels.data(), w) == GIF_ERROR)
            Fail("frame", gif->Error);
    }
    ++m_frames;
}

QByteArray GifEncoder::Finish() {
    GifFileType* gif = m_state->Gif;
    if (!gif)
        throw KelvornError(QStringLiteral("the GIF is finished already"));
    // Cleared before closing, so that the destructor never closes the handle again and later calls
    // throw, even when closing fails.
    m_state->Gif = nullptr;
    int error = 0;
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        Fail("end", error);
    return std::move(m_state->Bytes);
}
