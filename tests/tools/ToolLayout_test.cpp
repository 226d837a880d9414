/*
 * Runs the tool's layout commands (show, convert, get and set) in a temporary folder. It checks
 * their printed text, the files they write, and that refused input leaves every folder as it was.
 * Every call goes through the fixture's Tool, which puts "layout" before the arguments. The
 * fixture's Config string is the reference that _CONFIG_ is compared against after set and after
 * refused input.
 */
#include "layout/LedMaps.h"

#include "RunProgram.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A workspace folder WS with a _CONFIG_ of 60 LEDs and no layout file, a folder NOWS without _CONFIG_,
// and map files:
//   gaps.ledmap.json  a 3 x 2 ledmap with two empty places and LED 3 without a place
//   hostile.json      a ledmap naming LED 1 twice
class ToolLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("WS")));
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("NOWS")));
        ASSERT_TRUE(WriteBytes(Path("WS/_CONFIG_"), Config));
        ASSERT_TRUE(WriteBytes(Path("gaps.ledmap.json"),
                               R"({"map": [2, -1, 0, -1, 1, 4], "width": 3, "height": 2})"));
        // This map names LED 1 twice, and every command that reads it is expected to refuse it
        // with exit 1.
        ASSERT_TRUE(WriteBytes(Path("hostile.json"), R"({"map": [1, 0, 1], "width": 3, "height": 1})"));
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    ProgramRun Tool(const QStringList& args) const {
        return RunProgram(QStringLiteral(KELVORN_TOOL_PATH), m_dir.path(),
                          QStringList{QStringLiteral("layout")} + args);
    }

    // Kept as one exact string, CR LF line ends included, so the file's bytes can be compared for
    // equality after set.
    static constexpr const char* Config =
        "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=60\r\n\r\n[PLAYER]\r\nautostart=1\r\n";
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ToolLayout, ShowNumbersEachPlaceFromTheStartCorner) {
    struct Case {
        const char* Layout;
        const char* Text;
    };
    // Serpentine means each next row runs back the other way. For tl, LED 3 ends the top row at
    // the right, so 4 starts the second row at the right and 7 ends it at the left. For br,v, 0 to
    // 3 run up the right column and 4 to 7 run down the next one. The ring spaces 4 LEDs by 360 /
    // 4 = 90 degrees.
    const Case cases[] = {
        {"matrix:4x4,tl", "matrix 4 x 4 of 16 LEDs, LED 0 at the top left, rows first, serpentine\n"
                          " 0  1  2  3\n 7  6  5  4\n 8  9 10 11\n15 14 13 12\n"},
        {"matrix:4x4,tr", "matrix 4 x 4 of 16 LEDs, LED 0 at the top right, rows first, serpentine\n"
                          " 3  2  1  0\n 4  5  6  7\n11 10  9  8\n12 13 14 15\n"},
        {"matrix:4x4,bl", "matrix 4 x 4 of 16 LEDs, LED 0 at the bottom left, rows first, serpentine\n"
                          "15 14 13 12\n 8  9 10 11\n 7  6  5  4\n 0  1  2  3\n"},
        {"matrix:4x4,br", "matrix 4 x 4 of 16 LEDs, LED 0 at the bottom right, rows first, serpentine\n"
                          "12 13 14 15\n11 10  9  8\n 4  5  6  7\n 3  2  1  0\n"},
        {"matrix:4x4,br,v", "matrix 4 x 4 of 16 LEDs, LED 0 at the bottom right, columns first, serpentine\n"
                            "12 11  4  3\n13 10  5  2\n14  9  6  1\n15  8  7  0\n"},
        {"ring:4", "ring of 4 LEDs, LED 0 at 0 degrees, clockwise\n"
                   "  0: 0.0 degrees\n  1: 90.0 degrees\n  2: 180.0 degrees\n  3: 270.0 degrees\n"},
        {"map:gaps.ledmap.json", "map of 5 LEDs, 4 placed\n2 . 0\n. 1 4\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Tool({QStringLiteral("show"), QString::fromLatin1(c.Layout)});
        EXPECT_EQ(run.Exit, 0) << c.Layout << run.Err.toStdString();
        EXPECT_EQ(run.Out.toStdString(), c.Text) << c.Layout;
    }
}

// The map is converted to CSV and back to a ledmap. Comparing the parsed maps rather than the
// bytes lets the JSON text differ in formatting.
TEST_F(ToolLayout, ConvertLedmapWithGapsToCsvAndBackGivesTheSameMap) {
    ProgramRun run =
        Tool({QStringLiteral("convert"), QStringLiteral("gaps.ledmap.json"), QStringLiteral("gaps.csv")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    run = Tool({QStringLiteral("convert"), QStringLiteral("gaps.csv"), QStringLiteral("back.ledmap.json")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    const auto original = ReadWledLedmap(ReadBytes(Path("gaps.ledmap.json")));
    const auto back = ReadWledLedmap(ReadBytes(Path("back.ledmap.json")));
    ASSERT_TRUE(original && back);
    EXPECT_EQ(*back, *original);

    // A coordinate list cannot leave LED 3 without a place.
    run = Tool({QStringLiteral("convert"), QStringLiteral("gaps.csv"), QStringLiteral("points.json")});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Err.contains(QLatin1String("points.json"))) << run.Err.toStdString();
    // The refused conversion leaves no partial points.json behind.
    EXPECT_FALSE(QFileInfo::exists(Path("points.json")));
}

TEST_F(ToolLayout, SetThenGetRoundTripsAndLeavesTheConfigUntouched) {
    const QString ws = Path("WS");
    // With no layout file, get describes the workspace as a strip of the 60 LEDs in _CONFIG_'s
    // LedCount.
    ProgramRun run = Tool({QStringLiteral("get"), ws});
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(run.Out, QStringLiteral("strip of 60 LEDs\n"));

    run = Tool({QStringLiteral("set"), ws, QStringLiteral("matrix:4x4,br,v")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    run = Tool({QStringLiteral("get"), ws});
    EXPECT_EQ(
        run.Out,
        QStringLiteral("matrix 4 x 4 of 16 LEDs, LED 0 at the bottom right, columns first, serpentine\n"));
    // show also accepts a workspace folder and prints the same as the layout text that was set on
    // it.
    EXPECT_EQ(Tool({QStringLiteral("show"), ws}).Out,
              Tool({QStringLiteral("show"), QStringLiteral("matrix:4x4,br,v")}).Out);

    run = Tool({QStringLiteral("set"), ws, QStringLiteral("column")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    // Only the text before the first comma is compared, which holds the size and the LED count.
    EXPECT_EQ(Tool({QStringLiteral("get"), ws}).Out.section(QLatin1Char(','), 0, 0),
              QStringLiteral("matrix 1 x 60 of 60 LEDs")); // a column as long as the workspace's strip

    run = Tool({QStringLiteral("set"), ws, Path("gaps.ledmap.json")});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(Tool({QStringLiteral("show"), ws}).Out,
              QStringLiteral("map of 5 LEDs, 4 placed\n2 . 0\n. 1 4\n"));
    // After three sets, _CONFIG_ is byte for byte unchanged, so the layout is not stored in it.
    EXPECT_EQ(ReadBytes(Path("WS/_CONFIG_")), QByteArray(Config));
}

TEST_F(ToolLayout, BadInputIsRefusedWithAMessageAndNothingWritten) {
    struct Case {
        QStringList Args;
        int Exit;
        const char* Message;
    };
    const QString ws = Path("WS"), noWs = Path("NOWS");
    // Exit 2 means a layout text or action that cannot be parsed, and exit 1 a bad map file or a
    // folder without _CONFIG_. The message must name the expected form or the file.
    const Case cases[] = {
        {{QStringLiteral("show"), QStringLiteral("hexagon")}, 2, "matrix:WxH, ring:N or map:FILE"},
        {{QStringLiteral("show"), QStringLiteral("ring:0")}, 2, "ring:N"},
        {{QStringLiteral("turn"), ws}, 2, "unknown layout action"},
        {{QStringLiteral("show"), QStringLiteral("map:hostile.json")}, 1, "hostile.json"},
        {{QStringLiteral("convert"), QStringLiteral("hostile.json"), QStringLiteral("out.csv")},
         1,
         "hostile.json"},
        {{QStringLiteral("set"), ws, QStringLiteral("map:hostile.json")}, 1, "hostile.json"},
        {{QStringLiteral("set"), ws, QStringLiteral("hexagon")}, 2, "matrix:WxH, ring:N or map:FILE"},
        {{QStringLiteral("get"), noWs}, 1, "no workspace"},
        {{QStringLiteral("set"), noWs, QStringLiteral("matrix:4x4")}, 1, "no workspace"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Tool(c.Args);
        const std::string what = c.Args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.Exit, c.Exit) << what;
        EXPECT_TRUE(run.Err.contains(QLatin1String(c.Message))) << what << ": " << run.Err.toStdString();
    }
    // None of the refused runs may have left a CSV or a layout file in either folder, and _CONFIG_
    // must stay as written.
    EXPECT_FALSE(QFileInfo::exists(Path("out.csv")));
    EXPECT_FALSE(QFileInfo::exists(Path("WS/kelvorn-layout.json")));
    EXPECT_FALSE(QFileInfo::exists(Path("NOWS/kelvorn-layout.json")));
    EXPECT_EQ(ReadBytes(Path("WS/_CONFIG_")), QByteArray(Config));
    // Since Tool puts "layout" first, this runs layout --help, which must exit 0.
    EXPECT_EQ(Tool({QStringLiteral("--help")}).Exit, 0);
}
