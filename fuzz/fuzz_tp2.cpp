// Reads arbitrary bytes as a .TP2 file into frame stores of varied LED counts under both colour orders,
// checks what was read against an independent walk over the frame headers, then writes and reads back,
// all in memory.
//
// Input: byte 0 picks the LED count (255 stands for 256), the rest is the file.
#include "model/Errors.h"
#include "model/FrameStore.h"
#include "model/Levels.h"
#include "model/Tp2File.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using Cell = FrameStore::Cell;

// Prints the failed property and aborts; being noreturn lets Load end in its catch without a
// return.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_tp2: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

// The frames a reader must accept: complete C9 DA frames from the start whose data and block end
// fit into the frame buffer.
struct ExpectedFrame {
    // Count of complete frames accepted from the start of the file.
    int Frames = 0;
    // Data bytes of the first frame divided by three, rounded down; 0 when no frame is accepted.
    int FirstLeds = 0;
    // Bytes up to the end of the last accepted frame; whatever follows is trailing.
    std::size_t Consumed = 0;
    // True only when the accepted frames end exactly at the end of the file.
    bool ReachedEnd = false;
};

// Each frame is C9 DA, a big-endian 16-bit data length, the data, then one block-end byte: C9 DA
// 00 06 takes 4 + 6 + 1 = 11 bytes and gives 2 LEDs.
ExpectedFrame Walk(const std::uint8_t* file, std::size_t size) {
    ExpectedFrame e;
    std::size_t pos = 0;
    for (;;) {
        if (pos == size) {
            e.ReachedEnd = true;
            break;
        }
        if (size - pos < 4 || file[pos] != 0xC9 || file[pos + 1] != 0xDA)
            break;
        const std::size_t dataSize = file[pos + 2] * 256u + file[pos + 3];
        // The data and its end byte must fit both the frame buffer and the rest of the file; the
        // subtraction cannot wrap because at least four bytes remain.
        if (dataSize + 1 > static_cast<std::size_t>(FrameBufferSize) || size - pos - 4 < dataSize + 1)
            break;
        if (e.Frames == 0)
            e.FirstLeds = static_cast<int>(dataSize / 3);
        pos += 4 + dataSize + 1;
        ++e.Frames;
    }
    e.Consumed = pos;
    return e;
}

// Order 0 and 1 select the two colour orders; the in-memory buffer is open for reading, so any
// thrown error counts as a failure rather than a refusal.
Tp2LoadResult Load(const QByteArray& bytes, FrameStore& store, int order) {
    QBuffer buffer;
    buffer.setData(bytes);
    Check(buffer.open(QIODevice::ReadOnly), "cannot open the input buffer");
    try {
        return LoadTp2(buffer, store, order);
    } catch (const KelvornError&) {
        Fail("LoadTp2 threw on a readable buffer");
    }
}

QByteArray Save(const FrameStore& store, int order) {
    QBuffer buffer;
    Check(buffer.open(QIODevice::WriteOnly), "cannot open the output buffer");
    try {
        WriteTp2(buffer, store, order);
    } catch (const KelvornError&) {
        Fail("WriteTp2 threw on a buffer");
    }
    return buffer.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // 255 stands for 256, so LED counts run 0 to 254 and 256.
    const int leds = data[0] == 255 ? 256 : data[0];
    const std::uint8_t* file = data + 1;
    const std::size_t fileSize = size - 1;

    const QByteArray input(reinterpret_cast<const char*>(file), qsizetype(fileSize));

    constexpr int InitialFrames = 5;
    // Both stores start with five frames so that a load reading no frame can be checked to leave
    // them untouched.
    FrameStore grb(leds, InitialFrames);
    FrameStore rgb(leds, InitialFrames);
    const Tp2LoadResult r = Load(input, grb, 0);
    const Tp2LoadResult r2 = Load(input, rgb, 1);

    const ExpectedFrame e = Walk(file, fileSize);
    Check(r.Frames == e.Frames && r2.Frames == e.Frames, "frame count differs from the header walk");
    Check(r.LedsInFirstFrame == e.FirstLeds, "LEDs of the first frame differ");
    Check(r.Bytes == qint64(fileSize), "file size differs");
    Check(r.Trailing == qint64(fileSize - e.Consumed), "trailing byte count differs");
    // An empty stop reason must mean the frames ran exactly to the end of the file.
    Check(r.StopReason.isEmpty() == e.ReachedEnd, "stop reason does not match where reading stopped");
    Check(grb.LedCount() == leds && rgb.LedCount() == leds, "LED count of the store changed");
    // Reading frames sets the store's length to the count read; reading none keeps the initial
    // five.
    Check(grb.FrameCount() == (e.Frames > 0 ? e.Frames : InitialFrames), "store frame count");

    // Cells against the file bytes, and the other order swaps red and green.
    const ColorChannels off = ChannelOffsets(0);
    std::size_t pos = 0;
    for (int f = 0; f < e.Frames; ++f) {
        // A frame may hold more or fewer LEDs than the store; only the store's LEDs are checked,
        // and those past the frame's data must read black.
        const int frameLeds = (file[pos + 2] * 256 + file[pos + 3]) / 3;
        const std::uint8_t* bytes = file + pos + 4;
        for (int led = 0; led < leds; ++led) {
            const Cell a = grb.At(f, led);
            const Cell b = rgb.At(f, led);
            Check(!FrameStore::IsEmpty(a) && !FrameStore::IsEmpty(b), "a read cell is empty");
            if (led < frameLeds) {
                const std::uint8_t* p = bytes + 3 * led;
                Check(FrameStore::Red(a) == ByteToLevel(p[off.Red]) &&
                          FrameStore::Green(a) == ByteToLevel(p[off.Green]) &&
                          FrameStore::Blue(a) == ByteToLevel(p[off.Blue]),
                      "cell does not match the file bytes");
            } else {
                Check(FrameStore::Code(a) == 0, "LED missing from the frame is not black");
            }
            Check(FrameStore::Red(b) == FrameStore::Green(a) && FrameStore::Green(b) == FrameStore::Red(a) &&
                      FrameStore::Blue(b) == FrameStore::Blue(a),
                  "the other colour order does not swap red and green");
        }
        // Steps over the same frames Walk accepted, so pos stays within the file.
        pos += 4 + (file[pos + 2] * 256 + file[pos + 3]) + 1;
    }
    if (e.Frames == 0)
        for (int f = 0; f < InitialFrames; ++f)
            for (int led = 0; led < leds; ++led)
                Check(grb.At(f, led) == FrameStore::EmptyCell, "store changed without a frame read");

    // Save and reload: the same cells; the swapped store under the other order writes the very same
    // bytes.
    const QByteArray first = Save(grb, 0);
    // Each saved frame is the 4-byte header, three bytes per LED and the end byte: 10 LEDs over 2
    // frames give 2 × 35 = 70 bytes.
    Check(first.size() == qint64(grb.FrameCount()) * (3 * leds + 5), "saved file length");
    Check(Save(rgb, 1) == first, "saving under the other order gives other bytes");

    // Starting with one frame shows that loading sets the frame count from the file.
    FrameStore again(leds, 1);
    const Tp2LoadResult back = Load(first, again, 0);
    Check(back.Frames == grb.FrameCount() && back.Trailing == 0 && back.StopReason.isEmpty(),
          "saved file does not read back whole");
    for (int f = 0; f < grb.FrameCount(); ++f)
        for (int led = 0; led < leds; ++led)
            Check(FrameStore::Code(again.At(f, led)) == FrameStore::Code(grb.At(f, led)),
                  "cell changed in the round trip");
    return 0;
}
