/*
 * Tests storing a window placement in the "[Main]" section and restoring it. WritePlacement stores
 * each rectangle under a key tagged with the desktop size, such as "NormPos(1920x1080)", and under
 * the plain key. ReadPlacement prefers the tag for the given desktop. DecideRestore turns a stored
 * placement into a show state and whether to move the window. FrameCorrection gives the client
 * position that puts the frame where it was stored.
 */
#include "workspace/IniFile.h"
#include "workspace/Placement.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Desktop size used for the key tags; it matches the first screen in the restore tests.
const QSize Desktop(1920, 1080);
}

TEST(Placement, WritesKeysInFixedOrderAndReplacesInPlace) {
    WindowPlacement p;
    p.ShowCmd = 3;
    p.Flags = 2;
    p.PixelsPerInch = 96;
    p.MinMaxPos = {-1, -1, -8, -8};
    p.NormPos = {100, 120, 466, 630};

    IniImage fresh;
    // A fresh image gets keys in a fixed order, with each rectangle's tagged key written before
    // its plain one.
    WritePlacement(fresh, p, Desktop);
    EXPECT_EQ(fresh.ToText(),
              QStringLiteral("[Main]\r\nFormVersion=0\r\nShowCmd=3\r\nFlags=2\r\nPixelsPerInch=96\r\n"
                             "MinMaxPos(1920x1080)=-1,-1,-8,-8\r\nMinMaxPos=-1,-1,-8,-8\r\n"
                             "NormPos(1920x1080)=100,120,466,630\r\nNormPos=100,120,466,630\r\n\r\n"));

    IniImage existing = IniImage::Parse(QStringLiteral(
        "[CONFIG]\nWorkSpace=/w\n[main]\nnormpos=1,2,3,4\nNormPos(800x600)=5,6,7,8\nshowcmd=1\n"));
    // Existing keys match ignoring case and keep their spelling and place ("normpos", "showcmd").
    // Missing keys are appended in the fixed order, and the 800x600 tag is left alone.
    WritePlacement(existing, p, Desktop);
    EXPECT_EQ(existing.ToText(),
              QStringLiteral("[CONFIG]\r\nWorkSpace=/w\r\n\r\n"
                             "[main]\r\nnormpos=100,120,466,630\r\nNormPos(800x600)=5,6,7,8\r\nshowcmd=3\r\n"
                             "FormVersion=0\r\nFlags=2\r\nPixelsPerInch=96\r\n"
                             "MinMaxPos(1920x1080)=-1,-1,-8,-8\r\nMinMaxPos=-1,-1,-8,-8\r\n"
                             "NormPos(1920x1080)=100,120,466,630\r\n\r\n"));

    const StoredPlacement back = ReadPlacement(existing, Desktop);
    EXPECT_EQ(back.NormPos, p.NormPos);
    EXPECT_EQ(back.ShowCmd, 3);
    EXPECT_EQ(ReadPlacement(existing, QSize(800, 600)).NormPos, (std::array{5, 6, 7, 8}));
}

TEST(Placement, WritingToTheSettingsFileFlushesOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kelvorn.ini"));
    IniFile ini(IniFile::TextEncoding::Utf8, true, true);
    ini.Open(path);
    // Through an IniFile with both flags true, the keys reach disk without a Save call; the
    // default ShowCmd is 1.
    WritePlacement(ini, WindowPlacement{}, Desktop);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("[Main]\r\nFormVersion=0\r\nShowCmd=1\r\n"));
}

TEST(Placement, PlacementToRestore) {
    // Two screens side by side, covering columns 0 to 3199. The second is only 1024 high, which
    // leaves a gap below it from row 1024 to 1079.
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char* main; // section body
        bool apply;
        QPoint position;
        ShowState state;
    };
    // The position is used only when (left, top) and (right - 1, bottom - 1) both lie on a screen
    // and the width is not zero. For example, 3200,1024 ends at (3199, 1023) on the second screen,
    // but right 3201 reaches column 3200. A tagged NormPos wins over the plain one.
    const Case cases[] = {
        {"NormPos=100,100,466,610\nShowCmd=1\nPixelsPerInch=96", true, {100, 100}, ShowState::Normal},
        {"NormPos=100,100,466,610\nShowCmd=5", true, {100, 100}, ShowState::Normal},
        {"NormPos=100,100,466,610\nShowCmd=9\nPixelsPerInch=120", false, {}, ShowState::Normal},
        {"NormPos=100,100,466,610\nShowCmd=2\nFormVersion=-1", false, {}, ShowState::Keep},
        {"NormPos=5000,100,5366,610\nShowCmd=3", false, {}, ShowState::Maximized},
        {"NormPos=1800,100,2166,610\nShowCmd=6",
         true,
         {1800, 100},
         ShowState::Minimized},                                                    // spans both screens
        {"NormPos=2900,100,3201,610\nShowCmd=7", false, {}, ShowState::Minimized}, // right - 1 off screen
        {"NormPos=2900,100,3200,1024", true, {2900, 100}, ShowState::Keep}, // (right-1, bottom-1) inside
        {"NormPos=1800,900,2166,1030", false, {}, ShowState::Keep},         // corner in the gap
        {"NormPos=466,100,466,610", false, {}, ShowState::Keep},            // left == right
        {"NormPos=-200,100,166,610", false, {}, ShowState::Keep},
        {"NormPos=100,100,466,610\nNormPos(1920x1080)=5000,0,5366,510", false, {}, ShowState::Keep},
        {"NormPos=5000,0,5366,510\nNormPos(1920x1080)=10,20,466,610", true, {10, 20}, ShowState::Keep},
        {"NormPos=100,100,466\nShowCmd=x\nPixelsPerInch=96", false, {}, ShowState::Keep},
        {"NormPos=a,b,c,d\nShowCmd=0", false, {}, ShowState::Keep},
        {"NormPos=100,100,466,610\nPixelsPerInch=abc\nShowCmd=4\nFormVersion=x",
         true,
         {100, 100},
         ShowState::Keep},
        {"NormPos=-2147483648,-2147483648,-2147483647,-2147483648", false, {}, ShowState::Keep},
        {"", false, {}, ShowState::Keep},
    };
    for (const Case& c : cases) {
        const IniImage ini = IniImage::Parse(QStringLiteral("[Main]\n") + QString::fromLatin1(c.main));
        // 96 is the current pixels per inch. A stored 120 drops the position but keeps the state,
        // while an unparsable "abc" does not block it.
        const RestoreDecision d = DecideRestore(ReadPlacement(ini, Desktop), 96, screens);
        EXPECT_EQ(d.ApplyPosition, c.apply) << c.main;
        // ShowCmd 1, 5 and 9 give Normal, 3 gives Maximized, and 6 and 7 give Minimized, even when
        // the position is dropped.
        EXPECT_EQ(d.State, c.state) << c.main;
        if (c.apply) {
            EXPECT_EQ(d.Position, c.position) << c.main;
        }
    }
    // An empty placement leaves the show state as it is.
    EXPECT_EQ(DecideRestore(StoredPlacement{}, 96, screens).State, ShowState::Keep);
}

// Restoring the stored frame position as the client's position leaves the frame its title bar higher at
// every start; once the frame is known, the client goes to the stored position plus the frame's margins.
TEST(Placement, FrameCorrection) {
    const QPoint wanted(100, 120);
    const QSize size(400, 560);
    struct Case {
        QRect Frame, Client;
        std::optional<QPoint> Expected;
    };
    // The margins are the client position minus the frame position: (100,120) - (96,96) = (4,24),
    // so the client goes to (104,144). Only that case, with the client at the wanted point and the
    // frame elsewhere, yields a correction.
    const Case cases[] = {
        // Client at the frame's place under a 4 px border and a 24 px title: moved down and right.
        {QRect(QPoint(96, 96), size + QSize(8, 28)), QRect(wanted, size), QPoint(104, 144)},
        // Frame where it belongs.
        {QRect(wanted, size + QSize(8, 28)), QRect(QPoint(104, 144), size), std::nullopt},
        // No frame at all (none yet, or a window manager without decorations).
        {QRect(wanted, size), QRect(wanted, size), std::nullopt},
        // Moved elsewhere since.
        {QRect(QPoint(296, 296), size + QSize(8, 28)), QRect(QPoint(300, 320), size), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameCorrection(wanted, c.Frame, c.Client), c.Expected)
            << c.Frame.x() << "," << c.Frame.y();
}
