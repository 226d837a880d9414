/*
 * Exercises the TP2 animation format from bytes to store and back. BuildFrame writes one column of
 * a FrameStore into a caller's buffer as a frame: the marker bytes 0xC9 0xDA, a two-byte data
 * size, three colour bytes per LED and the end byte 0x36. SaveTp2 and WriteTp2 put such frames
 * back to back at full brightness, and LoadTp2 reads them into a store until the first frame it
 * cannot parse. The tests pin exact bytes, round trips under each colour order, short, long and
 * malformed files, the memory limit on loaded frames, and that a failed load or save leaves the
 * store or old file as it was.
 */
#include "model/Errors.h"
#include "model/FrameStore.h"
#include "model/Tp2File.h"
#include "FrameCells.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <initializer_list>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Cell = FrameStore::Cell;

// Expects `call` to throw KelvornError with exactly `message` on its first line and the file's name
// with the system's reason on the second.
template <typename F> void ExpectError(F call, const char* message) {
    try {
        call();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const KelvornError& e) {
        // The message must be exactly two lines joined by CR LF; a single-line message fails the
        // size check even when its text matches.
        const QStringList lines = e.Message().split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.front().toStdString(), message);
        EXPECT_EQ(lines.size(), 2) << e.Message().toStdString();
    }
}

} // namespace

TEST(BuildFrame, ByteExactFramesAndNothingWrittenPastThem) {
    struct Case {
        const char* name;
        std::vector<Cell> cells; // frame 0, LED 0 first
        int column, brightness, order;
        QByteArray expected;
    };
    // Under order 0 (GRB) this red goes out as 0x00 0xFF 0x00, green byte first; order 1 keeps red
    // first.
    const Cell red = FrameStore::MakeCell(15, 0, 0);
    // At 50 percent, level 15 becomes 127, half of 255 with the fraction dropped; levels 8 and 1
    // become 12 and 0.
    const Case cases[] = {
        {"red under GRB", {red}, 0, 100, 0, Bytes({0xC9, 0xDA, 0, 3, 0x00, 0xFF, 0x00, 0x36})},
        {"red under RGB", {red}, 0, 100, 1, Bytes({0xC9, 0xDA, 0, 3, 0xFF, 0x00, 0x00, 0x36})},
        {"unknown order as GRB", {red}, 0, 100, 7, Bytes({0xC9, 0xDA, 0, 3, 0x00, 0xFF, 0x00, 0x36})},
        {"half brightness truncates",
         {FrameStore::MakeCell(15, 8, 1), FrameStore::MakeCell(0, 0, 15)},
         0,
         50,
         0,
         Bytes({0xC9, 0xDA, 0, 6, 12, 127, 0, 0, 0, 127, 0x36})},
        {"negative column is all off",
         {red, red},
         -1,
         100,
         1,
         Bytes({0xC9, 0xDA, 0, 6, 0, 0, 0, 0, 0, 0, 0x36})},
        {"column beyond the store is all off", {red}, 1, 100, 0, Bytes({0xC9, 0xDA, 0, 3, 0, 0, 0, 0x36})},
        {"empty cell is black", {FrameStore::EmptyCell}, 0, 100, 0, Bytes({0xC9, 0xDA, 0, 3, 0, 0, 0, 0x36})},
        {"no LEDs", {}, 0, 100, 0, Bytes({0xC9, 0xDA, 0, 0, 0x36})},
    };
    for (const Case& c : cases) {
        // One frame whose LED count is the case's cell count, so the "no LEDs" case builds a frame
        // with data size 0.
        FrameStore store(static_cast<int>(c.cells.size()), 1);
        for (int led = 0; led < store.LedCount(); ++led)
            store.Set(0, led, c.cells[led]);
        // Filling past the frame with 0xAA lets the loop below catch any byte BuildFrame writes
        // beyond the length it returns.
        std::vector<std::uint8_t> buffer(FrameBufferSize + 16, 0xAA);
        const int length = BuildFrame(store, c.column, c.brightness, c.order, buffer.data());
        const QByteArray got(reinterpret_cast<const char*>(buffer.data()), length);
        EXPECT_EQ(Hex(got), Hex(c.expected)) << c.name;
        for (std::size_t i = static_cast<std::size_t>(length); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xAA) << c.name << ": byte " << i << " overwritten";
    }
}

TEST(Tp2File, FrameSizeFieldAndFileLengthFor256And100Leds) {
    struct Case {
        int leds, high, low, frameLength;
    };
    // Data size is 3 bytes per LED: 256 LEDs give 768 = 0x0300 and a frame of 4 + 768 + 1 = 773
    // bytes; 100 LEDs give 300 = 0x012C and 305 bytes.
    for (const Case& c : {Case{256, 0x03, 0x00, 773}, Case{100, 0x01, 0x2C, 305}}) {
        QTemporaryDir dir;
        FrameStore store(c.leds, 3);
        store.FillFrames(0, 2, FrameStore::MakeCell(15, 15, 15));
        const QString path = dir.filePath(QStringLiteral("A.TP2"));
        SaveTp2(path, store, 0);
        const QByteArray file = ReadBytes(path);
        ASSERT_EQ(file.size(), 3 * c.frameLength) << c.leds;
        for (int f = 0; f < 3; ++f) {
            const QByteArray frame = file.mid(f * c.frameLength, c.frameLength);
            EXPECT_EQ(Hex(frame.left(4)), Hex(Bytes({0xC9, 0xDA, c.high, c.low}))) << c.leds;
            EXPECT_EQ(frame.back(), 0x36);
            // White at full brightness makes every colour byte 0xFF; neither the header nor the
            // end byte holds 0xFF, so the count is exactly 3 per LED.
            EXPECT_EQ(frame.count(static_cast<char>(0xFF)), 3 * c.leds);
        }
        // The target starts with one frame; loading resizes it to the file's three.
        FrameStore back(c.leds, 1);
        EXPECT_EQ(LoadTp2(path, back, 0).Frames, 3);
        EXPECT_EQ(Cells(back), Cells(store));
    }
}

TEST(Tp2File, NewAnimationOf25BlackFrames) {
    QTemporaryDir dir;
    FrameStore store(16, 25);
    store.FillFrames(0, 24, FrameStore::BlackCell());
    const QString path = dir.filePath(QStringLiteral("NEW.TP2"));
    SaveTp2(path, store, 0);
    const QByteArray frame = Tp2Frame(QByteArray(48, '\0'));
    EXPECT_EQ(ReadBytes(path), frame.repeated(25));
    // 16 LEDs make 48 data bytes and a 53-byte frame, so 25 frames are 1325 bytes.
    EXPECT_EQ(ReadBytes(path).size(), 1325);
}

TEST(Tp2File, RoundTripKeepsEveryLevelOfEveryChannel) {
    // 16 LEDs x 16 frames: each channel takes every level, in varying combinations.
    FrameStore store(16, 16);
    // Red runs through 0..15 across the LEDs, and green and blue shift with the frame, so every
    // channel meets every level.
    for (int f = 0; f < 16; ++f)
        for (int led = 0; led < 16; ++led)
            store.Set(f, led, FrameStore::MakeCell(led, (led + f) % 16, (15 - led + 3 * f) % 16));
    for (int order : {0, 1, 2}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("LEVELS.TP2"));
        SaveTp2(path, store, order);

        // The file is the frames at full brightness, whatever brightness live output uses.
        QByteArray expected;
        // The expected file is built frame by frame at brightness 100, showing that SaveTp2
        // ignores any live brightness.
        std::uint8_t buffer[FrameBufferSize];
        for (int f = 0; f < 16; ++f)
            expected.append(reinterpret_cast<const char*>(buffer), BuildFrame(store, f, 100, order, buffer));
        EXPECT_EQ(ReadBytes(path), expected) << order;

        // Five frames before loading; the result and the store must both report the file's 16.
        FrameStore back(16, 5);
        const Tp2LoadResult result = LoadTp2(path, back, order);
        EXPECT_EQ(result.Frames, 16);
        EXPECT_EQ(result.LedsInFirstFrame, 16);
        // 16 frames of 5 + 48 bytes each, with nothing left over.
        EXPECT_EQ(result.Bytes, 16 * 53);
        EXPECT_EQ(result.Trailing, 0);
        EXPECT_TRUE(result.StopReason.isEmpty()) << result.StopReason.toStdString();
        EXPECT_EQ(Cells(back), Cells(store)) << order;
    }
}

TEST(Tp2File, LoadingUnderTheOtherOrderSwapsRedAndGreen) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SWAP.TP2"));
    FrameStore store(2, 1);
    store.Set(0, 0, FrameStore::MakeCell(15, 8, 1));
    store.Set(0, 1, FrameStore::MakeCell(0, 3, 9));
    SaveTp2(path, store, 0);
    FrameStore back(2, 1);
    // Bytes saved as green, red, blue are read back under red, green, blue, so (15, 8, 1) returns
    // as (8, 15, 1).
    LoadTp2(path, back, 1);
    EXPECT_EQ(back.At(0, 0), FrameStore::MakeCell(8, 15, 1));
    EXPECT_EQ(back.At(0, 1), FrameStore::MakeCell(3, 0, 9));
}

TEST(Tp2File, LedCountMismatchBothWays) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MIX.TP2"));
    struct Case {
        int fileLeds;
    };
    for (const Case c : {Case{10}, Case{20}}) {
        // File frames: LED i has red level i % 16 under GRB (byte 1 of its triple).
        QByteArray data(3 * c.fileLeds, '\0');
        for (int i = 0; i < c.fileLeds; ++i)
            data[3 * i + 1] = static_cast<char>(LevelToByte(i % 16, 100));
        EXPECT_TRUE(WriteBytes(path, Tp2Frame(data).repeated(2)));

        FrameStore store(16, 1);
        // Blue fills the store first; after loading, LEDs the file lacks must be black, not this
        // blue.
        store.FillFrames(0, 0, FrameStore::MakeCell(0, 0, 15)); // must not survive the load
        const Tp2LoadResult result = LoadTp2(path, store, 0);
        EXPECT_EQ(result.Frames, 2);
        EXPECT_EQ(result.LedsInFirstFrame, c.fileLeds);
        for (int f = 0; f < 2; ++f)
            for (int led = 0; led < 16; ++led) {
                // A 10-LED file leaves LEDs 10 to 15 black; a 20-LED file fills all 16 and its
                // extra LEDs are dropped.
                const Cell expected =
                    led < c.fileLeds ? FrameStore::MakeCell(led, 0, 0) : FrameStore::BlackCell();
                EXPECT_EQ(store.At(f, led), expected) << c.fileLeds << " LEDs, frame " << f << " LED " << led;
            }

        // Saving writes frames of the store's LED count.
        SaveTp2(path, store, 0);
        const QByteArray saved = ReadBytes(path);
        EXPECT_EQ(saved.size(), 2 * 53);
        EXPECT_EQ(Hex(saved.left(4)), Hex(Tp2Header(48)));
    }
}

TEST(Tp2File, ReaderStopsSilentlyAtTheFirstBadFrame) {
    const QByteArray good = Tp2Frame(QByteArray(12, '\x11'));
    const QByteArray big(1024, '\x22');
    struct Case {
        const char* name;
        QByteArray content;
        int frames;
        int ledsInFirst;
        qint64 trailing;
        bool stoppedEarly;
    };
    // Trailing counts every byte from the first unparsed frame to the end of the file, including
    // good frames after a bad one. With "good" being 4 + 12 + 1 = 17 bytes, a bad block start
    // leaves 5 + 17. A 1024-byte frame leaves 1029 + 17. A data size of 31 gives 10 LEDs, and 1023
    // gives 341.
    const Case cases[] = {
        {"empty file", {}, 0, 0, 0, false},
        {"two frames", good + good, 2, 4, 0, false},
        {"block end value does not matter", Tp2Frame(QByteArray(12, '\x11'), 0x00) + good, 2, 4, 0, false},
        {"trailing bytes", good + good + Bytes({1, 2, 3}), 2, 4, 3, true},
        {"incomplete header", good + Bytes({0xC9, 0xDA, 0}), 1, 4, 3, true},
        {"bad block start", good + Bytes({0xC8, 0xDA, 0, 0, 0x36}) + good, 1, 4, 5 + 17, true},
        {"bad block type", good + Bytes({0xC9, 0xDB, 0, 0, 0x36}), 1, 4, 5, true},
        {"no frame at all", QByteArray("hello world"), 0, 0, 11, true},
        {"data size 0", Tp2Frame({}) + good, 2, 0, 0, false},
        {"data size 31", Tp2Frame(QByteArray(31, '\x11')), 1, 10, 0, false},
        {"data size 1023 fits the buffer", Tp2Frame(big.left(1023)), 1, 341, 0, false},
        {"data size 1024 is too large", good + Tp2Frame(big) + good, 1, 4, 1029 + 17, true},
        {"size field 65535", good + Tp2Header(65535) + QByteArray(100, '\0'), 1, 4, 104, true},
        {"truncated data", good + Tp2Header(12) + QByteArray(5, '\x11'), 1, 4, 9, true},
        {"missing block end", good + Tp2Header(12) + QByteArray(12, '\x11'), 1, 4, 16, true},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BAD.TP2"));
    const Cell mark = FrameStore::MakeCell(1, 2, 3);
    for (const Case& c : cases) {
        EXPECT_TRUE(WriteBytes(path, c.content));
        FrameStore store(12, 5);
        store.FillFrames(0, 4, mark);
        const Tp2LoadResult result = LoadTp2(path, store, 0);
        EXPECT_EQ(result.Frames, c.frames) << c.name;
        EXPECT_EQ(result.LedsInFirstFrame, c.ledsInFirst) << c.name;
        // Bytes is always the whole file size, however much of it was read.
        EXPECT_EQ(result.Bytes, c.content.size()) << c.name;
        EXPECT_EQ(result.Trailing, c.trailing) << c.name;
        EXPECT_EQ(!result.StopReason.isEmpty(), c.stoppedEarly)
            << c.name << ": " << result.StopReason.toStdString();
        // Without a single frame the store keeps its 5 marked frames; otherwise it holds exactly
        // the frames read.
        if (c.frames == 0) {
            EXPECT_EQ(store.FrameCount(), 5) << c.name;
            EXPECT_EQ(store.At(4, 11), mark) << c.name << ": store changed without a frame";
        } else {
            EXPECT_EQ(store.FrameCount(), c.frames) << c.name;
        }
    }
}

TEST(Tp2File, ShortFramesLeaveTheirMissingLedsBlack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SHORT.TP2"));
    // Data size 31: ten LEDs (all red 15 under GRB); the 31st byte is no LED and is ignored.
    QByteArray data;
    for (int i = 0; i < 10; ++i)
        data += Bytes({0, 0xFF, 0});
    // 31 data bytes: ten full triples plus one stray byte that makes no LED.
    data += Bytes({0xFF});
    EXPECT_TRUE(WriteBytes(path, Tp2Frame(data) + Tp2Frame({})));
    FrameStore store(12, 1);
    // Green fills the store first, so LEDs 10 and 11 of frame 0 and all of the empty frame 1 must
    // be black, not green.
    store.FillFrames(0, 0, FrameStore::MakeCell(0, 15, 0));
    ASSERT_EQ(LoadTp2(path, store, 0).Frames, 2);
    for (int led = 0; led < 12; ++led) {
        EXPECT_EQ(store.At(0, led), led < 10 ? FrameStore::MakeCell(15, 0, 0) : FrameStore::BlackCell())
            << led;
        EXPECT_EQ(store.At(1, led), FrameStore::BlackCell()) << led;
    }
}

TEST(Tp2File, AcceptsMoreFramesThanA16BitCounterHolds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LONG.TP2"));
    constexpr int frames = 65537;
    QByteArray content;
    // Each frame is 4 header bytes, 3 colour bytes and the end byte; frame f has blue level f %
    // 16.
    content.reserve(frames * 8);
    for (int f = 0; f < frames; ++f)
        content += Tp2Frame(Bytes({0, 0, LevelToByte(f % 16, 100)}));
    EXPECT_TRUE(WriteBytes(path, content));
    FrameStore store(1, 1);
    const Tp2LoadResult result = LoadTp2(path, store, 0);
    EXPECT_EQ(result.Frames, frames);
    EXPECT_EQ(store.FrameCount(), frames);
    EXPECT_EQ(store.At(frames - 1, 0), FrameStore::MakeCell(0, 0, (frames - 1) % 16));
    // Frame 65535 is the highest index a 16-bit counter reaches; with frame 65536 also correct,
    // the count did not wrap.
    EXPECT_EQ(store.At(65535, 0), FrameStore::MakeCell(0, 0, 65535 % 16));
}

TEST(Tp2File, FramesBeyondTheMemoryLimitAreRefusedWhateverTheFileSize) {
    // Empty frames (5 bytes each) grow to the store's LED count. Under a 1 MiB limit, 2,049 of them
    // (10 KB) are refused at 256 LEDs, with the limit named; at 16 LEDs they are well within it. (The
    // program's limit, 256 MiB, works the same way: a 2.6 MB file of such frames is refused.)
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("EMPTY.TP2"));
    constexpr qint64 limit = qint64(1) << 20;
    // 2049 empty frames of 5 bytes make a 10,245-byte file. Grown to 256 LEDs, 2048 frames fill
    // the 1 MiB limit, as the message states, so the 2049th is refused.
    EXPECT_TRUE(WriteBytes(path, Tp2Frame(QByteArray()).repeated(2049)));
    // Each call opens the file afresh, so every load starts at its first byte and uses the reduced
    // limit.
    const auto load = [&](FrameStore& store) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return LoadTp2(file, store, 0, limit);
    };
    FrameStore store(256, 5);
    try {
        load(store);
        ADD_FAILURE() << "no error";
    } catch (const KelvornError& e) {
        EXPECT_EQ(e.Message().toStdString(),
                  "The animation is too large to load: it has more than 2048 frames "
                  "of 256 LEDs (at most 1 MiB of frames). The file was left as it is.");
    }
    // After the refusal the store is a single black frame holding little memory, not the frames
    // read so far.
    EXPECT_EQ(store.FrameCount(), 1);
    EXPECT_EQ(store.At(0, 255), FrameStore::BlackCell());
    EXPECT_LT(store.CellBytes(), std::size_t(4096));

    FrameStore small(16, 5);
    EXPECT_EQ(load(small).Frames, 2049);
    // The limit the path-taking LoadTp2 is checked against here is 256 MiB.
    EXPECT_EQ(MaxLoadCellBytes, qint64(256) << 20);
}

TEST(Tp2File, UnreadableFileThrowsAndKeepsTheStore) {
    QTemporaryDir dir;
    // A missing file and a directory both fail to open, and the filled store must come through
    // unchanged.
    for (const QString& path : {dir.filePath(QStringLiteral("MISSING.TP2")), dir.path()}) {
        FrameStore store(4, 5);
        store.FillFrames(0, 4, FrameStore::MakeCell(1, 1, 1));
        const std::vector<Cell> before = Cells(store);
        ExpectError([&] { LoadTp2(path, store, 0); }, "Unable to open File!");
        EXPECT_EQ(Cells(store), before);
    }
}

TEST(Tp2File, SaveThatCannotCreateTheFileReportsIt) {
    QTemporaryDir dir;
    const FrameStore store(4, 2);
    ExpectError([&] { SaveTp2(dir.filePath(QStringLiteral("NOFOLDER/A.TP2")), store, 0); },
                "Unable to open File!");
    ExpectError([&] { SaveTp2(dir.path(), store, 0); }, "Unable to open File!");
    // Neither failed save may leave a file, temporary or otherwise, in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST(Tp2File, FailedSaveLeavesTheOldFileByteIdentical) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KEEP.TP2"));
    FrameStore old(8, 2);
    old.FillFrames(0, 1, FrameStore::MakeCell(3, 4, 5));
    SaveTp2(path, old, 0);
    const QByteArray before = ReadBytes(path);
    // 8 LEDs make 24 data bytes and a 29-byte frame.
    ASSERT_EQ(before.size(), 2 * 29);

    // The new content (about 77 kB) is larger than the process may write into one file.
    FrameStore bigger(256, 100);
    // 100 frames of 773 bytes, 77,300 in all, far above the 16 KiB file size limit set below.
    bigger.FillFrames(0, 99, FrameStore::MakeCell(15, 15, 15));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 16 * 1024;
    // With SIGXFSZ ignored, going past the size limit makes the write fail with an error instead
    // of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string message;
    try {
        SaveTp2(path, bigger, 0);
    } catch (const KelvornError& e) {
        message = e.Message().toStdString();
    }
    // The limit and handler are restored before any check, so the retry below and later tests can
    // write again.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // Only the first line is compared; the rest carries the system's reason.
    EXPECT_EQ(message.substr(0, message.find('\r')), "Error writing File!");
    EXPECT_NE(message.find("KEEP.TP2"), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(path), before);
    // Only the old file remains, so a failed save leaves no partial or temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("KEEP.TP2")});

    // Once writing works again, the same save replaces the file.
    SaveTp2(path, bigger, 0);
    EXPECT_EQ(ReadBytes(path).size(), 100 * 773);
}

// A device that refuses every write.
class FullDevice : public QIODevice {
public:
    // Opened write-only at once, so WriteTp2 reaches writeData and the error string set there.
    FullDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

TEST(Tp2File, DevicesGetTheBytesOfASaveAndAFailedWriteIsReported) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DEV.TP2"));
    FrameStore store(5, 3);
    store.FillFrames(0, 2, FrameStore::BlackCell());
    store.Set(1, 2, FrameStore::MakeCell(15, 7, 1));
    SaveTp2(path, store, 1);

    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    WriteTp2(buffer, store, 1);
    EXPECT_EQ(Hex(buffer.data()), Hex(ReadBytes(path)));
    // Writing left the position at the end; loading must start from the first byte.
    buffer.seek(0);
    FrameStore back(5, 1);
    EXPECT_EQ(LoadTp2(buffer, back, 1).Frames, 3);
    EXPECT_EQ(Cells(back), Cells(store));

    FullDevice full;
    try {
        WriteTp2(full, store, 1);
        ADD_FAILURE() << "a short write was not reported";
    } catch (const KelvornError& e) {
        // The error's second line is the device's own errorString.
        EXPECT_EQ(e.Message().toStdString(), "Error writing File!\r\nNo space left on device");
    }
}

TEST(FindFileIgnoringCase, PrefersExactNameThenAnyCase) {
    QTemporaryDir dir;
    for (const char* name : {"ANIM01.TP2", "anim02.tp2", "Anim04.Tp2", "anim04.TP2"})
        EXPECT_TRUE(WriteBytes(dir.filePath(QString::fromLatin1(name)), "x"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("anim03.tp2")));
    struct Case {
        const char* wanted;
        const char* found;
    };
    // An exact name wins even when another case variant exists, as for anim04.TP2. Otherwise a
    // name differing only in case is found. A directory of the wanted name counts as not found,
    // and so does an empty name.
    const Case cases[] = {
        {"ANIM01.TP2", "ANIM01.TP2"}, {"anim01.tp2", "ANIM01.TP2"}, {"ANIM02.TP2", "anim02.tp2"},
        {"anim04.TP2", "anim04.TP2"}, {"ANIM04.TP2", "Anim04.Tp2"}, {"ANIM03.TP2", ""},
        {"anim03.tp2", ""},           {"ANIM05.TP2", ""},           {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindFileIgnoringCase(dir.path(), QString::fromLatin1(c.wanted)).toStdString(), c.found)
            << c.wanted;
    // A folder that does not exist yields an empty result rather than an error.
    EXPECT_EQ(FindFileIgnoringCase(dir.filePath(QStringLiteral("nowhere")), QStringLiteral("ANIM01.TP2")),
              QString());
}

TEST(Tp2File, LongAnimationIsItsFramesBackToBack) {
    // More than a megabyte, so writing goes out in several pieces.
    FrameStore store(256, 1500);
    // A fixed seed keeps the cells the same on every run.
    std::uint32_t random = 7;
    for (int f = 0; f < store.FrameCount(); ++f)
        for (int led = 0; led < 256; ++led) {
            random = random * 1664525u + 1013904223u;
            // The top bit makes about half the cells empty; the others take the bits from 20 up,
            // with SetBit added.
            store.Set(f, led,
                      (random >> 31) ? FrameStore::EmptyCell : Cell(FrameStore::SetBit | (random >> 20)));
        }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LONG.TP2"));
    for (int order : {0, 1}) {
        SaveTp2(path, store, order);
        QByteArray expected;
        std::uint8_t buffer[FrameBufferSize];
        for (int f = 0; f < store.FrameCount(); ++f)
            expected.append(reinterpret_cast<const char*>(buffer), BuildFrame(store, f, 100, order, buffer));
        ASSERT_EQ(ReadBytes(path), expected) << order;

        FrameStore back(256, 1);
        EXPECT_EQ(LoadTp2(path, back, order).Frames, 1500);
        for (int f = 0; f < store.FrameCount(); ++f)
            for (int led = 0; led < 256; ++led)
                ASSERT_EQ(FrameStore::Code(back.At(f, led)), FrameStore::Code(store.At(f, led)))
                    << f << "/" << led;
    }
}
