/*
 * Tests the workspace check against files written into a temporary folder: each case builds a
 * configuration file and frame files, runs CheckWorkspace on the folder and inspects the returned
 * CheckReport's findings, per-entry totals, play-list time, byte counts and power peaks. The
 * CardCheck fixture writes the default three-entry workspace in SetUp. Tests that need another
 * setup either rewrite it with WriteWorkspace or patch the configuration text with EditConfig. The
 * looped tests empty and refill the folder before every case, so one case's damage never carries
 * into the next. The play-time test also steps the same list through CardPlayer, so the report's
 * totals must match a real run.
 */
#include "layout/LayoutFile.h"
#include "model/FrameStore.h"
#include "model/Tp2File.h"
#include "output/CardPlayer.h"
#include "power/PowerFile.h"
#include "workspace/CardCheck.h"
#include "workspace/DemoWorkspace.h"
#include "workspace/IniFile.h"
#include "workspace/IniKeys.h"
#include "workspace/PlayerConfig.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

namespace {

// A TPM2 data frame of `dataSize` bytes 0x11.
QByteArray Frame(int dataSize, int end = 0x36) {
    // For 4 LEDs the 12 data bytes give a 17-byte frame, as the unlisted-file case expects "(17
    // bytes)", so Tp2Frame adds five bytes around the data.
    return Tp2Frame(QByteArray(dataSize, '\x11'), end);
}

// A workspace as Kelvorn writes it: 4 LEDs, entries ANIM01.TP2 (10 frames, 25 frames/s, enabled),
// RAIN.TP2 (5 frames, 10 frames/s, disabled) and STAR.TP2 (20 frames, 50 frames/s, enabled).
class CardCheck : public ::testing::Test {
public:
    // Runs before each TEST_F and is called again by the looped tests after they wipe the folder,
    // so every case starts from the same three files.
    void SetUp() override {
        // A temporary folder that failed to be created would make every later path meaningless.
        ASSERT_TRUE(m_dir.isValid());
        WriteWorkspace(
            {{"ANIM01.TP2", 10, 25, true}, {"RAIN.TP2", 5, 10, false}, {"STAR.TP2", 20, 50, true}});
    }

    // One play-list row as the tests describe it; Loops 0 makes the entry repeat endlessly, and
    // Stop ends the run after this entry's passes.
    struct TestEntry {
        const char* Name;
        int Frames;
        int Fps;
        bool Enabled;
        int Loops = 0;
        bool Stop = false;
    };

    // Writes one frame file per entry plus the configuration file, overwriting files of the same
    // names; each frame file holds the frames of a new FrameStore sized for `leds` LEDs.
    void WriteWorkspace(const std::vector<TestEntry>& entries, int leds = 4) {
        ConfigParams params;
        params.ComPort = QStringLiteral("ttyUSB0");
        params.LedCount = leds;
        QVector<ConfigRow> rows;
        for (const TestEntry& e : entries) {
            // Every row gets brightness "100%", the same colour values and stop written as YES or
            // NO, so rows differ only in the fields a case sets.
            rows.append(ConfigRow{QString::fromLatin1(e.Name),
                                  QString::number(e.Fps),
                                  QString::number(e.Loops),
                                  QStringLiteral("100%"),
                                  e.Stop ? QStringLiteral("YES") : QStringLiteral("NO"),
                                  e.Enabled,
                                  {4095, 0, 0, 0}});
            // Frames 0 still yields a one-frame file; the play-time test later overwrites such
            // files with nothing to get an entry without a frame.
            SaveTp2(Path(e.Name), FrameStore(leds, std::max(1, e.Frames)), 0);
        }
        // The configuration is saved as Latin-1, which the UTF-8 case later breaks by inserting
        // UTF-8 bytes into the text.
        IniFile ini(IniFile::TextEncoding::Latin1, false, false);
        ini.Open(Path(IniKeys::ConfigFileName));
        IniImage image;
        WriteConfig(image, params, rows);
        ini.SetImage(image);
        // An ASSERT in a void helper only leaves the helper, but the failure still fails the test.
        ASSERT_TRUE(ini.Save());
    }

    // Every file lives in the fixture's temporary folder, which QTemporaryDir removes when the
    // fixture is destroyed.
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Path(const char* name) const { return Path(QString::fromLatin1(name)); }

    // Replaces `from` by `to` in _CONFIG_.
    void EditConfig(const char* from, const char* to) {
        // Patches raw bytes rather than parsed keys, so a case can produce text the writer never
        // emits, such as a line without "=" or a repeated key.
        QByteArray bytes = ReadBytes(Path(IniKeys::ConfigFileName));
        // A pattern that no longer matches would leave the file unchanged, and the case would then
        // test nothing.
        ASSERT_TRUE(bytes.contains(from)) << from;
        EXPECT_TRUE(WriteBytes(Path(IniKeys::ConfigFileName), bytes.replace(from, to)));
    }

    QTemporaryDir m_dir;
};

// Formats each finding as "severity entry N file: text" on its own line; used only in failure
// messages.
std::string Describe(const CheckReport& report) {
    std::string out;
    for (const Finding& f : report.Findings)
        out += SeverityName(f.Severity).toStdString() + " entry " + std::to_string(f.Entry) + " " +
               f.File.toStdString() + ": " + f.Text.toStdString() + "\n";
    return out;
}

} // namespace

TEST_F(CardCheck, WorkspaceWrittenByKelvornHasNoFindingsAndItsTotals) {
    const CheckReport report = CheckWorkspace(m_dir.path());
    // Findings are printed on failure, so an unexpected message shows up in the test output.
    EXPECT_TRUE(report.Findings.isEmpty()) << Describe(report);
    ASSERT_EQ(report.Entries.size(), 3);
    EXPECT_EQ(report.Entries[0].Frames, 10);
    // 10 frames of 17 bytes each (4 LEDs × 3 bytes of data, plus 5) gives 170 bytes.
    EXPECT_EQ(report.Entries[0].Bytes, 10 * 17);
    // One pass is 10 frames at 25 frames/s, which is 0.4 s.
    EXPECT_DOUBLE_EQ(report.Entries[0].PassSeconds, 0.4);
    EXPECT_TRUE(report.Entries[0].Endless());
    EXPECT_FALSE(report.Entries[1].Enabled);
    // Loops 0: the first entry repeats endlessly from the start.
    EXPECT_EQ(report.PlayEnd, EndOfPlay::Endless);
    // PlayEndEntry is one-based: entry 1 is ANIM01.TP2.
    EXPECT_EQ(report.PlayEndEntry, 1);
    EXPECT_EQ(PlayListText(report), QStringLiteral("entry 1 (ANIM01.TP2) repeats endlessly from the start"));
    // Used bytes are the configuration file plus all three frame files, 10 + 5 + 20 = 35 frames of
    // 17 bytes; the disabled RAIN.TP2 still counts.
    EXPECT_EQ(report.BytesUsed, ReadBytes(Path(IniKeys::ConfigFileName)).size() + 35 * 17);
    EXPECT_EQ(report.UnlistedBytes, 0);
}

// The layout and power files are Kelvorn's own: not files the play list forgot. Other unlisted files still
// are.
TEST_F(CardCheck, LayoutFileIsNotReportedAsUnlisted) {
    // Each Write returns an empty result on success, so these asserts check that both files were
    // written.
    ASSERT_TRUE(LayoutFile::Write(m_dir.path(), *LedLayout::Ring({24, 0, true})).isEmpty());
    ASSERT_TRUE(PowerFile::Write(m_dir.path(), PowerSetup()).isEmpty());
    EXPECT_TRUE(WriteBytes(Path("NOTES.TXT"), "notes"));
    const CheckReport report = CheckWorkspace(m_dir.path());
    // Only NOTES.TXT is reported; the layout and power files add no finding.
    ASSERT_EQ(report.Findings.size(), 1) << Describe(report);
    EXPECT_EQ(report.Findings[0].File, QStringLiteral("NOTES.TXT"));
    // "notes" is five bytes, so unlisted bytes are counted from the file size.
    EXPECT_EQ(report.UnlistedBytes, 5);
}

// The demo workspace must check with no findings and give one entry per demo file name.
TEST(CardCheckDemo, DemoWorkspacePassesTheCheck) {
    QTemporaryDir dir;
    WriteDemoWorkspace(dir.path());
    const CheckReport report = CheckWorkspace(dir.path());
    EXPECT_TRUE(report.Findings.isEmpty()) << Describe(report);
    EXPECT_EQ(report.Entries.size(), DemoFileNames().size());
}

// One small fault per case, each expected as one finding of that severity about that entry.
TEST_F(CardCheck, EachKindOfFaultIsFound) {
    using S = FindingSeverity;
    // Each case damages a freshly written workspace and names the finding it must produce; Text
    // only has to appear somewhere in that finding's text.
    struct TestCase {
        const char* Name;
        std::function<void(CardCheck&)> Break;
        S Severity;
        int Entry;
        const char* File;
        const char* Text; // part of the explanation
    };
    // Entry 0 is for findings about the configuration or folder as a whole; entries count from 1
    // in list order, so RAIN.TP2 is 2 and STAR.TP2 is 3.
    const std::vector<TestCase> cases{
        // _CONFIG_
        {"config missing", [](CardCheck& t) { QFile::remove(t.Path(IniKeys::ConfigFileName)); }, S::Error, 0,
         "_CONFIG_", "missing"},
        {"config in other case",
         [](CardCheck& t) { QFile::rename(t.Path(IniKeys::ConfigFileName), t.Path("_config_")); }, S::Warning,
         0, "_config_", "ignores case"},
        {"config is a folder",
         [](CardCheck& t) {
             // The file is removed first so that a folder of the same name can take its place.
             QFile::remove(t.Path(IniKeys::ConfigFileName));
             QDir(t.m_dir.path()).mkdir(IniKeys::ConfigFileName);
         },
         S::Error, 0, "_CONFIG_", "not a regular file"},
        {"config in UTF-8", [](CardCheck& t) { t.EditConfig("ComPort=ttyUSB0", "ComPort=tty\xc3\xa9"); },
         S::Warning, 0, "_CONFIG_", "UTF-8"},
        {"LF line ends",
         [](CardCheck& t) {
             // Turns every CR LF into LF, so only the line-end check fires.
             QByteArray b = ReadBytes(t.Path(IniKeys::ConfigFileName));
             EXPECT_TRUE(WriteBytes(t.Path(IniKeys::ConfigFileName), b.replace("\r\n", "\n")));
         },
         S::Warning, 0, "_CONFIG_", "CR LF"},
        {"line without =", [](CardCheck& t) { t.EditConfig("autostart=1", "autostart=1\r\nplay all"); },
         S::Warning, 0, "_CONFIG_", "no \"=\""},
        {"key twice", [](CardCheck& t) { t.EditConfig("autostart=1", "autostart=1\r\nAUTOSTART=0"); },
         S::Warning, 0, "_CONFIG_", "appears again"},
        {"entry key in upper case", [](CardCheck& t) { t.EditConfig("file_03", "FILE_03"); }, S::Warning, 0,
         "_CONFIG_", "FILE_03"},
        {"LED count out of range", [](CardCheck& t) { t.EditConfig("LedCount=4", "LedCount=300"); }, S::Error,
         0, "_CONFIG_", "LedCount 300"},
        {"LED count not a number", [](CardCheck& t) { t.EditConfig("LedCount=4", "LedCount=four"); },
         S::Error, 0, "_CONFIG_", "not a valid integer"},
        {"colour order", [](CardCheck& t) { t.EditConfig("ColorOrder=0", "ColorOrder=5"); }, S::Warning, 0,
         "_CONFIG_", "ColorOrder 5"},
        {"frame rate", [](CardCheck& t) { t.EditConfig("RAIN.TP2,10,", "RAIN.TP2,60,"); }, S::Error, 2,
         "RAIN.TP2", "frame rate 60"},
        {"loops", [](CardCheck& t) { t.EditConfig("RAIN.TP2,10,0,", "RAIN.TP2,10,256,"); }, S::Error, 2,
         "RAIN.TP2", "loops 256"},
        {"brightness", [](CardCheck& t) { t.EditConfig("STAR.TP2,50,0,0,100", "STAR.TP2,50,0,0,101"); },
         S::Error, 3, "STAR.TP2", "brightness 101"},
        {"brightness missing", [](CardCheck& t) { t.EditConfig("STAR.TP2,50,0,0,100", "STAR.TP2,50,0,0"); },
         S::Error, 3, "STAR.TP2", "brightness \"\""},
        {"colours not numbers",
         [](CardCheck& t) { t.EditConfig("colors_02=4095,0,0,0", "colors_02=red,0,0,0"); }, S::Error, 2,
         "RAIN.TP2", "colors_02"},
        {"duplicate names", [](CardCheck& t) { t.EditConfig("STAR.TP2,50", "anim01.tp2,50"); }, S::Error, 3,
         "anim01.tp2", "also listed by entry 1"},
        {"file name with a path", [](CardCheck& t) { t.EditConfig("STAR.TP2,50", "../STAR.TP2,50"); },
         S::Error, 3, "../STAR.TP2", "refused"},
        {"more than 32 entries",
         [](CardCheck& t) {
             // 33 entries is one more than the 32 the check allows.
             std::vector<TestEntry> many(33, TestEntry{"", 1, 25, true});
             // All names are built before any pointer is taken from them, so each stored pointer
             // stays valid while WriteWorkspace runs.
             std::vector<QByteArray> names;
             for (int i = 0; i < 33; ++i)
                 names.push_back(QStringLiteral("A%1.TP2").arg(i).toLatin1());
             for (int i = 0; i < 33; ++i)
                 many[std::size_t(i)].Name = names[std::size_t(i)].constData();
             t.WriteWorkspace(many);
         },
         S::Error, 0, "_CONFIG_", "at most 32"},
        {"autostart without an enabled entry",
         [](CardCheck& t) {
             // A single disabled entry leaves autostart with nothing to start; this replaces the
             // workspace from SetUp.
             t.WriteWorkspace({{"ANIM01.TP2", 10, 25, false}});
         },
         S::Warning, 0, "_CONFIG_", "no entry is enabled"},
        // Files
        {"file missing", [](CardCheck& t) { QFile::remove(t.Path("RAIN.TP2")); }, S::Error, 2, "RAIN.TP2",
         "missing"},
        {"file only in other case",
         [](CardCheck& t) { QFile::rename(t.Path("RAIN.TP2"), t.Path("rain.tp2")); }, S::Warning, 2,
         "RAIN.TP2", "\"rain.tp2\""},
        {"long name",
         [](CardCheck& t) {
             // The file and its list name are changed together, so the only fault is the name's
             // 8.3 form, not a missing file.
             QFile::rename(t.Path("RAIN.TP2"), t.Path("RAINBOW01.TP2"));
             t.EditConfig("RAIN.TP2", "RAINBOW01.TP2");
         },
         S::Error, 2, "RAINBOW01.TP2", "8.3"},
        {"unlisted file", [](CardCheck& t) { EXPECT_TRUE(WriteBytes(t.Path("OLD.TP2"), Frame(12))); },
         S::Note, 0, "OLD.TP2", "(17 bytes)"},
        {"empty file", [](CardCheck& t) { EXPECT_TRUE(WriteBytes(t.Path("STAR.TP2"), {})); }, S::Error, 3,
         "STAR.TP2", "empty"},
        {"frame of another LED count",
         [](CardCheck& t) { EXPECT_TRUE(WriteBytes(t.Path("STAR.TP2"), Frame(12) + Frame(15) + Frame(12))); },
         S::Error, 3, "STAR.TP2", "1 of 3 frames not for 4 LEDs (frame 2 holds 5)"},
        {"the only frame of another LED count",
         [](CardCheck& t) { EXPECT_TRUE(WriteBytes(t.Path("STAR.TP2"), Frame(15))); }, S::Error, 3,
         "STAR.TP2", "1 of 1 frame not for 4 LEDs (frame 1 holds 5)"},
        {"no frame header",
         [](CardCheck& t) { EXPECT_TRUE(WriteBytes(t.Path("STAR.TP2"), Frame(12) + "garbage!")); }, S::Error,
         3, "STAR.TP2", "no frame header at byte 17"},
        {"no frame at all", [](CardCheck& t) { EXPECT_TRUE(WriteBytes(t.Path("STAR.TP2"), "not a frame")); },
         S::Error, 3, "STAR.TP2", "no complete frame"},
        {"oversized frame",
         [](CardCheck& t) { EXPECT_TRUE(WriteBytes(t.Path("STAR.TP2"), Frame(12) + Frame(1100))); }, S::Error,
         3, "STAR.TP2", "above the limit"},
        {"block end",
         [](CardCheck& t) { EXPECT_TRUE(WriteBytes(t.Path("STAR.TP2"), Frame(12) + Frame(12, 0))); },
         S::Warning, 3, "STAR.TP2", "block end 36 (first: frame 2)"},
        {"trailing bytes",
         [](CardCheck& t) { EXPECT_TRUE(WriteBytes(t.Path("STAR.TP2"), Frame(12) + Frame(12).left(10))); },
         S::Warning, 3, "STAR.TP2", "10 trailing bytes"},
        {"odd data size",
         [](CardCheck& t) {
             // With 3 LEDs a frame holds 9 data bytes; all three files are rewritten to match, so
             // the only fault is STAR.TP2's second frame of 10 bytes.
             t.EditConfig("LedCount=4", "LedCount=3");
             EXPECT_TRUE(WriteBytes(t.Path("ANIM01.TP2"), Frame(9)));
             EXPECT_TRUE(WriteBytes(t.Path("RAIN.TP2"), Frame(9)));
             EXPECT_TRUE(WriteBytes(t.Path("STAR.TP2"), Frame(9) + Frame(10)));
         },
         S::Warning, 3, "STAR.TP2", "not a multiple of 3"},
    };
    // SetUp ran only once for this test, so each case rebuilds the folder and calls SetUp again.
    for (const TestCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // removeRecursively deletes the folder itself as well, hence the mkpath.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        SetUp();
        c.Break(*this);
        const CheckReport report = CheckWorkspace(m_dir.path());
        bool found = false;
        // Other findings may come with the expected one; the case passes if any finding matches
        // severity, entry, file and text.
        for (const Finding& f : report.Findings)
            found = found || (f.Severity == c.Severity && f.Entry == c.Entry &&
                              f.File == QLatin1String(c.File) && f.Text.contains(QLatin1String(c.Text)));
        EXPECT_TRUE(found) << "expected " << SeverityName(c.Severity).toStdString() << " entry " << c.Entry
                           << " " << c.File << ": ..." << c.Text << "...\nfound:\n"
                           << Describe(report);
        // Errors must appear exactly in the error cases: a warning or note case that also produced
        // an error fails here.
        EXPECT_EQ(report.HasErrors(), c.Severity == S::Error) << Describe(report);
    }
}

// By these cases a short name has one to eight name characters and an optional extension of up to
// three, and it fails with an empty part after a dot, a second dot, a space, a comma, a plus sign
// or a non-ASCII character.
TEST(CardCheckNames, ShortNames) {
    for (const char* valid : {"A.TP2", "ANIM01.TP2", "rain.tp2", "12345678.ABC", "A_B-C~1.TP2", "NOEXT"})
        EXPECT_TRUE(IsShortFileName(QString::fromLatin1(valid))) << valid;
    for (const char* invalid : {"", ".TP2", "ANIMATION.TP2", "A.TPM2", "A B.TP2", "A+B.TP2", "A.B.TP2", "A.",
                                "A,B.TP2", "\xc4.TP2"})
        EXPECT_FALSE(IsShortFileName(QString::fromLatin1(invalid))) << invalid;
}

// Each entry's time counts its loops, and the play list's time is one run as the card player plays it
// (output/CardPlayer.h): every playable entry with all its passes, up to the entry that stops the list
// or repeats endlessly. The run is also stepped frame by frame through CardPlayer and must agree.
TEST_F(CardCheck, PlayTimesCountLoopsAsTheCardPlayerPlays) {
    // Seconds and Frames are the expected totals of one run; EndEntry is the one-based entry that
    // ends it, or 0 when the list starts again or nothing plays.
    struct TestCase {
        const char* What;
        std::vector<TestEntry> Entries; // name, frames, frames/s, enabled, loops, stop
        double Seconds;
        qint64 Frames;
        EndOfPlay End;
        int EndEntry;
        const char* Text;
    };
    // First case: A plays 3 passes of 10 frames at 25/s, 30 frames in 1.2 s; disabled B and empty
    // C add nothing; D plays 2 × 20 frames at 50/s, 40 frames in 0.8 s. That makes 70 frames in
    // 2.0 s. Second case: A gives 0.4 s and B 2 × 5 / 10 = 1.0 s, then B's stop flag ends the run
    // before C.
    const std::vector<TestCase> cases{
        {"loops multiply, a disabled entry and an entry without a frame are passed over",
         {{"A.TP2", 10, 25, true, 3},
          {"B.TP2", 5, 10, false, 2},
          {"C.TP2", 0, 25, true, 1},
          {"D.TP2", 20, 50, true, 2}},
         1.2 + 0.8,
         30 + 40,
         EndOfPlay::Repeats,
         0,
         "0:02.0 (70 frames), then it starts again"},
        {"stop at end ends the run after that entry's passes",
         {{"A.TP2", 10, 25, true, 1}, {"B.TP2", 5, 10, true, 2, true}, {"C.TP2", 50, 25, true, 1}},
         0.4 + 1.0,
         10 + 10,
         EndOfPlay::Stops,
         2,
         "0:01.4 (20 frames), then it stops at the end of entry 2 (B.TP2)"},
        {"an endless entry is the last one reached; stop at end on it never comes",
         {{"A.TP2", 25, 25, true, 2}, {"B.TP2", 5, 10, true, 0, true}, {"C.TP2", 50, 25, true, 1}},
         2.0,
         50,
         EndOfPlay::Endless,
         2,
         "0:02.0 (50 frames), then entry 2 (B.TP2) repeats endlessly"},
        {"nothing playable",
         {{"A.TP2", 10, 25, false, 1}, {"B.TP2", 0, 25, true, 1}},
         0,
         0,
         EndOfPlay::Nothing,
         0,
         "no entry is enabled with a frame to play: nothing plays"},
    };
    // Each case writes its own workspace into an emptied folder, without the SetUp files.
    for (const TestCase& c : cases) {
        SCOPED_TRACE(c.What);
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        WriteWorkspace(c.Entries);
        for (const TestEntry& e : c.Entries) {
            // Such an entry was written as a one-frame file; emptying it gives an entry the run
            // must skip.
            if (e.Frames == 0) { // a file without a frame
                EXPECT_TRUE(WriteBytes(Path(e.Name), {}));
            }
        }
        const CheckReport report = CheckWorkspace(m_dir.path());
        ASSERT_EQ(report.Entries.size(), qsizetype(c.Entries.size()));
        EXPECT_NEAR(report.PlaySeconds, c.Seconds, 1e-9);
        EXPECT_EQ(report.PlayFrames, c.Frames);
        // In the third case A's 2 × 25 frames fill 2.0 s, and endless B ends the run, so its stop
        // flag never takes effect.
        EXPECT_EQ(report.PlayEnd, c.End);
        EXPECT_EQ(report.PlayEndEntry, c.EndEntry);
        EXPECT_EQ(PlayListText(report).toStdString(), c.Text);

        // The card player's list is built from the report's own totals, so both sides work from
        // the same frames, rates, loops and flags; brightness is fixed at 100.
        std::vector<CardEntry> card;
        for (int i = 0; i < report.Entries.size(); ++i) {
            const EntryTotals& e = report.Entries[i];
            const TestEntry& given = c.Entries[std::size_t(i)];
            // An entry's time is loops × frames / rate, for example 2 × 20 / 50 = 0.8 s for D in
            // the first case; an endless entry reports 0.
            EXPECT_NEAR(e.Seconds, given.Loops > 0 ? given.Loops * double(given.Frames) / given.Fps : 0,
                        1e-9);
            EXPECT_EQ(e.Endless(), given.Loops == 0);
            card.push_back(
                CardEntry{e.FileName, int(e.Frames), e.FramesPerSec, e.Loops, e.StopAtEnd, 100, e.Enabled});
        }
        // The card player's run: until it finishes, reaches an endless entry or starts the list again.
        CardPlayer player;
        player.SetEntries(card);
        double ms = 0;
        qint64 frames = 0;
        // The first segment of the list pass names the entry the list restarts at, used below to
        // detect the wrap-around.
        const std::vector<CardSegment> pass = player.ListPass();
        for (CardPlayerStep step = player.Current(); step.What == CardPlayerStep::Category::Show;
             step = player.Tick()) {
            // Reaching an endless entry ends the run without counting its frames, which is why B
            // adds nothing to the third case's 50 frames.
            const bool endless = card[std::size_t(step.Entry)].Loops <= 0;
            // frames > 0 keeps the very first step, itself the first entry's frame 0 of pass 1,
            // from ending the run at once.
            if (endless ||
                (frames > 0 && step.Entry == pass.front().Entry && step.Frame == 0 && step.Pass == 1))
                break;
            // Adding up the player's own step durations, rather than frames divided by rate,
            // checks the report against the player's timing.
            ms += step.DurationMs;
            ++frames;
        }
        EXPECT_NEAR(report.PlaySeconds, ms / 1000, 1e-9);
        EXPECT_EQ(report.PlayFrames, frames);
    }
    // As the user reads it.
    EntryTotals entry;
    entry.Frames = 25;
    entry.FramesPerSec = 25;
    entry.Loops = 0;
    entry.PassSeconds = 1;
    // An endless entry shows its pass time followed by "endlessly"; a finite one shows its total
    // Seconds, here 3 passes of 1 s.
    EXPECT_EQ(EntryTimeText(entry), QStringLiteral("0:01.0 a pass, endlessly"));
    entry.Loops = 3;
    entry.Seconds = 3;
    EXPECT_EQ(EntryTimeText(entry), QStringLiteral("0:03.0"));
}

// A running check reports its progress per file and stops at the next step once cancelled.
TEST_F(CardCheck, ProgressAndCancel) {
    // Records the bytes done and the file name from each progress call; the total is kept from the
    // last call.
    QList<std::pair<qint64, QString>> steps;
    qint64 total = 0;
    CheckControl control;
    control.Progress = [&](qint64 done, qint64 all, const QString& file) {
        steps.append({done, file});
        total = all;
    };
    CheckReport report = CheckWorkspace(m_dir.path(), &control);
    EXPECT_FALSE(report.Cancelled);
    // The total is the bytes of the three listed files: 35 frames of 17 bytes.
    EXPECT_EQ(total, 35 * 17);
    // There is one progress call per listed file, made before that file is read, so the first call
    // reports 0 bytes done.
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0], std::make_pair(qint64(0), QStringLiteral("ANIM01.TP2")));
    // Before STAR.TP2, the first two files (10 + 5 frames of 17 bytes) are done.
    EXPECT_EQ(steps[2], std::make_pair(qint64(15 * 17), QStringLiteral("STAR.TP2")));

    // An unlisted file is added so the test can see that the check stops before reaching it.
    EXPECT_TRUE(WriteBytes(Path("OLD.TP2"), Frame(12)));
    std::atomic<bool> cancel{false};
    control.Cancel = &cancel;
    // Cancelling on the first progress call makes the check stop at its next step.
    control.Progress = [&](qint64, qint64, const QString&) { cancel = true; };
    report = CheckWorkspace(m_dir.path(), &control);
    EXPECT_TRUE(report.Cancelled);
    // ANIM01.TP2 is still read in full, but RAIN.TP2 is not, so its frame count stays 0.
    EXPECT_EQ(report.Entries[0].Frames, 10);
    EXPECT_EQ(report.Entries[1].Frames, 0);
    for (const Finding& f : report.Findings)
        EXPECT_NE(f.File, QStringLiteral("OLD.TP2")) << Describe(report);
}

// 4 WS2812B LEDs on a 100 mA supply: ANIM01's frame 7 is white (4 x 43 = 172 mA), everything else black
// (4 mA). At brightness b white draws 4 x (1 + 42 x (255 b / 100) / 255) mA: 57 % gives byte 145 (99.5 mA),
// 58 % byte 147.
TEST_F(CardCheck, EntryDrawingMoreThanTheSupplyIsWarnedWithTheBrightnessThatFits) {
    // Ten frames for 4 LEDs; FillFrames(6, 6, ...) sets only index 6, which the report gives as
    // PeakFrame 6 and the text as frame 7.
    FrameStore bright(4, 10);
    bright.FillFrames(6, 6, FrameStore::Cell(FrameStore::SetBit | 0xFFF));
    SaveTp2(Path("ANIM01.TP2"), bright, 0);
    PowerSetup setup;
    // 0.1 A is the 100 mA supply named in the comment above.
    setup.Supply.Amps = 0.1;
    ASSERT_TRUE(PowerFile::Write(m_dir.path(), setup).isEmpty());

    const CheckReport report = CheckWorkspace(m_dir.path());
    // Exactly two findings: the warning for the frame above the supply and the note with the
    // brightness that fits.
    ASSERT_EQ(report.Findings.size(), 2) << Describe(report);
    EXPECT_EQ(report.Findings[0].Severity, FindingSeverity::Warning);
    EXPECT_EQ(report.Findings[0].Entry, 1);
    EXPECT_EQ(report.Findings[0].Text,
              QStringLiteral("frame 7 draws 0.17 A at brightness 100 %, more than the supply's 0.10 A"));
    EXPECT_EQ(report.Findings[1].Severity, FindingSeverity::Note);
    EXPECT_EQ(report.Findings[1].Text,
              QStringLiteral("brightness 57 % is the highest at which every frame fits the supply"));
    // At full brightness the peak is 4 × 43 = 172 mA; STAR.TP2 stays at 4 mA.
    EXPECT_DOUBLE_EQ(report.Entries[0].PeakMa, 172);
    EXPECT_EQ(report.Entries[0].PeakFrame, 6);
    EXPECT_DOUBLE_EQ(report.Entries[2].PeakMa, 4);

    // At the entry's brightness 57 % it fits; without a known supply nothing is measured.
    EditConfig("ANIM01.TP2,25,0,0,100", "ANIM01.TP2,25,0,0,57");
    EXPECT_TRUE(CheckWorkspace(m_dir.path()).Findings.isEmpty()) << Describe(CheckWorkspace(m_dir.path()));
    // A default PowerSetup gives no known supply, and PeakMa -1 marks an entry that was not
    // measured.
    ASSERT_TRUE(PowerFile::Write(m_dir.path(), PowerSetup()).isEmpty());
    EXPECT_EQ(CheckWorkspace(m_dir.path()).Entries[0].PeakMa, -1);
}
