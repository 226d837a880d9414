// kelvorn_tool preview: draws an animation as the preview window shows the strip and writes it as an
// animated GIF or a PNG sheet.

#include "ToolArgs.h"
#include "ToolFiles.h"

#include "model/Errors.h"
#include "model/FrameStore.h"
#include "model/Plural.h"
#include "model/SafeFile.h"
#include "image/ImageExport.h"
#include "preview/PreviewFrames.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTextStream>

#include <sys/stat.h>

namespace {

// Help text printed unchanged by RunPreviewCommand; its option names must match the list passed to
// ParseArgs below.
const char* const PreviewHelp =
    R"(Usage: kelvorn_tool preview IN OUT.gif|OUT.png [OPTIONS]

Draws IN as the editor's preview window shows the strip: round LEDs on a dark background, laid out
on its layout (a strip, a column, a matrix, a ring, tiles or a map), in LED colors (each output
byte through the display curve, so level 1 is visibly lit). OUT.gif is an animated GIF that loops, each frame lasting 1/F s (delays
in centiseconds without drift, the whole within a centisecond of the animation); OUT.png is a
sheet of all frames (a strip: one frame per row, top to bottom).

Options:
  --leds N            LED count 1..256 (default: the layout's, else the LEDs of IN's first frame)
  --fps F             frames per second 1..50 (default 25)
  --layout LAYOUT     strip, column or matrix:WxH, optionally followed by ,tl ,tr ,bl or ,br
                      (LED 0's corner), ,h or ,v (rows or columns first) and ,zigzag or ,rows
                      (serpentine or not), e.g. matrix:16x16,bl,h,zigzag; ring:N (N LEDs on a
                      circle); or map:FILE (a ledmap.json, [x, y] list, CSV or layout file).
                      Default: the layout file of the workspace IN lies in (a folder holding
                      _CONFIG_), else a strip. A layout with its own LED count and a different
                      --leds are refused.
  --order GRB|RGB     color order IN was written in (default GRB)
  --brightness P      brightness in percent 0..100 (default 100)
  --colors led|flat   LED colors, or the grid's flat colors (default led)
  --pitch PX          pixels per LED place, 2..64 (default 12)

A GIF above 1073741824 pixels in all frames, or a sheet or GIF frame above 33554432 pixels, is
refused before it is drawn. OUT must be a regular file (or missing) other than IN.

Exit codes: 0 success, 1 IN unreadable or without a complete frame, 2 wrong arguments,
3 OUT cannot be written.
)";

} // namespace

int RunPreviewCommand(const QStringList& args) {
    const ToolArguments parsed =
        ParseArgs(args, {QStringLiteral("leds"), QStringLiteral("fps"), QStringLiteral("layout"),
                         QStringLiteral("order"), QStringLiteral("brightness"), QStringLiteral("colors"),
                         QStringLiteral("pitch")});
    if (parsed.Help) {
        Out() << PreviewHelp;
        return ExitOk;
    }
    ExpectPositionals(parsed, {QStringLiteral("IN"), QStringLiteral("OUT")});
    const QMap<QString, QString>& options = parsed.Options;
    const QString in = parsed.Positional[0], out = parsed.Positional[1];
    // The output kind comes from the extension, ignoring case, and anything else is refused before
    // the input is opened.
    const bool gif = out.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive);
    if (!gif && !out.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        throw UsageError(
            QStringLiteral("OUT must end in .gif (animation) or .png (sheet), not \"%1\"").arg(out));

    // 0 means --leds was not given; ChooseLayout receives this value and, if it stays 0, the
    // layout's own count is used.
    int leds = IntOption(parsed, QStringLiteral("leds"), 1, 256, 0);
    const int fps = IntOption(parsed, QStringLiteral("fps"), 1, 50, 25);
    const int brightness = IntOption(parsed, QStringLiteral("brightness"), 0, 100, 100);
    PreviewLook look;
    look.Pitch = IntOption(parsed, QStringLiteral("pitch"), 2, 64, 12);
    // The value is lowercased before the check, so "LED" is accepted and errors quote the
    // lowercased text.
    const QString colors = options.value(QStringLiteral("colors"), QStringLiteral("led")).toLower();
    if (colors != QLatin1String("led") && colors != QLatin1String("flat"))
        throw UsageError(QStringLiteral("--colors must be led or flat, not \"%1\"").arg(colors));
    look.LedColors = colors == QLatin1String("led");
    const int colorOrder = OrderOption(parsed, QStringLiteral("order"), 0);
    // IN is passed so the layout can be looked up in the workspace IN lies in.
    const LayoutChoice layout = ChooseLayout(parsed, {in}, leds);
    if (leds == 0)
        leds = layout.Leds();

    // The input, read once as a stream.
    QFile input(in);
    if (!input.open(QIODevice::ReadOnly))
        throw InputError(QStringLiteral("cannot read %1: %2").arg(in, input.errorString()));
    // The open handle is checked rather than the path, so the check applies to the same file that
    // is read.
    struct stat inStat {};
    if (::fstat(input.handle(), &inStat) == 0 && S_ISDIR(inStat.st_mode))
        throw InputError(QStringLiteral("cannot read %1: it is a folder").arg(in));
    // CheckOutput gets the open input so it can compare OUT with IN before anything is drawn.
    CheckOutput(out, input);
    const FrameStore store = LoadFrames(input, leds, colorOrder);
    // The layout is fitted to the count actually loaded, which can differ from leds when no count
    // was given.
    look.Layout = layout.For(store.LedCount());

    // A single clip covers every frame, from 0 to the last, at the chosen rate and brightness.
    const std::vector<PreviewClip> clips = {
        PreviewClip{&store, 0, store.FrameCount() - 1, fps, brightness, 1}};
    QString error;
    // The GIF is built in memory and written by WriteFileSafely, whose bare error gets the "cannot
    // write" prefix here. SavePng's error is used as it is returned.
    try {
        if (gif) {
            error = WriteFileSafely(out, PreviewGif(clips, store.LedCount(), look));
            if (!error.isEmpty())
                error = QStringLiteral("cannot write %1: %2").arg(out, error);
        } else {
            error = SavePng(PreviewSheet(clips, store.LedCount(), look), out);
        }
    } catch (const KelvornError& e) { // a picture too large to make
        error = QStringLiteral("cannot write %1: %2").arg(out, e.Message());
    }
    if (!error.isEmpty())
        throw OutputError(error);
    Out() << "wrote " << Plural(store.FrameCount(), "frame", "frames")
          << (gif ? " as GIF to " : " as a sheet to ") << out << '\n';
    return ExitOk;
}
