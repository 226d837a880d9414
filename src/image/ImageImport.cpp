/*
 * Turns a picture or an animation into LED frames. ImportImageFile reads the bytes, and
 * ImportImage checks the options and size limits, scans GIF blocks and decodes with QImageReader.
 * A still picture goes to ImportStill or ImportStillOnLayout, and each picture of an animation
 * goes to SamplePicture. Samples are float RGB triples per LED, built with Resampler taps or with
 * the area each layout cell covers. QuantizeFrames turns them into FrameStore cells at the end.
 * Every failure goes through Fail, which leaves an empty store and a message naming the input.
 */
#include "image/ImageImport.h"

#include "layout/LayoutCells.h"
#include "model/SafeFile.h"
#include "model/TimeText.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One source sample and its share of a destination sample.
struct Tap {
    int Index;
    float Weight;
};

// Taps resampling `src` samples to `dst`: the average of the covered area when shrinking, the nearest
// sample when enlarging (and the same sample when the sizes match).
class Resampler {
public:
    // m_start holds dst + 1 offsets into m_taps: the taps of destination d run from m_start[d] up
    // to m_start[d + 1], so begin and end need no separate count.
    Resampler(int src, int dst) : m_start(static_cast<std::size_t>(dst) + 1, 0) {
        if (dst >= src) {
            for (int d = 0; d < dst; ++d) {
                // Enlarging picks the sample under the centre of d, floor((d + 0.5) * src / dst)
                // in integers. For example, 3 samples to 6 give 0, 0, 1, 1, 2, 2, each with weight
                // 1.
                const int s =
                    static_cast<int>((static_cast<qint64>(d) * 2 + 1) * src / (static_cast<qint64>(dst) * 2));
                m_taps.push_back({std::min(s, src - 1), 1.0f});
                m_start[static_cast<std::size_t>(d) + 1] = m_taps.size();
            }
            return;
        }
        // Shrinking spreads each destination over scale source samples and weights each sample by
        // the part it covers. For example, 5 to 2 gives scale 2.5, so d = 0 takes samples 0, 1, 2
        // at 0.4, 0.4, 0.2 and d = 1 takes samples 2, 3, 4 at 0.2, 0.4, 0.4.
        const double scale = static_cast<double>(src) / dst;
        for (int d = 0; d < dst; ++d) {
            const double lo = d * scale;
            const double hi = (d + 1) * scale;
            for (int s = static_cast<int>(lo); s < src && s < hi; ++s) {
                const double overlap = std::min(hi, s + 1.0) - std::max(lo, static_cast<double>(s));
                // Slivers left by floating-point rounding at the ends of a range are dropped.
                if (overlap > 1e-9)
                    m_taps.push_back({s, static_cast<float>(overlap / scale)});
            }
            m_start[static_cast<std::size_t>(d) + 1] = m_taps.size();
        }
    }
    const Tap* begin(int d) const { return m_taps.data() + m_start[static_cast<std::size_t>(d)]; }
    const Tap* end(int d) const { return m_taps.data() + m_start[static_cast<std::size_t>(d) + 1]; }

private:
    std::vector<Tap> m_taps;
    std::vector<std::size_t> m_start;
};

// Uses English digit grouping whatever the system locale, so 1234567 becomes 1,234,567.
QString Number(qint64 n) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

QString ReaderProblem(const QImageReader& reader) {
    const QString text = reader.errorString();
    // An empty or generic reader message adds nothing, so only a specific message is put in
    // brackets.
    if (text.isEmpty() || text == QLatin1String("Unknown error"))
        return QStringLiteral("the picture data is damaged or cut short");
    return QStringLiteral("the picture data is damaged or cut short (%1)").arg(text);
}

// Walks the blocks of a GIF file without decoding them: the number of pictures, or why the file
// cannot be right (it ends inside a block, or holds a block GIF does not have). A file that ends after
// a complete picture without the end marker is accepted, as browsers do.
struct GifScan {
    int Pictures = 0;
    QString Problem;
};

GifScan ScanGif(const QByteArray& bytes) {
    GifScan scan;
    const auto size = static_cast<qint64>(bytes.size());
    const auto at = [&bytes](qint64 i) {
        return static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(i)]);
    };
    const QString cut = QStringLiteral("the file is cut short");
    // A GIF header is the 6-byte signature plus the 7-byte logical screen descriptor; anything
    // shorter cannot hold one.
    if (size < 13) {
        scan.Problem = cut;
        return scan;
    }
    qint64 pos = 13;
    // Byte 10 holds the screen's flags. With the top bit set, a global colour table of 3 * 2^(n +
    // 1) bytes follows, n being the low three bits; n = 7 gives 768 bytes.
    if (at(10) & 0x80)
        pos += qint64(3) << ((at(10) & 7) + 1);
    // Skips data sub-blocks; false when the file ends inside them.
    const auto skipBlocks = [&]() {
        for (;;) {
            if (pos >= size)
                return false;
            // Each sub-block is a length byte followed by that many bytes, and a zero length ends
            // the run. A jump past the end is caught on the next turn of the loop.
            const int n = at(pos++);
            if (n == 0)
                return true;
            pos += n;
        }
    };
    for (;;) {
        if (pos >= size)
            return scan; // no end marker after complete blocks
        const std::uint8_t kind = at(pos++);
        // As GIF defines them, 0x3B ends the file, 0x21 opens an extension and 0x2C opens an image
        // descriptor.
        if (kind == 0x3B)
            return scan;
        if (kind == 0x21) {
            ++pos; // label
            if (!skipBlocks()) {
                scan.Problem = cut;
                return scan;
            }
        } else if (kind == 0x2C) {
            // The descriptor holds 8 bytes of position and size, then its flags byte, then the
            // minimum code size. All of them must be present before any is read.
            if (pos + 10 > size) {
                scan.Problem = cut;
                return scan;
            }
            const std::uint8_t flags = at(pos + 8);
            pos += 9;
            // A local colour table is sized like the global one.
            if (flags & 0x80)
                pos += qint64(3) << ((flags & 7) + 1);
            ++pos; // minimum code size
            if (!skipBlocks()) {
                scan.Problem = QStringLiteral("the file is cut short in picture %1").arg(scan.Pictures + 1);
                return scan;
            }
            ++scan.Pictures;
        } else {
            // Any other byte cannot start a GIF block. The message counts the pictures read before
            // it.
            scan.Problem =
                QStringLiteral("the file is damaged (an unknown block after picture %1)").arg(scan.Pictures);
            return scan;
        }
    }
}

// The picture laid over black, as 8-bit premultiplied ARGB (colour channels are then the values over
// black).
QImage OverBlack(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The sums stay averages only when the weights for one output add up to 1, as the Resampler taps
// and the Average share do.
void AddPixel(float* acc, QRgb px, float w) {
    acc[0] += w * static_cast<float>(qRed(px));
    acc[1] += w * static_cast<float>(qGreen(px));
    acc[2] += w * static_cast<float>(qBlue(px));
}

// Samples `srcCount` values (3 floats each) down or up to `leds` values into `out`.
void ResampleLine(const std::vector<float>& src, const Resampler& taps, int leds, float* out) {
    // Each output is the weighted sum of its taps. The weights add up to 1, so the result stays in
    // the 0..255 range of the inputs.
    for (int l = 0; l < leds; ++l) {
        float* o = out + static_cast<std::size_t>(l) * 3;
        o[0] = o[1] = o[2] = 0.0f;
        for (const Tap* t = taps.begin(l); t != taps.end(l); ++t) {
            const float* s = src.data() + static_cast<std::size_t>(t->Index) * 3;
            o[0] += t->Weight * s[0];
            o[1] += t->Weight * s[1];
            o[2] += t->Weight * s[2];
        }
    }
}

// Each LED of `options.Layout` as the average of the picture's area under its cell, the picture laid onto
// the layout's box as `options.Fit` says; area outside the picture counts as black.
void SampleOntoLayout(const QImage& picture, const ImportOptions& options, float* out) {
    // Cell centres are in cell units, each cell one unit wide, so centre - 0.5 is the cell's left
    // or top edge.
    const LayoutCells cells = CellsOf(options.Layout, options.Leds);
    const double w = picture.width();
    const double h = picture.height();
    // Pixels per cell along x and y, and where the box's left and top edges fall in the picture.
    double perX = w / cells.Width, perY = h / cells.Height;
    // Stretch scales each axis on its own. Fit takes the larger pixels-per-cell, so the whole
    // picture lies inside the box; otherwise the smaller is taken, so the box lies inside the
    // picture and the picture's excess is cut. For example, a 200 x 100 picture on a 10 x 10 grid
    // gives 20 or 10 pixels per cell: Fit puts the box's top at -50, the other choice puts its
    // left at 50.
    if (options.Fit != LayoutFit::Stretch) {
        perX = perY = options.Fit == LayoutFit::Fit ? std::max(perX, perY) : std::min(perX, perY);
    }
    const double left = (w - cells.Width * perX) / 2;
    const double top = (h - cells.Height * perY) / 2;
    // Weights are divided by the full cell area, and pixels outside the picture are never visited,
    // which is how they count as black.
    const double area = perX * perY;
    for (int led = 0; led < options.Leds; ++led) {
        float* o = out + static_cast<std::size_t>(led) * 3;
        o[0] = o[1] = o[2] = 0.0f;
        const std::optional<QPointF>& centre = cells.Centres[static_cast<std::size_t>(led)];
        // An LED without a cell keeps the black set above.
        if (!centre)
            continue;
        const double x0 = left + (centre->x() - 0.5) * perX, x1 = x0 + perX;
        const double y0 = top + (centre->y() - 0.5) * perY, y1 = y0 + perY;
        // The pixel span that touches the cell, clipped to the picture. Pixels at the edges get
        // only their covered share below.
        const int firstX = std::max(0, static_cast<int>(std::floor(x0)));
        const int lastX = std::min(picture.width(), static_cast<int>(std::ceil(x1)));
        const int firstY = std::max(0, static_cast<int>(std::floor(y0)));
        const int lastY = std::min(picture.height(), static_cast<int>(std::ceil(y1)));
        for (int y = firstY; y < lastY; ++y) {
            // coverY is the part of pixel row y inside the cell, between 0 and 1.
            const double coverY = std::min(y1, y + 1.0) - std::max(y0, double(y));
            if (coverY <= 0)
                continue;
            const auto* px = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = firstX; x < lastX; ++x) {
                const double coverX = std::min(x1, x + 1.0) - std::max(x0, double(x));
                if (coverX > 0)
                    AddPixel(o, px[x], static_cast<float>(coverX * coverY / area));
            }
        }
    }
}

// The LEDs of one picture of an animation, sampled as `options` says.
void SamplePicture(const QImage& picture, const ImportOptions& options, float* out) {
    const int w = picture.width();
    const int h = picture.height();
    std::vector<float> line;
    switch (options.Sample) {
    case SampleKind::Row: {
        // Row: one scan line, with SampleAt clamped into the picture, resampled to the LED count.
        line.assign(static_cast<std::size_t>(w) * 3, 0.0f);
        const auto* px =
            reinterpret_cast<const QRgb*>(picture.constScanLine(std::clamp(options.SampleAt, 0, h - 1)));
        for (int x = 0; x < w; ++x)
            AddPixel(line.data() + static_cast<std::size_t>(x) * 3, px[x], 1.0f);
        ResampleLine(line, Resampler(w, options.Leds), options.Leds, out);
        return;
    }
    case SampleKind::Column: {
        line.assign(static_cast<std::size_t>(h) * 3, 0.0f);
        // Column: the pixels of one column, reversed so the bottom pixel becomes sample 0.
        const int x = std::clamp(options.SampleAt, 0, w - 1);
        for (int y = 0; y < h; ++y) // LED 0 at the bottom
            AddPixel(line.data() + static_cast<std::size_t>(h - 1 - y) * 3,
                     reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x], 1.0f);
        ResampleLine(line, Resampler(h, options.Leds), options.Leds, out);
        return;
    }
    case SampleKind::Average: {
        line.assign(static_cast<std::size_t>(w) * 3, 0.0f);
        // Average: each column's mean over all rows, each pixel weighted 1/h, then resampled to
        // the LEDs.
        const float share = 1.0f / static_cast<float>(h);
        for (int y = 0; y < h; ++y) {
            const auto* px = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < w; ++x)
                AddPixel(line.data() + static_cast<std::size_t>(x) * 3, px[x], share);
        }
        ResampleLine(line, Resampler(w, options.Leds), options.Leds, out);
        return;
    }
    case SampleKind::Layout:
        SampleOntoLayout(picture, options, out);
        return;
    }
}

QString CheckOptions(const ImportOptions& o) {
    if (o.Leds < 1 || o.Leds > 256)
        return QStringLiteral("the LED count must be 1..256");
    if (o.Fps < 1 || o.Fps > 50)
        return QStringLiteral("the frame rate must be 1..50");
    // A frame count of 0 passes; it means the count is taken from the picture or from its playing
    // time.
    if (o.Frames < 0 || o.Frames > MaxImportFrames)
        return QStringLiteral("the frame count must be 1..%1").arg(Number(MaxImportFrames));
    return {};
}

ImportResult Fail(ImportResult&& r, const QString& name, const QString& text) {
    // Frames becomes a store of 0 LEDs and 1 frame. Fields already set, such as ImageSize, stay as
    // they are.
    r.Error = QStringLiteral("cannot import %1: %2").arg(name, text);
    r.Frames = FrameStore(0, 1);
    return std::move(r);
}

ImportResult Cancel(ImportResult&& r, const QString& name) {
    // Cancelled tells a stop asked for by the caller apart from a failure; both carry an error
    // text.
    r.Cancelled = true;
    return Fail(std::move(r), name, QStringLiteral("stopped before the end"));
}

// Asks the caller's progress callback whether to go on; true without one.
bool GoOn(const ImportProgress& progress, int done, int total) {
    return !progress || progress(done, total);
}

// A still picture laid onto the layout: one frame, or options.Frames copies of it.
void ImportStillOnLayout(const QImage& picture, const ImportOptions& options, ImportResult& r) {
    const int leds = options.Leds;
    // A frame count of 0 gives one frame. The picture is sampled once and copied into the other
    // frames, so all frames are identical before quantizing.
    const int frames = std::max(options.Frames, 1);
    std::vector<float> rgb(static_cast<std::size_t>(frames) * static_cast<std::size_t>(leds) * 3);
    SampleOntoLayout(picture, options, rgb.data());
    for (int f = 1; f < frames; ++f)
        std::copy_n(rgb.data(), static_cast<std::size_t>(leds) * 3,
                    rgb.data() + static_cast<std::size_t>(f) * static_cast<std::size_t>(leds) * 3);
    r.Frames = FrameStore(leds, frames);
    // QuantizeFrames fills the store's cells from the float RGB, dithering as options.Dither says.
    QuantizeFrames(rgb.data(), frames, leds, options.Dither, r.Frames);
}

// Frames of a still picture.
void ImportStill(const QImage& picture, const ImportOptions& options, ImportResult& r, const QString& name,
                 const ImportProgress& progress) {
    // With Columns, each pixel column is a frame whose pixels, read bottom-up, are its LEDs. With
    // Rows, each pixel row is a frame read left to right.
    const bool columns = options.Axis == ImportAxis::Columns;
    const int w = picture.width();
    const int h = picture.height();
    const int srcFrames = columns ? w : h;
    const int srcLeds = columns ? h : w;
    // By default there is one frame per source line. A set count resamples along the frame axis
    // too: 400 columns into 100 frames averages four columns per frame, while 50 columns into 100
    // frames shows each column twice.
    const int frames = options.Frames > 0 ? options.Frames : srcFrames;
    if (frames > MaxImportFrames) {
        r = Fail(
            std::move(r), name,
            QStringLiteral("read %1 it gives %2 frames, more than the limit of %3; set a frame count or "
                           "read it %4")
                .arg(columns ? QStringLiteral("a column per frame,") : QStringLiteral("a row per frame,"))
                .arg(Number(frames), Number(MaxImportFrames))
                .arg(columns ? QStringLiteral("a row per frame") : QStringLiteral("a column per frame")));
        return;
    }
    const int leds = options.Leds;
    const Resampler frameTaps(srcFrames, frames);
    const Resampler ledTaps(srcLeds, leds);
    std::vector<float> rgb(static_cast<std::size_t>(frames) * static_cast<std::size_t>(leds) * 3);
    std::vector<float> acc(static_cast<std::size_t>(srcLeds) * 3);
    for (int f = 0; f < frames; ++f) {
        // The caller is asked every 64 frames, starting with frame 0.
        if (f % 64 == 0 && !GoOn(progress, f, frames)) {
            r = Cancel(std::move(r), name);
            return;
        }
        // acc is one blended source line of srcLeds samples, made from the lines the frame taps
        // pick; ledTaps then brings it to the LED count.
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (const Tap* t = frameTaps.begin(f); t != frameTaps.end(f); ++t) {
            if (columns) {
                for (int s = 0; s < srcLeds; ++s) // LED 0 at the bottom
                    AddPixel(acc.data() + static_cast<std::size_t>(s) * 3,
                             reinterpret_cast<const QRgb*>(picture.constScanLine(h - 1 - s))[t->Index],
                             t->Weight);
            } else {
                const auto* px = reinterpret_cast<const QRgb*>(picture.constScanLine(t->Index));
                for (int s = 0; s < srcLeds; ++s)
                    AddPixel(acc.data() + static_cast<std::size_t>(s) * 3, px[s], t->Weight);
            }
        }
        ResampleLine(acc, ledTaps, leds, rgb.data() + static_cast<std::size_t>(f) * leds * 3);
    }
    r.Frames = FrameStore(leds, frames);
    QuantizeFrames(rgb.data(), frames, leds, options.Dither, r.Frames);
}

} // namespace

// Checks, in order, the options, the header size, the GIF structure and picture count, and the
// first decoded picture. A single picture takes the still path; more pictures are sampled one by
// one and timed onto frames at options.Fps.
ImportResult ImportImage(const QByteArray& bytes, const QString& name, const ImportOptions& options,
                         const ImportProgress& progress) {
    ImportResult r;
    if (const QString problem = CheckOptions(options); !problem.isEmpty())
        return Fail(std::move(r), name, problem);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Orientation stored in the file is applied, so the picture is read as it is meant to be
    // shown.
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return Fail(std::move(r), name,
                    QStringLiteral("it is not a picture in a format Kelvorn reads (%1)")
                        .arg(QString::fromLatin1(QImageReader::supportedImageFormats().join(", "))));
    const QSize size = reader.size();
    // The size comes from the header, before any decoding. An unknown size (negative sides) counts
    // as 0 and passes, which is why the decoded picture is checked again below.
    const qint64 pixels = qint64(std::max(size.width(), 0)) * std::max(size.height(), 0);
    if (pixels > MaxImagePixels)
        return Fail(std::move(r), name,
                    QStringLiteral("the picture is %1 x %2 pixels, more than the limit of %3 pixels; make it "
                                   "smaller in an image program first")
                        .arg(Number(size.width()), Number(size.height()), Number(MaxImagePixels)));
    r.ImageSize = size;
    int pictures = 0; // counted for GIF; 0 while not known
    if (reader.format() == "gif") {
        // Counted and checked before anything is decoded; the decoder stops quietly at a cut.
        const GifScan scan = ScanGif(bytes);
        pictures = scan.Pictures;
        if (!scan.Problem.isEmpty())
            return Fail(std::move(r), name, scan.Problem);
        if (scan.Pictures > MaxImageFrames)
            return Fail(std::move(r), name,
                        QStringLiteral("the animation has %1 pictures, more than the limit of %2")
                            .arg(Number(scan.Pictures), Number(MaxImageFrames)));
    }
    // When the picture count is not known, the total passed is 0.
    if (!GoOn(progress, 0, pictures))
        return Cancel(std::move(r), name);

    QImage first = reader.read();
    if (first.isNull())
        return Fail(std::move(r), name, ReaderProblem(reader));
    if (qint64(first.width()) * first.height() > MaxImagePixels)
        return Fail(std::move(r), name,
                    QStringLiteral("the picture is %1 x %2 pixels, more than the limit of %3 pixels")
                        .arg(Number(first.width()), Number(first.height()), Number(MaxImagePixels)));
    r.ImageSize = first.size();
    r.ImageFrames = 1;
    // The delay the reader reports after a picture is used as how long that picture is shown.
    int firstDelay = reader.nextImageDelay();
    // A format without animation, or a file holding only one picture, is imported as a still
    // picture.
    if (!reader.supportsAnimation() || !reader.canRead()) {
        if (options.Sample == SampleKind::Layout)
            ImportStillOnLayout(OverBlack(first), options, r);
        else
            ImportStill(OverBlack(first), options, r, name, progress);
        return r;
    }

    // An animation: every picture as the reader composes it (disposal applied), sampled to the LEDs.
    r.Animated = true;
    const int leds = options.Leds;
    // A sampled row or column must lie inside the first picture; later pictures are brought to its
    // size.
    if (options.Sample == SampleKind::Row && (options.SampleAt < 0 || options.SampleAt >= first.height()))
        return Fail(std::move(r), name,
                    QStringLiteral("row %1 is outside the picture (rows 0..%2)")
                        .arg(options.SampleAt)
                        .arg(first.height() - 1));
    if (options.Sample == SampleKind::Column && (options.SampleAt < 0 || options.SampleAt >= first.width()))
        return Fail(std::move(r), name,
                    QStringLiteral("column %1 is outside the picture (columns 0..%2)")
                        .arg(options.SampleAt)
                        .arg(first.width() - 1));
    std::vector<float> samples;
    std::vector<qint64> starts; // start of each picture in milliseconds
    qint64 decoded = 0;
    qint64 time = 0;
    QImage picture = std::move(first);
    int delay = firstDelay;
    for (;;) {
        // Pixels of all decoded pictures are added up and capped, so a long or large animation
        // fails as soon as it passes the limit.
        decoded += qint64(picture.width()) * picture.height();
        if (decoded > MaxAnimationPixels)
            return Fail(
                std::move(r), name,
                QStringLiteral("its pictures hold more than %1 pixels together; shorten or shrink the "
                               "animation first")
                    .arg(Number(MaxAnimationPixels)));
        // Each picture appends leds * 3 floats, so picture i's samples start at i * leds * 3.
        samples.resize(samples.size() + static_cast<std::size_t>(leds) * 3);
        SamplePicture(OverBlack(picture), options,
                      samples.data() + samples.size() - static_cast<std::size_t>(leds) * 3);
        starts.push_back(time);
        // Delays up to ShortDelayMs count as ShortDelayReplacementMs. The running time becomes the
        // next picture's start.
        time += delay <= ShortDelayMs ? ShortDelayReplacementMs : delay;
        if (!reader.canRead())
            break;
        // When the count is not known, the total stays one ahead of the pictures read, e.g. 5 done
        // of 6.
        if (!GoOn(progress, r.ImageFrames, std::max(pictures, r.ImageFrames + 1)))
            return Cancel(std::move(r), name);
        if (r.ImageFrames >= MaxImageFrames)
            return Fail(
                std::move(r), name,
                QStringLiteral("the animation has more than %1 pictures").arg(Number(MaxImageFrames)));
        picture = reader.read();
        if (picture.isNull())
            return Fail(std::move(r), name,
                        QStringLiteral("picture %1: %2").arg(r.ImageFrames + 1).arg(ReaderProblem(reader)));
        // A later picture of another size is cut or extended to the first picture's size, so every
        // picture is sampled the same way.
        if (picture.size() != r.ImageSize)
            picture = picture.copy(QRect(QPoint(0, 0), r.ImageSize));
        ++r.ImageFrames;
        delay = reader.nextImageDelay();
    }
    r.DurationMs = time;

    // Output frame k shows the picture shown at k / fps seconds; a set frame count repeats or cuts.
    const qint64 fps = options.Fps;
    qint64 frames = options.Frames;
    if (frames == 0) {
        // Enough frames to cover the playing time, rounded up: 1234 ms at 10 fps gives (12340 +
        // 999) / 1000 = 13.
        frames = std::max<qint64>(1, (time * fps + 999) / 1000);
        if (frames > MaxImportFrames)
            return Fail(
                std::move(r), name,
                QStringLiteral("it plays %1, %2 frames at %3 frames per second, more than the limit of "
                               "%4; set a frame count or a lower frame rate")
                    .arg(DurationText(time), Number(frames))
                    .arg(fps)
                    .arg(Number(MaxImportFrames)));
    }
    std::vector<float> rgb(static_cast<std::size_t>(frames) * static_cast<std::size_t>(leds) * 3);
    std::size_t shown = 0;
    // Example: starts 0, 100 and 300 ms, time 500 and 10 fps. Frame 1 is at 1000, which reaches
    // 100 * 10, so it shows picture 1. Frame 3 at 3000 shows picture 2. Frame 5 wraps to 0 and
    // shows picture 0 again.
    for (qint64 k = 0; k < frames; ++k) {
        // Time of frame k within the pass, in milliseconds times fps (exact integer comparison).
        const qint64 at = (k * 1000) % (time * fps);
        // shown only moves forward while at grows. It restarts at 0 on the first frame and
        // whenever at wraps into a new pass.
        if (k == 0 || at < starts[shown] * fps)
            shown = 0;
        while (shown + 1 < starts.size() && starts[shown + 1] * fps <= at)
            ++shown;
        std::copy_n(samples.data() + shown * static_cast<std::size_t>(leds) * 3,
                    static_cast<std::size_t>(leds) * 3,
                    rgb.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(leds) * 3);
    }
    r.Frames = FrameStore(leds, static_cast<int>(frames));
    QuantizeFrames(rgb.data(), static_cast<int>(frames), leds, options.Dither, r.Frames);
    return r;
}

ImportResult ImportImageFile(const QString& path, const ImportOptions& options,
                             const ImportProgress& progress) {
    // ReadRegularFile returns at most MaxImageFileBytes and tells a missing file apart from other
    // read errors. These early failures return a default ImportResult carrying only the error.
    const ReadResult file = ReadRegularFile(path, MaxImageFileBytes);
    if (file.Missing) {
        ImportResult r;
        r.Error = QStringLiteral("cannot import %1: the file does not exist").arg(path);
        return r;
    }
    if (!file.Error.isEmpty()) {
        ImportResult r;
        r.Error = QStringLiteral("cannot import %1: %2").arg(path, file.Error);
        return r;
    }
    return ImportImage(file.Bytes, path, options, progress);
}

QString ImageFileFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

bool IsImageFileName(const QString& fileName) {
    // Only the lower-cased suffix is compared with the reader's format names; a name without a
    // suffix is never an image name.
    const QByteArray suffix = QFileInfo(fileName).suffix().toLower().toLatin1();
    return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix);
}
