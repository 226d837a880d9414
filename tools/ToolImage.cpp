// kelvorn_tool import and export: pictures and animated pictures into .TP2 files and .TP2 files into
// PNG pictures, through the same image library as the editor's Import image and Export image.

#include "ToolArgs.h"
#include "ToolFiles.h"

#include "image/ImageExport.h"
#include "image/ImageImport.h"
#include "model/Errors.h"
#include "model/Plural.h"
#include "model/SafeFile.h"
#include "model/Tp2File.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <sys/stat.h>

namespace {

const char* const ImportHelp =
    R"(Usage: kelvorn_tool import IMAGE OUT.TP2 --leds N [--fps F] [--frames K] [--axis columns|rows]
                           [--sample row:Y|column:X|average] [--dither none|ordered|diffusion]
                           [--order GRB|RGB]

Reads IMAGE (PNG, JPEG, BMP, GIF, WebP, TIFF and the other formats Qt reads here) and writes its
frames to OUT.TP2. Pixel values are the bytes the LEDs receive; each channel goes to the level
whose byte is nearest, so a picture made by "export --exact" comes back with the same frames.
Transparent pixels are black.

A still picture is read as the editor's grid shows an animation: a column per frame (first on the
left) and a row per LED with LED 0 at the bottom; --axis rows reads a row per frame (first at the
top) and a column per LED (LED 0 on the left). The LED side is scaled to N (averaging when
shrinking, nearest pixel when enlarging); the frame side keeps its length unless --frames is given.

An animated picture (GIF, animated WebP) is played as a browser shows it (each picture composed
as its disposal method says; delays of 0 and 1 hundredths of a second play 10 hundredths) and
re-timed to F frames per second: frame k shows the picture on screen at k / F seconds. Each
picture becomes N LEDs by --sample: a pixel row Y (0 at the top, LED 0 on the left), a pixel
column X (0 on the left, LED 0 at the bottom), or the picture cut into N vertical strips, each
averaged (the default). --frames K repeats or cuts the animation to K frames.

Options:
  --leds N             LED count 1..256 (required)
  --fps F              frame rate 1..50 of the entry the file is for (default 25)
  --frames K           frame count 1..65535 (default: as above)
  --axis columns|rows  how a still picture is read (default columns)
  --sample row:Y|column:X|average
                       how an animated picture is sampled (default average)
  --dither none|ordered|diffusion
                       none takes the nearest level, ordered spreads levels across LEDs,
                       diffusion across LEDs and frames (default none)
  --order GRB|RGB      colour order to write OUT.TP2 in (default GRB)

Limits: files up to 256 MiB, pictures up to 33,554,432 pixels (checked before decoding), at most
10,000 pictures and 536,870,912 decoded pixels in an animation, at most 65,535 frames written.

Exit codes: 0 success, 1 IMAGE unreadable, unsupported or over a limit, 2 wrong arguments,
3 OUT.TP2 cannot be written. Nothing is written on error.
)";

const char* const ExportHelp =
    R"(Usage: kelvorn_tool export IN.TP2 OUT.png [--exact | --cell PX] [--range FIRST:LAST]
                           [--leds N] [--order GRB|RGB]

Loads IN.TP2 as the editor does and writes its frames as a PNG picture: a column per frame (first
on the left), a row per LED with LED 0 at the bottom.

Options:
  --exact            one pixel per cell holding the bytes the LEDs receive, so that "import"
                     gives the same frames back (the default)
  --cell PX          drawn as the editor shows it: cells of PX pixels (1..100) in screen colours
                     with 2-pixel grid lines
  --range FIRST:LAST frames FIRST..LAST only (counted from 0; default all)
  --leds N           LED count 1..256 (default: the LEDs of IN.TP2's first frame)
  --order GRB|RGB    colour order IN.TP2 was written in (default GRB)

A picture above 33,554,432 pixels is refused. OUT.png must be a regular file (or missing) other
than IN.TP2; it is replaced only once completely written.

Exit codes: 0 success, 1 IN.TP2 unreadable or without a complete frame, 2 wrong arguments,
3 OUT.png cannot be written.
)";

} // namespace

int RunImport(const QStringList& rest) {
    const ToolArguments args = ParseArgs(
        rest,
        {QStringLiteral("leds"), QStringLiteral("fps"), QStringLiteral("frames"), QStringLiteral("axis"),
         QStringLiteral("sample"), QStringLiteral("dither"), QStringLiteral("order")},
        {});
    if (args.Help) {
        Out() << ImportHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("IMAGE"), QStringLiteral("OUT.TP2")});
    if (!args.Options.contains(QStringLiteral("leds")))
        throw UsageError(QStringLiteral("--leds N is required (the LED count of the strip, 1..256)"));
    ImportOptions options;
    options.Leds = IntOption(args, QStringLiteral("leds"), 1, 256, 0);
    options.Fps = IntOption(args, QStringLiteral("fps"), 1, 50, 25);
    options.Frames = IntOption(args, QStringLiteral("frames"), 1, MaxImportFrames, 0);
    options.Axis = ChoiceOption(args, QStringLiteral("axis"),
                                {QStringLiteral("columns"), QStringLiteral("rows")}, 0) == 0
                       ? ImportAxis::Columns
                       : ImportAxis::Rows;
    options.Dither = static_cast<DitherMode>(
        ChoiceOption(args, QStringLiteral("dither"),
                     {QStringLiteral("none"), QStringLiteral("ordered"), QStringLiteral("diffusion")}, 0));
    if (args.Options.contains(QStringLiteral("sample"))) {
        const QString sample = args.Options.value(QStringLiteral("sample")).toLower();
        if (sample == QLatin1String("average")) {
            options.Sample = SampleKind::Average;
        } else if (sample.startsWith(QLatin1String("row:"))) {
            options.Sample = SampleKind::Row;
            options.SampleAt = IntValue(QStringLiteral("sample row:"), sample.mid(4), 0, 65535);
        } else if (sample.startsWith(QLatin1String("column:"))) {
            options.Sample = SampleKind::Column;
            options.SampleAt = IntValue(QStringLiteral("sample column:"), sample.mid(7), 0, 65535);
        } else {
            throw UsageError(QStringLiteral("--sample must be row:Y, column:X or average, not \"%1\"")
                                 .arg(args.Options.value(QStringLiteral("sample"))));
        }
    }
    const int order = OrderOption(args, QStringLiteral("order"), 0);
    const QString in = args.Positional[0];
    const QString out = args.Positional[1];
    struct stat inStat {};
    CheckOutput(out, ::stat(QFile::encodeName(in).constData(), &inStat) == 0 ? &inStat : nullptr);
    const ImportResult result = ImportImageFile(in, options);
    if (!result.Ok())
        throw InputError(result.Error);
    try {
        SaveTp2(out, result.Frames, order);
    } catch (const KelvornError& e) {
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(out, e.Message()));
    }
    Out() << "wrote " << Plural(result.Frames.FrameCount(), "frame", "frames") << " of "
          << Plural(result.Frames.LedCount(), "LED", "LEDs") << " to " << out;
    if (result.Animated)
        Out() << " from " << Plural(result.ImageFrames, "picture", "pictures") << " playing "
              << result.DurationMs << " ms";
    Out() << '\n';
    return ExitOk;
}

int RunExport(const QStringList& rest) {
    const ToolArguments args = ParseArgs(
        rest,
        {QStringLiteral("cell"), QStringLiteral("range"), QStringLiteral("leds"), QStringLiteral("order")},
        {QStringLiteral("exact")});
    if (args.Help) {
        Out() << ExportHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("IN.TP2"), QStringLiteral("OUT.png")});
    if (args.Options.contains(QStringLiteral("exact")) && args.Options.contains(QStringLiteral("cell")))
        throw UsageError(QStringLiteral("give either --exact or --cell PX, not both"));
    const int cell = IntOption(args, QStringLiteral("cell"), 1, 100, 0);
    int leds = IntOption(args, QStringLiteral("leds"), 1, 256, 0);
    const int order = OrderOption(args, QStringLiteral("order"), 0);
    int first = 0;
    int last = -1;
    if (args.Options.contains(QStringLiteral("range"))) {
        const QString range = args.Options.value(QStringLiteral("range"));
        const QStringList parts = range.split(QLatin1Char(':'));
        if (parts.size() != 2)
            throw UsageError(QStringLiteral("--range must be FIRST:LAST, not \"%1\"").arg(range));
        first = IntValue(QStringLiteral("range FIRST"), parts[0], 0, 8388607);
        last = IntValue(QStringLiteral("range LAST"), parts[1], first, 8388607);
    }
    const QString in = args.Positional[0];
    const QString out = args.Positional[1];
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly))
        throw InputError(QStringLiteral("cannot read %1: %2").arg(in, file.errorString()));
    if (QFileInfo(in).isDir())
        throw InputError(QStringLiteral("cannot read %1: it is a folder").arg(in));
    CheckOutput(out, file);
    const FrameStore store = LoadFrames(file, leds, order);
    if (last < 0)
        last = store.FrameCount() - 1;
    if (first >= store.FrameCount())
        throw UsageError(QStringLiteral("--range starts at frame %1, but %2 has frames 0..%3")
                             .arg(first)
                             .arg(in)
                             .arg(store.FrameCount() - 1));
    const ExportResult picture =
        cell > 0 ? DrawnImage(store, first, last, cell) : ExactImage(store, first, last);
    if (!picture.Error.isEmpty())
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(out, picture.Error));
    if (const QString error = SavePng(picture.Image, out); !error.isEmpty())
        throw OutputError(error);
    Out() << "wrote " << picture.Image.width() << " x " << picture.Image.height() << " pixels to " << out
          << '\n';
    return ExitOk;
}
