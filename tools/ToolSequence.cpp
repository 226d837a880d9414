// kelvorn_tool import and export of FSEQ sequences: a sequence onto the strip as a .TP2 file, an entry
// or the whole play list out as a sequence.

#include "ToolArgs.h"
#include "ToolFiles.h"

#include "layout/LayoutText.h"
#include "model/Errors.h"
#include "model/Plural.h"
#include "model/SafeFile.h"
#include "model/TimeText.h"
#include "model/Tp2File.h"
#include "output/CardPlayer.h"
#include "sequence/FseqFrames.h"
#include "workspace/IniFile.h"
#include "workspace/IniImage.h"
#include "workspace/PlayerConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Help text printed by RunSequenceImport; its option names must match the list that function
// passes to ParseArgs.
const char* const SequenceImportHelp =
    R"(Usage: kelvorn_tool import SEQ.fseq OUT.TP2 --leds N [--start-channel C] [--order RGB|GRB|...]
                           [--fps F] [--tp2-order GRB|RGB]
       kelvorn_tool import SEQ.fseq OUT.TP2 --layout LAYOUT [...]

Reads an FSEQ sequence (version 1 or 2; uncompressed, zlib or zstd; sparse channel ranges) and writes
the frames of N LEDs to OUT.TP2: LED 0 takes channels C, C+1, C+2 (counted from 1 as sequencers count
them), LED 1 the next three, and so on, in the colour order --order (default RGB). Channels the
sequence does not hold are dark. The sequence is re-timed to F frames per second: frame k shows the
sequence frame due at k / F seconds. Each channel goes to the nearest of the 16 levels. At most 65,535
frames are written; a longer sequence is cut (and a line says so). The media file the sequence names
is printed: the player plays no sound.

Options:
  --leds N             LED count 1..256 (required unless --layout gives it)
  --layout LAYOUT      a layout with its own LED count, as "kelvorn_tool layout --help" describes
  --start-channel C    channel of LED 0's first colour, 1..16777215 (default 1)
  --order ORDER        RGB, RBG, GRB, GBR, BRG or BGR: the LEDs' channels in the sequence (default RGB)
  --fps F              frame rate 1..50 of the entry the file is for (default 25)
  --tp2-order GRB|RGB  color order to write OUT.TP2 in (default GRB)

Limits: files up to 4 GiB, 16,777,215 channels, 10,000,000 frames, 256 MiB per compressed block
(packed and unpacked).

Exit codes: 0 success, 1 SEQ.fseq unreadable, damaged or over a limit, 2 wrong arguments, 3 OUT.TP2
cannot be written. Nothing is written on error.
)";

// Help text printed by RunSequenceExport.
const char* const SequenceExportHelp =
    R"(Usage: kelvorn_tool export IN.TP2 OUT.fseq [--compress zstd|none] [--fps F] [--leds N]
                           [--order GRB|RGB]

Writes the frames of IN.TP2 as an FSEQ version 2 sequence: three channels per LED in RGB order, each
level as the byte the LED receives. The step is 1000 / F ms; a frame time above 255 ms (under 4
frames per second) is split into equal steps. With a frame time that is no whole number of
milliseconds (30 fps: 33.3 ms) each step shows the frame due at its time.

Options:
  --compress zstd|none  zstd blocks (default) or uncompressed
  --fps F               frame rate 1..50 of the entry (default 25)
  --leds N              LED count 1..256 (default: the LEDs of IN.TP2's first frame)
  --order GRB|RGB       color order IN.TP2 was written in (default GRB)

OUT.fseq is replaced only once completely written.

Exit codes: 0 success, 1 IN.TP2 unreadable or without a complete frame, 2 wrong arguments,
3 OUT.fseq cannot be written.
)";

// Help text printed by RunShowExport.
const char* const ShowExportHelp =
    R"(Usage: kelvorn_tool export-show WORKSPACE OUT.fseq [--compress zstd|none]

Writes one run through the play list of WORKSPACE as one FSEQ version 2 sequence, as the player plays
it: the enabled entries whose files hold frames, in list order, each with all its loops and at its
brightness, up to and including the entry that stops the list or repeats endlessly (shown once).
The LEDs are the workspace's LED count, three channels each in RGB order.

Entries may run at different frame rates; the sequence has one step: the frame time of the fastest
entry (as "export" makes it), and each step shows the frame due at its time, so every entry keeps its
playing time to within one step.

Options:
  --compress zstd|none  zstd blocks (default) or uncompressed

Exit codes: 0 success, 1 the workspace or an entry unreadable, or nothing to play, 2 wrong arguments,
3 OUT.fseq cannot be written.
)";

// Choice index 0, zstd, is the default; any other index selects no compression.
FseqCompression CompressOption(const ToolArguments& args) {
    return ChoiceOption(args, QStringLiteral("compress"), {QStringLiteral("zstd"), QStringLiteral("none")},
                        0) == 0
               ? FseqCompression::Zstd
               : FseqCompression::None;
}

// Turns a non-empty error from ExportSequence into OutputError, so every export path gets the same
// exit code.
void WriteSequence(const QString& out, const std::vector<SequencePart>& parts, int stepMs,
                   FseqCompression compression) {
    if (const QString error = ExportSequence(out, parts, stepMs, compression); !error.isEmpty())
        throw OutputError(QStringLiteral("cannot write %1").arg(error));
}

} // namespace

// The extension decides first. Otherwise a regular file counts when its first four bytes are
// "PSEQ" or "FSEQ"; a shorter, unopenable or folder path gives false.
bool IsSequenceFile(const QString& path) {
    if (path.endsWith(QLatin1String(".fseq"), Qt::CaseInsensitive))
        return true;
    QFile file(path);
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
        const QByteArray magic = file.read(4);
        return magic == "PSEQ" || magic == "FSEQ";
    }
    return false;
}

int RunSequenceImport(const QStringList& rest) {
    const ToolArguments args =
        ParseArgs(rest,
                  {QStringLiteral("leds"), QStringLiteral("layout"), QStringLiteral("start-channel"),
                   QStringLiteral("order"), QStringLiteral("fps"), QStringLiteral("tp2-order")},
                  {});
    if (args.Help) {
        Out() << SequenceImportHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("SEQ.fseq"), QStringLiteral("OUT.TP2")});
    const QString in = args.Positional[0];
    const QString out = args.Positional[1];
    SequenceImportOptions options;
    // 0 marks --leds as not given, so the layout check below knows whether to take the layout's
    // count.
    options.Leds = IntOption(args, QStringLiteral("leds"), 1, 256, 0);
    // A layout is consulted only when --layout is present; the empty file list means no workspace
    // is looked for.
    if (args.Options.contains(QStringLiteral("layout"))) {
        const LayoutChoice layout = ChooseLayout(args, {}, options.Leds);
        if (options.Leds == 0)
            options.Leds = layout.Leds();
    }
    if (options.Leds == 0)
        throw UsageError(QStringLiteral("--leds N is required (the LED count of the strip, 1..256)"));
    // The 1-based channel from the command line becomes 0-based: --start-channel 1 gives 0, and
    // --start-channel 4 gives 3, so LED 0 reads the sequence's channels 4, 5 and 6.
    options.StartChannel = std::uint64_t(
        IntOption(args, QStringLiteral("start-channel"), 1, int(FseqLimits::MaxChannels), 1) - 1);
    // The order text defaults to "RGB", and an unknown value is rejected with the list of accepted
    // names.
    const QString orderText = args.Options.value(QStringLiteral("order"), QStringLiteral("RGB"));
    const std::optional<ColorChannels> order = ParseChannelOrder(orderText);
    if (!order)
        throw UsageError(QStringLiteral("--order must be one of %1, not \"%2\"")
                             .arg(ChannelOrderNames().join(QStringLiteral(", ")), orderText));
    options.Order = *order;
    options.Fps = IntOption(args, QStringLiteral("fps"), 1, 50, 25);
    const int tp2Order = OrderOption(args, QStringLiteral("tp2-order"), 0);
    // The input is not opened here, so its stat, or nullptr when stat fails, lets CheckOutput
    // compare OUT with SEQ.
    struct stat inStat {};
    CheckOutput(out, ::stat(QFile::encodeName(in).constData(), &inStat) == 0 ? &inStat : nullptr);

    // The whole import finishes before OUT is written, so an input error leaves OUT untouched.
    const SequenceImportResult result = ImportSequence(in, options);
    if (!result.Ok())
        throw InputError(result.Error);
    // A failure while saving becomes OutputError (exit 3) instead of the input error kind.
    try {
        SaveTp2(out, result.Frames, tp2Order);
    } catch (const KelvornError& e) {
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(out, e.Message()));
    }
    Out() << "wrote " << Plural(result.Frames.FrameCount(), "frame", "frames") << " of "
          << Plural(result.Frames.LedCount(), "LED", "LEDs") << " to " << out << " from "
          << Plural(result.Info.FrameCount, "sequence frame", "sequence frames") << " of "
          << result.Info.StepMs << " ms\n";
    // The duration is shown in whole milliseconds, truncated from SourceSeconds.
    if (result.Cut)
        Out() << "the sequence plays " << DurationText(qint64(result.SourceSeconds * 1000))
              << "; only its first " << Plural(MaxSequenceImportFrames, "frame", "frames")
              << " fit into an entry, the rest was cut\n";
    if (!result.Info.MediaFile.isEmpty())
        Out() << "the sequence plays with the media file " << result.Info.MediaFile
              << " (the player plays no sound)\n";
    return ExitOk;
}

// Loads one .TP2 file and writes it as a single-part sequence at full brightness.
int RunSequenceExport(const QStringList& rest) {
    const ToolArguments args = ParseArgs(
        rest,
        {QStringLiteral("compress"), QStringLiteral("fps"), QStringLiteral("leds"), QStringLiteral("order")},
        {});
    if (args.Help) {
        Out() << SequenceExportHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("IN.TP2"), QStringLiteral("OUT.fseq")});
    const FseqCompression compression = CompressOption(args);
    const int fps = IntOption(args, QStringLiteral("fps"), 1, 50, 25);
    const int leds = IntOption(args, QStringLiteral("leds"), 1, 256, 0);
    const int order = OrderOption(args, QStringLiteral("order"), 0);
    const QString in = args.Positional[0];
    const QString out = args.Positional[1];
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly))
        throw InputError(QStringLiteral("cannot read %1: %2").arg(in, file.errorString()));
    // Unlike the other commands, the folder check here looks at the path after opening, not at the
    // handle.
    if (QFileInfo(in).isDir())
        throw InputError(QStringLiteral("cannot read %1: it is a folder").arg(in));
    CheckOutput(out, file);
    const FrameStore store = LoadFrames(file, leds, order);
    const int step = SequenceStepMs(fps);
    // The part is written with the fields in the same order as in RunShowExport: store, rate,
    // passes (1) and brightness (100, so the bytes are written unchanged).
    WriteSequence(out, {{&store, fps, 1, 100}}, step, compression);
    Out() << "wrote " << Plural(store.FrameCount(), "frame", "frames") << " of "
          << Plural(store.LedCount(), "LED", "LEDs") << " to " << out << " in steps of " << step << " ms\n";
    return ExitOk;
}

int RunShowExport(const QStringList& rest) {
    const ToolArguments args = ParseArgs(rest, {QStringLiteral("compress")}, {});
    if (args.Help) {
        Out() << ShowExportHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("WORKSPACE"), QStringLiteral("OUT.fseq")});
    const FseqCompression compression = CompressOption(args);
    const QString folder = args.Positional[0];
    const QString out = args.Positional[1];
    // The config path is built from the literal name, not from IniKeys::ConfigFileName.
    const QString configPath = QDir(folder).filePath(QStringLiteral("_CONFIG_"));
    const ReadResult read = ReadRegularFile(configPath, IniFile::MaxFileBytes);
    if (read.Missing)
        throw InputError(QStringLiteral("%1 is no workspace: it holds no _CONFIG_").arg(folder));
    if (!read.Error.isEmpty())
        throw InputError(read.Error);
    // The configuration is decoded as Latin-1 and parsed before the try below, so only the reads
    // of color order and LED count get the path-prefixed InputError.
    const ConfigReader config(IniImage::Parse(IniFile::Decode(read.Bytes, IniFile::TextEncoding::Latin1)));
    int order = 0;
    // The 16 is only an initial value; LedCount's result or an exception replaces it.
    int leds = 16;
    try {
        order = config.ColorOrder() == 1 ? 1 : 0;
        leds = config.LedCount();
    } catch (const KelvornError& e) {
        throw InputError(QStringLiteral("%1: %2").arg(configPath, e.Message()));
    }
    // The count is checked here because a workspace can hold a value that FrameStore and the
    // output do not accept.
    if (leds < 1 || leds > 256)
        throw InputError(QStringLiteral("%1: the LED count %2 is outside 1..256").arg(configPath).arg(leds));

    // entries and stores run in parallel: both are filled once per key, so a segment's Entry index
    // addresses both.
    std::vector<CardEntry> entries;
    std::vector<FrameStore> stores;
    for (const QString& key : config.EntryKeys()) {
        const FileInfo info = config.Entry(key);
        // A store is made for every entry, disabled ones included, so the indexes stay aligned;
        // disabled entries get 0 frames.
        FrameStore store(leds, 1);
        int frames = 0;
        if (info.Enabled) {
            try {
                frames = LoadTp2(QDir(folder).filePath(info.FileName), store, order, folder).Frames;
            } catch (const KelvornError&) {
                frames = 0; // the player passes over an entry it cannot read
            }
        }
        // The rate is clamped to 1..50 and the brightness to 0..100, the same ranges the
        // single-file commands accept.
        entries.push_back({info.FileName, frames, std::clamp(int(info.FramesPerSec), 1, 50), int(info.Loops),
                           info.StopAtEnd, std::clamp(int(info.Brightness), 0, 100), info.Enabled});
        stores.push_back(std::move(store));
    }
    // ListPass gives the segments of one run through the list; a list in which no entry holds a
    // frame yields none.
    CardPlayer player;
    player.SetEntries(entries);
    const std::vector<CardSegment> run = player.ListPass();
    if (run.empty())
        throw InputError(
            QStringLiteral("%1: no enabled entry holds a frame; there is nothing to export").arg(folder));
    std::vector<SequencePart> parts;
    // The step starts at 255 ms and takes the smallest step of any played entry. If a 25 fps entry
    // gives 40 ms and a 50 fps entry 20 ms, the sequence runs in 20 ms steps.
    int step = 255;
    for (const CardSegment& segment : run) {
        const CardEntry& e = entries[std::size_t(segment.Entry)];
        parts.push_back({&stores[std::size_t(segment.Entry)], e.FramesPerSec, segment.Passes, e.Brightness});
        step = std::min(step, SequenceStepMs(e.FramesPerSec));
    }
    // nullptr because there is no single input file to compare OUT with.
    CheckOutput(out, nullptr);
    WriteSequence(out, parts, step, compression);
    Out() << "wrote " << Plural(qint64(parts.size()), "entry", "entries") << " of "
          << Plural(leds, "LED", "LEDs") << " to " << out << " in steps of " << step << " ms";
    // Only the last segment can repeat endlessly, since the run ends with it.
    if (run.back().Endless)
        Out() << " (" << entries[std::size_t(run.back().Entry)].Name
              << " repeats endlessly on the player and is in it once)";
    Out() << '\n';
    return ExitOk;
}

namespace {

// The positionals of an import or export command line before its options are known: "--name VALUE"
// pairs are passed over ("--exact", "--help" and "-h" take no value).
QStringList RoughPositionals(const QStringList& rest) {
    QStringList positionals;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString& a = rest[i];
        // A "--name=value" argument holds its value itself, so it is skipped without taking the
        // next argument.
        if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("--exact") ||
            (a.startsWith(QLatin1String("--")) && a.contains(QLatin1Char('='))))
            continue;
        // Any other "--name" takes the next argument as its value, so ["--leds", "16", "a.fseq",
        // "b.TP2"] gives ["a.fseq", "b.TP2"]. A bare "--" and single-dash arguments other than -h
        // stay as positionals.
        if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            ++i;
            continue;
        }
        positionals << a;
    }
    return positionals;
}

} // namespace

// True when the first rough positional is a sequence by extension or by its first bytes.
bool ImportsSequence(const QStringList& rest) {
    const QStringList positionals = RoughPositionals(rest);
    return !positionals.isEmpty() && IsSequenceFile(positionals[0]);
}

// True when the second rough positional ends in .fseq; the first is not examined.
bool ExportsSequence(const QStringList& rest) {
    const QStringList positionals = RoughPositionals(rest);
    return positionals.size() >= 2 && positionals[1].endsWith(QLatin1String(".fseq"), Qt::CaseInsensitive);
}
