// Runs the real kelvorn_tool import and export on pictures and animations written into a temporary
// folder.
#include "GifFixture.h"
#include "RunProgram.h"
#include "TestFiles.h"
#include "model/FrameStore.h"
#include "model/Tp2File.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Each test gets its own temporary folder, which is also the tool's working folder, so relative
// file names in the arguments resolve there.
class ToolImage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    ProgramRun Tool(const QStringList& args) const {
        return RunProgram(QStringLiteral(KELVORN_TOOL_PATH), m_dir.path(), args);
    }
    QTemporaryDir m_dir;
};

QStringList Args(std::initializer_list<const char*> args) {
    QStringList list;
    for (const char* a : args)
        list << QString::fromUtf8(a);
    return list;
}

} // namespace

TEST_F(ToolImage, ExactExportImportsBackToTheSameFile) {
    // A fixed seed keeps the random colours, and so the files compared, the same on every run.
    std::mt19937 random(1919);
    struct Case {
        int leds, frames;
        const char* order;
    };
    // Both colour orders are tried, once at a small size and once at 256 LEDs by 300 frames.
    for (const Case c :
         {Case{7, 40, "GRB"}, Case{7, 40, "RGB"}, Case{256, 300, "GRB"}, Case{256, 300, "RGB"}}) {
        FrameStore store(c.leds, c.frames);
        for (int f = 0; f < c.frames; ++f)
            for (int i = 0; i < c.leds; ++i)
                store.Set(f, i, FrameStore::MakeCell(random() % 16, random() % 16, random() % 16));
        // The order names map to the number SaveTp2 takes: RGB is 1, anything else here is 0.
        const int order = QByteArray(c.order) == "RGB" ? 1 : 0;
        SaveTp2(Path(QStringLiteral("IN.TP2")), store, order);
        const ProgramRun exported =
            Tool(Args({"export", "IN.TP2", "OUT.png", "--exact", "--order", c.order}));
        ASSERT_EQ(exported.Exit, 0) << exported.Err.toStdString();
        // An exact export has one pixel column per frame and one row per LED.
        EXPECT_EQ(QImage(Path(QStringLiteral("OUT.png"))).size(), QSize(c.frames, c.leds));
        const QString leds = QString::number(c.leds);
        const ProgramRun imported = Tool(Args({"import", "OUT.png", "BACK.TP2", "--order", c.order})
                                         << QStringLiteral("--leds") << leds);
        ASSERT_EQ(imported.Exit, 0) << imported.Err.toStdString();
        // The round trip must reproduce the file byte for byte, not just colours close to the
        // original.
        EXPECT_TRUE(ReadBytes(Path(QStringLiteral("BACK.TP2"))) == ReadBytes(Path(QStringLiteral("IN.TP2"))))
            << c.leds << " LEDs " << c.order;
    }
}

TEST_F(ToolImage, ImportsAnimationAndExportsDrawnRange) {
    // Red, then green for 20 cs, then blue 0 cs (played 10 cs) on a 2 x 1 canvas: 4 frames at 10 fps.
    const QByteArray gif = MakeGif(
        2, 1, {0, qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
        {{0, 0, 2, 1, {1, 1}, 10, 1, -1}, {0, 0, 2, 1, {2, 2}, 20, 1, -1}, {1, 0, 1, 1, {3}, 0, 1, -1}});
    ASSERT_TRUE(WriteBytes(Path(QStringLiteral("anim.gif")), gif));
    const ProgramRun run = Tool(Args({"import", "anim.gif", "ANIM.TP2", "--leds", "2", "--fps", "10",
                                      "--sample", "row:0", "--dither", "diffusion", "--order", "RGB"}));
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains(QLatin1String("4 frames of 2 LEDs"))) << run.Out.toStdString();
    const QByteArray bytes = ReadBytes(Path(QStringLiteral("ANIM.TP2")));
    // Each frame is 11 bytes: a 4-byte header, 2 LEDs of 3 bytes and the block end, so 4 frames
    // make 44.
    ASSERT_EQ(bytes.size(), 4 * 11);
    // The offset 3 x 11 + 4 = 37 skips three whole frames and the last frame's header, which lands
    // on its 6 colour bytes.
    EXPECT_EQ(bytes.mid(3 * 11 + 4, 6).toHex(), QByteArray("00ff000000ff")); // RGB: green, then blue

    const ProgramRun drawn =
        Tool(Args({"export", "ANIM.TP2", "ANIM.png", "--cell", "3", "--range", "1:2", "--order", "RGB"}));
    ASSERT_EQ(drawn.Exit, 0) << drawn.Err.toStdString();
    const QImage image(Path(QStringLiteral("ANIM.png")));
    // Range 1:2 draws 2 frames of 2 LEDs at cell size 3, and both sides come to 2 + 2 x 5 = 12
    // pixels.
    EXPECT_EQ(image.size(), QSize(2 + 2 * 5, 2 + 2 * 5));
    EXPECT_EQ(image.pixel(2, 7), qRgb(0, 255, 0)); // frame 1, LED 0 at the bottom
}

TEST_F(ToolImage, ErrorsNameTheFileAndWriteNothing) {
    // The inputs: a text file named .png, a GIF with its last 4 bytes cut off, a TP2 whose old
    // content must survive every failed run, and a valid 4 x 3 red picture.
    ASSERT_TRUE(WriteBytes(Path(QStringLiteral("text.png")), "not a picture"));
    ASSERT_TRUE(
        WriteBytes(Path(QStringLiteral("cut.gif")),
                   MakeGif(2, 2, {0, qRgb(255, 0, 0)}, {{0, 0, 2, 2, {1, 1, 1, 1}, 10, 1, -1}}).chopped(4)));
    ASSERT_TRUE(WriteBytes(Path(QStringLiteral("KEEP.TP2")), "old content"));
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(Path(QStringLiteral("ok.png")));
    struct Case {
        QStringList args;
        int exit;
        const char* message;
    };
    // Exit 2 marks bad or missing arguments, 1 an input that cannot be read, and 3 an output that
    // names the input file.
    const Case cases[] = {
        {Args({"import", "ok.png", "KEEP.TP2"}), 2, "--leds N is required"},
        {Args({"import", "ok.png", "KEEP.TP2", "--leds", "4", "--sample", "diagonal"}), 2,
         "row:Y, column:X or average"},
        {Args({"import", "ok.png", "KEEP.TP2", "--leds", "4", "--axis", "sideways"}), 2, "columns|rows"},
        {Args({"import", "ok.png", "KEEP.TP2", "--leds", "4", "--dither", "noise"}), 2,
         "none|ordered|diffusion"},
        {Args({"import", "missing.png", "KEEP.TP2", "--leds", "4"}), 1, "missing.png"},
        {Args({"import", "text.png", "KEEP.TP2", "--leds", "4"}), 1,
         "cannot import text.png: it is not a picture"},
        {Args({"import", "cut.gif", "KEEP.TP2", "--leds", "4"}), 1,
         "cannot import cut.gif: the file is cut short"},
        {Args({"import", "ok.png", "ok.png", "--leds", "4"}), 3, "it is the input file"},
        {Args({"export", "KEEP.TP2", "OUT.png"}), 1, "KEEP.TP2 holds no complete frame"},
        {Args({"export", "missing.TP2", "OUT.png"}), 1, "missing.TP2"},
    };
    for (const Case& c : cases) {
        const std::string name = c.args.join(QLatin1Char(' ')).toStdString();
        const ProgramRun run = Tool(c.args);
        EXPECT_EQ(run.Exit, c.exit) << name;
        EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.message)))
            << name << ": " << run.Err.toStdString();
        // After every case KEEP.TP2 still holds its old text and OUT.png does not exist, so no
        // refused run writes or replaces output.
        EXPECT_EQ(ReadBytes(Path(QStringLiteral("KEEP.TP2"))), QByteArray("old content")) << name;
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("OUT.png")))) << name;
    }
    // A.TP2 is imported from the 4 x 3 picture, so the export checks below start from a valid
    // file.
    ASSERT_EQ(Tool(Args({"import", "ok.png", "A.TP2", "--leds", "3"})).Exit, 0);
    // Combining --exact with --cell, and a range of 4:9, are both refused as argument errors with
    // exit 2 and write no picture.
    for (const QStringList& args : {Args({"export", "A.TP2", "OUT.png", "--exact", "--cell", "4"}),
                                    Args({"export", "A.TP2", "OUT.png", "--range", "4:9"})}) {
        const ProgramRun run = Tool(args);
        EXPECT_EQ(run.Exit, 2) << run.Err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("OUT.png"))));
    }
    // --help for each command exits 0 and prints a usage line that names that command.
    for (const char* command : {"import", "export"}) {
        const ProgramRun help = Tool({QString::fromLatin1(command), QStringLiteral("--help")});
        EXPECT_EQ(help.Exit, 0);
        EXPECT_TRUE(help.Out.startsWith(QLatin1String("Usage: kelvorn_tool ") + QLatin1String(command)));
    }
}

// A 4 x 2 picture laid onto a 4 x 4 panel (LED 0 top left, every row left to right): fit leaves black
// bars above and below, fill cuts its left and right quarters, stretch doubles its rows. Each LED takes
// the colour under its place.
TEST_F(ToolImage, ImportOntoAPanelFitsFillsOrStretches) {
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    QImage picture(4, 2, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x) {
        picture.setPixel(x, 0, colours[x]);     // R G B W
        picture.setPixel(x, 1, colours[3 - x]); // W B G R
    }
    ASSERT_TRUE(picture.save(Path(QStringLiteral("pic.png"))));
    // One letter per place, row by row: Red, Green, Blue, White, blacK.
    struct Case {
        const char* Fit;
        const char* Places;
    };
    // Fit scales the 4 x 2 picture by 1 and centres it in 4 rows, which leaves the top and bottom
    // rows black. Fill scales it by 2 to cover 4 rows, making it 8 wide, and keeps its middle 4
    // columns, so only pixels 1 and 2 of each row remain, each as a 2 x 2 block.
    const Case cases[] = {
        {"fit", "KKKK"
                "RGBW"
                "WBGR"
                "KKKK"},
        {"fill", "GGBB"
                 "GGBB"
                 "BBGG"
                 "BBGG"},
        {"stretch", "RGBW"
                    "RGBW"
                    "WBGR"
                    "WBGR"},
    };
    for (const Case& c : cases) {
        // Every case writes to the same OUT.TP2, so each case reads back only what its own run
        // wrote.
        const ProgramRun run = Tool(Args({"import", "pic.png", "OUT.TP2", "--layout", "matrix:4x4,tl,h,rows",
                                          "--fit", c.Fit, "--order", "RGB"}));
        ASSERT_EQ(run.Exit, 0) << c.Fit << ": " << run.Err.toStdString();
        EXPECT_TRUE(run.Out.contains(QLatin1String("1 frame of 16 LEDs"))) << run.Out.toStdString();
        FrameStore store(16, 1);
        // The file is read with order 1, the RGB order it was written in, and must hold exactly
        // one frame.
        ASSERT_EQ(LoadTp2(Path(QStringLiteral("OUT.TP2")), store, 1).Frames, 1);
        QByteArray places;
        for (int led = 0; led < 16; ++led) {
            const FrameStore::Cell cell = store.At(0, led);
            // Channels come back on a 0 to 15 scale, so a full channel is 15.
            const int r = FrameStore::Red(cell), g = FrameStore::Green(cell), b = FrameStore::Blue(cell);
            // Any blended or partly scaled colour becomes '?' and makes the comparison fail.
            places += r == 15 && g == 15 && b == 15 ? 'W'
                      : r == 15 && g == 0 && b == 0 ? 'R'
                      : r == 0 && g == 15 && b == 0 ? 'G'
                      : r == 0 && g == 0 && b == 15 ? 'B'
                      : r == 0 && g == 0 && b == 0  ? 'K'
                                                    : '?';
        }
        EXPECT_EQ(places, QByteArray(c.Places)) << c.Fit;
    }
    // Without a layout the picture is read along the strip as before: a column per frame.
    ASSERT_EQ(Tool(Args({"import", "pic.png", "OUT.TP2", "--leds", "2"})).Exit, 0);
    FrameStore strip(2, 1);
    // Only the frame count is checked here, so the colour order passed to LoadTp2 does not matter.
    EXPECT_EQ(LoadTp2(Path(QStringLiteral("OUT.TP2")), strip, 0).Frames, 4);
}
