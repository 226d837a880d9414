/*
 * Tests importing pictures into LED frames and exporting frames as pictures through Qt. Pictures
 * are made in memory, as PNG bytes from a QImage or GIF bytes from MakeGif, then passed to
 * ImportImage with ImportOptions, and the resulting FrameStore is compared frame by frame as hex
 * text. Export tests check ExactImage and DrawnImage pixels, their size limit and stopping through
 * a progress callback, and that SavePng leaves no file when stopped. Other cases cover damaged or
 * oversized input, limits on GIF pictures and frames, and error messages that name the file.
 */
#include "GifFixture.h"
#include "image/ImageExport.h"
#include "image/ImageImport.h"
#include "image/ScreenColors.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Encodes into a byte array through a QBuffer, so imports get PNG bytes without a file on disk.
QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Cells of frame f as "RGB" hex digits, LED 0 first, e.g. "F00 0F0".
std::string Frame(const FrameStore& s, int f) {
    std::string text;
    for (int i = 0; i < s.LedCount(); ++i) {
        if (i > 0)
            text += ' ';
        const FrameStore::Cell c = s.At(f, i);
        // Each level from 0 to 15 becomes one hex digit by indexing the digit string.
        for (int level : {FrameStore::Red(c), FrameStore::Green(c), FrameStore::Blue(c)})
            text += "0123456789ABCDEF"[level];
    }
    return text;
}

// A failed import gives no frames, so the comparison with expected frames fails plainly instead of
// reading the result's store.
std::vector<std::string> Frames(const ImportResult& r) {
    std::vector<std::string> frames;
    if (r.Ok())
        for (int f = 0; f < r.Frames.FrameCount(); ++f)
            frames.push_back(Frame(r.Frames, f));
    return frames;
}

ImportOptions Options(int leds, ImportAxis axis = ImportAxis::Columns) {
    ImportOptions o;
    o.Leds = leds;
    o.Axis = axis;
    return o;
}

// Opaque colours: alpha 0xFF above the red, green and blue bytes.
constexpr QRgb R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, K = 0xFF000000, W = 0xFFFFFFFF;

// Canvas 4 x 2. Picture 0 fills it red (kept, 10 cs); picture 1 paints columns 0..1 green and is
// restored to the background afterwards (20 cs); picture 2 paints the bottom-right pixel blue (0 cs,
// shown as 10 cs). Composed: RRRR/RRRR, GGRR/GGRR, KKRR/KKRB.
QByteArray ThreePictureGif() {
    // Palette index 0 is black and is also the background index MakeGif writes, so restoring
    // picture 1 leaves columns 0..1 black. Each picture lists X, Y, width, height, indices, delay
    // in cs, disposal and transparency.
    return MakeGif(4, 2, {0, R, G, B},
                   {{0, 0, 4, 2, {1, 1, 1, 1, 1, 1, 1, 1}, 10, 1, -1},
                    {0, 0, 2, 2, {2, 2, 2, 2}, 20, 2, -1},
                    {3, 1, 1, 1, {3}, 0, 1, -1}});
}

class ImageTest : public ::testing::Test {
protected:
    // Creates one QGuiApplication for the whole test binary unless one already exists. argc and
    // argv are static because the application keeps referring to them, and the app is static so it
    // stays alive after this function returns.
    static void SetUpTestSuite() {
        if (!QGuiApplication::instance()) {
            static int argc = 1;
            static char name[] = "image_tests";
            static char* argv[] = {name, nullptr};
            static QGuiApplication app(argc, argv);
        }
    }
};

} // namespace

TEST_F(ImageTest, ScreenColoursOfCodesAndCells) {
    // The screen colour is the level times 17: level 8 gives 136 and level 15 gives 255.
    EXPECT_EQ(ScreenRgb(ColorCode(15, 8, 0)), qRgb(255, 136, 0));
    EXPECT_EQ(ScreenRgb(0x00F), qRgb(0, 0, 255));
    EXPECT_EQ(ScreenRgb(0x1F00), qRgb(255, 0, 0)); // bits above the code are ignored
    EXPECT_EQ(ScreenRgbOfCell(FrameStore::EmptyCell), qRgb(0, 0, 0));
    // 1 gives 17, 20 is clamped to 15 and gives 255, and -3 is clamped to 0.
    EXPECT_EQ(ScreenQColor(1, 20, -3), QColor(17, 255, 0)); // levels are clamped
}

TEST_F(ImageTest, ExactPictureComesBackCellForCell) {
    // A fixed seed gives the same random frames on every run.
    std::mt19937 random(19);
    // The round trip must come back exact under every dither mode, so a picture whose colours
    // already sit on levels must be read unchanged whatever dithering is asked for.
    for (const DitherMode dither : {DitherMode::None, DitherMode::Ordered, DitherMode::Diffusion}) {
        FrameStore store(37, 53);
        for (int f = 0; f < store.FrameCount(); ++f)
            for (int i = 0; i < store.LedCount(); ++i)
                store.Set(f, i, FrameStore::MakeCell(random() % 16, random() % 16, random() % 16));
        store.Set(3, 5, FrameStore::EmptyCell); // empty cells come back black
        const ExportResult exported = ExactImage(store, 0, store.FrameCount() - 1);
        ASSERT_TRUE(exported.Error.isEmpty()) << exported.Error.toStdString();
        // The exact picture has one column per frame and one row per LED: 53 frames by 37 LEDs.
        EXPECT_EQ(exported.Image.size(), QSize(53, 37));
        ImportOptions o = Options(37);
        o.Dither = dither;
        const ImportResult back = ImportImage(Png(exported.Image), QStringLiteral("grid.png"), o);
        ASSERT_TRUE(back.Ok()) << back.Error.toStdString();
        // Import reads the empty cell's black pixel as a black cell, so the expected store is
        // changed to match before comparing.
        store.Set(3, 5, FrameStore::BlackCell());
        ASSERT_EQ(back.Frames.FrameCount(), store.FrameCount());
        for (int f = 0; f < store.FrameCount(); ++f)
            ASSERT_EQ(Frame(back.Frames, f), Frame(store, f)) << "frame " << f;
    }
}

TEST_F(ImageTest, ExportedRangeAndDrawnPicture) {
    FrameStore store(2, 4);
    store.Set(1, 0, FrameStore::MakeCell(15, 8, 0));
    store.Set(2, 1, FrameStore::MakeCell(0, 0, 15));
    const ExportResult exact = ExactImage(store, 1, 2);
    ASSERT_EQ(exact.Image.size(), QSize(2, 2));
    // Frames 1..2 become columns 0..1, with LED 0 in the bottom row. Exact export writes output
    // bytes, not screen colours: green level 8 is 25 here against 136 on screen.
    EXPECT_EQ(exact.Image.pixel(0, 1), qRgb(255, 25, 0)); // output bytes, LED 0 at the bottom
    EXPECT_EQ(exact.Image.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(exact.Image.pixel(0, 0), qRgb(0, 0, 0));

    // With 3-px cells and 2-px lines, each side is 2 + n * (3 + 2), so 2 LEDs and 2 frames give
    // 12. Columns 2..4 hold frame 1 and columns 7..9 frame 2. Rows 2..4 hold LED 1 and rows 7..9
    // LED 0, so (2, 7) and (4, 9) are frame 1 LED 0, and (5, 9) is a line.
    const ExportResult drawn = DrawnImage(store, 1, 2, 3);
    ASSERT_EQ(drawn.Image.size(), QSize(2 + 2 * 5, 2 + 2 * 5));
    EXPECT_EQ(drawn.Image.pixel(0, 0), ExportGridColor);
    EXPECT_EQ(drawn.Image.pixel(2, 7), qRgb(255, 136, 0)); // screen colours, cells of 3 after 2-px lines
    EXPECT_EQ(drawn.Image.pixel(4, 9), qRgb(255, 136, 0));
    EXPECT_EQ(drawn.Image.pixel(5, 9), ExportGridColor);
    EXPECT_EQ(drawn.Image.pixel(7, 2), qRgb(0, 0, 255));

    // The failure leaves a null picture, and the message quotes the pixel limit.
    const ExportResult huge = DrawnImage(FrameStore(256, 65535), 0, 65534, 10);
    EXPECT_TRUE(huge.Image.isNull());
    EXPECT_TRUE(huge.Error.contains(QLatin1String("33554432"))) << huge.Error.toStdString();
}

TEST_F(ImageTest, StillPictureReadByColumnsOrRowsAndScaled) {
    // 3 x 4 picture: columns red/green/blue over black, rows differ so the orientation shows.
    QImage image(3, 4, QImage::Format_RGB32);
    // Rows run from top to bottom. With LED 0 at the bottom, column 0 read upward is K, W, R, R,
    // giving the first expected frame "000 FFF F00 F00".
    const QRgb rows[4][3] = {{R, K, K}, {R, G, K}, {W, G, B}, {K, K, B}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, rows[y][x]);
    const QByteArray png = Png(image);
    struct Case {
        const char* what;
        ImportOptions options;
        std::vector<std::string> frames;
    };
    // Frames sets the output frame count instead of one frame per column: 2 squeezes the three
    // columns, and 6 repeats each column twice.
    ImportOptions fewerFrames = Options(4);
    fewerFrames.Frames = 2;
    ImportOptions moreFrames = Options(4);
    moreFrames.Frames = 6;
    const Case cases[] = {
        {"a column per frame, LED 0 at the bottom",
         Options(4),
         {"000 FFF F00 F00", "000 0F0 0F0 000", "00F 00F 000 000"}},
        {"a row per frame, LED 0 on the left",
         Options(3, ImportAxis::Rows),
         {"F00 000 000", "F00 0F0 000", "FFF 0F0 00F", "000 000 00F"}},
        // Shrinking averages: (0 + 255) / 2 = 127.5 is nearest to 133 (level 13); two frames from three
        // weigh the middle column a third: 170 is nearest to 184 (level 14), 85 to 95 (level 12).
        {"half the LEDs", Options(2), {"DDD F00", "0D0 0D0", "00F 000"}},
        {"twice the LEDs",
         Options(8),
         {"000 000 FFF FFF F00 F00 F00 F00", "000 000 0F0 0F0 0F0 0F0 000 000",
          "00F 00F 00F 00F 000 000 000 000"}},
        {"fewer frames", fewerFrames, {"000 EFE EC0 E00", "00E 0CE 0C0 000"}},
        {"more frames",
         moreFrames,
         {"000 FFF F00 F00", "000 FFF F00 F00", "000 0F0 0F0 000", "000 0F0 0F0 000", "00F 00F 000 000",
          "00F 00F 000 000"}},
    };
    for (const Case& c : cases) {
        const ImportResult r = ImportImage(png, QStringLiteral("still.png"), c.options);
        ASSERT_TRUE(r.Ok()) << c.what << ": " << r.Error.toStdString();
        // A PNG is a single still picture, so Animated stays false.
        EXPECT_FALSE(r.Animated);
        EXPECT_EQ(Frames(r), c.frames) << c.what;
    }
}

TEST_F(ImageTest, AnimationComposedSampledAndRetimed) {
    const QByteArray gif = ThreePictureGif();
    struct Case {
        const char* what;
        SampleKind sample;
        int at, leds, fps, frames;
        std::vector<std::string> expected;
    };
    // At 10 fps frame k shows the picture at k * 100 ms: frame 0 shows picture 0, frames 1 and 2
    // picture 1, and frame 3 picture 2. At 20 fps the 50 ms steps give 8 frames, and four pixels
    // onto two LEDs average them in pairs.
    const Case cases[] = {
        // Pictures start at 0, 100 and 300 ms; the last one's 0 cs delay plays 100 ms: 400 ms in all.
        {"row 1 at 10 fps",
         SampleKind::Row,
         1,
         4,
         10,
         0,
         {"F00 F00 F00 F00", "0F0 0F0 F00 F00", "0F0 0F0 F00 F00", "000 000 F00 00F"}},
        {"row 0 at 20 fps",
         SampleKind::Row,
         0,
         2,
         20,
         0,
         {"F00 F00", "F00 F00", "0F0 F00", "0F0 F00", "0F0 F00", "0F0 F00", "000 F00", "000 F00"}},
        // Column 3: LED 0 is the bottom pixel.
        {"column 3", SampleKind::Column, 3, 2, 10, 0, {"F00 F00", "F00 F00", "F00 F00", "00F F00"}},
        // Average of columns 2..3 over both rows of the last picture: (3 red + 1 blue) / 4.
        {"average", SampleKind::Average, 0, 2, 10, 0, {"F00 F00", "0F0 F00", "0F0 F00", "000 E0B"}},
        {"a set count repeats the pass",
         SampleKind::Column,
         0,
         1,
         10,
         6,
         {"F00", "0F0", "0F0", "000", "F00", "0F0"}},
    };
    for (const Case& c : cases) {
        ImportOptions o = Options(c.leds);
        o.Sample = c.sample;
        o.SampleAt = c.at;
        o.Fps = c.fps;
        // A non-zero Frames fixes the count; the last case's 6 frames run past 400 ms and start
        // again from the first picture.
        o.Frames = c.frames;
        const ImportResult r = ImportImage(gif, QStringLiteral("anim.gif"), o);
        ASSERT_TRUE(r.Ok()) << c.what << ": " << r.Error.toStdString();
        // Every case reads the same 3 pictures, lasting 400 ms in all.
        EXPECT_TRUE(r.Animated);
        EXPECT_EQ(r.ImageFrames, 3);
        EXPECT_EQ(r.DurationMs, 400);
        EXPECT_EQ(Frames(r), c.expected) << c.what;
    }
}

// Onto a layout each picture gives one frame, each LED the average under its cell: the animation above
// stretched onto a 2 x 1 panel (2 x 2 pixels a cell), and a picture red on the left and blue on the
// right fitted onto a ring of 4 (LED 0 at the top straddles both halves).
TEST_F(ImageTest, PicturesSampledOntoALayout) {
    // The frame count comes from the pictures here. Stretch fits the 4 x 2 canvas onto the 2 x 1
    // matrix, giving each LED a 2 x 2 block.
    ImportOptions o = Options(2);
    o.Sample = SampleKind::Layout;
    o.Layout = *LedLayout::Matrix({2, 1, MatrixWiring::Corner::TopLeft, false, false});
    o.Fit = LayoutFit::Stretch;
    o.Fps = 10;
    const ImportResult animation = ImportImage(ThreePictureGif(), QStringLiteral("anim.gif"), o);
    ASSERT_TRUE(animation.Ok()) << animation.Error.toStdString();
    // LED 1 covers columns 2..3, so in the last picture it mixes three red pixels and one blue, as
    // in the average case.
    EXPECT_EQ(Frames(animation), (std::vector<std::string>{"F00 F00", "0F0 F00", "0F0 F00", "000 E0B"}));

    QImage halves(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            halves.setPixel(x, y, x < 2 ? R : B);
    RingShape ring;
    ring.Leds = 4;
    o = Options(4);
    o.Sample = SampleKind::Layout;
    o.Layout = *LedLayout::Ring(ring);
    const ImportResult still = ImportImage(Png(halves), QStringLiteral("halves.png"), o);
    ASSERT_TRUE(still.Ok()) << still.Error.toStdString();
    // LED 1 is all blue and LED 3 all red, so they sit on the right and left halves. LEDs 0 and 2
    // cover equal red and blue, and 127.5 comes out as level 13 (D).
    EXPECT_EQ(Frames(still), (std::vector<std::string>{"D0D 00F D0D F00"}));
}

TEST_F(ImageTest, HostileAndWrongFilesGiveMessages) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(R);
    const QByteArray png = Png(image);
    // Cutting the last 3 bytes removes the trailer, the block terminator and the final data byte
    // of picture 3, so the GIF fails inside its last picture.
    const QByteArray gif = ThreePictureGif();

    // A PNG whose header claims 30000 x 30000 pixels (with a correct checksum).
    QByteArray huge = png;
    // The PNG signature is 8 bytes, followed by the IHDR chunk's length and type. Width therefore
    // sits big-endian at bytes 16..19 and height at 20..23, and both become 30000.
    huge[16] = huge[20] = 0;
    huge[17] = huge[21] = 0;
    huge[18] = huge[22] = static_cast<char>(30000 >> 8);
    huge[19] = huge[23] = static_cast<char>(30000 & 0xFF);
    // CRC-32 of the chunk type and data (bytes 12..28), as the PNG standard defines it, stored
    // big-endian in bytes 29..32. With a valid checksum the file is refused for its size rather
    // than as damaged.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= static_cast<std::uint8_t>(huge[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int k = 0; k < 4; ++k)
        huge[29 + k] = static_cast<char>(crc >> (24 - 8 * k));

    struct Case {
        const char* what;
        QByteArray bytes;
        ImportOptions options;
        const char* message;
    };
    // The GIF canvas has only rows 0 and 1, so row 2 is outside it.
    ImportOptions rowOutside = Options(4);
    rowOutside.Sample = SampleKind::Row;
    rowOutside.SampleAt = 2;
    const Case cases[] = {
        {"not a picture", QByteArray("just some text\n"), Options(4), "not a picture"},
        {"truncated PNG", png.left(png.size() / 2), Options(4), "damaged or cut short"},
        {"truncated GIF", gif.left(gif.size() - 3), Options(4), "cut short in picture 3"},
        {"30000 x 30000 header", huge, Options(4),
         "30,000 x 30,000 pixels, more than the limit of 33,554,432 pixels"},
        {"row outside", gif, rowOutside, "row 2 is outside the picture (rows 0..1)"},
    };
    // Every refusal must also name the file given to ImportImage.
    for (const Case& c : cases) {
        const ImportResult r = ImportImage(c.bytes, QStringLiteral("hostile.img"), c.options);
        EXPECT_FALSE(r.Ok()) << c.what;
        EXPECT_TRUE(r.Error.contains(QLatin1String("hostile.img")))
            << c.what << ": " << r.Error.toStdString();
        EXPECT_TRUE(r.Error.contains(QLatin1String(c.message))) << c.what << ": " << r.Error.toStdString();
    }
}

TEST_F(ImageTest, LongAnimationsAreBounded) {
    // 10,000 one-pixel pictures of 1 cs (shown 10 cs each) play 1000 s: 25,000 frames at 25 fps.
    const auto pictures = [](int count) {
        // Every picture is one pixel shown for 1 cs. Even pictures use index 2 (green) and odd
        // ones index 1 (red), so each frame shows which picture it came from.
        std::vector<GifPicture> p(static_cast<std::size_t>(count), GifPicture{0, 0, 1, 1, {1}, 1, 1, -1});
        for (int i = 0; i < count; i += 2)
            p[static_cast<std::size_t>(i)].Indices = {2};
        return MakeGif(1, 1, {0, R, G}, p);
    };
    const ImportResult r = ImportImage(pictures(MaxImageFrames), QStringLiteral("long.gif"), Options(1));
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    EXPECT_EQ(r.ImageFrames, MaxImageFrames);
    ASSERT_EQ(r.Frames.FrameCount(), 25000);
    EXPECT_EQ(Frame(r.Frames, 0), "0F0");
    // At 25 fps frame 3 falls at 120 ms, inside picture 1 (100..200 ms), which is red.
    EXPECT_EQ(Frame(r.Frames, 3), "F00"); // 120 ms: the second picture
    const ImportResult more =
        ImportImage(pictures(MaxImageFrames + 1), QStringLiteral("longer.gif"), Options(1));
    EXPECT_TRUE(more.Error.contains(QLatin1String("more than the limit of 10,000")))
        << more.Error.toStdString();

    // Three pictures of 65535 cs last 1966.05 s, which at 50 fps is over 98,000 frames.
    ImportOptions slow = Options(1);
    slow.Fps = 50;
    const QByteArray hours =
        MakeGif(1, 1, {0, R}, std::vector<GifPicture>(3, GifPicture{0, 0, 1, 1, {1}, 65535, 1, -1}));
    const ImportResult tooLong = ImportImage(hours, QStringLiteral("hours.gif"), slow);
    EXPECT_TRUE(tooLong.Error.contains(QLatin1String("more than the limit of 65,535")))
        << tooLong.Error.toStdString();
}

TEST_F(ImageTest, ReadsFilesAndRefusesMissingOnes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.png"));
    QImage image(2, 1, QImage::Format_RGB32);
    image.fill(G);
    // SavePng returns an empty string on success.
    ASSERT_TRUE(SavePng(image, path).isEmpty());
    const ImportResult r = ImportImageFile(path, Options(1));
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    // A 2 x 1 picture read by columns gives two frames of one LED.
    EXPECT_EQ(Frames(r), (std::vector<std::string>{"0F0", "0F0"}));
    const ImportResult missing = ImportImageFile(dir.filePath(QStringLiteral("none.png")), Options(1));
    EXPECT_TRUE(missing.Error.contains(QLatin1String("none.png"))) << missing.Error.toStdString();
    // The check goes by extension and ignores letter case.
    EXPECT_TRUE(IsImageFileName(QStringLiteral("a/B.PNG")));
    EXPECT_TRUE(IsImageFileName(QStringLiteral("x.gif")));
    EXPECT_FALSE(IsImageFileName(QStringLiteral("ANIM.TP2")));
}

TEST_F(ImageTest, ExportStopsWhenAskedAndWritesNothing) {
    FrameStore store(3, 4);
    // calls counts the ExactImage callback. It gets done 0 and then done 1 of 3 LED rows and
    // returns false at the second, so it runs exactly twice.
    int calls = 0;
    // Drawing asks before each LED row; stopping at the second row gives no picture.
    for (const ExportResult& stopped : {ExactImage(store, 0, 3,
                                                   [&](int done, int total) {
                                                       ++calls;
                                                       return total == 3 && done < 1;
                                                   }),
                                        DrawnImage(store, 0, 3, 4, [](int done, int) { return done < 1; })}) {
        EXPECT_TRUE(stopped.Stopped);
        EXPECT_TRUE(stopped.Image.isNull());
        EXPECT_FALSE(stopped.Error.isEmpty());
    }
    EXPECT_EQ(calls, 2);
    // A callback that always continues yields the whole picture, which is used below for saving.
    const ExportResult whole = ExactImage(store, 0, 3, [](int, int) { return true; });
    EXPECT_FALSE(whole.Stopped);
    ASSERT_FALSE(whole.Image.isNull());

    // Stopped while encoding: no file, no temporary one left behind.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.png"));
    // Stopping the PNG encoder reports "stopped", and listing hidden files as well shows that no
    // temporary file was left.
    EXPECT_TRUE(SavePng(whole.Image, path, [] { return false; }).contains(QLatin1String("stopped")));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(SavePng(whole.Image, path, [] { return true; }).isEmpty());
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(ImageTest, ProgressCountsThePicturesAndStops) {
    const QByteArray gif =
        MakeGif(1, 1, {0, R}, std::vector<GifPicture>(6, GifPicture{0, 0, 1, 1, {1}, 10, 1, -1}));
    // Every (done, total) pair the import reports; for six pictures they run from (0, 6) to (5,
    // 6).
    std::vector<std::pair<int, int>> seen;
    const ImportResult all =
        ImportImage(gif, QStringLiteral("six.gif"), Options(1), [&](int done, int total) {
            seen.emplace_back(done, total);
            return true;
        });
    ASSERT_TRUE(all.Ok()) << all.Error.toStdString();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(0, 6));
    EXPECT_EQ(seen.back(), std::make_pair(5, 6));

    // A still picture counts its frames; a stop at any step fails the import as stopped.
    QImage wide(300, 1, QImage::Format_RGB32);
    wide.fill(G);
    // Stops at step 3 of the GIF, at step 64 of the 300 frames from a 300-column PNG, and at the
    // very first call. stopAt is init-captured because a C++17 lambda cannot capture a structured
    // binding by name.
    for (const auto& [bytes, stopAt] : {std::pair{gif, 3}, std::pair{Png(wide), 64}, std::pair{gif, 0}}) {
        int calls = 0;
        const ImportResult stopped =
            ImportImage(bytes, QStringLiteral("x"), Options(1), [&, stopAt = stopAt](int done, int) {
                ++calls;
                return done < stopAt;
            });
        EXPECT_TRUE(stopped.Cancelled);
        EXPECT_FALSE(stopped.Ok());
        // A stopped import carries no frames.
        EXPECT_EQ(stopped.Frames.LedCount(), 0);
        EXPECT_GE(calls, 1);
    }
}
