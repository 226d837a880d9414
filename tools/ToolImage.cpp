// kelvorn_tool import and export: pictures and animated pictures into .TP2 files and .TP2 files into
// PNG pictures, through the same image library as the editor's Import image and Export image.

#include "ToolArgs.h"
#include "ToolFiles.h"

#include "image/ImageExport.h"
#include "image/ImageImport.h"
#include "model/Errors.h"
#include "model/Plural.h"
#include "model/FrameNumbers.h"
#include "model/SafeFile.h"
#include "model/TimeText.h"
#include "model/Tp2File.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <sys/stat.h>

namespace {

// The import help, printed unchanged for "import --help". The options it names must match the list
// RunImport passes to ParseArgs.
const char* const ImportHelp =
    R"(Usage: kelvorn_tool import IMAGE OUT.TP2 --leds N [--fps F] [--frames K] [--axis columns|rows]
                           [--sample row:Y|column:X|average] [--dither none|ordered|diffusion]
                           [--order GRB|RGB]
       kelvorn_tool import IMAGE OUT.TP2 --layout LAYOUT [--fit fit|fill|stretch] [--leds N]
                           [--fps F] [--frames K] [--dither ...] [--order GRB|RGB]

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

With a layout each picture (a still one, or each of an animation) becomes one frame: the picture
is laid onto the layout's box (--fit fit: the whole picture inside, black bars around; fill: the
box covered, the overhang cut; stretch) and each LED takes the average of the picture under its
cell (its grid place; in a ring or map a cell as wide as the closest LEDs are apart). The layout
is --layout, else the layout file of the workspace IMAGE or OUT.TP2 lies in (a folder holding
_CONFIG_) unless --axis or --sample is given; a workspace without one reads the picture as above.

Options:
  --leds N             LED count 1..256 (required, unless the layout has its own count; a
                       different count than an explicit --layout's is refused)
  --layout LAYOUT      strip, column, matrix:WxH[,tl|tr|bl|br][,h|v][,zigzag|rows], ring:N or
                       map:FILE, as "kelvorn_tool layout --help" describes
  --fit fit|fill|stretch
                       how the picture is laid onto the layout (default fit)
  --fps F              frame rate 1..50 of the entry the file is for (default 25)
  --frames K           frame count 1..65535 (default: as above)
  --axis columns|rows  how a still picture is read (default columns)
  --sample row:Y|column:X|average
                       how an animated picture is sampled (default average)
  --dither none|ordered|diffusion
                       none takes the nearest level, ordered spreads levels across LEDs,
                       diffusion across LEDs and frames (default none)
  --order GRB|RGB      color order to write OUT.TP2 in (default GRB)

Limits: files up to 256 MiB, pictures up to 33,554,432 pixels (checked before decoding), at most
10,000 pictures and 536,870,912 decoded pixels in an animation, at most 65,535 frames written.

Exit codes: 0 success, 1 IMAGE unreadable, unsupported or over a limit, 2 wrong arguments,
3 OUT.TP2 cannot be written. Nothing is written on error.

An FSEQ sequence (a file named *.fseq, or starting like one) is imported by its own options: see
"kelvorn_tool import SEQ.fseq OUT.TP2 --help".
)";

// The export help, printed unchanged for "export --help". It describes the PNG path only; FSEQ
// output is sent elsewhere before any parsing takes place.
const char* const ExportHelp =
    R"(Usage: kelvorn_tool export IN.TP2 OUT.png [--exact | --cell PX] [--range FIRST..LAST]
                           [--leds N] [--order GRB|RGB]

Loads IN.TP2 as the editor does and writes its frames as a PNG picture: a column per frame (first
on the left), a row per LED with LED 0 at the bottom.

Options:
  --exact            one pixel per cell holding the bytes the LEDs receive, so that "import"
                     gives the same frames back (the default)
  --cell PX          drawn as the editor shows it: cells of PX pixels (1..100) in screen colors
                     with 2-pixel grid lines
  --range FIRST..LAST frames FIRST..LAST only, numbered from 1 as in the editor (default all; the
                      older FIRST:LAST counts from 0)
  --leds N           LED count 1..256 (default: the LEDs of IN.TP2's first frame)
  --order GRB|RGB    color order IN.TP2 was written in (default GRB)

A picture above 33,554,432 pixels is refused. OUT.png must be a regular file (or missing) other
than IN.TP2; it is replaced only once completely written.

Exit codes: 0 success, 1 IN.TP2 unreadable or without a complete frame, 2 wrong arguments,
3 OUT.png cannot be written.

To OUT.fseq the frames are written as an FSEQ sequence: see "kelvorn_tool export IN.TP2 OUT.fseq --help".
)";

} // namespace

bool ImportsSequence(const QStringList& rest);  // ToolSequence.cpp
bool ExportsSequence(const QStringList& rest);  // ToolSequence.cpp
int RunSequenceImport(const QStringList& rest); // ToolSequence.cpp
int RunSequenceExport(const QStringList& rest); // ToolSequence.cpp

int RunImport(const QStringList& rest) {
    // FSEQ inputs are detected before the image options are parsed, so their own option set
    // applies in full and nothing below sees them.
    if (ImportsSequence(rest))
        return RunSequenceImport(rest);
    // Only these valued options are accepted, and there are no bare flags. Any other option name
    // is left for ParseArgs to handle.
    const ToolArguments args =
        ParseArgs(rest,
                  {QStringLiteral("leds"), QStringLiteral("fps"), QStringLiteral("frames"),
                   QStringLiteral("axis"), QStringLiteral("sample"), QStringLiteral("dither"),
                   QStringLiteral("order"), QStringLiteral("layout"), QStringLiteral("fit")},
                  {});
    if (args.Help) {
        Out() << ImportHelp;
        return ExitOk;
    }
    // The call requires exactly IMAGE and OUT.TP2. The indexing into Positional below depends on
    // it.
    ExpectPositionals(args, {QStringLiteral("IMAGE"), QStringLiteral("OUT.TP2")});
    const QString in = args.Positional[0];
    const QString out = args.Positional[1];
    ImportOptions options;
    // A result of 0 means --leds was not given. The count may still come from the layout further
    // down.
    options.Leds = IntOption(args, QStringLiteral("leds"), 1, 256, 0);
    const bool explicitLayout = args.Options.contains(QStringLiteral("layout"));
    const bool stripReading =
        args.Options.contains(QStringLiteral("axis")) || args.Options.contains(QStringLiteral("sample"));
    // An explicit --layout combined with --axis or --sample asks for two different readings of the
    // picture, so the combination is refused as a usage error.
    if (explicitLayout && stripReading)
        throw UsageError(
            QStringLiteral("--axis and --sample read a picture along a strip; leave them out with "
                           "--layout"));
    // With --axis or --sample no layout is looked up at all, so a workspace layout next to IMAGE
    // or OUT.TP2 is ignored. Otherwise both paths are offered to ChooseLayout, which uses the
    // workspace of either one.
    const LayoutChoice layout = stripReading ? LayoutChoice{} : ChooseLayout(args, {in, out}, options.Leds);
    // Only a layout with its own count fills the count here, e.g. ring:24 gives 24. A strip, a
    // column or no layout gives 0 and leaves --leds required.
    if (options.Leds == 0)
        options.Leds = layout.Leds();
    if (options.Leds == 0)
        throw UsageError(QStringLiteral("--leds N is required (the LED count of the strip, 1..256)"));
    // Chosen() is also true for an explicit strip or column text, which then samples through
    // For(leds), a strip or column exactly as long as --leds.
    if (layout.Chosen()) {
        options.Sample = SampleKind::Layout;
        options.Layout = layout.For(options.Leds);
        // The choice index is cast directly, so the order "fit", "fill", "stretch" must match the
        // declaration order of LayoutFit. The default index 0 is fit.
        options.Fit = static_cast<LayoutFit>(
            ChoiceOption(args, QStringLiteral("fit"),
                         {QStringLiteral("fit"), QStringLiteral("fill"), QStringLiteral("stretch")}, 0));
    } else if (args.Options.contains(QStringLiteral("fit"))) {
        // --fit has no meaning without a layout, so it is refused rather than silently ignored.
        throw UsageError(QStringLiteral("--fit lays a picture onto a layout; give --layout too"));
    }
    options.Fps = IntOption(args, QStringLiteral("fps"), 1, 50, 25);
    // A result of 0 means --frames was not given, so the picture or the animation keeps its own
    // length.
    options.Frames = IntOption(args, QStringLiteral("frames"), 1, MaxImportFrames, 0);
    options.Axis = ChoiceOption(args, QStringLiteral("axis"),
                                {QStringLiteral("columns"), QStringLiteral("rows")}, 0) == 0
                       ? ImportAxis::Columns
                       : ImportAxis::Rows;
    // As with --fit, the cast relies on "none", "ordered", "diffusion" following the order of
    // DitherMode.
    options.Dither = static_cast<DitherMode>(
        ChoiceOption(args, QStringLiteral("dither"),
                     {QStringLiteral("none"), QStringLiteral("ordered"), QStringLiteral("diffusion")}, 0));
    // This block runs only without a layout, because --sample suppresses the layout choice at the
    // top. The text is lowered first, so "Row:3" is accepted. mid(4) skips "row:" and mid(7) skips
    // "column:", so "column:12" gives Column with SampleAt 12.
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
            // The error quotes the value as it was typed, not its lowercased copy.
            throw UsageError(QStringLiteral("--sample must be row:Y, column:X or average, not \"%1\"")
                                 .arg(args.Options.value(QStringLiteral("sample"))));
        }
    }
    const int order = OrderOption(args, QStringLiteral("order"), 0);
    // When stat fails, for example because IMAGE does not exist, nullptr is passed and only the
    // kind of file at OUT.TP2 is checked. The missing input is then reported by the import itself
    // as an input error.
    struct stat inStat {};
    // The output is checked before decoding, so a refused OUT.TP2, or one that is IMAGE itself,
    // fails before any picture is read.
    CheckOutput(out, ::stat(QFile::encodeName(in).constData(), &inStat) == 0 ? &inStat : nullptr);
    const ImportResult result = ImportImageFile(in, options);
    // A failed import becomes InputError, exit code 1. Nothing has been written at that point.
    if (!result.Ok())
        throw InputError(result.Error);
    try {
        // The frames are saved only after the whole import has succeeded. A write failure becomes
        // OutputError with exit code 3.
        SaveTp2(out, result.Frames, order);
    } catch (const KelvornError& e) {
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(out, e.Message()));
    }
    Out() << "wrote " << Plural(result.Frames.FrameCount(), "frame", "frames") << " of "
          << Plural(result.Frames.LedCount(), "LED", "LEDs") << " to " << out;
    // The picture count and the play time are added only for animated input. A still picture
    // prints only the frame and LED counts.
    if (result.Animated)
        Out() << " from " << Plural(result.ImageFrames, "picture", "pictures") << " playing "
              << DurationText(result.DurationMs);
    // With a layout the summary ends with the layout's description, so the user can see which
    // layout, for example one taken from a workspace, was applied.
    if (options.Sample == SampleKind::Layout)
        Out() << " on the " << DescribeLayout(options.Layout);
    Out() << '\n';
    return ExitOk;
}

// Sequence output is routed first, exactly as in RunImport. The PNG options below are never
// applied to it.
int RunExport(const QStringList& rest) {
    if (ExportsSequence(rest))
        return RunSequenceExport(rest);
    // --exact is the only flag that takes no value. The other four options each take one.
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
    // A cell of 0 means --cell was not given, and that selects the exact picture further down,
    // whether or not --exact was given.
    const int cell = IntOption(args, QStringLiteral("cell"), 1, 100, 0);
    int leds = IntOption(args, QStringLiteral("leds"), 1, 256, 0);
    const int order = OrderOption(args, QStringLiteral("order"), 0);
    int first = 0;
    // A last of -1 stands for "up to the final frame". It is resolved once the frame count is
    // known after loading.
    int last = -1;
    FrameRangeOption(args, QStringLiteral("range"), first, last);
    const QString in = args.Positional[0];
    const QString out = args.Positional[1];
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly))
        throw InputError(QStringLiteral("cannot read %1: %2").arg(in, file.errorString()));
    // A folder is refused as input even when opening it did not fail, so it never reaches
    // LoadFrames.
    if (QFileInfo(in).isDir())
        throw InputError(QStringLiteral("cannot read %1: it is a folder").arg(in));
    // The output is checked against the open input file, so OUT.png cannot be IN.TP2 itself.
    CheckOutput(out, file);
    // With leds 0 the LED count comes from the first frame, as LoadFrames describes.
    const FrameStore store = LoadFrames(file, leds, order);
    if (last < 0)
        last = store.FrameCount() - 1;
    // Only the start of the range is checked against the frame count here. For example, a file of
    // 10 frames holds the indexes 0..9, so a first of 10 is refused.
    if (first >= store.FrameCount())
        throw UsageError(QStringLiteral("--range starts at frame %1, but %2 has %3")
                             .arg(FrameNumberText(first), in, FrameRangeText(0, store.FrameCount() - 1)));
    // cell > 0 draws the picture as the editor shows it. Otherwise the exact picture is made, one
    // pixel per cell.
    const ExportResult picture =
        cell > 0 ? DrawnImage(store, first, last, cell) : ExactImage(store, first, last);
    if (!picture.Error.isEmpty())
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(out, picture.Error));
    // SavePng returns an error text that is already complete, so it is thrown without adding the
    // path again.
    if (const QString error = SavePng(picture.Image, out); !error.isEmpty())
        throw OutputError(error);
    Out() << "wrote " << picture.Image.width() << " x " << picture.Image.height() << " pixels to " << out
          << '\n';
    return ExitOk;
}
