// FSEQ files written by the test from the published layout, read onto 4 LEDs; exports read back by the
// test's own reader.
#include "FseqFixture.h"
#include "model/FrameStore.h"
#include "model/Levels.h"
#include "sequence/Fseq.h"
#include "sequence/FseqFrames.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace {

using Rgb = std::array<int, 3>;
using Picture = std::vector<std::vector<Rgb>>; // frames of LEDs of levels

// Three frames of four LEDs, each colour a level from 0 to 15; the import tests expect these cells
// back.
const Picture Show = {
    {{15, 0, 0}, {0, 15, 0}, {0, 0, 15}, {8, 4, 2}},
    {{1, 2, 3}, {13, 13, 13}, {0, 0, 0}, {15, 15, 15}},
    {{5, 10, 15}, {15, 10, 5}, {7, 7, 7}, {0, 1, 0}},
};

// The channels of `picture` as RGB bytes the LEDs receive.
std::vector<QByteArray> Channels(const Picture& picture) {
    // Each level becomes its output byte through OutputLevels, three bytes per LED in RGB order,
    // so a frame of 4 LEDs is 12 channels.
    std::vector<QByteArray> frames;
    for (const auto& frame : picture) {
        QByteArray bytes;
        for (const Rgb& led : frame)
            for (int level : led)
                bytes += char(OutputLevels[std::size_t(level)]);
        frames.push_back(bytes);
    }
    return frames;
}

// Formats each cell's code as three hex digits and closes each frame with "| ", so a failed
// comparison shows which frame and LED differ; a full red cell reads "f00" in the tests below.
std::string Cells(const FrameStore& store) {
    std::string text;
    for (int f = 0; f < store.FrameCount(); ++f) {
        for (int led = 0; led < store.LedCount(); ++led) {
            char cell[8];
            std::snprintf(cell, sizeof cell, "%03x ", FrameStore::Code(store.At(f, led)));
            text += cell;
        }
        text += "| ";
    }
    return text;
}

std::string Cells(const Picture& picture) {
    // Takes the LED count from the first frame, so the picture must have at least one frame and
    // all its frames must be the same width.
    FrameStore store(int(picture[0].size()), int(picture.size()));
    for (int f = 0; f < store.FrameCount(); ++f)
        for (int led = 0; led < store.LedCount(); ++led) {
            const Rgb& c = picture[std::size_t(f)][std::size_t(led)];
            store.Set(f, led, FrameStore::MakeCell(c[0], c[1], c[2]));
        }
    return Cells(store);
}

// Each test gets its own temporary folder; Write overwrites a file of the given name there, so a
// loop of cases can reuse one file name.
class Sequence : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

// The order text must be one ParseChannelOrder accepts, since its result is dereferenced directly.
SequenceImportOptions Options(std::uint64_t start = 0, const char* order = "RGB") {
    SequenceImportOptions o;
    o.Leds = 4;
    o.StartChannel = start;
    o.Order = *ParseChannelOrder(QString::fromLatin1(order));
    o.Fps = 25;
    return o;
}

} // namespace

TEST_F(Sequence, EveryStoredFormImportsToTheCells) {
    Picture sparseShow = Show; // LED 2 is not stored in the sparse files
    for (auto& frame : sparseShow)
        frame[2] = {0, 0, 0};
    std::vector<QByteArray> sparse;
    // Dropping bytes 6 to 8 removes LED 2's channels and leaves 9 stored channels per frame; the
    // ranges {0, 6} and {9, 3} tell the reader where these sit among the full channels.
    for (const QByteArray& frame : Channels(Show))
        sparse.push_back(frame.left(6) + frame.mid(9));

    struct Case {
        const char* name;
        FseqFixture fixture;
        std::uint64_t start;
        const Picture* expected;
    };
    // The two-block cases split the 3 frames differently: {0, 2} packs frames 0-1 and then frame
    // 2, while {0, 1} packs frame 0 and then frames 1-2. The far-out range stores channels 70000
    // to 70011, so a start channel of 70000 puts them on the 4 LEDs.
    const std::vector<Case> cases = {
        {"v1", {.Major = 1, .Frames = Channels(Show)}, 0, &Show},
        {"v2 uncompressed", {.Frames = Channels(Show)}, 0, &Show},
        {"v2 zlib in two blocks",
         {.Compression = 2, .Frames = Channels(Show), .BlockStarts = {0, 2}},
         0,
         &Show},
        {"v2 zstd in two blocks",
         {.Compression = 1, .Frames = Channels(Show), .BlockStarts = {0, 1}},
         0,
         &Show},
        {"v2 zstd with checksums",
         {.Compression = 1, .Frames = Channels(Show), .BlockStarts = {0, 2}, .ZstdChecksum = true},
         0,
         &Show},
        {"v2 zstd, two sparse ranges",
         {.Compression = 1, .Frames = sparse, .Ranges = {{0, 6}, {9, 3}}},
         0,
         &sparseShow},
        {"v2 uncompressed, a sparse range far out",
         {.Frames = Channels(Show), .Ranges = {{70000, 12}}},
         70000,
         &Show},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QStringLiteral("show.fseq"), FseqBytes(c.fixture));
        const SequenceImportResult r = ImportSequence(path, Options(c.start));
        ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
        EXPECT_EQ(Cells(r.Frames), Cells(*c.expected));
        EXPECT_FALSE(r.Cut);
    }
}

// Worked through: from channel 3 in GRB order, LED 3's channels 40, 130, 0 read as green 40 and
// red 130, which are levels 9 and 13, giving the "d90" cell.
TEST_F(Sequence, StartChannelColourOrderAndNearestLevel) {
    // Three channels of something else, then 4 LEDs in GRB order; 130 lies nearest to level 13 (133),
    // 40 to level 9 (35).
    QByteArray frame = QByteArray::fromHex("070707");
    frame += QByteArray::fromHex("00ff00"); // LED 0 red
    frame += QByteArray::fromHex("ff0000"); // LED 1 green
    frame += QByteArray::fromHex("0000ff"); // LED 2 blue
    frame += char(40);
    frame += char(130);
    frame += char(0); // LED 3: red 130, green 40
    const QString path = Write(QStringLiteral("grb.fseq"), FseqBytes({.Frames = {frame}}));
    const SequenceImportResult r = ImportSequence(path, Options(3, "grb"));
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    EXPECT_EQ(Cells(r.Frames), "f00 0f0 00f d90 | ");
    // LED 0 takes the file's last three channels (in RGB order now); past them the LEDs are dark.
    const SequenceImportResult past = ImportSequence(path, Options(12, "RGB"));
    ASSERT_TRUE(past.Ok());
    // From channel 12 in RGB order the same three bytes read as red 40 (level 9) and green 130
    // (level 13), giving "9d0".
    EXPECT_EQ(Cells(past.Frames), "9d0 000 000 000 | ");
}

// FramesByTime returns, for each output frame, the sequence frame showing at that time. It keeps
// at most the given count and sets *cut when it has to stop early.
TEST(SequenceTiming, OutputFramesShowTheSourceFrameDueAtTheirTime) {
    struct Case {
        std::uint32_t frames;
        int stepMs, fps;
        std::vector<std::uint32_t> taken;
    };
    const std::vector<Case> cases = {
        // 20 ms steps at 25 fps: every 40 ms, so every other sequence frame; 10 frames play 200 ms.
        {10, 20, 25, {0, 2, 4, 6, 8}},
        // 9 frames of 20 ms play 180 ms: the 5th output frame (160 ms) still shows frame 8.
        {9, 20, 25, {0, 2, 4, 6, 8}},
        // 50 ms steps at 25 fps: 0, 40, 80, 120 and 160 ms fall in frames 0, 0, 1, 2 and 3.
        {4, 50, 25, {0, 0, 1, 2, 3}},
        // 25 ms steps at 30 fps (33.3 ms): 0, 33.3, 66.7, 100, 133.3 ms.
        {6, 25, 30, {0, 1, 2, 4, 5}},
    };
    for (const Case& c : cases) {
        // Starts true so that the call must clear it; the last check starts it false for the
        // opposite reason.
        bool cut = true;
        EXPECT_EQ(FramesByTime(c.frames, c.stepMs, c.fps, 65535, &cut), c.taken)
            << c.frames << " x " << c.stepMs << " ms at " << c.fps << " fps";
        EXPECT_FALSE(cut);
    }
    bool cut = false;
    // An hour of 10 ms steps at 25 fps is 90,000 frames: cut to the entry's 65,535.
    const auto taken = FramesByTime(360000, 10, 25, 65535, &cut);
    EXPECT_TRUE(cut);
    ASSERT_EQ(taken.size(), 65535u);
    // The last kept output frame, 65534, falls at 65534 x 40 ms, which is frame 65534 x 4 of the
    // 10 ms steps.
    EXPECT_EQ(taken.back(), 65534u * 4);
}

TEST_F(Sequence, TwentyMillisecondStepsImportIntoATwentyFiveFpsEntry) {
    std::vector<QByteArray> frames;
    // Frame k's first channel (LED 0 red) holds level k, so each output frame's red level names
    // the sequence frame it came from.
    for (int k = 0; k < 10; ++k)
        frames.push_back(
            QByteArray(12, '\0').replace(0, 1, QByteArray(1, char(OutputLevels[std::size_t(k)]))));
    const QString path =
        Write(QStringLiteral("fast.fseq"),
              FseqBytes({.Compression = 1, .StepMs = 20, .Frames = frames, .BlockStarts = {0, 3, 7}}));
    const SequenceImportResult r = ImportSequence(path, Options());
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    // Ten frames of 20 ms last 200 ms, which is five 40 ms output frames taking sequence frames 0,
    // 2, 4, 6 and 8.
    ASSERT_EQ(r.Frames.FrameCount(), 5);
    for (int f = 0; f < 5; ++f)
        EXPECT_EQ(FrameStore::Red(r.Frames.At(f, 0)), 2 * f) << "output frame " << f;
}

TEST_F(Sequence, MediaFileNameIsRead) {
    const QString path =
        Write(QStringLiteral("song.fseq"),
              FseqBytes({.Frames = Channels(Show), .Media = QStringLiteral("Jingle Bells.mp3")}));
    FseqReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error().toStdString();
    // The "mf" variable header written by FseqBytes must come back as MediaFile, next to the step
    // and frame count from the fixed header.
    EXPECT_EQ(reader.Info().MediaFile, QStringLiteral("Jingle Bells.mp3"));
    EXPECT_EQ(reader.Info().StepMs, 40);
    EXPECT_EQ(reader.Info().FrameCount, 3u);
}

TEST_F(Sequence, DamagedOrTruncatedFilesAreRefusedWithTheFileNamed) {
    const QByteArray plain = FseqBytes({.Frames = Channels(Show)});
    const QByteArray zstd = FseqBytes({.Compression = 1, .Frames = Channels(Show), .BlockStarts = {0, 2}});
    const QByteArray zlib = FseqBytes({.Compression = 2, .Frames = Channels(Show)});
    // Takes the bytes by value, so each case patches its own copy and the three base files stay
    // whole.
    auto with = [](QByteArray bytes, int at, QByteArray part) {
        return bytes.replace(at, part.size(), part);
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // Patches by offset: 4 is the data offset, 7 the major version, 10 the channel count, 14 the
    // frame count, 20 the compression and 21 the block count. In the two-block zstd file the data
    // begins at 48, right after the 16-byte index, so the patch at 48 hits the first block's
    // start. Offset 32 + 8 is the second block's start frame; setting it to 1 leaves the first
    // block's 2 frames too many. The zlib file keeps all 3 frames in one block.
    const std::vector<Case> cases = {
        {"empty", QByteArray(), "too short"},
        {"not a sequence", with(plain, 0, "RIFF"), "not an FSEQ file"},
        {"version 3", with(plain, 7, QByteArray(1, 3)), "version 3.0"},
        {"uncompressed data cut short", plain.chopped(5), "truncated"},
        {"zstd block cut short", zstd.chopped(3), "truncated"},
        {"zlib block damaged", with(zlib, int(zlib.size()) - 20, QByteArray(8, '\xff')),
         "zlib block of frame 1"},
        {"zstd block not zstd", with(zstd, 48, QByteArray(4, '\x55')), "zstd block of frame 1 is damaged"},
        {"zlib block holds more frames than the header", with(zlib, 14, QByteArray::fromHex("02000000")),
         "unpacks to more than its 2 frames"},
        {"zstd block holds more frames than its index says",
         with(zstd, 32 + 8, QByteArray::fromHex("01000000")), "unpacks to more than its 1 frame"},
        {"compression type 7", with(zstd, 20, QByteArray(1, 7)), "compression type 7"},
        {"no channels", with(plain, 10, QByteArray(4, '\0')), "channel count 0"},
        {"no frames", with(plain, 14, QByteArray(4, '\0')), "no frame"},
        {"billions of frames", with(zstd, 14, QByteArray(4, '\xff')), "more than 10000000"},
        {"data offset past the end", with(plain, 4, QByteArray::fromHex("ffff")), "outside the file"},
        {"block index past the data", with(zstd, 21, QByteArray(1, '\xff')), "overrun"},
        {"sparse ranges not the channel count",
         FseqBytes({.Frames = Channels(Show), .Ranges = {{0, 6}, {9, 3}}}), "sparse ranges hold 9 channels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QStringLiteral("bad.fseq"), c.bytes);
        const SequenceImportResult r = ImportSequence(path, Options());
        EXPECT_FALSE(r.Ok());
        // Every refusal must name the file first, as "path: reason".
        EXPECT_TRUE(r.Error.startsWith(path + QStringLiteral(": "))) << r.Error.toStdString();
        EXPECT_TRUE(r.Error.contains(QString::fromLatin1(c.reason))) << r.Error.toStdString();
    }
}

TEST_F(Sequence, ExportedEntriesReadBackAsTheirFrames) {
    // The store gets the same cells as Show, so the export must produce exactly the bytes
    // Channels(Show) gives.
    FrameStore store(4, 3);
    for (int f = 0; f < 3; ++f)
        for (int led = 0; led < 4; ++led) {
            const Rgb& c = Show[std::size_t(f)][std::size_t(led)];
            store.Set(f, led, FrameStore::MakeCell(c[0], c[1], c[2]));
        }
    QByteArray expected;
    for (const QByteArray& frame : Channels(Show))
        expected += frame;
    for (FseqCompression compression : {FseqCompression::None, FseqCompression::Zstd}) {
        SCOPED_TRACE(int(compression));
        const QString path = m_dir.filePath(QStringLiteral("out.fseq"));
        // The entry gives the store at 25 fps, with one pass at full brightness; an empty returned
        // string means the export succeeded.
        ASSERT_EQ(ExportSequence(path, {{&store, 25, 1, 100}}, SequenceStepMs(25), compression), QString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const FseqRead back = ReadFseqBack(file.readAll());
        ASSERT_TRUE(back.Ok);
        // The file's compression byte must equal int(compression); ReadFseqBack unpacks only 0 and
        // 1, and any other value would already fail the Ok check.
        EXPECT_EQ(back.Compression, int(compression));
        EXPECT_EQ(back.StepMs, 40);
        EXPECT_EQ(back.Channels, 12u);
        EXPECT_EQ(back.FrameCount, 3u);
        EXPECT_EQ(back.Data.toHex(' '), expected.toHex(' '));
    }
}

TEST(SequenceExport, StepsAndRetimingOfSlowAndMixedRates) {
    struct Case {
        int fps, step;
    };
    // The step is one byte: 1 fps (1000 ms) becomes 4 steps of 250 ms, 3 fps 2 of 166 ms.
    for (const Case c : {Case{25, 40}, Case{50, 20}, Case{30, 33}, Case{4, 250}, Case{3, 166}, Case{1, 250}})
        EXPECT_EQ(SequenceStepMs(c.fps), c.step) << c.fps << " fps";

    // A (2 frames at 25 fps, 2 passes, half brightness) then B (1 frame at 10 fps) on 40 ms steps:
    // A0 A1 A0 A1 (160 ms) then B0 for 100 ms: steps at 160, 200, 240 ms.
    FrameStore a(1, 2);
    a.Set(0, 0, FrameStore::MakeCell(15, 0, 0));
    a.Set(1, 0, FrameStore::MakeCell(0, 15, 0));
    FrameStore b(2, 1);
    b.Set(0, 1, FrameStore::MakeCell(0, 0, 15));
    // The 6 channels are B's 2 LEDs, and A's single LED fills only the first 3. At half brightness
    // A's level 15 becomes 7f instead of ff, and B's blue on LED 1 is the last channel.
    const SequenceChannels s = SequenceOf({{&a, 25, 2, 50}, {&b, 10, 1, 100}}, 40);
    ASSERT_TRUE(s.Error.isEmpty());
    EXPECT_EQ(s.Channels, 6u);
    EXPECT_EQ(s.Frames, 7u);
    EXPECT_EQ(s.Bytes.toHex(' '), QByteArray("7f 00 00 00 00 00 "
                                             "00 7f 00 00 00 00 "
                                             "7f 00 00 00 00 00 "
                                             "00 7f 00 00 00 00 "
                                             "00 00 00 00 00 ff "
                                             "00 00 00 00 00 ff "
                                             "00 00 00 00 00 ff"));
}

// The "missing" folder is never created, so the write must fail, return an error text and leave
// nothing at the path.
TEST(SequenceExport, AFailedWriteLeavesNoFile) {
    QTemporaryDir dir;
    FrameStore store(1, 1);
    const QString path = dir.filePath(QStringLiteral("missing/out.fseq"));
    EXPECT_FALSE(ExportSequence(path, {{&store, 25, 1, 100}}, 40, FseqCompression::Zstd).isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}
