/*
 * Turns FSEQ channel data into LED frames, and LED frames back into FSEQ files. On import,
 * ImportSequence opens a reader and hands it to Import. Import picks source frames by time with
 * FramesByTime, reads one triple per LED for each of them, reorders each triple to RGB and
 * quantises the result into a FrameStore. On export, SequenceStepMs picks a step, SequenceOf lays
 * the parts end to end on that step as bytes, and ExportSequence writes them with WriteFseq into
 * memory before the file goes to disk.
 */
#include "sequence/FseqFrames.h"

#include "model/Quantize.h"
#include "model/SafeFile.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>

std::optional<ColorChannels> ParseChannelOrder(const QString& text) {
    const QString t = text.toUpper();
    // The text must be exactly three characters and hold each of R, G and B, so only the six
    // permutations pass. The result holds each colour's index in the triple: "GRB" gives Red 1,
    // Green 0, Blue 2.
    if (t.size() != 3)
        return std::nullopt;
    const int r = int(t.indexOf(QLatin1Char('R')));
    const int g = int(t.indexOf(QLatin1Char('G')));
    const int b = int(t.indexOf(QLatin1Char('B')));
    if (r < 0 || g < 0 || b < 0)
        return std::nullopt;
    return ColorChannels{r, g, b};
}

QStringList ChannelOrderNames() {
    return {QStringLiteral("RGB"), QStringLiteral("RBG"), QStringLiteral("GRB"),
            QStringLiteral("GBR"), QStringLiteral("BRG"), QStringLiteral("BGR")};
}

std::vector<std::uint32_t> FramesByTime(std::uint32_t sourceFrames, int stepMs, int fps, int maxFrames,
                                        bool* cut) {
    // Output frame k starts at k / fps s = k * 1000 / fps ms and shows source frame
    // floor(k * 1000 / (fps * stepMs)); the output lasts as long as the source: ceil(frames * step * fps /
    // 1000).
    const std::uint64_t den = std::uint64_t(fps) * std::uint64_t(stepMs);
    // Adding 999 rounds up, so a partly covered last output frame still counts. Example: 100
    // source frames of 50 ms at 25 fps give den 1250 and all = (125000 + 999) / 1000 = 125 frames.
    // A zero fps or step makes den and all 0, so the division below is never reached.
    const std::uint64_t all = (std::uint64_t(sourceFrames) * den + 999) / 1000;
    const std::uint64_t n = std::min<std::uint64_t>(all, std::uint64_t(maxFrames));
    if (cut)
        *cut = all > n;
    std::vector<std::uint32_t> frames(n);
    for (std::uint64_t k = 0; k < n; ++k)
        frames[k] = std::uint32_t(std::min<std::uint64_t>(k * 1000 / den, sourceFrames - 1));
    return frames;
}

namespace {

SequenceImportResult Import(FseqReader& reader, bool opened, const SequenceImportOptions& o) {
    SequenceImportResult result;
    if (!opened) {
        result.Error = reader.Error();
        return result;
    }
    result.Info = reader.Info();
    const FseqInfo& info = reader.Info();
    result.SourceSeconds = double(info.FrameCount) * info.StepMs / 1000.0;
    const std::vector<std::uint32_t> frames =
        FramesByTime(info.FrameCount, info.StepMs, o.Fps, MaxSequenceImportFrames, &result.Cut);
    QByteArray channels;
    const int count = 3 * o.Leds;
    const bool ok =
        reader.ReadChannels(o.StartChannel, count, frames, channels, [&](qint64 done, qint64 total) {
            if (o.Progress)
                o.Progress(int(done * 90 / std::max<qint64>(total, 1)));
            return !(o.Cancel && o.Cancel->load());
        });
    if (!ok) {
        result.Error = reader.Error();
        result.Cancelled = result.Error.isEmpty();
        return result;
    }
    const int n = int(frames.size());
    std::vector<float> rgb(std::size_t(n) * std::size_t(count));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(channels.constData());
    for (std::size_t f = 0; f < std::size_t(n); ++f)
        for (int led = 0; led < o.Leds; ++led) {
            const std::uint8_t* in = bytes + f * std::size_t(count) + std::size_t(3 * led);
            float* px = rgb.data() + f * std::size_t(count) + std::size_t(3 * led);
            // With order "GRB" (Red 1), px[0] takes the triple's second byte.
            px[0] = in[o.Order.Red];
            px[1] = in[o.Order.Green];
            px[2] = in[o.Order.Blue];
        }
    result.Frames = FrameStore(o.Leds, n);
    QuantizeFrames(rgb.data(), n, o.Leds, DitherMode::None, result.Frames);
    if (o.Progress)
        o.Progress(100);
    return result;
}

} // namespace

SequenceImportResult ImportSequence(const QString& path, const SequenceImportOptions& options) {
    FseqReader reader;
    const bool opened = reader.Open(path);
    return Import(reader, opened, options);
}

SequenceImportResult ImportSequence(QIODevice* device, const QString& name,
                                    const SequenceImportOptions& options) {
    FseqReader reader;
    const bool opened = reader.Open(device, name);
    return Import(reader, opened, options);
}

int SequenceStepMs(int fps) {
    fps = std::clamp(fps, 1, 1000);
    // pieces is the number of parts, rounded up, that the 1000 / fps ms frame needs so that each
    // part is at most 255 ms. fps 25 gives 1 piece and a 40 ms step. fps 1 gives 1254 / 255 = 4
    // pieces and 250 ms. fps 3 gives 2 pieces and 1000 / 6 = 166 ms.
    const int pieces = (1000 + fps * 255 - 1) / (fps * 255);
    return std::max(1, 1000 / (fps * pieces));
}

SequenceChannels SequenceOf(const std::vector<SequencePart>& parts, int stepMs) {
    SequenceChannels s;
    int leds = 0;
    double totalMs = 0;
    for (const SequencePart& p : parts) {
        leds = std::max(leds, p.Frames->LedCount());
        totalMs += double(p.Frames->FrameCount()) * p.Passes * 1000.0 / p.Fps;
    }
    s.Channels = std::uint32_t(std::max(1, 3 * leds));
    // The epsilon keeps an exact multiple from gaining a frame through rounding noise: 4000 ms at
    // a 40 ms step gives 100 frames. With no parts the total is 0, which is below 1 and refused.
    const double frames = std::ceil(totalMs / stepMs - 1e-9);
    if (frames < 1 || frames > FseqLimits::MaxFrames || frames * s.Channels > double(qint64(1) << 30)) {
        s.Error =
            QStringLiteral("the sequence would be longer than %1 frames or 1 GiB").arg(FseqLimits::MaxFrames);
        return s;
    }
    s.Frames = std::uint32_t(frames);
    // The data starts zero-filled, so LEDs beyond a narrower part stay dark.
    s.Bytes = QByteArray(qsizetype(s.Frames) * s.Channels, '\0');
    std::size_t part = 0;
    double partStart = 0;
    for (std::uint32_t k = 0; k < s.Frames; ++k) {
        const double t = double(k) * stepMs;
        auto partEnd = [&] {
            const SequencePart& p = parts[part];
            return partStart + double(p.Frames->FrameCount()) * p.Passes * 1000.0 / p.Fps;
        };
        // Moves to the next part once the step's time reaches the current part's end. The last
        // part is never left.
        while (part + 1 < parts.size() && t >= partEnd() - 1e-6) {
            partStart = partEnd();
            ++part;
        }
        const SequencePart& p = parts[part];
        const FrameStore& store = *p.Frames;
        // Takes the frame due at the part-relative time, clamps it to the last frame of the last
        // pass and wraps it into one pass. Example: 10 frames, 2 passes, 25 fps. At 440 ms, due is
        // 11, giving frame 1. At 900 ms, due is 22, clamped to 19, giving frame 9.
        const auto due = static_cast<long long>(std::floor((t - partStart) * p.Fps / 1000.0 + 1e-6));
        const int frame = int(std::clamp<long long>(due, 0, qint64(store.FrameCount()) * p.Passes - 1) %
                              store.FrameCount());
        auto* out = reinterpret_cast<std::uint8_t*>(s.Bytes.data()) + std::size_t(k) * s.Channels;
        for (int led = 0; led < store.LedCount(); ++led) {
            const FrameStore::Cell cell = store.At(frame, led);
            out[3 * led] = LevelToByte(FrameStore::Red(cell), p.Brightness);
            out[3 * led + 1] = LevelToByte(FrameStore::Green(cell), p.Brightness);
            out[3 * led + 2] = LevelToByte(FrameStore::Blue(cell), p.Brightness);
        }
    }
    return s;
}

QString ExportSequence(const QString& path, const std::vector<SequencePart>& parts, int stepMs,
                       FseqCompression compression) {
    if (parts.empty())
        return QStringLiteral("%1: there is nothing to export").arg(path);
    const SequenceChannels s = SequenceOf(parts, stepMs);
    if (!s.Error.isEmpty())
        return QStringLiteral("%1: %2").arg(path, s.Error);
    // The whole file is built in memory first, so a failure in WriteFseq leaves nothing on disk.
    // No media file name is passed.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QString error = WriteFseq(buffer, reinterpret_cast<const std::uint8_t*>(s.Bytes.constData()),
                                    s.Channels, s.Frames, stepMs, compression);
    if (!error.isEmpty())
        return QStringLiteral("%1: %2").arg(path, error);
    return WriteFileSafely(path, buffer.data());
}
