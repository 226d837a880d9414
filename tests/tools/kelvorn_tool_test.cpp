/*
 * Drives the built kelvorn_tool binary through its commands (info, convert, render, preview,
 * generate, import, check, write-card, play and record) in a fresh temporary folder, and checks
 * the exit code, the printed text and the bytes or images it leaves behind. The KelvornTool
 * fixture writes four .TP2 inputs in SetUp and keeps the good one's bytes in m_a, so later checks
 * can show that an input was left unchanged. Commands that finish on their own run through
 * RunProgram. play and record run as QProcess children via StartTool, so the test can listen on a
 * UDP socket or a pseudo-terminal, or send packets, while they run; WaitForExit then collects the
 * exit code. Expected frames are built with Tp2Frame, Bytes and LevelToByte, and network packets
 * are read back with the parsers from NetProtocols.
 */
#include "generate/Generators.h"
#include "model/FrameStore.h"
#include "model/Levels.h"
#include "model/Tp2File.h"
#include "output/NetProtocols.h"

#include "PtyPair.h"
#include "RunProgram.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sys/stat.h>
#include <string>

#include <csignal>

namespace {

// A folder with the fixture files the tests run the tool on:
//   A.TP2      3 frames of 2 LEDs under GRB: frame f has LED 0 red 15 and LED 1 blue level f
//   JUNK.TP2   A.TP2 followed by 3 stray bytes
//   EMPTY.TP2  no bytes
//   TEXT.TP2   text instead of frames
class KelvornTool : public ::testing::Test {
protected:
    // Each frame holds 6 LED bytes behind a 5-byte header, so m_a is 3 × 11 = 33 bytes, the count
    // info reports for A.TP2; JUNK.TP2 adds 3 more to make 36.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (int f = 0; f < 3; ++f)
            m_a += Tp2Frame(Bytes({0x00, 0xFF, 0x00, 0x00, 0x00, LevelToByte(f, 100)}));
        EXPECT_TRUE(WriteBytes(Path("A.TP2"), m_a));
        EXPECT_TRUE(WriteBytes(Path("JUNK.TP2"), m_a + Bytes({1, 2, 3})));
        EXPECT_TRUE(WriteBytes(Path("EMPTY.TP2"), {}));
        EXPECT_TRUE(WriteBytes(Path("TEXT.TP2"), "not an animation"));
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    ProgramRun Tool(const QStringList& args) const {
        return RunProgram(QStringLiteral(KELVORN_TOOL_PATH), m_dir.path(), args);
    }

    // The temporary folder is the working directory of every tool run, so the bare file names in
    // the arguments resolve inside it.
    QTemporaryDir m_dir;
    QByteArray m_a;
};

} // namespace

TEST_F(KelvornTool, InfoReportsFramesLedsBytesTrailingAndWhyItStopped) {
    struct Case {
        const char* file;
        int exit;
        const char* out; // the whole output, or its start when it ends in "stopped: "
    };
    // TEXT.TP2 yields no frame, so its trailing count is its whole length, the 16 characters of
    // "not an animation". EMPTY.TP2 also exits with 1, but prints no stopped line.
    const Case cases[] = {
        {"A.TP2", 0, "frames: 3\nleds: 2\nbytes: 33\ntrailing: 0\n"},
        {"JUNK.TP2", 0, "frames: 3\nleds: 2\nbytes: 36\ntrailing: 3\nstopped: "},
        {"EMPTY.TP2", 1, "frames: 0\nleds: 0\nbytes: 0\ntrailing: 0\n"},
        {"TEXT.TP2", 1, "frames: 0\nleds: 0\nbytes: 16\ntrailing: 16\nstopped: "},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Tool({QStringLiteral("info"), QString::fromLatin1(c.file)});
        EXPECT_EQ(run.Exit, c.exit) << c.file;
        const QString expected = QString::fromLatin1(c.out);
        // Only the prefix can be fixed because a free-text reason follows "stopped: ". Requiring
        // at least two characters beyond the prefix makes a bare newline count as no reason.
        if (expected.endsWith(QLatin1String("stopped: "))) {
            EXPECT_TRUE(run.Out.startsWith(expected)) << c.file << ": " << run.Out.toStdString();
            EXPECT_GT(run.Out.size(), expected.size() + 1) << c.file << ": no reason given";
        } else {
            EXPECT_EQ(run.Out.toStdString(), expected.toStdString()) << c.file;
        }
    }
}

// The input is JUNK.TP2, so every expected output also shows that the 3 stray bytes after the last
// whole frame are dropped.
TEST_F(KelvornTool, ConvertLoadsAndSavesAsTheEditorDoes) {
    struct Case {
        QStringList options;
        QByteArray expected; // OUT
    };
    QByteArray rgb, threeLeds, oneLed;
    for (int f = 0; f < 3; ++f) {
        const int blue = LevelToByte(f, 100);
        rgb += Tp2Frame(Bytes({0xFF, 0x00, 0x00, 0x00, 0x00, blue}));
        threeLeds += Tp2Frame(Bytes({0x00, 0xFF, 0x00, 0x00, 0x00, blue, 0, 0, 0}));
        oneLed += Tp2Frame(Bytes({0x00, 0xFF, 0x00}));
    }
    // Reading with --from RGB makes LED 0's bytes 00 FF 00 green, and writing GRB puts green first
    // as FF 00 00; that is the same result as reading GRB red and writing RGB. --leds 3 appends a
    // black LED and --leds 1 drops LED 1.
    const Case cases[] = {
        {{}, m_a},
        {{QStringLiteral("--to"), QStringLiteral("RGB")}, rgb},
        {{QStringLiteral("--from=grb"), QStringLiteral("--to=rgb")}, rgb},
        {{QStringLiteral("--from"), QStringLiteral("RGB"), QStringLiteral("--to"), QStringLiteral("GRB")},
         rgb},
        {{QStringLiteral("--leds"), QStringLiteral("3")}, threeLeds},
        {{QStringLiteral("--leds"), QStringLiteral("1")}, oneLed},
    };
    for (const Case& c : cases) {
        // Removing the old output means that a run which writes nothing cannot pass on the bytes
        // of an earlier case.
        QFile::remove(Path("OUT.TP2"));
        const ProgramRun run = Tool(
            QStringList{QStringLiteral("convert"), QStringLiteral("JUNK.TP2"), QStringLiteral("OUT.TP2")} +
            c.options);
        EXPECT_EQ(run.Exit, 0) << c.options.join(QLatin1Char(' ')).toStdString() << run.Err.toStdString();
        EXPECT_EQ(Hex(ReadBytes(Path("OUT.TP2"))), Hex(c.expected))
            << c.options.join(QLatin1Char(' ')).toStdString();
    }

    // In place: the input is read completely before it is replaced.
    const ProgramRun run = Tool({QStringLiteral("convert"), QStringLiteral("A.TP2"), QStringLiteral("A.TP2"),
                                 QStringLiteral("--to"), QStringLiteral("RGB")});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(Hex(ReadBytes(Path("A.TP2"))), Hex(rgb));
}

TEST_F(KelvornTool, RenderDrawsTheGridWithLedZeroAtTheBottom) {
    const ProgramRun run = Tool({QStringLiteral("render"), QStringLiteral("A.TP2"), QStringLiteral("A.png"),
                                 QStringLiteral("--cell"), QStringLiteral("4")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    const QImage image(Path("A.png"));
    ASSERT_FALSE(image.isNull());
    // 3 frames and 2 LEDs of 4-pixel cells between 2-pixel lines.
    EXPECT_EQ(image.width(), 3 * 6 + 2);
    EXPECT_EQ(image.height(), 2 * 6 + 2);
    const QRgb silver = qRgb(192, 192, 192);
    struct Pixel {
        int x, y;
        QRgb color;
    };
    // LED 0 fills rows y 8..11 and LED 1 fills rows y 2..5. Level 15 is drawn as 255 and blue
    // levels 1 and 2 as 17 and 34, so each level step is 17. Point (2, 2) is frame 0's LED 1 at
    // level 0, which is black.
    const Pixel pixels[] = {
        {0, 0, silver},          {1, 13, silver},          {6, 5, silver}, // line between frames 0 and 1
        {4, 7, silver},                                                    // line between the LED rows
        {2, 8, qRgb(255, 0, 0)}, {5, 11, qRgb(255, 0, 0)},                 // frame 0, LED 0: bottom row
        {2, 2, qRgb(0, 0, 0)},   {10, 4, qRgb(0, 0, 17)}, // frame 1, LED 1: top row, blue level 1
        {17, 5, qRgb(0, 0, 34)}, {19, 13, silver},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(image.pixel(p.x, p.y), p.color) << p.x << "," << p.y;

    // Default cell size, chosen LED count and colour order.
    const ProgramRun other = Tool({QStringLiteral("render"), QStringLiteral("A.TP2"), QStringLiteral("B.png"),
                                   QStringLiteral("--leds"), QStringLiteral("1"), QStringLiteral("--order"),
                                   QStringLiteral("RGB")});
    ASSERT_EQ(other.Exit, 0) << other.Err.toStdString();
    const QImage b(Path("B.png"));
    // The image is three frame steps of 12 pixels plus 2 across, and one LED step plus 2 down,
    // because --leds 1 leaves a single row.
    EXPECT_EQ(b.size(), QSize(3 * 12 + 2, 12 + 2));
    // Under RGB, LED 0's bytes 00 FF 00 read as green, so the first cell is drawn green.
    EXPECT_EQ(b.pixel(5, 5), qRgb(0, 255, 0));
}

// Exit codes separate the kinds of failure: 2 for wrong arguments, 1 for input that cannot be read
// or holds no frame, 3 for output that cannot be written.
TEST_F(KelvornTool, WrongArgumentsUnreadableInputAndUnwritableOutputFail) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("FOLDER")));
    struct Case {
        QStringList args;
        int exit;
        const char* message; // part of the error output
    };
    // --leds 0 and --leds=257 are both refused, so the accepted range lies between them.
    const Case cases[] = {
        {{}, 2, "Usage"},
        {{QStringLiteral("dance")}, 2, "unknown command"},
        {{QStringLiteral("info")}, 2, "missing FILE"},
        {{QStringLiteral("info"), QStringLiteral("A.TP2"), QStringLiteral("B.TP2")},
         2,
         "unexpected argument"},
        {{QStringLiteral("info"), QStringLiteral("MISSING.TP2")}, 1, "Unable to open File!"},
        {{QStringLiteral("convert"), QStringLiteral("A.TP2")}, 2, "missing OUT"},
        {{QStringLiteral("convert"), QStringLiteral("A.TP2"), QStringLiteral("OUT.TP2"),
          QStringLiteral("--to"), QStringLiteral("BGR")},
         2,
         "GRB or RGB"},
        {{QStringLiteral("convert"), QStringLiteral("A.TP2"), QStringLiteral("OUT.TP2"),
          QStringLiteral("--leds"), QStringLiteral("0")},
         2,
         "--leds"},
        {{QStringLiteral("convert"), QStringLiteral("A.TP2"), QStringLiteral("OUT.TP2"),
          QStringLiteral("--leds=257")},
         2,
         "--leds"},
        {{QStringLiteral("convert"), QStringLiteral("A.TP2"), QStringLiteral("OUT.TP2"),
          QStringLiteral("--leds")},
         2,
         "needs a value"},
        {{QStringLiteral("convert"), QStringLiteral("A.TP2"), QStringLiteral("OUT.TP2"),
          QStringLiteral("--fast")},
         2,
         "unknown option --fast"},
        {{QStringLiteral("render"), QStringLiteral("A.TP2"), QStringLiteral("OUT.png"),
          QStringLiteral("--cell"), QStringLiteral("ten")},
         2,
         "--cell"},
        {{QStringLiteral("convert"), QStringLiteral("MISSING.TP2"), QStringLiteral("OUT.TP2")},
         1,
         "MISSING.TP2"},
        {{QStringLiteral("convert"), QStringLiteral("EMPTY.TP2"), QStringLiteral("OUT.TP2")},
         1,
         "no complete frame"},
        {{QStringLiteral("render"), QStringLiteral("TEXT.TP2"), QStringLiteral("OUT.png")},
         1,
         "no complete frame"},
        {{QStringLiteral("convert"), QStringLiteral("A.TP2"), QStringLiteral("NOFOLDER/OUT.TP2")},
         3,
         "Unable to open File!"},
        {{QStringLiteral("convert"), QStringLiteral("A.TP2"), QStringLiteral("FOLDER")},
         3,
         "cannot write FOLDER"},
        {{QStringLiteral("render"), QStringLiteral("A.TP2"), QStringLiteral("NOFOLDER/OUT.png")},
         3,
         "cannot write"},
    };
    for (const Case& c : cases) {
        const std::string name = c.args.join(QLatin1Char(' ')).toStdString();
        const ProgramRun run = Tool(c.args);
        EXPECT_EQ(run.Exit, c.exit) << name;
        EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.message)))
            << name << ": " << run.Err.toStdString();
        // No case leaves an OUT file behind, including the cases refused only after the input was
        // read.
        EXPECT_FALSE(QFileInfo::exists(Path("OUT.TP2")) || QFileInfo::exists(Path("OUT.png"))) << name;
    }
    // The failed runs also left the fixture input unchanged.
    EXPECT_EQ(ReadBytes(Path("A.TP2")), m_a);
}

// The strip as the preview window draws it: an animated GIF at the given rate in the given layout,
// and a sheet of all frames; wrong arguments, unreadable input and unwritable output as elsewhere.
TEST_F(KelvornTool, PreviewWritesGifAndSheet) {
    // --pitch sets the drawn spacing of the LEDs, and --layout column stacks the 2 LEDs
    // vertically.
    const ProgramRun run = Tool({QStringLiteral("preview"), QStringLiteral("A.TP2"), QStringLiteral("A.gif"),
                                 QStringLiteral("--fps"), QStringLiteral("30"), QStringLiteral("--layout"),
                                 QStringLiteral("column"), QStringLiteral("--pitch"), QStringLiteral("10")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    QImageReader reader(Path("A.gif"));
    std::vector<QImage> frames;
    int totalMs = 0;
    QImage image;
    while (reader.read(&image)) {
        frames.push_back(image);
        totalMs += reader.nextImageDelay();
    }
    // A.TP2 has 3 frames, so the GIF must hold exactly one image per frame.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(totalMs, 100); // 3 frames at 30 fps: 3 + 3 + 4 centiseconds
    // A column of 2 LEDs, LED 0 at the bottom: red at full level below the off LED of frame 0.
    EXPECT_EQ(frames[0].size(), QSize(30, 40));
    EXPECT_EQ(frames[0].pixel(15, 25), qRgb(255, 0, 0));
    EXPECT_NE(frames[2].pixel(15, 15), frames[0].pixel(15, 15)); // LED 1 lit blue in frame 2

    const ProgramRun sheet =
        Tool({QStringLiteral("preview"), QStringLiteral("A.TP2"), QStringLiteral("A.png"),
              QStringLiteral("--layout=strip"), QStringLiteral("--pitch=4")});
    ASSERT_EQ(sheet.Exit, 0) << sheet.Err.toStdString();
    EXPECT_EQ(QImage(Path("A.png")).size(), QSize(16, 3 * 12));

    // Two LEDs at opposite corners of the largest grid.
    ASSERT_TRUE(WriteBytes(Path("far.json"), "[[0, 0], [255, 255]]"));
    struct Case {
        QStringList Args;
        int Exit;
        const char* Message;
    };
    // OUT.bmp is refused with a message naming .gif. In the far.json case, two LEDs 255 grid steps
    // apart at a 64-pixel pitch give an image over the size limit, which is reported as an output
    // failure with exit 3.
    const Case cases[] = {
        {{QStringLiteral("A.TP2"), QStringLiteral("OUT.gif"), QStringLiteral("--layout"),
          QStringLiteral("ring")},
         2,
         "no layout"},
        {{QStringLiteral("A.TP2"), QStringLiteral("OUT.gif"), QStringLiteral("--fps"), QStringLiteral("0")},
         2,
         "--fps"},
        {{QStringLiteral("A.TP2"), QStringLiteral("OUT.bmp")}, 2, ".gif"},
        {{QStringLiteral("TEXT.TP2"), QStringLiteral("OUT.gif")}, 1, "no complete frame"},
        {{QStringLiteral("A.TP2"), QStringLiteral("NOFOLDER/OUT.gif")}, 3, "cannot write"},
        {{QStringLiteral("A.TP2"), QStringLiteral("A.gif"), QStringLiteral("--layout"),
          QStringLiteral("map:far.json"), QStringLiteral("--pitch"), QStringLiteral("64")},
         3,
         "larger than the limit"},
    };
    for (const Case& c : cases) {
        const ProgramRun bad = Tool(QStringList{QStringLiteral("preview")} + c.Args);
        const std::string name = c.Args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(bad.Exit, c.Exit) << name;
        EXPECT_TRUE(bad.Err.contains(QString::fromLatin1(c.Message)))
            << name << ": " << bad.Err.toStdString();
        // Refused previews, including the one over the limit, must not create OUT.gif.
        EXPECT_FALSE(QFileInfo::exists(Path("OUT.gif"))) << name;
    }
}

// --layout of preview, import and generate: the text forms, ring:N and map:FILE; without it the layout
// file of the workspace the file lies in. The LED count follows the layout unless --leds is given; an
// explicit layout and a different --leds, and a bad LAYOUT, are refused before anything is written.
TEST_F(KelvornTool, LayoutOptionOfEveryCommand) {
    // The 3 × 2 map has -1 holes and four LED indices 0..3, so map:panel.json means 4 LEDs.
    ASSERT_TRUE(WriteBytes(Path("panel.json"), R"({"map": [0, -1, 1, 3, 2, -1], "width": 3, "height": 2})"));
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(picture.save(Path("pic.png")));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("WS")));
    // The WS workspace holds a layout file describing a ring of 6. Commands that read or write
    // inside WS/ without --layout therefore take 6 LEDs from it.
    ASSERT_TRUE(WriteBytes(
        Path("WS/_CONFIG_"),
        "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=6\r\n\r\n[PLAYER]\r\nautostart=0\r\n"));
    ASSERT_TRUE(WriteBytes(Path("WS/kelvorn-layout.json"),
                           R"({"format": "kelvorn-layout", "version": 1, "kind": "ring", "leds": 6})"));
    ASSERT_TRUE(WriteBytes(Path("WS/W.TP2"), m_a));

    // The LED count and frame count of a .TP2 file from its first frame's header.
    const auto shape = [this](const char* name) {
        // Bytes 2 and 3 hold the first frame's payload size, high byte first. Dividing it by 3
        // gives the LED count, and dividing the file size by payload plus the 5-byte header gives
        // the frame count: for A.TP2, 6 → 2 LEDs and 33 / 11 → 3 frames. A file under 5 bytes
        // gives (-1, -1), which matches no case.
        const QByteArray bytes = ReadBytes(Path(name));
        if (bytes.size() < 5)
            return std::pair{-1, -1};
        const int size = std::uint8_t(bytes[2]) * 256 + std::uint8_t(bytes[3]);
        return std::pair{size / 3, int(bytes.size() / (size + 5))};
    };
    // Reads only the GIF header size; an unreadable file gives an invalid QSize.
    const auto gifSize = [this](const char* name) { return QImageReader(Path(name)).size(); };

    struct Case {
        const char* Args;
        int Exit;
        const char* Output;       // the file written, or the message's words on stderr
        std::pair<int, int> Leds; // LEDs and frames of the .TP2 written
        QSize Size;               // of the GIF written
    };
    // Cases with an empty Size check a written .TP2 through shape. A matrix:4x4 agrees with --leds
    // 16 and is refused with --leds 10, and the strip form is refused unless --leds gives its
    // count.
    const Case cases[] = {
        {"generate chase OUT.TP2 --frames 2 --layout ring:12", 0, "OUT.TP2", {12, 2}, {}},
        {"generate chase OUT.TP2 --frames 2 --layout map:panel.json", 0, "OUT.TP2", {4, 2}, {}},
        {"generate chase OUT.TP2 --frames 2 --layout matrix:4x4,bl,v", 0, "OUT.TP2", {16, 2}, {}},
        {"generate chase OUT.TP2 --frames 2 --layout matrix:4x4 --leds 16", 0, "OUT.TP2", {16, 2}, {}},
        {"generate chase WS/OUT.TP2 --frames 2", 0, "WS/OUT.TP2", {6, 2}, {}},
        {"generate chase OUT.TP2 --frames 2 --layout matrix:4x4 --leds 10", 2, "--leds says 10", {}, {}},
        {"generate chase OUT.TP2 --frames 2 --layout hexagon", 2, "no layout", {}, {}},
        {"generate chase OUT.TP2 --frames 2 --layout strip", 2, "--leds", {}, {}},
        {"generate chase OUT.TP2 --frames 2 --layout map:missing.json", 1, "missing.json", {}, {}},
        {"import pic.png OUT.TP2 --layout matrix:4x4,br,v,rows", 0, "OUT.TP2", {16, 1}, {}},
        {"import pic.png OUT.TP2 --layout ring:8 --fit fill --frames 3", 0, "OUT.TP2", {8, 3}, {}},
        {"import pic.png OUT.TP2 --layout map:panel.json", 0, "OUT.TP2", {4, 1}, {}},
        {"import pic.png WS/OUT.TP2", 0, "WS/OUT.TP2", {6, 1}, {}},
        {"import pic.png OUT.TP2 --layout ring:8 --leds 9", 2, "--leds says 9", {}, {}},
        {"import pic.png OUT.TP2 --layout ring:8 --axis rows", 2, "--axis", {}, {}},
        {"import pic.png OUT.TP2 --leds 4 --fit fill", 2, "--layout", {}, {}},
        {"import pic.png OUT.TP2 --layout matrix:4x", 2, "matrix size", {}, {}},
        {"preview A.TP2 OUT.gif --layout ring:4 --pitch 10", 0, "OUT.gif", {}, {50, 50}},
        {"preview A.TP2 OUT.gif --layout matrix:2x1,tr --pitch 10", 0, "OUT.gif", {}, {40, 30}},
        {"preview A.TP2 OUT.gif --layout map:panel.json --leds 4 --pitch 10", 0, "OUT.gif", {}, {50, 40}},
        {"preview WS/W.TP2 OUT.gif --pitch 10", 0, "OUT.gif", {}, {50, 50}},
        {"preview A.TP2 OUT.gif --layout map:panel.json --leds 2", 2, "--leds says 2", {}, {}},
        {"preview A.TP2 OUT.gif --layout ring:x", 2, "ring:N", {}, {}},
    };
    for (const Case& c : cases) {
        QFile::remove(Path("OUT.TP2"));
        QFile::remove(Path("WS/OUT.TP2"));
        QFile::remove(Path("OUT.gif"));
        // The argument text is split on single spaces, so case strings must use one space between
        // words and contain no quoted parts.
        const ProgramRun run = Tool(QString::fromLatin1(c.Args).split(QLatin1Char(' ')));
        ASSERT_EQ(run.Exit, c.Exit) << c.Args << ": " << run.Err.toStdString();
        // A refused command must be stopped before either output exists, whatever stage raised the
        // error.
        if (c.Exit != 0) {
            EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.Output)))
                << c.Args << ": " << run.Err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(Path("OUT.TP2")) || QFileInfo::exists(Path("OUT.gif"))) << c.Args;
        } else if (c.Size.isValid()) {
            EXPECT_EQ(gifSize(c.Output), c.Size) << c.Args;
        } else {
            EXPECT_EQ(shape(c.Output), c.Leds) << c.Args;
        }
    }
}

// render with a file argument followed by -h still prints usage and exits 0, so the help flag
// takes precedence over the other arguments.
TEST_F(KelvornTool, EveryCommandHasHelp) {
    for (const QStringList& args :
         {QStringList{QStringLiteral("--help")},
          QStringList{QStringLiteral("info"), QStringLiteral("--help")},
          QStringList{QStringLiteral("convert"), QStringLiteral("--help")},
          QStringList{QStringLiteral("render"), QStringLiteral("A.TP2"), QStringLiteral("-h")},
          QStringList{QStringLiteral("check"), QStringLiteral("--help")},
          QStringList{QStringLiteral("write-card"), QStringLiteral("--help")},
          QStringList{QStringLiteral("preview"), QStringLiteral("--help")}}) {
        const ProgramRun run = Tool(args);
        EXPECT_EQ(run.Exit, 0) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.Out.startsWith(QLatin1String("Usage: kelvorn_tool"))) << run.Out.toStdString();
    }
    // Each command's help lists that command's own options, here --leds for convert.
    EXPECT_TRUE(
        Tool({QStringLiteral("convert"), QStringLiteral("--help")}).Out.contains(QLatin1String("--leds")));
}

namespace {

// Starts kelvorn_tool in `folder` without waiting, so the test can talk to it meanwhile.
std::unique_ptr<QProcess> StartTool(const QString& folder, const QStringList& args) {
    EnsureApp();
    auto process = std::make_unique<QProcess>();
    process->setWorkingDirectory(folder);
    // The caller owns the returned QProcess and must keep it alive until WaitForExit has run.
    process->start(QStringLiteral(KELVORN_TOOL_PATH), args);
    process->waitForStarted(10000);
    return process;
}

// Waits (running the event loop) until the tool has ended; its exit code, -1 when it did not end.
int WaitForExit(QProcess& process) {
    // qWaitFor keeps the event loop running, so process state changes and UDP datagrams are still
    // processed while the test waits; the wait is capped at 30 seconds.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    // A crash reports -1, the same as a timeout, so any check expecting 0 fails in both cases.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QByteArray NetPacket(const QByteArray& data) {
    const auto size = static_cast<int>(data.size());
    // Builds the packet the tool's TPM2.net output is compared with: six header bytes with the
    // data length high byte then low byte, then the data, then one end byte. Six data bytes give a
    // 13-byte packet.
    return Bytes({0x9C, 0xDA, size >> 8, size & 0xFF, 1, 1}) + data + Bytes({0x36});
}

QList<QByteArray> Datagrams(QUdpSocket& socket) {
    QList<QByteArray> all;
    // Drains every datagram already queued, so repeated calls inside a wait loop gather packets as
    // they arrive.
    while (socket.hasPendingDatagrams())
        all << socket.receiveDatagram().data();
    return all;
}

} // namespace

TEST_F(KelvornTool, PlaySendsTheAnimationToASerialPortAndANetworkReceiver) {
    // A.TP2 shows LED 0 red and LED 1 blue at level f; at 50 % each byte is the level's byte at 50 %.
    PtyPair pty;
    // The tool writes to the pty's slave end, and pty.Bytes() returns what reached the master.
    auto serial =
        StartTool(m_dir.path(), {QStringLiteral("play"), QStringLiteral("A.TP2"), QStringLiteral("--serial"),
                                 pty.SlavePath(), QStringLiteral("--fps"), QStringLiteral("50"),
                                 QStringLiteral("--brightness"), QStringLiteral("50")});
    ASSERT_EQ(WaitForExit(*serial), 0) << serial->readAllStandardError().toStdString();
    QByteArray expected;
    // Level 15 at 50 % fills LED 0's green slot, which under GRB is red; LED 1's blue is level f
    // at 50 %.
    for (int f = 0; f < 3; ++f)
        expected += Tp2Frame(Bytes({0x00, LevelToByte(15, 50), 0x00, 0x00, 0x00, LevelToByte(f, 50)}));
    EXPECT_EQ(Hex(pty.Bytes()), Hex(expected));
    const QString out = QString::fromUtf8(serial->readAllStandardOutput());
    // 11 bytes per frame is the 5-byte frame header plus 2 LEDs × 3 bytes.
    EXPECT_TRUE(out.startsWith(QLatin1String("line: 11 bytes per frame, 1.0 ms per frame")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("sent: 3 frames, skipped: 0"))) << out.toStdString();

    // Under RGB the same bytes read as LED 0 green; the range picks the second and third frames, numbered
    // from 1 as the editor shows them.
    QUdpSocket receiver;
    // Binding to port 0 lets the system choose a free port, which is then passed to the tool.
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    auto net = StartTool(m_dir.path(),
                         {QStringLiteral("play"), QStringLiteral("A.TP2"), QStringLiteral("--tpm2net"),
                          QStringLiteral("127.0.0.1:%1").arg(receiver.localPort()), QStringLiteral("--order"),
                          QStringLiteral("RGB"), QStringLiteral("--range"), QStringLiteral("2..3")});
    ASSERT_EQ(WaitForExit(*net), 0) << net->readAllStandardError().toStdString();
    QList<QByteArray> packets = Datagrams(receiver);
    // Range 2..3 counts from 1, so it selects the zero-based frames 1 and 2; hence packets[f - 1]
    // for f = 1 and 2.
    ASSERT_EQ(packets.size(), 2);
    for (int f = 1; f <= 2; ++f)
        EXPECT_EQ(Hex(packets[f - 1]),
                  Hex(NetPacket(Bytes({0x00, 0xFF, 0x00, 0x00, 0x00, LevelToByte(f, 100)}))));
}

TEST_F(KelvornTool, PlaySendsE131ArtNetAndDdp) {
    // A.TP2: 2 LEDs, 3 frames; LED 0 red, LED 1 blue at level f (GRB bytes).
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(receiver.localPort());
    // The file's own bytes for frame f. Each protocol below is expected to carry exactly these
    // channel values.
    auto leds = [](int f) { return Bytes({0x00, 0xFF, 0x00, 0x00, 0x00, LevelToByte(f, 100)}); };
    auto play = [&](const QStringList& line) {
        auto run = StartTool(m_dir.path(), QStringList{QStringLiteral("play"), QStringLiteral("A.TP2"),
                                                       QStringLiteral("--fps"), QStringLiteral("50")} +
                                               line);
        EXPECT_EQ(WaitForExit(*run), 0) << run->readAllStandardError().toStdString();
        // The result of the wait is ignored because the packet counts are asserted afterwards, so
        // a short wait shows up as a size mismatch there.
        QList<QByteArray> packets;
        (void)QTest::qWaitFor(
            [&] {
                packets += Datagrams(receiver);
                return packets.size() >= 3;
            },
            5000);
        return std::make_pair(packets, QString::fromUtf8(run->readAllStandardOutput()));
    };

    // --start-channel 2 places one zero channel ahead of the LED bytes, as the check on Channels
    // below expects.
    const auto [e131, e131Out] =
        play({QStringLiteral("--e131"), host, QStringLiteral("--universe"), QStringLiteral("3"),
              QStringLiteral("--start-channel"), QStringLiteral("2")});
    EXPECT_TRUE(e131Out.startsWith(QLatin1String("line: 1 packet of E1.31, 133 bytes per frame")))
        << e131Out.toStdString();
    ASSERT_EQ(e131.size(), 3);
    for (int f = 0; f < 3; ++f) {
        const auto packet = ParseE131(e131[f]);
        ASSERT_TRUE(packet) << f;
        EXPECT_EQ(packet->Universe, 3);
        // E1.31 sequence numbers start at 0 here.
        EXPECT_EQ(packet->Sequence, f);
        EXPECT_EQ(packet->Channels, QByteArray(1, '\0') + leds(f));
    }

    const auto [art, artOut] =
        play({QStringLiteral("--artnet"), host, QStringLiteral("--universe"), QStringLiteral("291")});
    ASSERT_EQ(art.size(), 3);
    for (int f = 0; f < 3; ++f) {
        const auto packet = ParseArtDmx(art[f]);
        ASSERT_TRUE(packet) << f;
        EXPECT_EQ(packet->Universe, 291);
        // Art-Net sequence numbers start at 1, one above the frame index.
        EXPECT_EQ(packet->Sequence, f + 1);
        EXPECT_EQ(packet->Channels, leds(f));
    }

    const auto [ddp, ddpOut] = play({QStringLiteral("--ddp"), host});
    EXPECT_TRUE(ddpOut.startsWith(QLatin1String("line: 1 packet of DDP, 16 bytes per frame")))
        << ddpOut.toStdString();
    ASSERT_EQ(ddp.size(), 3);
    for (int f = 0; f < 3; ++f) {
        const auto packet = ParseDdp(ddp[f]);
        ASSERT_TRUE(packet) << f;
        EXPECT_TRUE(packet->Push);
        EXPECT_EQ(packet->Data, leds(f));
    }
}

TEST_F(KelvornTool, PlayInterruptedSendsAllOffAndSucceeds) {
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // With --loops 0 the playback continues past the end of the file. Waiting for 4 packets, more
    // than A.TP2's 3 frames, requires at least a second pass.
    auto play =
        StartTool(m_dir.path(), {QStringLiteral("play"), QStringLiteral("A.TP2"), QStringLiteral("--tpm2net"),
                                 QStringLiteral("127.0.0.1:%1").arg(receiver.localPort()),
                                 QStringLiteral("--loops"), QStringLiteral("0")});
    QList<QByteArray> packets;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            packets += Datagrams(receiver);
            return packets.size() >= 4;
        },
        20000));
    ::kill(pid_t(play->processId()), SIGINT);
    // The interrupted tool must still exit normally with 0 once it has sent its final frame.
    ASSERT_EQ(WaitForExit(*play), 0) << play->readAllStandardError().toStdString();
    // Packets that arrived after the signal are collected too, so last() is the final one sent.
    packets += Datagrams(receiver);
    EXPECT_EQ(Hex(packets.last()), Hex(NetPacket(QByteArray(6, '\0'))));
    EXPECT_TRUE(QString::fromUtf8(play->readAllStandardOutput())
                    .contains(QLatin1String("interrupted: all LEDs off")));
}

TEST_F(KelvornTool, RecordWritesTheFramesAnotherProgramSends) {
    quint16 port = 0;
    {
        QUdpSocket probe; // a free port for the tool
        ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
        // The probe socket is closed when the block ends, which frees the port for the tool to
        // bind.
        port = probe.localPort();
    }
    auto record =
        StartTool(m_dir.path(), {QStringLiteral("record"), QStringLiteral("--tpm2net"),
                                 QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("OUT.TP2"),
                                 QStringLiteral("--leds"), QStringLiteral("2"), QStringLiteral("--frames"),
                                 QStringLiteral("2")});
    QByteArray out;
    // Packets are sent only after "listening" appears, so none are lost before the tool has bound
    // its port. The wait also ends if the tool exits early, and its stderr is printed in that
    // case.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += record->readAllStandardOutput();
            return out.contains("listening on 127.0.0.1:") || record->state() == QProcess::NotRunning;
        },
        20000))
        << record->readAllStandardError().toStdString();
    QUdpSocket sender;
    // The first datagram has a length of 3 and three data bytes, but ends in 0x00 where NetPacket
    // puts its end byte. It is counted as malformed.
    const QHostAddress local(QHostAddress::LocalHost);
    // A malformed packet, a plain TPM2 frame of 1 LED (padded) and a TPM2.net frame of 3 LEDs (cut).
    sender.writeDatagram(Bytes({0x9C, 0xDA, 0x00, 0x03, 1, 1, 0xFF, 0xFF, 0xFF, 0x00}), local, port);
    // A plain TPM2 frame of 1 LED and a TPM2.net frame of 3 LEDs both go to the same port, so the
    // recorder accepts either framing.
    sender.writeDatagram(Tp2Frame(Bytes({0xFF, 0x00, 0x00})), local, port);
    sender.writeDatagram(NetPacket(Bytes({0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF})), local,
                         port);
    ASSERT_EQ(WaitForExit(*record), 0) << record->readAllStandardError().toStdString();
    // With --leds 2, the 1-LED frame is padded with a black LED and the 3-LED frame is cut to its
    // first 2 LEDs.
    EXPECT_EQ(Hex(ReadBytes(Path("OUT.TP2"))), Hex(Tp2Frame(Bytes({0xFF, 0x00, 0x00, 0x00, 0x00, 0x00})) +
                                                   Tp2Frame(Bytes({0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00}))));
    out += record->readAllStandardOutput();
    EXPECT_TRUE(out.contains("received: 2 frames, 1 malformed packet ignored")) << out.toStdString();
}

TEST_F(KelvornTool, RecordArtNetPutsUniversesTogetherAndDropsAFrameMissingOne) {
    quint16 port = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
        port = probe.localPort();
    }
    // 171 LEDs: universe 4 holds LEDs 0..169, universe 5 LED 170.
    auto record =
        StartTool(m_dir.path(), {QStringLiteral("record"), QStringLiteral("--artnet"), QString::number(port),
                                 QStringLiteral("OUT.TP2"), QStringLiteral("--leds"), QStringLiteral("171"),
                                 QStringLiteral("--universe"), QStringLiteral("4"),
                                 QStringLiteral("--frames"), QStringLiteral("2")});
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += record->readAllStandardOutput();
            return out.contains("listening on 127.0.0.1:") || record->state() == QProcess::NotRunning;
        },
        20000))
        << record->readAllStandardError().toStdString();
    // ArtDmx: "Art-Net", OpCode 0x5000 (little-endian), version 14, sequence, physical, SubUni, Net,
    // length (big-endian, even), data.
    auto artDmx = [](int universe, int sequence, QByteArray data) {
        // ArtDmx data length must be even, so an odd payload such as one LED's 3 bytes gets a zero
        // byte appended.
        if (data.size() % 2)
            data.append('\0');
        // The universe number goes into the SubUni byte with Net 0, which covers universes 4 and
        // 5. The length follows as two bytes, high byte first.
        return QByteArray("Art-Net\0", 8) + Bytes({0x00, 0x50, 0, 14, sequence, 0, universe, 0}) +
               Bytes({int(data.size()) >> 8, int(data.size()) & 0xFF}) + data;
    };
    // 510 bytes are 170 LEDs × 3, which fills universe 4 and leaves LED 170 for universe 5.
    const QByteArray white(510, char(0xFF));
    const QByteArray black(510, '\0');
    QUdpSocket sender;
    const QHostAddress local(QHostAddress::LocalHost);
    // The bare "Art-Net" datagram is the malformed one. Sequence 2 has only universe 4, so its
    // frame is dropped as incomplete. Sequence 3 completes the second recorded frame, and --frames
    // 2 then ends the recording.
    for (const QByteArray& packet :
         {QByteArray("Art-Net"), artDmx(4, 1, white), artDmx(5, 1, Bytes({0xFF, 0, 0})), // frame 1
          artDmx(4, 2, black),                                     // its LED 170 is lost
          artDmx(4, 3, black), artDmx(5, 3, Bytes({0, 0, 0xFF}))}) // frame 3
        sender.writeDatagram(packet, local, port);
    ASSERT_EQ(WaitForExit(*record), 0) << record->readAllStandardError().toStdString();
    EXPECT_EQ(Hex(ReadBytes(Path("OUT.TP2"))),
              Hex(Tp2Frame(white + Bytes({0xFF, 0, 0})) + Tp2Frame(black + Bytes({0, 0, 0xFF}))));
    out += record->readAllStandardOutput();
    EXPECT_TRUE(out.contains("received: 2 frames, 1 malformed packet ignored, 1 incomplete frame dropped"))
        << out.toStdString();
}

TEST_F(KelvornTool, PlayAndRecordReportWhatCannotBeUsed) {
    quint16 freePort = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
        freePort = probe.localPort();
    }
    struct Case {
        QStringList args;
        int exit;
        const char* message;
    };
    // The colon form 1:3 is reported as frames 2..4, past the file's 3 frames. A bare port without
    // a host and without --leds is refused with exit 2. Recording on a port where nothing is sent
    // for --seconds 1 ends with exit 1.
    const Case cases[] = {
        {{QStringLiteral("play"), QStringLiteral("A.TP2")}, 2, "give one of --serial DEVICE, --tpm2net"},
        {{QStringLiteral("play"), QStringLiteral("A.TP2"), QStringLiteral("--ddp"),
          QStringLiteral("127.0.0.1"), QStringLiteral("--universe"), QStringLiteral("2")},
         2,
         "--universe goes with --e131 or --artnet"},
        {{QStringLiteral("play"), QStringLiteral("A.TP2"), QStringLiteral("--e131"),
          QStringLiteral("127.0.0.1"), QStringLiteral("--universe"), QStringLiteral("0")},
         2,
         "--universe"},
        {{QStringLiteral("play"), QStringLiteral("A.TP2"), QStringLiteral("--tpm2net"),
          QStringLiteral("a b")},
         2,
         "no host name"},
        {{QStringLiteral("play"), QStringLiteral("A.TP2"), QStringLiteral("--serial"), QStringLiteral("x"),
          QStringLiteral("--range"), QStringLiteral("1:3")},
         2,
         "--range frames 2..4 lies beyond the file's 3 frames (frames 1..3)"},
        {{QStringLiteral("play"), QStringLiteral("A.TP2"), QStringLiteral("--serial"), QStringLiteral("x"),
          QStringLiteral("--range"), QStringLiteral("0..2")},
         2,
         "numbered from 1"},
        {{QStringLiteral("play"), QStringLiteral("A.TP2"), QStringLiteral("--serial"),
          QStringLiteral("/dev/kelvorn-no-such-port")},
         4,
         "Unable to open com port"},
        {{QStringLiteral("record"), QStringLiteral("--tpm2net"), QStringLiteral("65506"),
          QStringLiteral("OUT.TP2")},
         2,
         "--leds"},
        {{QStringLiteral("record"), QStringLiteral("--tpm2net"), QStringLiteral("127.0.0.1:%1").arg(freePort),
          QStringLiteral("OUT.TP2"), QStringLiteral("--leds"), QStringLiteral("4"),
          QStringLiteral("--seconds"), QStringLiteral("1")},
         1,
         "no frame received"},
    };
    for (const Case& c : cases) {
        const std::string name = c.args.join(QLatin1Char(' ')).toStdString();
        const ProgramRun run = Tool(c.args);
        EXPECT_EQ(run.Exit, c.exit) << name;
        EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.message)))
            << name << ": " << run.Err.toStdString();
        // No case creates OUT.TP2, not even the record run that listened for a second.
        EXPECT_FALSE(QFileInfo::exists(Path("OUT.TP2"))) << name;
    }
    for (const char* command : {"play", "record"})
        EXPECT_TRUE(Tool({QString::fromLatin1(command), QStringLiteral("--help")})
                        .Out.startsWith(QLatin1String("Usage: kelvorn_tool")));
}

// The tool writes only regular files: a FIFO or a device node given as the output stays what it is,
// and render never replaces its own input (convert rewrites in place on purpose).
TEST_F(KelvornTool, OutputThatIsNotARegularFileOrIsTheInputIsRefused) {
    // A FIFO and a symbolic link to /dev/null serve as outputs that exist but are not regular
    // files.
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("PIPE")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), Path("NULL-LINK")));
    struct Case {
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {{QStringLiteral("convert"), QStringLiteral("A.TP2"), QStringLiteral("PIPE")},
         "is not a regular file"},
        {{QStringLiteral("render"), QStringLiteral("A.TP2"), QStringLiteral("PIPE")},
         "is not a regular file"},
        {{QStringLiteral("convert"), QStringLiteral("A.TP2"), QStringLiteral("/dev/null")},
         "is not a regular file"},
        {{QStringLiteral("convert"), QStringLiteral("A.TP2"), QStringLiteral("NULL-LINK")},
         "is not a regular file"},
        {{QStringLiteral("render"), QStringLiteral("A.TP2"), QStringLiteral("A.TP2")}, "is the input file"},
        {{QStringLiteral("render"), QStringLiteral("A.TP2"), Path("A.TP2")}, "is the input file"},
    };
    for (const Case& c : cases) {
        const std::string name = c.args.join(QLatin1Char(' ')).toStdString();
        const ProgramRun run = Tool(c.args);
        // All refusals, both non-regular outputs and render onto its own input, count as output
        // failures with exit 3.
        EXPECT_EQ(run.Exit, 3) << name;
        EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.message)))
            << name << ": " << run.Err.toStdString();
    }
    // The FIFO must still be a FIFO and the link still a link after the refused runs.
    EXPECT_TRUE(QFileInfo(Path("PIPE")).exists() && !QFileInfo(Path("PIPE")).isFile());
    EXPECT_TRUE(QFileInfo(Path("NULL-LINK")).isSymLink());
    EXPECT_EQ(ReadBytes(Path("A.TP2")), m_a);

    // Rewriting in place still works.
    const ProgramRun inPlace =
        Tool({QStringLiteral("convert"), QStringLiteral("A.TP2"), QStringLiteral("A.TP2")});
    // Without options, converting in place rewrites the identical bytes.
    EXPECT_EQ(inPlace.Exit, 0) << inPlace.Err.toStdString();
    EXPECT_EQ(ReadBytes(Path("A.TP2")), m_a);
}

// The input is read once, as a stream: a FIFO with a live writer and a process substitution (a pipe)
// give the same result as the file itself, without --leds.
TEST_F(KelvornTool, InputFromAPipeIsReadOnceAsAStream) {
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("IN-PIPE")).constData(), 0600), 0);
    QProcess writer; // keeps the FIFO open while it trickles the file in
    // exec > opens the FIFO for writing, which blocks until the tool opens it for reading. head
    // then sends the first 5 bytes, the shell pauses 0.2 s, and tail -c +6 sends the rest from
    // byte 6 on. The tool therefore sees a short first read in the middle of a frame and has to
    // keep reading until the writer closes the FIFO.
    writer.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec > '%1'; head -c 5 '%2'; sleep 0.2; tail -c +6 '%2'")
                                   .arg(Path("IN-PIPE"), Path("A.TP2"))});
    // The writer is already started, so the tool's open of the FIFO pairs with it; Tool blocks
    // until the conversion ends.
    const ProgramRun fromFifo =
        Tool({QStringLiteral("convert"), QStringLiteral("IN-PIPE"), QStringLiteral("OUT1.TP2")});
    writer.waitForFinished();
    EXPECT_EQ(fromFifo.Exit, 0) << fromFifo.Err.toStdString();
    EXPECT_EQ(ReadBytes(Path("OUT1.TP2")), m_a);

    QProcess shell;
    shell.setWorkingDirectory(m_dir.path());
    // bash's <( ) hands the tool a /dev/fd path to a pipe, so the stream cannot be reopened or
    // sized in advance.
    shell.start(
        QStringLiteral("/bin/bash"),
        {QStringLiteral("-c"),
         QStringLiteral("'%1' convert <(cat A.TP2) OUT2.TP2").arg(QStringLiteral(KELVORN_TOOL_PATH))});
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    EXPECT_EQ(ReadBytes(Path("OUT2.TP2")), m_a);
}

// A picture above the documented pixel count is refused before it is drawn.
TEST_F(KelvornTool, RenderRefusesAPictureAboveThePixelLimit) {
    // 1500 frames of 256 LEDs at a 20-pixel cell with 2-pixel lines give (1500 × 22 + 2) × (256 ×
    // 22 + 2) = 33002 × 5634 pixels, far above the limit. At a 2-pixel cell they give 6002 × 1026,
    // which fits.
    FrameStore store(256, 1500);
    SaveTp2(Path("LONG.TP2"), store, 0);
    const ProgramRun run = Tool({QStringLiteral("render"), QStringLiteral("LONG.TP2"),
                                 QStringLiteral("OUT.png"), QStringLiteral("--cell"), QStringLiteral("20")});
    EXPECT_EQ(run.Exit, 3);
    // The refusal comes before drawing, so no partial PNG is left.
    EXPECT_TRUE(run.Err.contains(QLatin1String("limit of 33554432 pixels"))) << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("OUT.png")));
    const ProgramRun small = Tool({QStringLiteral("render"), QStringLiteral("LONG.TP2"),
                                   QStringLiteral("OUT.png"), QStringLiteral("--cell"), QStringLiteral("2")});
    EXPECT_EQ(small.Exit, 0) << small.Err.toStdString();
}

// A workspace ws/ with A.TP2 listed (2 LEDs, 3 frames, 2 loops) and a card/ folder holding OLD.TP2
// and NOTES.TXT.
TEST_F(KelvornTool, CheckAndWriteCard) {
    QDir(m_dir.path()).mkpath(QStringLiteral("ws"));
    QDir(m_dir.path()).mkpath(QStringLiteral("card"));
    const QByteArray config =
        "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=2\r\n\r\n[PLAYER]\r\n"
        "autostart=1\r\nfile_01=A.TP2,25,2,0,100\r\n\r\n[CUSTOM]\r\ncolors_01=0,0,0,0\r\n\r\n";
    EXPECT_TRUE(WriteBytes(Path("ws/_CONFIG_"), config));
    EXPECT_TRUE(WriteBytes(Path("ws/A.TP2"), m_a));
    EXPECT_TRUE(WriteBytes(Path("card/OLD.TP2"), m_a));
    EXPECT_TRUE(WriteBytes(Path("card/NOTES.TXT"), "notes"));

    // Times count the loops.
    ProgramRun run = Tool({QStringLiteral("check"), QStringLiteral("ws")});
    // 3 frames × 2 loops = 6 frames at 25 fps, which is 0.24 s, shown as 0:00.2. No entry stops
    // the list, so it starts again.
    EXPECT_EQ(run.Exit, 0) << run.Out.toStdString() << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains(QLatin1String("play list: 0:00.2 (6 frames), then it starts again")))
        << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains(QLatin1String("0 errors, 0 warnings, 0 notes"))) << run.Out.toStdString();
    // Setting the loop count to 0 makes entry 1 endless, so it has no total seconds, and the whole
    // list ends there.
    EXPECT_TRUE(WriteBytes(Path("ws/_CONFIG_"), QByteArray(config).replace("A.TP2,25,2", "A.TP2,25,0")));
    run = Tool({QStringLiteral("check"), QStringLiteral("ws"), QStringLiteral("--json")});
    QJsonObject json = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    EXPECT_EQ(json.value(QStringLiteral("playEnd")).toString(), QStringLiteral("endless"));
    EXPECT_EQ(json.value(QStringLiteral("playEndEntry")).toInt(), 1);
    const QJsonObject entry = json.value(QStringLiteral("entries")).toArray().at(0).toObject();
    EXPECT_TRUE(entry.value(QStringLiteral("endless")).toBool());
    EXPECT_TRUE(entry.value(QStringLiteral("seconds")).isNull());
    // One pass is 3 frames / 25 fps = 0.12 s.
    EXPECT_DOUBLE_EQ(entry.value(QStringLiteral("passSeconds")).toDouble(), 0.12);
    EXPECT_TRUE(WriteBytes(Path("ws/_CONFIG_"), config));

    // No _CONFIG_ on a fixed disk: the target is not known to be a card, so nothing is removed.
    run = Tool({QStringLiteral("write-card"), QStringLiteral("ws"), QStringLiteral("card"),
                QStringLiteral("--dry-run"), QStringLiteral("--remove-unlisted")});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    // 33 bytes is the size of m_a, the workspace's A.TP2.
    EXPECT_TRUE(run.Out.contains(QLatin1String("would write A.TP2 (33 bytes)\nwould write _CONFIG_")));
    EXPECT_TRUE(run.Out.contains(
        QLatin1String("would leave OLD.TP2 (the target holds no _CONFIG_ and is not a removable card)")))
        << run.Out.toStdString();
    EXPECT_FALSE(run.Out.contains(QLatin1String("would remove"))) << run.Out.toStdString();

    // Without --remove-unlisted, the card keeps OLD.TP2. This run also writes card/_CONFIG_, which
    // marks the target as a card for the next run.
    run = Tool({QStringLiteral("write-card"), QStringLiteral("ws"), QStringLiteral("card")});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(ReadBytes(Path("card/A.TP2")), m_a);
    EXPECT_EQ(ReadBytes(Path("card/_CONFIG_")), config);
    EXPECT_EQ(ReadBytes(Path("card/OLD.TP2")), m_a);

    // Now the card holds a _CONFIG_: its unlisted .TP2 files go, other files stay.
    run = Tool({QStringLiteral("write-card"), QStringLiteral("ws"), QStringLiteral("card"),
                QStringLiteral("--remove-unlisted")});
    // The output names what was removed and what was kept because only .TP2 files qualify for
    // removal.
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(
        run.Out.contains(QLatin1String("Removed: OLD.TP2.\nNot removed (only .TP2 files are removed): "
                                       "NOTES.TXT.")))
        << run.Out.toStdString();
    QStringList left = QDir(Path("card")).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("A.TP2"), QStringLiteral("NOTES.TXT"),
                                 QStringLiteral("_CONFIG_")}));

    // A target that holds the workspace is refused: nothing written, nothing removed.
    const auto files = [&] {
        // Names and hex contents of the files directly in the temporary folder, so any write or
        // removal there changes the list.
        QStringList named;
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            named << name + QLatin1Char('=') + QString::fromLatin1(ReadBytes(m_dir.filePath(name)).toHex());
        return named;
    };
    // The target "." contains ws, so the refusal must happen before any file is touched.
    const QStringList before = files();
    run = Tool({QStringLiteral("write-card"), QStringLiteral("ws"), QStringLiteral("."),
                QStringLiteral("--remove-unlisted")});
    EXPECT_EQ(run.Exit, 3);
    EXPECT_TRUE(run.Err.contains(QLatin1String("holds the workspace"))) << run.Err.toStdString();
    EXPECT_EQ(files(), before);

    // An error (a frame rate out of range) gives exit 4 and stops writing unless forced.
    EXPECT_TRUE(WriteBytes(Path("ws/_CONFIG_"), QByteArray(config).replace("A.TP2,25", "A.TP2,99")));
    // The frame rate 99 is reported as one error on entry 1 in the JSON findings.
    run = Tool({QStringLiteral("check"), QStringLiteral("ws"), QStringLiteral("--json")});
    EXPECT_EQ(run.Exit, 4);
    json = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    EXPECT_EQ(json.value(QStringLiteral("errors")).toInt(), 1);
    const QJsonObject finding = json.value(QStringLiteral("findings")).toArray().at(0).toObject();
    EXPECT_EQ(finding.value(QStringLiteral("severity")).toString(), QStringLiteral("error"));
    EXPECT_EQ(finding.value(QStringLiteral("entry")).toInt(), 1);
    EXPECT_EQ(finding.value(QStringLiteral("file")).toString(), QStringLiteral("A.TP2"));

    run = Tool({QStringLiteral("write-card"), QStringLiteral("ws"), QStringLiteral("card")});
    EXPECT_EQ(run.Exit, 4);
    EXPECT_TRUE(run.Err.contains(QLatin1String("frame rate 99"))) << run.Err.toStdString();
    // The refused write-card leaves the card's earlier _CONFIG_ in place.
    EXPECT_EQ(ReadBytes(Path("card/_CONFIG_")), config);
    // --force writes despite the error, so the card gets the workspace's current _CONFIG_ with the
    // rate 99.
    run = Tool({QStringLiteral("write-card"), QStringLiteral("ws"), QStringLiteral("card"),
                QStringLiteral("--force")});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(ReadBytes(Path("card/_CONFIG_")), ReadBytes(Path("ws/_CONFIG_")));

    // A missing target folder is an output failure (exit 3) for write-card; a missing workspace
    // for check is an input failure (exit 1).
    EXPECT_EQ(Tool({QStringLiteral("write-card"), QStringLiteral("ws"), QStringLiteral("nowhere")}).Exit, 3);
    EXPECT_EQ(Tool({QStringLiteral("check"), QStringLiteral("nowhere")}).Exit, 1);
}

TEST_F(KelvornTool, GenerateWritesTheGeneratorsCells) {
    // A 4-LED chase over 8 frames in RGB order: frame f lights LED f % 4 red, the rest black.
    ProgramRun run = Tool({QStringLiteral("generate"), QStringLiteral("chase"), QStringLiteral("CHASE.TP2"),
                           QStringLiteral("--leds"), QStringLiteral("4"), QStringLiteral("--frames=8"),
                           QStringLiteral("--color"), QStringLiteral("F00"), QStringLiteral("--length"),
                           QStringLiteral("1"), QStringLiteral("--order"), QStringLiteral("RGB")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QStringLiteral("wrote 8 frames of 4 LEDs to CHASE.TP2\n"));
    QByteArray expected;
    // Each frame is 4 LEDs × 3 bytes. Under RGB, red is the first byte of the lit LED, at index (f
    // % 4) × 3; for example, frame 5 lights LED 1 at byte 3.
    for (int f = 0; f < 8; ++f) {
        QByteArray leds(12, '\0');
        leds[(f % 4) * 3] = char(0xFF);
        expected += Tp2Frame(leds);
    }
    EXPECT_EQ(Hex(ReadBytes(Path("CHASE.TP2"))), Hex(expected));

    // The colours as the editor writes them ($ and three digits) under either spelling of the option; one
    // frame of one LED is counted as one.
    for (const QString& option : {QStringLiteral("--color"), QStringLiteral("--colour")}) {
        run =
            Tool({QStringLiteral("generate"), QStringLiteral("solid"), QStringLiteral("ONE.TP2"),
                  QStringLiteral("--leds=1"), QStringLiteral("--frames=1"), option, QStringLiteral("$0F0")});
        ASSERT_EQ(run.Exit, 0) << option.toStdString() << run.Err.toStdString();
        EXPECT_EQ(run.Out, QStringLiteral("wrote 1 frame of 1 LED to ONE.TP2\n"));
        // $0F0 is green, and GRB puts green first, so the single LED is written FF 00 00.
        EXPECT_EQ(Hex(ReadBytes(Path("ONE.TP2"))), Hex(Tp2Frame(QByteArray("\xFF\0\0", 3)))); // GRB
    }

    // Every kind with its defaults and a seed gives the library's frames.
    for (const Generate::GeneratorKind& kindInfo : Generate::Generators()) {
        // The same --dither value goes to the tool and into values, so both sides run the
        // generator with identical parameters.
        run = Tool({QStringLiteral("generate"), kindInfo.Kind, QStringLiteral("OUT.TP2"),
                    QStringLiteral("--leds"), QStringLiteral("7"), QStringLiteral("--frames"),
                    QStringLiteral("5"), QStringLiteral("--dither"), QStringLiteral("diffusion")});
        ASSERT_EQ(run.Exit, 0) << kindInfo.Kind.toStdString() << run.Err.toStdString();
        Generate::ParamValues values{{QStringLiteral("dither"), QStringLiteral("diffusion")}};
        // ResolveParams returns an empty string when it accepts the values; it is asserted before
        // the library's frames are used.
        ASSERT_EQ(Generate::ResolveParams(kindInfo, values), QString());
        // LoadTp2 replaces the frame count, which the next assert checks as 5.
        FrameStore written(7, 1);
        LoadTp2(Path("OUT.TP2"), written, 0);
        const FrameStore expectedStore = Generate::Run(kindInfo, values, 7, 5);
        ASSERT_EQ(written.FrameCount(), 5);
        for (int f = 0; f < 5; ++f)
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(FrameStore::Code(written.At(f, i)), FrameStore::Code(expectedStore.At(f, i)))
                    << kindInfo.Kind.toStdString() << " frame " << f << " LED " << i;
    }

    struct Bad {
        QStringList Args;
        int Exit;
        const char* Message;
    };
    const QString g = QStringLiteral("generate");
    const QString out = QStringLiteral("X.TP2");
    const QString leds = QStringLiteral("--leds=3");
    const QString frames = QStringLiteral("--frames=3");
    // Each message fragment ties a refusal to its cause. The "." output is a folder, so it fails
    // only at writing, with exit 3.
    const Bad bad[] = {
        {{g}, 2, "missing KIND"},
        {{g, QStringLiteral("plasma"), out, leds, frames},
         2,
         "unknown generator \"plasma\"; the kinds are solid"},
        {{g, QStringLiteral("solid")}, 2, "missing OUT.TP2"},
        {{g, QStringLiteral("solid"), out, frames}, 2, "give --leds N"},
        {{g, QStringLiteral("solid"), out, leds}, 2, "give --frames F"},
        {{g, QStringLiteral("solid"), out, QStringLiteral("--leds=257"), frames}, 2, "--leds must be"},
        {{g, QStringLiteral("solid"), out, leds, QStringLiteral("--frames=0")}, 2, "--frames must be"},
        {{g, QStringLiteral("solid"), out, leds, frames, QStringLiteral("--color=red")},
         2,
         "color must be a color"},
        {{g, QStringLiteral("solid"), out, leds, frames, QStringLiteral("--seed=1")},
         2,
         "no parameter \"seed\""},
        {{g, QStringLiteral("solid"), out, leds, frames, QStringLiteral("--order=BGR")},
         2,
         "--order must be"},
        {{g, QStringLiteral("solid"), out, leds, frames, QStringLiteral("--color")}, 2, "needs a value"},
        {{g, QStringLiteral("solid"), QStringLiteral("."), leds, frames}, 3, "cannot write ."},
    };
    for (const Bad& b : bad) {
        run = Tool(b.Args);
        EXPECT_EQ(run.Exit, b.Exit) << b.Args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.Err.contains(QLatin1String(b.Message))) << run.Err.toStdString();
    }
    // No refused case, including the one failing only at writing, leaves X.TP2 behind.
    EXPECT_FALSE(QFile::exists(Path("X.TP2")));

    // The general help lists every generator kind on its own line as "  kind: ".
    run = Tool({g, QStringLiteral("--help")});
    EXPECT_EQ(run.Exit, 0);
    for (const Generate::GeneratorKind& kindInfo : Generate::Generators())
        EXPECT_TRUE(run.Out.contains(QStringLiteral("  %1: ").arg(kindInfo.Kind)))
            << kindInfo.Kind.toStdString();
    // A kind's help lists only that kind's parameters: fire shows --cooling and not --spacing.
    run = Tool({g, QStringLiteral("fire"), QStringLiteral("--help")});
    EXPECT_TRUE(run.Out.contains(QLatin1String("--cooling")));
    EXPECT_FALSE(run.Out.contains(QLatin1String("--spacing")));
}
