// Reads arbitrary bytes as an FSEQ sequence onto a strip: the reader must refuse or read, never crash,
// allocate beyond its limits or hand back frames other than the re-timing asks for. What it reads is
// written as a sequence again and must read back to the same channels, all in memory.
//
// Input: byte 0 picks the LED count (0 stands for 256), byte 1 the start channel (0..255), byte 2 the
// colour order (of the six), the rest is the file.
#include "model/FrameStore.h"
#include "model/Levels.h"
#include "sequence/Fseq.h"
#include "sequence/FseqFrames.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_fseq: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    SequenceImportOptions options;
    options.Leds = data[0] == 0 ? 256 : data[0];
    options.StartChannel = data[1];
    options.Order = *ParseChannelOrder(ChannelOrderNames().at(data[2] % 6));
    options.Fps = 25;
    QByteArray file(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    QBuffer buffer(&file);
    Check(buffer.open(QIODevice::ReadOnly), "cannot open the input buffer");
    const SequenceImportResult r = ImportSequence(&buffer, QStringLiteral("input.fseq"), options);
    if (!r.Ok()) {
        Check(r.Error.startsWith(QStringLiteral("input.fseq: ")), "a refusal does not name the file");
        return 0;
    }
    const std::vector<std::uint32_t> frames =
        FramesByTime(r.Info.FrameCount, r.Info.StepMs, options.Fps, MaxSequenceImportFrames);
    Check(r.Frames.FrameCount() == int(frames.size()), "frame count differs from the re-timing");
    Check(r.Frames.LedCount() == options.Leds, "LED count differs");
    Check(r.Info.StepMs >= 1 && r.Info.FrameCount >= 1 && r.Info.ChannelCount >= 1,
          "header values out of range");

    // Written again (both ways) and read back: the levels' bytes.
    QByteArray expected;
    for (int f = 0; f < r.Frames.FrameCount(); ++f)
        for (int led = 0; led < options.Leds; ++led) {
            const FrameStore::Cell cell = r.Frames.At(f, led);
            Check(!FrameStore::IsEmpty(cell), "an imported cell is empty");
            expected += char(OutputLevels[std::size_t(FrameStore::Red(cell))]);
            expected += char(OutputLevels[std::size_t(FrameStore::Green(cell))]);
            expected += char(OutputLevels[std::size_t(FrameStore::Blue(cell))]);
        }
    for (FseqCompression c : {FseqCompression::None, FseqCompression::Zstd}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        Check(WriteFseq(out, reinterpret_cast<const std::uint8_t*>(expected.constData()),
                        std::uint32_t(3 * options.Leds), std::uint32_t(r.Frames.FrameCount()), 40, c)
                  .isEmpty(),
              "writing failed");
        QBuffer in;
        in.setData(out.data());
        in.open(QIODevice::ReadOnly);
        FseqReader back;
        Check(back.Open(&in, QStringLiteral("back.fseq")), "a written sequence is refused");
        std::vector<std::uint32_t> all(std::size_t(r.Frames.FrameCount()));
        for (std::size_t k = 0; k < all.size(); ++k)
            all[k] = std::uint32_t(k);
        QByteArray channels;
        Check(back.ReadChannels(0, 3 * options.Leds, all, channels), "a written sequence does not read back");
        Check(channels == expected, "channels changed in the round trip");
    }
    return 0;
}
