/*
 * Creates a demo workspace in a folder: each of three fixed animations is drawn into a FrameStore
 * one frame and one LED at a time and saved as a .TP2 file. The animations are then listed in a
 * Latin-1 _CONFIG_ with their speed, loops, brightness and colours. A failure to create the folder
 * or save the config throws KelvornError.
 */
#include "workspace/DemoWorkspace.h"

#include "model/Errors.h"
#include "model/FrameStore.h"
#include "model/FileInfo.h"
#include "model/Tp2File.h"
#include "workspace/EntryList.h"
#include "workspace/IniFile.h"
#include "workspace/IniKeys.h"
#include "workspace/PlayerConfig.h"

#include <QDir>

#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using CellCode = FrameStore::Cell;

// Level 0..15 of a hue wheel of 24 steps, for the red, green and blue channel.
CellCode Hue(int step) {
    // The double modulo maps negative steps onto the wheel too, e.g. -1 becomes 23. Example: step
    // 10 gives segment 1 and t 4, so levels (0, 11, 4).
    const int phase = ((step % 24) + 24) % 24;
    const int segment = phase / 8, t = (phase % 8) * 2;
    if (segment == 0)
        return FrameStore::MakeCell(15 - t, t, 0);
    if (segment == 1)
        return FrameStore::MakeCell(0, 15 - t, t);
    return FrameStore::MakeCell(t, 0, 15 - t);
}

// Each entry becomes one .TP2 file and one config row. Draw returns the colour of one LED in one
// frame.
struct DemoAnimation {
    const char* FileName;
    int Frames;
    int FramesPerSec;
    int Loops;
    bool StopAtEnd;
    int Brightness;
    std::array<int, 4> Colors; // the editor's custom colours (12-bit 0xRGB)
    std::function<CellCode(int frame, int led)> Draw;
};

const std::vector<DemoAnimation>& Animations() {
    // Built once on first use, so DemoFileNames and WriteDemoWorkspace see the same list in the
    // same order.
    static const std::vector<DemoAnimation> animations{
        // A rainbow running along the strip.
        {"RAINBOW.TP2",
         24,
         20,
         0,
         false,
         80,
         {0xF00, 0x0F0, 0x00F, 0xFFF},
         [](int frame, int led) { return Hue(frame + led); }},
        // One light with a fading tail, bouncing from end to end.
        {"COMET.TP2",
         2 * (DemoLedCount - 1),
         25,
         3,
         false,
         100,
         {0xFA0, 0x840, 0x210, 0x000},
         [](int frame, int led) {
             const int span = DemoLedCount - 1;
             // For frames past span the head travels back, e.g. frame span + 2 puts it at span - 2
             // with direction -1.
             const int head = frame <= span ? frame : 2 * span - frame;
             const int direction = frame <= span ? 1 : -1;
             const int behind = (head - led) * direction; // 0 at the head, growing along the tail
             if (behind < 0 || behind > 5)
                 return FrameStore::BlackCell();
             // The tail runs from level 15 at the head down to 0 at five LEDs behind, in steps of
             // 3.
             const int level = 15 - behind * 3;
             return FrameStore::MakeCell(level, level * 2 / 3, level / 4);
         }},
        // The whole strip breathing in blue, in and out once per loop.
        {"BREATHE.TP2",
         30,
         15,
         2,
         true,
         60,
         {0x00F, 0x08F, 0x000, 0x000},
         [](int frame, int) {
             // Rises by one each frame to 15 at frame 15, then falls to 1 at frame 29, so 30
             // frames make one breath.
             const int level = 15 - std::abs(15 - frame); // 0 .. 15 .. 1
             return FrameStore::MakeCell(0, level / 3, level);
         }},
    };
    return animations;
}

} // namespace

QStringList DemoFileNames() {
    QStringList names;
    for (const DemoAnimation& animation : Animations())
        names << QString::fromLatin1(animation.FileName);
    return names;
}

// The folder and its parents are created if needed, and existing files of the same names are
// overwritten by the saves.
void WriteDemoWorkspace(const QString& folder) {
    if (!QDir().mkpath(folder))
        throw KelvornError(QStringLiteral("Unable to create the folder '%1'").arg(folder));
    QVector<ConfigRow> rows;
    for (const DemoAnimation& animation : Animations()) {
        FrameStore store(DemoLedCount, animation.Frames);
        for (int frame = 0; frame < animation.Frames; ++frame)
            for (int led = 0; led < DemoLedCount; ++led)
                store.Set(frame, led, animation.Draw(frame, led));
        // The file is saved before its row is added, so the config lists only files written in
        // this call.
        SaveTp2(folder + QLatin1Char('/') + QString::fromLatin1(animation.FileName), store, 0);

        FileInfo info;
        info.FileName = QString::fromLatin1(animation.FileName);
        info.FramesPerSec = animation.FramesPerSec;
        info.Loops = animation.Loops;
        info.Brightness = animation.Brightness;
        info.StopAtEnd = animation.StopAtEnd;
        rows << ConfigRowOf(EntryRowOf(info), animation.Colors);
    }
    IniFile config(IniFile::TextEncoding::Latin1, false, false);
    config.Open(folder + QLatin1Char('/') + IniKeys::ConfigFileName);
    IniImage image;
    ConfigParams params;
    params.ColorOrder = 0;
    params.LedCount = DemoLedCount;
    params.Autostart = true;
    WriteConfig(image, params, rows);
    config.SetImage(image);
    if (!config.Save())
        throw KelvornError(config.ErrorString());
}
