// kelvorn_tool: inspects, converts and renders .TP2 animation files with the editor's own
// reading and writing rules, for scripting the preparation of many cards.
//
// It also plays a file live through the editor's sequencer and sinks (serial port or TPM2.net) and
// records frames another program sends over TPM2.net.
//
// Exit codes: 0 success, 1 input unreadable or without a complete frame, 2 wrong arguments,
// 3 output cannot be written, 4 the serial port or network cannot be used (play, record) or the
// card check found errors (check, write-card).

#include "ToolArgs.h"
#include "ToolFiles.h"

#include "image/ImageExport.h"
#include "model/Errors.h"
#include "model/FrameStore.h"
#include "model/Plural.h"
#include "model/FrameNumbers.h"
#include "model/SafeFile.h"
#include "model/TimeText.h"
#include "model/Tp2File.h"
#include "output/FrameSink.h"
#include "output/PlaySequencer.h"
#include "output/NetProtocols.h"
#include "output/ProtocolReceiver.h"
#include "output/ProtocolSink.h"
#include "output/Tpm2Net.h"
#include "output/SerialLink.h"
#include "workspace/CardCheck.h"
#include "workspace/CardWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QMap>
#include <QStringList>
#include <QSysInfo>
#include <QUuid>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <sys/stat.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Printed to standard output with exit 0 when the command is help, -h or --help. When no command
// is given at all, main prints it to the error stream instead and returns the usage exit code.
const char* const MainHelp = R"(Usage: kelvorn_tool COMMAND [ARGS...]

Commands:
  info FILE                 check a .TP2 file and print what the editor would load from it
  convert IN OUT [OPTIONS]  rewrite a .TP2 file for another LED count or color order
  render IN OUT.png [OPTIONS]
                            draw the animation as a PNG picture (a column per frame)
  play FILE (--serial DEVICE | --tpm2net HOST[:PORT]) [OPTIONS]
                            play the animation live on a strip or a network receiver
  record --tpm2net [HOST:]PORT OUT --leds N [--frames K | --seconds S]
                            record the frames another program sends over TPM2.net
  check WORKSPACE [--json]  check a workspace folder as the player will find it on the card
  write-card WORKSPACE TARGET [OPTIONS]
                            check the workspace, then copy it safely to a card
  generate KIND OUT.TP2 --leds N|--layout LAYOUT --frames F [--PARAM VALUE ...]
                            make an animation with a generator (chase, rainbow, fire, ...)
  preview IN OUT.gif|OUT.png [--leds N] [--fps F] [--layout LAYOUT]
                            draw the LEDs as the preview window does, as animated GIF or sheet
  import IMAGE OUT.TP2 --leds N|--layout LAYOUT [OPTIONS]
                            make an animation of a picture or an animated GIF/WebP
  import SEQ.fseq OUT.TP2 --leds N [--start-channel C] [--order RGB|GRB|...]
                            take the LEDs' channels of an FSEQ sequence
  export IN.TP2 OUT.png [--exact | --cell PX]
                            write the frames as a PNG picture (exact bytes or drawn)
  export IN.TP2 OUT.fseq [--compress zstd|none]
                            write the frames as an FSEQ sequence
  export-show WORKSPACE OUT.fseq [--compress zstd|none]
                            write one run through the play list as one FSEQ sequence
  layout show|convert|get|set ...
                            show a layout as numbered places, convert map files, read or
                            write a workspace's layout file
  power FILE.TP2 [OPTIONS]  the current every frame draws from the supply, its peak and the
                            highest brightness that fits
  supply WORKSPACE [OPTIONS]
                            show or set the workspace's LED type and supply

LAYOUT is strip, column, matrix:WxH[,tl|tr|bl|br][,h|v][,zigzag|rows], ring:N or map:FILE
(see "kelvorn_tool layout --help"). Without --layout, preview, import and generate take the layout
file of the workspace their file lies in, else a strip.

Run "kelvorn_tool COMMAND --help" for the options of a command.
Exit codes: 0 success, 1 input unreadable or without a complete frame, 2 wrong arguments,
3 output cannot be written, 4 the serial port or network cannot be used (play, record), the
check found errors (check, write-card) or a frame draws more than the supply gives (power).
)";

// RunPlay prints this when --help is among its arguments. Its ranges for --fps, --loops,
// --brightness and --leds are the bounds RunPlay passes to IntOption, so a change to one belongs
// in the other.
const char* const PlayHelp =
    R"(Usage: kelvorn_tool play FILE (--serial DEVICE | --tpm2net HOST[:PORT] | --e131 HOST[:PORT]|multicast
                           | --artnet HOST[:PORT] | --ddp HOST[:PORT]) [OPTIONS]

Plays FILE as the editor's Send All does, on the same schedule: each frame falls due at its time,
and when the line is still busy with a frame, the frames due meanwhile are skipped (and counted),
so the animation keeps its duration on a slow line. Prints the line's figures first and the
achieved rate at the end. Ctrl+C sends one all-off frame and ends with exit code 0.

Options:
  --serial DEVICE     serial port (e.g. /dev/ttyUSB0 or ttyUSB0), 115200 baud
  --tpm2net HOST[:PORT]
                      network receiver (TPM2.net over UDP, port 65506 unless given; [IPv6]:PORT)
  --e131 HOST[:PORT]|multicast
                      E1.31 (sACN) receiver (port 5568), or "multicast": each universe to its group
                      239.255.<high>.<low>; 170 LEDs per universe
  --artnet HOST[:PORT]
                      Art-Net node (ArtDmx, port 6454); 170 LEDs per universe
  --ddp HOST[:PORT]   DDP receiver (port 4048), one packet with the push flag per frame
  --universe U        first universe: E1.31 1..63999 (default 1), Art-Net port-address 0..32767
                      (net * 256 + sub-net * 16 + universe, default 0)
  --start-channel C   DMX channel 1..510 of the first LED in the first universe (default 1)
  --leds N            LED count 1..256 (default: the LEDs of FILE's first frame)
  --order GRB|RGB     color order of FILE and of the strip (default GRB)
  --fps F             frames per second 1..50 (default 25)
  --loops N           passes 0..255, 0 plays until interrupted (default 1)
  --brightness P      brightness in percent 0..100 (default 100)
  --range FIRST..LAST play frames FIRST..LAST only, numbered from 1 as in the editor (default all;
                      the older FIRST:LAST counts from 0)

Exit codes: 0 success or interrupted, 1 FILE unreadable or without a complete frame,
2 wrong arguments, 4 the port or receiver cannot be used.
)";

// RunRecord prints this for --help. The --leds, --frames and --seconds ranges here match the
// bounds RunRecord passes to IntOption.
const char* const RecordHelp =
    R"(Usage: kelvorn_tool record (--tpm2net | --e131 | --artnet | --ddp) [HOST:]PORT OUT --leds N
                             [--frames K | --seconds S]

Listens for TPM2.net packets (and plain TPM2 frames over UDP), E1.31, Art-Net or DDP and writes every
frame received to OUT as a .TP2 file of N LEDs: longer frames are cut, shorter ones padded with black
LEDs. A frame split over several packets is put together; malformed packets are counted and ignored.
E1.31 and Art-Net: a frame is complete when all its universes (170 LEDs each) arrived with one
sequence number; a frame missing a universe is dropped and counted. DDP: a frame is complete at the
packet with the push flag. Recording ends after K frames, after S seconds, or on Ctrl+C; what was
received is written in every case.

Options:
  --tpm2net [HOST:]PORT  address to listen on (default: all interfaces), e.g. 65506 or 127.0.0.1:65506
  --e131 [HOST:]PORT     E1.31 (sACN) on PORT (5568 is the protocol's), of 127.0.0.1 unless HOST is
                         given (0.0.0.0 for all interfaces)
  --artnet [HOST:]PORT   Art-Net ArtDmx (6454 is the protocol's), 127.0.0.1 unless HOST is given
  --ddp [HOST:]PORT      DDP (4048 is the protocol's), 127.0.0.1 unless HOST is given
  --universe U           E1.31 / Art-Net: the first universe (default 1 / 0)
  --start-channel C      E1.31 / Art-Net: the channel 1..510 of the first LED (default 1)
  --leds N               LED count 1..256 of OUT
  --order GRB|RGB        color order of the received bytes and of OUT (default GRB)
  --frames K             stop after K frames (1..1000000)
  --seconds S            stop after S seconds (1..86400)

Exit codes: 0 success, 1 no frame received, 2 wrong arguments, 3 OUT cannot be written,
4 the port cannot be listened on.
)";

// RunWriteCard prints this for --help. Its exit codes follow that function's returns: ExitFindings
// when the check finds errors and --force is absent, ExitOutput when the writer's report is not
// Ok, including in a dry run.
const char* const WriteCardHelp =
    R"(Usage: kelvorn_tool write-card WORKSPACE TARGET [--remove-unlisted] [--dry-run] [--force]

Checks WORKSPACE as "check" does; errors stop here unless --force is given. Then copies every
file the play list names and _CONFIG_ (last) into the folder TARGET, usually the root of the
mounted card. Each file is written under a temporary name, synced, read back and compared byte
for byte, and only then renamed to its name, so the card never holds a cut file: after a failure
or Ctrl+C every file on it is either as before or as written. Files that no entry lists are left
alone. A TARGET that holds WORKSPACE (at any depth) is refused: nothing is written or removed.

Options:
  --remove-unlisted  also remove the .TP2 files (any case) in TARGET's top folder that no entry
                     lists, when TARGET already holds a _CONFIG_ or is a removable medium; other
                     files are listed and left
  --dry-run          print what would be written and removed, write nothing
  --force            write even when the check finds errors

Exit codes: 0 written, 1 WORKSPACE is not a folder, 2 wrong arguments, 3 writing failed, was
cancelled or TARGET is not a folder (the message names the file and the reason), 4 the check
found errors and nothing was written.
)";

// RunCheck prints this for --help. The exit code follows report.HasErrors() in both the table and
// the --json output.
const char* const CheckHelp = R"(Usage: kelvorn_tool check WORKSPACE [--json]

Checks the workspace folder as the player will find it on its card: _CONFIG_ (encoding, line
ends, skipped keys, values out of range, entry count, duplicate names, autostart), every listed
file (missing, not a short 8.3 name, empty, frames of another LED count, bad headers or block
ends, trailing bytes, odd data sizes, no frames) and files that no entry lists. Prints the
findings as a table (severity, entry, file, finding), then the frames, loops, play time (every
pass; for loops 0 one pass, endlessly) and bytes of every entry, and the time of one run through
the play list as the player plays it: up to the entry that stops it or repeats endlessly. With
--json it prints one JSON object instead.

Exit codes: 0 no errors (warnings and notes may be present), 1 WORKSPACE is not a folder,
2 wrong arguments, 4 the check found errors.
)";

// RunInfo prints this for --help. The five labels match the lines RunInfo writes, and "stopped:"
// appears only when StopReason is not empty.
const char* const InfoHelp = R"(Usage: kelvorn_tool info FILE

Reads FILE as the editor does and prints, one per line:
  frames: F     complete frames the editor would load
  leds: N       LEDs in the first frame
  bytes: B      file size
  trailing: T   bytes after the last accepted frame
  stopped: ...  why reading stopped before the end of the file (only when it did)

Exit code 0 when FILE holds at least one frame, 1 otherwise, 2 for wrong arguments.
)";

// RunConvert prints this for --help. The option defaults described here are the fallbacks
// RunConvert passes to OrderOption and IntOption.
const char* const ConvertHelp =
    R"(Usage: kelvorn_tool convert IN OUT [--leds N] [--from GRB|RGB] [--to GRB|RGB]

Loads IN as the editor does with N LEDs under color order --from, then saves OUT as the editor
does under color order --to. Frames with fewer LEDs get black LEDs, LEDs beyond N are dropped.
IN is read once as a stream, so it may be a pipe or FIFO. OUT must be a regular file (or missing);
it is replaced only once it is completely written; IN and OUT may be the same file.

Options:
  --leds N         LED count 1..256 (default: the LEDs of IN's first frame)
  --from GRB|RGB   color order IN was written in (default GRB)
  --to GRB|RGB     color order to write OUT in (default: the same as --from)

Exit codes: 0 success, 1 IN unreadable or without a complete frame, 2 wrong arguments,
3 OUT cannot be written.
)";

// RunRender prints this for --help. The --cell range 1..100 with default 10 and the --leds range
// 1..256 match RunRender's IntOption calls.
const char* const RenderHelp =
    R"(Usage: kelvorn_tool render IN OUT.png [--leds N] [--order GRB|RGB] [--cell PX]

Loads IN as the editor does and draws it as the editor's grid shows it: a column per frame
(first frame on the left), a row per LED with LED 0 at the bottom, screen colors, and
2-pixel grid lines.

Options:
  --leds N          LED count 1..256 (default: the LEDs of IN's first frame)
  --order GRB|RGB   color order IN was written in (default GRB)
  --cell PX         size of a cell in pixels, 1..100 (default 10)

IN is read once as a stream, so it may be a pipe or FIFO. OUT.png must be a regular file (or
missing) other than IN. A picture above 33554432 pixels (128 MiB) is refused before it is drawn.

Exit codes: 0 success, 1 IN unreadable or without a complete frame, 2 wrong arguments,
3 OUT.png cannot be written.
)";

// Opens the input once, as a stream: a regular file, a pipe, a FIFO or a process substitution all work,
// and nothing is read twice.
void OpenInput(QFile& file, const QString& path) {
    // The file is only opened and never seeked or measured, which is what lets a pipe or FIFO
    // serve as input. An open failure becomes an InputError, so main exits with ExitInput.
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        throw InputError(
            QStringLiteral("cannot read %1: Unable to open File!\n%2").arg(path, file.errorString()));
    // fstat runs on the handle already opened, so it examines the very object that will be read
    // rather than looking the path up again. A failing fstat is not treated as an error here.
    struct stat st {};
    if (::fstat(file.handle(), &st) == 0 && S_ISDIR(st.st_mode))
        throw InputError(QStringLiteral("cannot read %1: it is a folder").arg(path));
}

// Loads the file into a store that holds no cells and prints the load result's counters. The
// counters are printed even for a file without a complete frame.
int RunInfo(const QStringList& rest) {
    const ToolArguments args = ParseArgs(rest, {});
    if (args.Help) {
        Out() << InfoHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("FILE")});
    const QString path = args.Positional[0];
    QFile file;
    OpenInput(file, path);
    // A store without LEDs counts frames without holding their cells.
    FrameStore store(0, 1);
    Tp2LoadResult result;
    try {
        // LED count 0 is passed through to LoadTp2 unchanged. A KelvornError from the load is
        // rewrapped as an InputError whose message starts with the path, so main reports it with
        // ExitInput rather than through its generic handler.
        result = LoadTp2(file, store, 0);
    } catch (const KelvornError& e) {
        throw InputError(QStringLiteral("cannot read %1: %2").arg(path, e.Message()));
    }
    Out() << "frames: " << result.Frames << '\n'
          << "leds: " << result.LedsInFirstFrame << '\n'
          << "bytes: " << result.Bytes << '\n'
          << "trailing: " << result.Trailing << '\n';
    if (!result.StopReason.isEmpty())
        Out() << "stopped: " << result.StopReason << '\n';
    // The exit code alone separates a usable file from an unusable one: with Frames at 0 all four
    // counters are still printed, but the result is ExitInput.
    return result.Frames > 0 ? ExitOk : ExitInput;
}

// Validates every option first, then opens IN, checks OUT, loads all frames and saves them under
// the target color order. Read and write failures map to different exit codes.
int RunConvert(const QStringList& rest) {
    const ToolArguments args =
        ParseArgs(rest, {QStringLiteral("leds"), QStringLiteral("from"), QStringLiteral("to")});
    if (args.Help) {
        Out() << ConvertHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("IN"), QStringLiteral("OUT")});
    const int from = OrderOption(args, QStringLiteral("from"), 0);
    // --to falls back to whatever --from resolved to, so giving only --from keeps the bytes in the
    // same order in OUT.
    const int to = OrderOption(args, QStringLiteral("to"), from);
    // Wrong arguments are reported before any file is touched.
    const int leds = IntOption(args, QStringLiteral("leds"), 1, 256, 0);
    QFile input;
    OpenInput(input, args.Positional[0]);
    const QString out = args.Positional[1];
    CheckOutput(out, nullptr); // convert rewrites in place on purpose
    // LoadFrames reads the whole stream into a store returned by value before SaveTp2 touches OUT.
    // That ordering is what makes IN and OUT being the same path workable.
    const FrameStore store = LoadFrames(input, leds, from);
    try {
        // A KelvornError while saving becomes an OutputError naming OUT, so main exits with
        // ExitOutput instead of ExitInput.
        SaveTp2(out, store, to);
    } catch (const KelvornError& e) {
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(out, e.Message()));
    }
    // The counts come from the store that was saved, after --leds was applied, not from IN. They
    // describe what OUT now holds.
    Out() << "wrote " << Plural(store.FrameCount(), "frame", "frames") << " of "
          << Plural(store.LedCount(), "LED", "LEDs") << " to " << out << '\n';
    return ExitOk;
}

// Validates options, opens IN, checks OUT against it, loads the frames and draws all of them into
// one image that is saved as PNG. Drawing and saving failures both exit with ExitOutput.
int RunRender(const QStringList& rest) {
    const ToolArguments args =
        ParseArgs(rest, {QStringLiteral("leds"), QStringLiteral("order"), QStringLiteral("cell")});
    if (args.Help) {
        Out() << RenderHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("IN"), QStringLiteral("OUT.png")});
    const int order = OrderOption(args, QStringLiteral("order"), 0);
    const int cell = IntOption(args, QStringLiteral("cell"), 1, 100, 10);
    const int leds = IntOption(args, QStringLiteral("leds"), 1, 256, 0);
    QFile input;
    OpenInput(input, args.Positional[0]);
    const QString out = args.Positional[1];
    // Unlike convert, the open input is handed to CheckOutput. This lets it refuse an OUT.png that
    // is the same file as IN, as the help text requires.
    CheckOutput(out, input);
    const FrameStore store = LoadFrames(input, leds, order);
    // FrameCount() - 1 is the index of the final stored frame, so the range 0..last draws the
    // whole store, one column per frame.
    const int last = store.FrameCount() - 1;
    const ExportResult picture = DrawnImage(store, 0, last, cell);
    // DrawnImage reports a failure through its Error text rather than an exception. That text is
    // raised as an OutputError, so nothing is saved and main exits with ExitOutput.
    if (!picture.Error.isEmpty())
        throw OutputError(picture.Error);
    const QImage& image = picture.Image;
    // SavePng also reports through a returned string: empty means the PNG was written, anything
    // else ends the command with ExitOutput.
    const QString error = SavePng(image, out);
    if (!error.isEmpty())
        throw OutputError(error);
    Out() << "wrote " << image.width() << " x " << image.height() << " pixels to " << out << '\n';
    return ExitOk;
}

// Ctrl+C and termination requests, turned into an event of the event loop through a pipe.
int g_signalPipe[2] = {-1, -1};

// The handler does nothing but write() one byte to the pipe, because a signal handler may not
// touch Qt or the event loop. Only the byte's arrival matters, not its value. The write end is
// non-blocking, so a full pipe makes the write fail instead of hanging the handler; a full pipe
// already holds a pending wake-up, so the result can be ignored.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// Calls `handler` in the event loop when SIGINT or SIGTERM arrives.
std::unique_ptr<QSocketNotifier> CatchInterrupt(std::function<void()> handler) {
    // The pipe is created once per process and reused by later calls. O_NONBLOCK keeps both the
    // handler's write and the drain loop's read from blocking, and O_CLOEXEC keeps the descriptors
    // out of child processes. When pipe2 fails, null is returned and no handler is installed, so
    // Ctrl+C keeps its default effect.
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    // An empty mask blocks no further signals while OnSignal runs. sa_flags stays zero from the
    // value-initialised struct.
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // The notifier watches the read end from the event loop. The handler runs only while a loop is
    // executing and while the returned object lives, which is why callers keep it in a local for
    // the whole loop.
    auto notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [handler = std::move(handler)] {
        char buffer[16];
        // Draining every pending byte means several Ctrl+C presses before the loop wakes lead to
        // one handler call. It also stops the notifier from firing again for bytes already seen.
        // The loop ends when the non-blocking read finds the pipe empty.
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        handler();
    });
    return notifier;
}

// One decimal place in fixed notation, for example 24.96 becomes "25.0" and 12.345 becomes "12.3".
// It is used for the line figures and the achieved rate.
QString Fixed(double value) {
    return QString::number(value, 'f', 1);
}

// Validates the options, builds a normalised target text for the chosen line, loads the frames and
// creates the matching sink. It then prints the line's figures and runs LivePlayback inside a
// local event loop until it finishes, fails or is interrupted. Figures are read once at the end,
// or at the moment of the interrupt.
int RunPlay(const QStringList& rest) {
    const ToolArguments args =
        ParseArgs(rest, {QStringLiteral("serial"), QStringLiteral("tpm2net"), QStringLiteral("e131"),
                         QStringLiteral("artnet"), QStringLiteral("ddp"), QStringLiteral("universe"),
                         QStringLiteral("start-channel"), QStringLiteral("leds"), QStringLiteral("order"),
                         QStringLiteral("fps"), QStringLiteral("loops"), QStringLiteral("brightness"),
                         QStringLiteral("range")});
    if (args.Help) {
        Out() << PlayHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("FILE")});
    const bool serial = args.Options.contains(QStringLiteral("serial"));
    const bool net = args.Options.contains(QStringLiteral("tpm2net"));
    // Every line option given is counted. lineOption ends up holding the last one found and is
    // only used once the count is confirmed to be exactly one.
    QString lineOption;
    int lines = 0;
    for (const QString& name : {QStringLiteral("serial"), QStringLiteral("tpm2net"), QStringLiteral("e131"),
                                QStringLiteral("artnet"), QStringLiteral("ddp")})
        if (args.Options.contains(name)) {
            lineOption = name;
            ++lines;
        }
    if (lines != 1)
        throw UsageError(
            QStringLiteral("give one of --serial DEVICE, --tpm2net HOST[:PORT], --e131 HOST|multicast, "
                           "--artnet HOST or --ddp HOST"));
    // Only E1.31 and Art-Net use a universe and start channel. Giving either option with serial,
    // tpm2net or ddp is a usage error rather than being silently ignored.
    const bool dmx = lineOption == QLatin1String("e131") || lineOption == QLatin1String("artnet");
    for (const QString& name : {QStringLiteral("universe"), QStringLiteral("start-channel")})
        if (args.Options.contains(name) && !dmx)
            throw UsageError(QStringLiteral("--%1 goes with --e131 or --artnet").arg(name));
    const int order = OrderOption(args, QStringLiteral("order"), 0);
    const int fps = IntOption(args, QStringLiteral("fps"), 1, 50, 25);
    const int loops = IntOption(args, QStringLiteral("loops"), 0, 255, 1);
    const int brightness = IntOption(args, QStringLiteral("brightness"), 0, 100, 100);
    // As in convert, 0 stands for an absent --leds, and LoadFrames receives it unchanged.
    const int leds = IntOption(args, QStringLiteral("leds"), 1, 256, 0);
    QString target;
    if (!serial && !net) {
        QString text = lineOption + QLatin1String("://") + args.Options.value(lineOption);
        if (dmx) {
            const bool e131 = lineOption == QLatin1String("e131");
            const int universe = IntOption(args, QStringLiteral("universe"), e131 ? 1 : 0,
                                           e131 ? E131UniverseMax : ArtNetUniverseMax, e131 ? 1 : 0);
            // The upper bound DmxSlots - 2 keeps start, start + 1 and start + 2 inside DmxSlots.
            // The universe bounds and default differ per protocol.
            const int start = IntOption(args, QStringLiteral("start-channel"), 1, DmxSlots - 2, 1);
            text += QStringLiteral("?universe=%1&start=%2").arg(universe).arg(start);
        }
        QString problem;
        const auto parsed = ParseLiveTarget(text, &problem);
        if (!parsed)
            throw UsageError(QStringLiteral("--%1: %2").arg(lineOption, problem));
        target = LiveTargetText(*parsed);
    } else if (net) {
        QString problem;
        const auto parsed = ParseNetTarget(args.Options.value(QStringLiteral("tpm2net")), &problem);
        if (!parsed)
            throw UsageError(QStringLiteral("--tpm2net: %1").arg(problem));
        target = NetTargetText(*parsed);
    } else {
        target = args.Options.value(QStringLiteral("serial"));
        // A device made only of whitespace is refused, but a non-empty value is passed on
        // untrimmed.
        if (target.trimmed().isEmpty())
            throw UsageError(QStringLiteral("--serial needs a device, e.g. /dev/ttyUSB0"));
    }
    int rangeFirst = 0;
    int rangeLast = 0;
    // FrameRangeOption reports whether --range was given. rangeFirst and rangeLast are used only
    // when it returns true; otherwise the whole store is played.
    const bool ranged = FrameRangeOption(args, QStringLiteral("range"), rangeFirst, rangeLast);

    QFile input;
    OpenInput(input, args.Positional[0]);
    const FrameStore store = LoadFrames(input, leds, order);
    const int first = ranged ? rangeFirst : 0;
    const int last = ranged ? rangeLast : store.FrameCount() - 1;
    // This check has to wait until after loading, because it needs the file's frame count. Without
    // --range, last is FrameCount() - 1 and always passes. With a range reaching past the final
    // frame, the message shows the requested and the available range in the same notation.
    if (last >= store.FrameCount())
        throw UsageError(QStringLiteral("--range %1 lies beyond the file's %2 (%3)")
                             .arg(FrameRangeText(first, last), Plural(store.FrameCount(), "frame", "frames"),
                                  FrameRangeText(0, store.FrameCount() - 1)));

    // The sink is owned by this function and must outlive playback, which is built on a reference
    // to it. Since playback is declared later, it is destroyed first.
    std::unique_ptr<FrameSink> sink;
    if (serial) {
        auto comm = std::make_unique<SerialLink>();
        // The port name is supplied as a callback that always returns the fixed target text.
        comm->SetPortNameSource([target] { return target; });
        sink = std::move(comm);
    } else if (net) {
        auto udp = std::make_unique<Tpm2NetSink>();
        udp->SetTarget(target);
        sink = std::move(udp);
    } else {
        auto udp = std::make_unique<ProtocolSink>();
        udp->SetTarget(target);
        // Without the window's settings the identifier is derived from the machine: stable across runs.
        const QByteArray cid =
            QUuid::createUuidV5(QUuid(), QSysInfo::machineUniqueId() + "kelvorn_tool").toRfc4122();
        E131Source source;
        std::copy(cid.begin(), cid.end(), source.Cid.begin());
        udp->SetSource(source);
        sink = std::move(udp);
    }
    // MaxFps above 0 marks a line with a rate limit, which gets bytes, milliseconds and the top
    // rate per frame. Otherwise a non-empty Protocol gets a packet count, and anything else gets
    // the bytes of a single packet.
    const LineFigures line = sink->Figures(store.LedCount());
    if (line.MaxFps > 0)
        Out() << "line: " << line.FrameBytes << " bytes per frame, " << Fixed(line.FrameMs)
              << " ms per frame, at most " << Fixed(line.MaxFps) << " frames/s\n";
    else if (!line.Protocol.isEmpty())
        Out() << "line: " << Plural(line.Packets, "packet", "packets") << " of " << line.Protocol << ", "
              << line.FrameBytes << " bytes per frame to " << target << ", no line limit\n";
    else
        Out() << "line: " << line.FrameBytes << " bytes per packet to " << target << ", no line limit\n";
    // A rate above the line's limit only draws a warning. Playback still runs at the requested fps
    // and skips frames it cannot send.
    if (line.MaxFps > 0 && fps > line.MaxFps)
        Out() << "warning: " << fps << " frames/s is more than the line carries; frames will be skipped\n";
    // The flush makes the line figures visible before playback starts, which matters when standard
    // output is a pipe or file and would otherwise be buffered.
    Out().flush();

    LivePlayback playback(*sink);
    // LivePlayback calls the builder for each frame with a column and a level. The lambda captures
    // the store by reference, which holds because the store is declared before playback and lives
    // until this function returns.
    playback.SetFrameBuilder([&](int column, int level, std::uint8_t* buffer) {
        return BuildFrame(store, column, level, order, buffer);
    });
    playback.SetBrightnessSource([brightness] { return brightness; });
    QString failure;
    // The reporter keeps only the latest text. A non-empty failure after the loop ends the command
    // with a LineError, which main maps to ExitLine.
    playback.SetReporter([&](const QString& text) { failure = text; });

    QEventLoop loop;
    // Both the finished and the failed signal end the loop, so control returns here whether
    // playback completed or broke off.
    QObject::connect(&playback, &LivePlayback::finished, &loop, &QEventLoop::quit);
    QObject::connect(&playback, &LivePlayback::failed, &loop, &QEventLoop::quit);
    int sent = 0;
    int skipped = 0;
    double achieved = 0;
    bool interrupted = false;
    QElapsedTimer clock;
    const auto notifier = CatchInterrupt([&] {
        // The guard makes a second Ctrl+C, arriving while the all-off frame is under way, do
        // nothing.
        if (interrupted)
            return;
        interrupted = true;
        // The figures are taken before the all-off frame starts, and the read after the loop is
        // skipped when interrupted. So the summary describes the animation up to the moment Ctrl+C
        // arrived.
        sent = playback.FramesSent();
        skipped = playback.FramesSkipped();
        achieved = playback.AchievedFps();
        // One all-off frame, then the playback ends (and closes the line) by itself.
        playback.StartSending(1, 0, true, false, 0, fps);
    });
    clock.start();
    // first and last are the indices resolved above. loops 0, as the help text describes, plays
    // until interrupted.
    playback.StartSending(first, last, false, true, loops, fps);
    // If playback is not running right after the start, neither finished nor failed may ever
    // arrive. Entering exec then could wait forever, so the loop is skipped.
    if (playback.IsPlaying())
        loop.exec();
    if (!failure.isEmpty())
        throw LineError(failure.section(QStringLiteral("\r\n"), 1));
    if (!interrupted) {
        sent = playback.FramesSent();
        skipped = playback.FramesSkipped();
        achieved = playback.AchievedFps();
    }
    // The "interrupted" line is added only after Ctrl+C. Both paths end with ExitOk, and the
    // elapsed time covers everything from the first StartSending to the end of the loop.
    Out() << (interrupted ? "interrupted: all LEDs off\n" : "") << "sent: " << Plural(sent, "frame", "frames")
          << ", skipped: " << skipped << ", achieved: " << Fixed(achieved) << " frames/s of " << fps
          << ", took " << DurationText(clock.elapsed()) << '\n';
    return ExitOk;
}

// Parses the options and refuses an unwritable OUT, then listens on one receiver. Each completed
// frame is appended to a store until a frame limit, a timer or Ctrl+C stops the loop, and only
// then is the store saved as a .TP2 file.
int RunRecord(const QStringList& rest) {
    const ToolArguments args =
        ParseArgs(rest, {QStringLiteral("tpm2net"), QStringLiteral("e131"), QStringLiteral("artnet"),
                         QStringLiteral("ddp"), QStringLiteral("universe"), QStringLiteral("start-channel"),
                         QStringLiteral("leds"), QStringLiteral("order"), QStringLiteral("frames"),
                         QStringLiteral("seconds")});
    if (args.Help) {
        Out() << RecordHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("OUT")});
    QString lineOption;
    int lines = 0;
    for (const QString& name :
         {QStringLiteral("tpm2net"), QStringLiteral("e131"), QStringLiteral("artnet"), QStringLiteral("ddp")})
        if (args.Options.contains(name)) {
            lineOption = name;
            ++lines;
        }
    if (lines != 1)
        throw UsageError(
            QStringLiteral("give one of --tpm2net, --e131, --artnet or --ddp with [HOST:]PORT to listen on"));
    // tpm2 selects Tpm2NetReceiver, and every other protocol goes through ProtocolReceiver.
    const bool tpm2 = lineOption == QLatin1String("tpm2net");
    const bool dmx = lineOption == QLatin1String("e131") || lineOption == QLatin1String("artnet");
    for (const QString& name : {QStringLiteral("universe"), QStringLiteral("start-channel")})
        if (args.Options.contains(name) && !dmx)
            throw UsageError(QStringLiteral("--%1 goes with --e131 or --artnet").arg(name));
    // Tpm2Net is the fallback of the chain. Since exactly one of the four options was given, it is
    // reached only for tpm2net.
    const NetProtocol protocol = lineOption == QLatin1String("e131")     ? NetProtocol::E131
                                 : lineOption == QLatin1String("artnet") ? NetProtocol::ArtNet
                                 : lineOption == QLatin1String("ddp")    ? NetProtocol::Ddp
                                                                         : NetProtocol::Tpm2Net;
    // For DDP and TPM2.net the layout keeps its default values; it is filled in only for the two
    // DMX protocols.
    DmxLayout layout;
    if (dmx) {
        const bool e131 = protocol == NetProtocol::E131;
        layout.Universe = IntOption(args, QStringLiteral("universe"), e131 ? 1 : 0,
                                    e131 ? E131UniverseMax : ArtNetUniverseMax, e131 ? 1 : 0);
        layout.StartChannel = IntOption(args, QStringLiteral("start-channel"), 1, DmxSlots - 2, 1);
    }
    // Unlike play, a recording has no file to take its LED count from, so --leds is required. The
    // IntOption default of 0 is never reached.
    if (!args.Options.contains(QStringLiteral("leds")))
        throw UsageError(QStringLiteral("give --leds N, the LED count of the recording"));
    const int leds = IntOption(args, QStringLiteral("leds"), 1, 256, 0);
    const int order = OrderOption(args, QStringLiteral("order"), 0);
    if (args.Options.contains(QStringLiteral("frames")) && args.Options.contains(QStringLiteral("seconds")))
        throw UsageError(QStringLiteral("give --frames or --seconds, not both"));
    // A default of 0 for either option means no limit. The exclusive check above guarantees at
    // most one of them is set.
    const int maxFrames = IntOption(args, QStringLiteral("frames"), 1, 1000000, 0);
    const int seconds = IntOption(args, QStringLiteral("seconds"), 1, 86400, 0);
    // An output that can never be written is refused before anything is recorded.
    const FileCheck outCheck = CheckFile(args.Positional[0]);
    if (!outCheck.Problem.isEmpty())
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(args.Positional[0], outCheck.Problem));

    // "[HOST:]PORT": a bare number is the port on all interfaces for TPM2.net (as ever), on the loopback
    // address for the other protocols (all interfaces only when asked for).
    const QString where = args.Options.value(lineOption).trimmed();
    // The default address depends on the protocol: all interfaces for TPM2.net, the loopback
    // address for the others.
    QHostAddress address(tpm2 ? QHostAddress::Any : QHostAddress::LocalHost);
    std::uint16_t port = 0;
    bool ok = false;
    // A bare number is a port on the default address. "65506" gives port 65506, while "0" and
    // "70000" are usage errors. Text such as "HOST:PORT" fails toInt and goes to ParseNetTarget
    // instead.
    const int bare = where.toInt(&ok);
    if (ok) {
        if (bare < 1 || bare > 65535)
            throw UsageError(
                QStringLiteral("--%1: the port must be a number from 1 to 65535").arg(lineOption));
        port = std::uint16_t(bare);
    } else {
        QString problem;
        const auto parsed = ParseNetTarget(where, &problem);
        if (!parsed)
            throw UsageError(QStringLiteral("--%1: %2").arg(lineOption, problem));
        port = parsed->Port;
        address = QHostAddress(parsed->Host);
        // A host that is not a numeric address is resolved with a blocking name lookup, and the
        // first address found is used. A failed lookup is a LineError and ends with ExitLine.
        if (address.isNull()) {
            const QHostInfo info = QHostInfo::fromName(parsed->Host);
            if (info.addresses().isEmpty())
                throw LineError(QStringLiteral("cannot find %1 (%2)").arg(parsed->Host, info.errorString()));
            address = info.addresses().constFirst();
        }
    }

    Tpm2NetReceiver tpm2Receiver;
    // Both receivers are constructed and both are connected to take, but only one is told to
    // listen. The idle one never emits, and its counters are not printed.
    ProtocolReceiver otherReceiver(protocol, layout, leds);
    QString error;
    if (!(tpm2 ? tpm2Receiver.Listen(address, port, &error) : otherReceiver.Listen(address, port, &error)))
        throw LineError(error);
    // The store starts with one frame, which take removes when the first real frame arrives.
    FrameStore store(leds, 1);
    int frames = 0;
    QEventLoop loop;
    const auto take = [&](const QByteArray& bytes) {
        // Frames that arrive after the limit but before the loop has stopped are ignored, so the
        // store never holds more than maxFrames.
        if (maxFrames > 0 && frames >= maxFrames)
            return;
        AppendLedBytes(store, bytes, order);
        // Removing only after the first append means index 0 is still the placeholder at that
        // moment. With one placeholder and one received frame, removing frame 0 leaves exactly the
        // received frame.
        if (++frames == 1)
            store.RemoveFrames(0, 1); // the store's placeholder frame
        if (maxFrames > 0 && frames >= maxFrames)
            loop.quit();
    };
    QObject::connect(&tpm2Receiver, &Tpm2NetReceiver::frameReceived, take);
    QObject::connect(&otherReceiver, &ProtocolReceiver::frameReceived, take);
    // The loop ends on Ctrl+C, on the timer or on reaching the frame limit. In every case the code
    // after exec writes what was received.
    const auto notifier = CatchInterrupt([&] { loop.quit(); });
    QTimer stopTimer;
    if (seconds > 0) {
        QObject::connect(&stopTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The longest allowed recording, 86400 s, is 86,400,000 ms, well inside an int.
        stopTimer.start(seconds * 1000);
    }
    // An IPv6 address is shown in brackets so that its colons stay apart from the port printed
    // after it.
    const QString shown = address.protocol() == QAbstractSocket::IPv6Protocol
                              ? QStringLiteral("[%1]").arg(address.toString())
                              : address.toString();
    Out() << "listening on " << shown << ':' << (tpm2 ? tpm2Receiver.BoundPort() : otherReceiver.BoundPort())
          << '\n';
    Out().flush();
    loop.exec();
    // Both receivers are closed before the store is written, so no further frame can reach take
    // while saving.
    tpm2Receiver.Close();
    otherReceiver.Close();

    // The malformed count is read from the receiver that actually listened.
    const int malformed = tpm2 ? tpm2Receiver.Malformed() : otherReceiver.Malformed();
    Out() << "received: " << Plural(frames, "frame", "frames") << ", "
          << Plural(malformed, "malformed packet", "malformed packets") << " ignored";
    // The dropped-frame count is printed only for E1.31 and Art-Net, where frames are assembled
    // from several universes.
    if (dmx)
        Out() << ", " << Plural(otherReceiver.Dropped(), "incomplete frame", "incomplete frames")
              << " dropped";
    Out() << '\n';
    // With no frames, the store still holds only its placeholder. The command stops with an
    // InputError (ExitInput) and writes nothing.
    if (frames == 0)
        throw InputError(QStringLiteral("no frame received; nothing written to %1").arg(args.Positional[0]));
    const QString out = args.Positional[0];
    try {
        // The same --order that told how the received bytes were arranged is used to write OUT.
        SaveTp2(out, store, order);
    } catch (const KelvornError& e) {
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(out, e.Message()));
    }
    Out() << "wrote " << Plural(store.FrameCount(), "frame", "frames") << " of "
          << Plural(store.LedCount(), "LED", "LEDs") << " to " << out << '\n';
    return ExitOk;
}

QString Cell(const QString& text, int width) {
    // leftJustified pads with spaces but does not cut a longer text, so an over-long value pushes
    // the following columns to the right.
    return text.leftJustified(width, QLatin1Char(' '));
}

// "1 error", "2 errors".
QString Counted(qint64 n, const char* one, const char* many) {
    // Example: 1 gives "1 error", while 0 and 3 give "0 errors" and "3 errors".
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// Checks the workspace and prints the report either as indented JSON or as the findings table, the
// entries table and a summary. The exit code depends only on whether any finding has error
// severity.
int RunCheck(const QStringList& rest) {
    // The third list names flags without a value, so --json only needs to be present.
    const ToolArguments args = ParseArgs(rest, {}, {QStringLiteral("json")});
    if (args.Help) {
        Out() << CheckHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("WORKSPACE")});
    const bool json = args.Options.contains(QStringLiteral("json"));
    const QString folder = args.Positional[0];
    // isDir is also false for a path that does not exist, so both cases get the same "not a
    // folder" message and ExitInput.
    if (!QFileInfo(folder).isDir())
        throw InputError(QStringLiteral("%1 is not a folder").arg(folder));
    const CheckReport report = CheckWorkspace(folder);
    // The JSON form returns before any table is printed but uses the same exit rule as the text
    // form.
    if (json) {
        Out() << QString::fromUtf8(QJsonDocument(ReportToJson(report)).toJson(QJsonDocument::Indented));
        return report.HasErrors() ? ExitFindings : ExitOk;
    }
    // The FILE column is as wide as the longest file name, at least 4 (the width of "FILE") and at
    // most 24, plus two spaces. Example: a 30-character name gives 24 + 2 = 26, and "A.TP2" gives
    // 5 + 2 = 7.
    int fileWidth = 4;
    for (const Finding& f : report.Findings)
        fileWidth = std::max(fileWidth, int(f.File.size()));
    for (const EntryTotals& e : report.Entries)
        fileWidth = std::max(fileWidth, int(e.FileName.size()));
    fileWidth = std::min(fileWidth, 24) + 2;
    // The findings table and its blank line are printed only when there are findings.
    if (!report.Findings.isEmpty()) {
        Out() << Cell(QStringLiteral("SEVERITY"), 9) << Cell(QStringLiteral("ENTRY"), 6)
              << Cell(QStringLiteral("FILE"), fileWidth) << "FINDING\n";
        for (const Finding& f : report.Findings)
            Out() << Cell(SeverityName(f.Severity), 9)
                  << Cell(f.Entry > 0 ? QString::number(f.Entry) : QStringLiteral("-"), 6)
                  << Cell(f.File, fileWidth) << f.Text << '\n';
        Out() << '\n';
    }
    if (!report.Entries.isEmpty()) {
        Out() << Cell(QStringLiteral("ENTRY"), 6) << Cell(QStringLiteral("FILE"), fileWidth)
              << "ON   FRAMES/S  LOOPS    STOP  FRAMES     BYTES        TIME\n";
        // The cell widths 6, 5, 10, 9, 6, 11 and 13 line the values up under the header columns
        // printed above.
        for (const EntryTotals& e : report.Entries)
            Out() << Cell(QString::number(e.Position), 6) << Cell(e.FileName, fileWidth)
                  << Cell(e.Enabled ? QStringLiteral("yes") : QStringLiteral("no"), 5)
                  << Cell(QString::number(e.FramesPerSec), 10)
                  << Cell(e.Endless() ? QStringLiteral("endless") : QString::number(e.Loops), 9)
                  << Cell(e.StopAtEnd ? QStringLiteral("yes") : QStringLiteral("no"), 6)
                  << Cell(QString::number(e.Frames), 11) << Cell(QString::number(e.Bytes), 13)
                  << EntryTimeText(e) << '\n';
        Out() << '\n';
    }
    // The summary is printed even when both tables are empty.
    Out() << "play list: " << PlayListText(report) << '\n'
          << "bytes used: " << report.BytesUsed << " (files no entry lists: " << report.UnlistedBytes << ")\n"
          << Counted(report.Count(FindingSeverity::Error), "error", "errors") << ", "
          << Counted(report.Count(FindingSeverity::Warning), "warning", "warnings") << ", "
          << Counted(report.Count(FindingSeverity::Note), "note", "notes") << '\n';
    return report.HasErrors() ? ExitFindings : ExitOk;
}

// The pointer is shared between RunWriteCard and the SIGINT handler. It is atomic so the handler
// reads a whole pointer value.
std::atomic<CardWriter*> RunningWriter{nullptr};

extern "C" void CancelWriting(int) {
    // The handler forwards Ctrl+C to the running writer's Cancel. When no writer is registered, it
    // does nothing.
    if (CardWriter* writer = RunningWriter.load())
        writer->Cancel();
}

// Checks the workspace and stops on errors unless --force is given, describes the target, then
// runs CardWriter with SIGINT redirected to its Cancel. The writer's report is printed as a plan
// in a dry run, otherwise as a summary.
int RunWriteCard(const QStringList& rest) {
    const ToolArguments args = ParseArgs(
        rest, {}, {QStringLiteral("remove-unlisted"), QStringLiteral("dry-run"), QStringLiteral("force")});
    if (args.Help) {
        Out() << WriteCardHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("WORKSPACE"), QStringLiteral("TARGET")});
    const QString workspace = args.Positional[0];
    const QString target = args.Positional[1];
    // A workspace that is not a folder is an input problem (ExitInput), while a target that is not
    // a folder is an output problem (ExitOutput).
    if (!QFileInfo(workspace).isDir())
        throw InputError(QStringLiteral("%1 is not a folder").arg(workspace));
    if (!QFileInfo(target).isDir())
        throw OutputError(QStringLiteral("%1 is not a folder").arg(target));

    const CheckReport check = CheckWorkspace(workspace);
    // Every error finding is printed to the error stream before the decision about --force. This
    // way a forced write still shows what the check objected to.
    if (check.HasErrors()) {
        for (const Finding& f : check.Findings)
            if (f.Severity == FindingSeverity::Error)
                Err() << "kelvorn_tool: error: " << f.File << ": " << f.Text << '\n';
        if (!args.Options.contains(QStringLiteral("force"))) {
            Err() << "kelvorn_tool: the check found "
                  << Counted(check.Count(FindingSeverity::Error), "error", "errors")
                  << "; nothing written (--force writes anyway)\n";
            return ExitFindings;
        }
    }
    Out() << "target: " << target << ", " << TargetText(DescribeTarget(target)) << '\n';
    Out().flush();

    WriteOptions options;
    options.RemoveUnlisted = args.Options.contains(QStringLiteral("remove-unlisted"));
    options.DryRun = args.Options.contains(QStringLiteral("dry-run"));
    CardWriter writer(workspace, target, options);
    // The pointer is set before the handler is installed, and the previous handler is restored
    // before the pointer is cleared. So CancelWriting never sees the local writer after Run has
    // returned and the writer is about to be destroyed.
    RunningWriter = &writer;
    // std::signal is used here instead of CatchInterrupt because Run blocks without an event loop,
    // so a pipe would never be read. Only SIGINT is redirected, and the previous handler is put
    // back afterwards.
    const auto previous = std::signal(SIGINT, CancelWriting);
    const WriteReport report = writer.Run();
    std::signal(SIGINT, previous);
    RunningWriter = nullptr;

    // A dry run prints the planned writes and removals, the entries skipped for missing files and
    // the files left with their reason. A report that is not Ok still ends with ExitOutput.
    if (options.DryRun) {
        for (const CardWriteStep& step : report.Plan)
            Out() << (step.Kind == CardWriteStep::Category::Write ? "would write " : "would remove ")
                  << step.Name << " (" << step.Bytes << " bytes)\n";
        for (const QString& name : report.Skipped)
            Out() << "would skip " << name << " (missing in the workspace)\n";
        for (const QString& name : report.Left)
            Out() << "would leave " << name << " (" << report.LeftReason << ")\n";
        if (!report.Ok) {
            Err() << "kelvorn_tool: " << report.Summary() << '\n';
            return ExitOutput;
        }
        return ExitOk;
    }
    // A failed real write prints the summary to the error stream with ExitOutput. A successful one
    // prints it to standard output with ExitOk.
    if (!report.Ok) {
        Err() << "kelvorn_tool: " << report.Summary() << '\n';
        return ExitOutput;
    }
    Out() << report.Summary() << '\n';
    return ExitOk;
}

} // namespace

// Declared here so the Commands table can point at them. Like the commands above, each takes the
// arguments after the command name and returns the exit code main passes on.
int RunGenerate(const QStringList& args);       // ToolGenerate.cpp
int RunPreviewCommand(const QStringList& args); // ToolPreview.cpp
int RunImport(const QStringList& args);         // ToolImage.cpp
int RunShowExport(const QStringList& args);     // ToolSequence.cpp
int RunExport(const QStringList& args);         // ToolImage.cpp
int RunLayout(const QStringList& args);         // ToolLayout.cpp
int RunPowerCommand(const QStringList& args);   // ToolPower.cpp
int RunSupplyCommand(const QStringList& args);  // ToolPower.cpp

namespace {

// Pairs a command word with the function that runs it. Name is compared as Latin-1 text against
// the first argument.
struct Command {
    const char* Name;
    int (*Run)(const QStringList& args);
};

// main searches this table by plain comparison. All fifteen names are distinct, so a word matches
// at most one entry.
const Command Commands[] = {
    {"info", RunInfo},
    {"convert", RunConvert},
    {"render", RunRender},
    {"play", RunPlay},
    {"record", RunRecord},
    {"check", RunCheck},
    {"write-card", RunWriteCard},
    {"generate", RunGenerate},
    {"preview", RunPreviewCommand},
    {"import", RunImport},
    {"export", RunExport},
    {"export-show", RunShowExport},
    {"layout", RunLayout},
    {"power", RunPowerCommand},
    {"supply", RunSupplyCommand},
};

} // namespace

// Drops the program name and takes the first argument as the command. It dispatches through the
// Commands table and turns each kind of exception into its exit code, with a message prefixed
// "kelvorn_tool:" on the error stream.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    // With no arguments at all, the main help goes to the error stream and the exit is ExitUsage,
    // unlike an explicit help request.
    if (args.isEmpty()) {
        Err() << MainHelp;
        return ExitUsage;
    }
    const QString command = args.takeFirst();
    const Command* found = nullptr;
    // The scan runs to the end without breaking. Since the names are distinct, found is the only
    // match or stays null.
    for (const Command& c : Commands)
        if (command == QLatin1String(c.Name))
            found = &c;
    try {
        if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
            command == QLatin1String("help")) {
            Out() << MainHelp;
            return ExitOk;
        }
        if (!found)
            throw UsageError(QStringLiteral("unknown command \"%1\"").arg(command));
        return found->Run(args);
    } catch (const UsageError& e) {
        // An error's own Topic wins; otherwise a known command names itself. For example,
        // "kelvorn_tool play" without FILE points to "kelvorn_tool play --help", while an unknown
        // command points to "kelvorn_tool --help".
        const QString topic = !e.Topic.isEmpty() ? e.Topic : found ? command : QString();
        Err() << "kelvorn_tool: " << e.Message << "\nRun \"kelvorn_tool "
              << (topic.isEmpty() ? topic : topic + QLatin1Char(' ')) << "--help\" for usage.\n";
        return ExitUsage;
    } catch (const InputError& e) {
        Err() << "kelvorn_tool: " << e.Message << '\n';
        return ExitInput;
    } catch (const OutputError& e) {
        Err() << "kelvorn_tool: " << e.Message << '\n';
        return ExitOutput;
    } catch (const LineError& e) {
        Err() << "kelvorn_tool: " << e.Message << '\n';
        return ExitLine;
    } catch (const KelvornError& e) {
        Err() << "kelvorn_tool: " << e.Message() << '\n';
        return ExitInput;
    }
}
