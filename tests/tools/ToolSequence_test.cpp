// Runs the real kelvorn_tool import, export and export-show on FSEQ sequences built by the test from the
// published layout and on .TP2 files and workspaces in a temporary folder.
#include "FseqFixture.h"
#include "RunProgram.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"
#include "model/FrameStore.h"
#include "model/Levels.h"
#include "model/Tp2File.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test its own temporary folder. Tool starts the built kelvorn_tool with that folder as
// working directory, so relative names in the arguments are read and written there.
class ToolSequence : public ::testing::Test {
protected:
    // Stops the test at once if no temporary folder could be made, since every path below lies in
    // it.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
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

// Turns 0..15 levels into the bytes a sequence channel holds by looking each one up in
// OutputLevels, so fixtures can be written as levels.
QByteArray Levels(std::initializer_list<int> levels) {
    QByteArray bytes;
    for (int l : levels)
        bytes += char(OutputLevels[std::size_t(l)]);
    return bytes;
}

// Codes of every cell, frame after frame.
std::string Codes(const FrameStore& store) {
    std::string text;
    for (int f = 0; f < store.FrameCount(); ++f) {
        // Each cell code is printed in lowercase hex, padded to three digits and followed by a
        // space, and "| " closes each frame. Two frames of two LEDs read like "f00 0f0 | 241 00f |
        // ".
        for (int led = 0; led < store.LedCount(); ++led)
            text += QString::number(FrameStore::Code(store.At(f, led)), 16)
                        .rightJustified(3, QLatin1Char('0'))
                        .toStdString() +
                    ' ';
        text += "| ";
    }
    return text;
}

} // namespace

TEST_F(ToolSequence, ImportTakesTheLedsChannelsAndNamesTheMediaFile) {
    // Two frames of 5 channels of something else, then 2 LEDs in GRB order.
    const FseqFixture show{
        .Compression = 1,
        .Frames = {Levels({9, 9, 9, 9, 9, 0, 15, 0, 15, 0, 0}), Levels({9, 9, 9, 9, 9, 4, 2, 1, 0, 0, 15})},
        .BlockStarts = {0, 1},
        .Media = QStringLiteral("carol.mp3")};
    // Found by its suffix, and by its content under another name.
    ASSERT_TRUE(WriteBytes(Path("show.fseq"), FseqBytes(show)));
    ASSERT_TRUE(WriteBytes(Path("show.bin"), FseqBytes(show)));
    for (const char* in : {"show.fseq", "show.bin"}) {
        SCOPED_TRACE(in);
        // --start-channel 6 skips the 5 leading channels, and --order GRB reads each LED's three
        // channels as green, red, blue.
        const ProgramRun run = Tool(Args({"import", in, "OUT.TP2", "--leds", "2", "--start-channel", "6",
                                          "--order", "GRB", "--fps", "25", "--tp2-order", "RGB"}));
        ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.contains(QStringLiteral("wrote 2 frames of 2 LEDs"))) << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains(QStringLiteral("media file carol.mp3"))) << run.Out.toStdString();
        FrameStore store(2, 1);
        LoadTp2(Path("OUT.TP2"), store, 1);
        // Frame 0's channels 6..11 hold 0 15 0 15 0 0: LED 0 is green 0, red 15, blue 0 (f00) and
        // LED 1 is green 15 (0f0). Frame 1's channels 4 2 1 0 0 15 give red 2, green 4, blue 1
        // (241) and blue 15 (00f).
        EXPECT_EQ(Codes(store), "f00 0f0 | 241 00f | ");
    }
}

TEST_F(ToolSequence, ALongSequenceIsCutToTheEntrysFrames) {
    // 10,486 steps of 250 ms play 2,621.5 s: 65,538 frames at 25 fps.
    FseqFixture longShow{.StepMs = 250};
    // k % 16 cycles the first channel through every level, so consecutive steps differ.
    for (int k = 0; k < 10486; ++k)
        longShow.Frames.push_back(Levels({k % 16, 0, 0}));
    ASSERT_TRUE(WriteBytes(Path("long.fseq"), FseqBytes(longShow)));
    const ProgramRun run = Tool(Args({"import", "long.fseq", "OUT.TP2", "--leds", "1"}));
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    // The sequence's 65,538 frames are more than the 65,535 the entry can hold, so the tool writes
    // 65,535 and reports the cut.
    EXPECT_TRUE(run.Out.contains(QStringLiteral("65535 frames"))) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains(QStringLiteral("cut"))) << run.Out.toStdString();
    // One LED is 3 data bytes plus the 5-byte frame header, so the file holds 65,535 × 8 = 524,280
    // bytes.
    EXPECT_EQ(ReadBytes(Path("OUT.TP2")).size(), 65535 * (3 + 5));
}

TEST_F(ToolSequence, DamagedOrTruncatedSequencesAreRefusedAndNothingIsWritten) {
    // A valid compressed sequence of two frames, which each case below damages in one way.
    const QByteArray good = FseqBytes({.Compression = 2, .Frames = {Levels({15, 0, 0}), Levels({0, 15, 0})}});
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // chopped(4) drops the last 4 bytes. The replace overwrites 6 bytes inside the compressed data
    // with 0x5a. The byte at offset 7 becomes 9, which the tool reports as version 9. The 4 bytes
    // "PSEQ" are shorter than any header.
    const std::vector<Case> cases = {
        {"truncated", good.chopped(4), "truncated"},
        {"damaged block", QByteArray(good).replace(good.size() - 12, 6, QByteArray(6, '\x5a')), "zlib block"},
        {"damaged header", QByteArray(good).replace(7, 1, QByteArray(1, 9)), "version 9"},
        {"not a sequence", QByteArray("PSEQ"), "too short"},
    };
    // A one-frame file of 1 LED stands for an output that already exists; the check after each
    // failed import shows it was left byte for byte.
    const QByteArray before = Tp2Frame(Bytes({1, 2, 3}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(Path("bad.fseq"), c.bytes));
        ASSERT_TRUE(WriteBytes(Path("KEEP.TP2"), before));
        const ProgramRun keep = Tool(Args({"import", "bad.fseq", "KEEP.TP2", "--leds", "1"}));
        EXPECT_EQ(keep.Exit, 1);
        EXPECT_TRUE(keep.Err.contains(QStringLiteral("bad.fseq: "))) << keep.Err.toStdString();
        EXPECT_TRUE(keep.Err.contains(QString::fromLatin1(c.reason))) << keep.Err.toStdString();
        EXPECT_EQ(ReadBytes(Path("KEEP.TP2")), before);
        // The same failure with an output that does not exist yet must not create one.
        const ProgramRun fresh = Tool(Args({"import", "bad.fseq", "NEW.TP2", "--leds", "1"}));
        EXPECT_EQ(fresh.Exit, 1);
        EXPECT_FALSE(QFile::exists(Path("NEW.TP2")));
    }
}

TEST_F(ToolSequence, ExportedEntryReadsBackAsItsFrames) {
    // Frame f sets LED 0 to red 15 with green f and LED 1 to blue 15 - f, so all three frames
    // differ.
    FrameStore store(2, 3);
    for (int f = 0; f < 3; ++f) {
        store.Set(f, 0, FrameStore::MakeCell(15, f, 0));
        store.Set(f, 1, FrameStore::MakeCell(0, 0, 15 - f));
    }
    ASSERT_TRUE(WriteBytes(Path("IN.TP2"), Tp2Bytes(store, 0)));
    // Six channels per frame in red, green, blue order, LED 0 then LED 1; frame 2, for example, is
    // 15 2 0 0 0 13, each level passed through OutputLevels.
    const QByteArray expected = Levels({15, 0, 0, 0, 0, 15, 15, 1, 0, 0, 0, 14, 15, 2, 0, 0, 0, 13});
    struct Case {
        const char* compress;
        int type;
    };
    // The header's compression type is 1 for zstd and 0 for none.
    for (const Case c : {Case{"zstd", 1}, Case{"none", 0}}) {
        SCOPED_TRACE(c.compress);
        const ProgramRun run =
            Tool(Args({"export", "IN.TP2", "OUT.fseq", "--compress", c.compress, "--fps", "50"}));
        ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
        const FseqRead back = ReadFseqBack(ReadBytes(Path("OUT.fseq")));
        ASSERT_TRUE(back.Ok);
        EXPECT_EQ(back.Compression, c.type);
        // 50 fps gives 1000 / 50 = 20 ms per step, and the 6 channels are 2 LEDs × 3.
        EXPECT_EQ(back.StepMs, 20);
        EXPECT_EQ(back.Channels, 6u);
        EXPECT_EQ(back.Data.toHex(' '), expected.toHex(' '));
    }
}

TEST_F(ToolSequence, ShowExportPlaysTheListAsThePlayerDoes) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("ws")));
    // A: 2 frames at 25 fps, 2 loops, 50 %; B disabled; C: 1 frame at 10 fps, stops the list; D never.
    ASSERT_TRUE(
        WriteBytes(Path("ws/_CONFIG_"),
                   "[PARAMETER]\r\nComPort=\r\nColorOrder=1\r\nLedCount=2\r\n\r\n[PLAYER]\r\nautostart=1\r\n"
                   "file_01=A.TP2,25,2,0,50\r\n_file_02=B.TP2,25,1,0,100\r\n"
                   "file_03=C.TP2,10,1,1,100\r\nfile_04=D.TP2,25,1,0,100\r\n"));
    FrameStore a(2, 2);
    a.Set(0, 0, FrameStore::MakeCell(15, 0, 0));
    a.Set(1, 1, FrameStore::MakeCell(0, 15, 0));
    // B and D both hold this white LED 0, so white anywhere in the export would show that either
    // one was played.
    FrameStore other(2, 1);
    other.Set(0, 0, FrameStore::MakeCell(15, 15, 15));
    FrameStore c(2, 1);
    c.Set(0, 1, FrameStore::MakeCell(0, 0, 15));
    ASSERT_TRUE(WriteBytes(Path("ws/A.TP2"), Tp2Bytes(a, 1)));
    ASSERT_TRUE(WriteBytes(Path("ws/B.TP2"), Tp2Bytes(other, 1)));
    ASSERT_TRUE(WriteBytes(Path("ws/C.TP2"), Tp2Bytes(c, 1)));
    ASSERT_TRUE(WriteBytes(Path("ws/D.TP2"), Tp2Bytes(other, 1)));

    const ProgramRun run = Tool(Args({"export-show", "ws", "show.fseq"}));
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    const FseqRead back = ReadFseqBack(ReadBytes(Path("show.fseq")));
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(back.StepMs, 40);
    // Steps of 40 ms: A0 A1 A0 A1 (160 ms) at half brightness, then C0 for 100 ms (160, 200, 240 ms).
    EXPECT_EQ(back.Data.toHex(' '), QByteArray("7f 00 00 00 00 00 "
                                               "00 00 00 00 7f 00 "
                                               "7f 00 00 00 00 00 "
                                               "00 00 00 00 7f 00 "
                                               "00 00 00 00 00 ff "
                                               "00 00 00 00 00 ff "
                                               "00 00 00 00 00 ff"));

    // Nothing to play: refused, nothing written.
    ASSERT_TRUE(WriteBytes(Path("ws/_CONFIG_"),
                           "[PARAMETER]\r\nLedCount=2\r\n\r\n[PLAYER]\r\n_file_01=A.TP2,25,1,0,100\r\n"));
    // Only a disabled entry remains, so the list has nothing to play.
    const ProgramRun none = Tool(Args({"export-show", "ws", "none.fseq"}));
    EXPECT_EQ(none.Exit, 1);
    EXPECT_TRUE(none.Err.contains(QStringLiteral("nothing to export"))) << none.Err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("none.fseq")));
}
