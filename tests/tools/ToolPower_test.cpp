/*
 * Runs the tool's power, supply and check commands on a 4-LED workspace. It checks the current
 * figures they print, their exit codes, and which files they may write. A supply stored by the
 * supply command goes into kelvorn-power.json, leaves _CONFIG_ unchanged, and changes later power
 * and check results.
 */
#include "RunProgram.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A workspace WS of 4 LEDs listing A.TP2 at brightness 50 %: frame 1 black, frame 2 white (bytes 255).
// With WS2812B LEDs at 50 % white is byte 127: 4 x (1 + 42 x 127 / 255) = 87.67 mA.
class ToolPower : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("WS")));
        ASSERT_TRUE(WriteBytes(Path("WS/_CONFIG_"), Config));
        // Two frames of 12 bytes, 3 per LED: all zero, then all 0xFF.
        ASSERT_TRUE(
            WriteBytes(Path("WS/A.TP2"), Tp2Frame(QByteArray(12, '\0')) + Tp2Frame(QByteArray(12, '\xff'))));
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    ProgramRun Tool(const QStringList& args) const {
        return RunProgram(QStringLiteral(KELVORN_TOOL_PATH), m_dir.path(), args);
    }

    static constexpr const char* Config = "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=4\r\n\r\n"
                                          "[PLAYER]\r\nautostart=1\r\nfile_01=A.TP2,25,0,0,50\r\n";
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ToolPower, FiguresComeFromTheWorkspaceAndTheSupplyItKeeps) {
    ProgramRun run = Tool({"power", "WS/A.TP2"});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains("at brightness 50 %")) << run.Out.toStdString();
    // 87.67 mA rounds to 0.09 A, and frame 2 is the white one.
    EXPECT_TRUE(run.Out.contains("peak 0.09 A at frame 2")) << run.Out.toStdString();

    run = Tool({"supply", "WS", "--supply-a", "0.05"});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    // Storing the supply leaves _CONFIG_ byte for byte as written.
    EXPECT_EQ(ReadBytes(Path("WS/_CONFIG_")), QByteArray(Config));
    EXPECT_TRUE(QFileInfo::exists(Path("WS/kelvorn-power.json")));

    // 4 x (1 + 42 x byte / 255) <= 50 needs byte <= 69: brightness 27 gives byte 68, 28 gives 71.
    run = Tool({"power", "WS/A.TP2"});
    // Exit 4 when the peak exceeds the supply, while the highest brightness that fits is still
    // printed.
    EXPECT_EQ(run.Exit, 4);
    EXPECT_TRUE(run.Out.contains("supply 0.05 A: exceeded")) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains("brightness 27 % is the highest")) << run.Out.toStdString();

    run =
        Tool({"power", "WS/A.TP2", "--brightness", "100", "--ma", "10,10,10,0", "--supply-a", "1", "--csv"});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "frame,mA\n1,0.00\n2,120.00\n");

    // The check reports the same with the workspace's supply.
    run = Tool({"check", "WS"});
    // check uses the supply stored in the workspace and the workspace's brightness, so it reports
    // the same overload as power.
    EXPECT_TRUE(run.Out.contains("frame 2 draws 0.09 A at brightness 50 %, more than the supply's 0.05 A"))
        << run.Out.toStdString();
}

TEST_F(ToolPower, WrongArgumentsChangeNothing) {
    const struct {
        QStringList Args;
        int Exit;
        const char* Message;
    } cases[] = {
        {{"power", "WS/A.TP2", "--led-type", "foo"}, 2, "--led-type"},
        {{"power", "WS/A.TP2", "--ma", "1,2,3"}, 2, "--ma"},
        {{"power", "WS/A.TP2", "--led-type", "55ma", "--ma", "1,2,3,4"}, 2, "not both"},
        {{"power", "WS/A.TP2", "--csv", "--json"}, 2, "not both"},
        {{"power", "WS/A.TP2", "--supply-a", "-1"}, 2, "--supply-a"},
        {{"power", "WS/MISSING.TP2"}, 1, "MISSING.TP2"},
        {{"supply", "WS", "--supply-a", "nan"}, 2, "--supply-a"},
        {{"supply", ".", "--supply-a", "3"}, 1, "no workspace"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Tool(c.Args);
        EXPECT_EQ(run.Exit, c.Exit) << c.Args.join(' ').toStdString();
        EXPECT_TRUE(run.Err.contains(QLatin1String(c.Message))) << run.Err.toStdString();
    }
    // No refused run may have written a supply file, either in the workspace or in the working
    // folder.
    EXPECT_FALSE(QFileInfo::exists(Path("WS/kelvorn-power.json")));
    EXPECT_FALSE(QFileInfo::exists(Path("kelvorn-power.json")));
}
