// kelvorn_tool: inspects, converts and renders .TP2 animation files with the editor's own
// reading and writing rules, for scripting the preparation of many cards.
//
// Exit codes: 0 success, 1 input unreadable or without a complete frame, 2 wrong arguments,
// 3 output cannot be written.

#include "model/Errors.h"
#include "model/FrameStore.h"
#include "model/Levels.h"
#include "model/Tp2File.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

enum ExitCode { ExitOk = 0, ExitInput = 1, ExitUsage = 2, ExitOutput = 3 };

QTextStream& Out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& Err() {
    static QTextStream stream(stderr);
    return stream;
}

const char* const MainHelp = R"(Usage: kelvorn_tool COMMAND [ARGS...]

Commands:
  info FILE                 check a .TP2 file and print what the editor would load from it
  convert IN OUT [OPTIONS]  rewrite a .TP2 file for another LED count or colour order
  render IN OUT.png [OPTIONS]
                            draw the animation as a PNG picture (a column per frame)

Run "kelvorn_tool COMMAND --help" for the options of a command.
Exit codes: 0 success, 1 input unreadable or without a complete frame, 2 wrong arguments,
3 output cannot be written.
)";

const char* const InfoHelp = R"(Usage: kelvorn_tool info FILE

Reads FILE as the editor does and prints, one per line:
  frames: F     complete frames the editor would load
  leds: N       LEDs in the first frame
  bytes: B      file size
  trailing: T   bytes after the last accepted frame
  stopped: ...  why reading stopped before the end of the file (only when it did)

Exit code 0 when FILE holds at least one frame, 1 otherwise, 2 for wrong arguments.
)";

const char* const ConvertHelp =
    R"(Usage: kelvorn_tool convert IN OUT [--leds N] [--from GRB|RGB] [--to GRB|RGB]

Loads IN as the editor does with N LEDs under colour order --from, then saves OUT as the editor
does under colour order --to. Frames with fewer LEDs get black LEDs, LEDs beyond N are dropped.
OUT is replaced only once it is completely written; IN and OUT may be the same file.

Options:
  --leds N         LED count 1..256 (default: the LEDs of IN's first frame)
  --from GRB|RGB   colour order IN was written in (default GRB)
  --to GRB|RGB     colour order to write OUT in (default: the same as --from)

Exit codes: 0 success, 1 IN unreadable or without a complete frame, 2 wrong arguments,
3 OUT cannot be written.
)";

const char* const RenderHelp =
    R"(Usage: kelvorn_tool render IN OUT.png [--leds N] [--order GRB|RGB] [--cell PX]

Loads IN as the editor does and draws it as the editor's grid shows it: a column per frame
(first frame on the left), a row per LED with LED 0 at the bottom, screen colours, and
2-pixel grid lines.

Options:
  --leds N          LED count 1..256 (default: the LEDs of IN's first frame)
  --order GRB|RGB   colour order IN was written in (default GRB)
  --cell PX         size of a cell in pixels, 1..100 (default 10)

Exit codes: 0 success, 1 IN unreadable or without a complete frame, 2 wrong arguments,
3 OUT.png cannot be written.
)";

struct TArgs {
    QStringList Positional;
    QMap<QString, QString> Options;
    bool Help = false;
};

class TUsageError {
public:
    explicit TUsageError(QString message) : Message(std::move(message)) {}
    QString Message;
};

// Splits the arguments after the command into positionals and --name VALUE / --name=VALUE options.
TArgs ParseArgs(const QStringList& args, const QStringList& valueOptions) {
    TArgs parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            parsed.Help = true;
            continue;
        }
        if (!arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
            parsed.Positional << arg;
            continue;
        }
        QString name = arg.mid(2);
        QString value;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        } else if (valueOptions.contains(name)) {
            if (i + 1 >= args.size())
                throw TUsageError(QStringLiteral("option --%1 needs a value").arg(name));
            value = args[++i];
        }
        if (!valueOptions.contains(name))
            throw TUsageError(QStringLiteral("unknown option --%1").arg(name));
        if (parsed.Options.contains(name))
            throw TUsageError(QStringLiteral("option --%1 given twice").arg(name));
        parsed.Options.insert(name, value);
    }
    return parsed;
}

int IntOption(const TArgs& args, const QString& name, int min, int max, int fallback) {
    if (!args.Options.contains(name))
        return fallback;
    bool ok = false;
    const int value = args.Options.value(name).toInt(&ok);
    if (!ok || value < min || value > max)
        throw TUsageError(QStringLiteral("--%1 must be a whole number from %2 to %3, not \"%4\"")
                              .arg(name)
                              .arg(min)
                              .arg(max)
                              .arg(args.Options.value(name)));
    return value;
}

// Colour order index as the player configuration stores it: 0 "GRB", 1 "RGB".
int OrderOption(const TArgs& args, const QString& name, int fallback) {
    if (!args.Options.contains(name))
        return fallback;
    const QString value = args.Options.value(name).toUpper();
    if (value == QLatin1String("GRB"))
        return 0;
    if (value == QLatin1String("RGB"))
        return 1;
    throw TUsageError(
        QStringLiteral("--%1 must be GRB or RGB, not \"%2\"").arg(name, args.Options.value(name)));
}

void ExpectPositionals(const TArgs& args, const QStringList& names) {
    if (args.Positional.size() < names.size())
        throw TUsageError(QStringLiteral("missing %1").arg(names[args.Positional.size()]));
    if (args.Positional.size() > names.size())
        throw TUsageError(QStringLiteral("unexpected argument \"%1\"").arg(args.Positional[names.size()]));
}

class TInputError {
public:
    explicit TInputError(QString message) : Message(std::move(message)) {}
    QString Message;
};

class TOutputError {
public:
    explicit TOutputError(QString message) : Message(std::move(message)) {}
    QString Message;
};

// The LED count of the first frame of `path`, or nullopt when the file does not start with a frame header.
std::optional<int> FirstFrameLeds(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TInputError(QStringLiteral("cannot read %1: Unable to open File!").arg(path));
    char header[4];
    if (file.read(header, 4) != 4 || static_cast<std::uint8_t>(header[0]) != 0xC9 ||
        static_cast<std::uint8_t>(header[1]) != 0xDA)
        return std::nullopt;
    return (static_cast<std::uint8_t>(header[2]) * 256 + static_cast<std::uint8_t>(header[3])) / 3;
}

// Loads `path` as the editor does, with the --leds option or the first frame's LED count.
TFrameStore LoadForEditing(const QString& path, const TArgs& args, int colorOrder) {
    int leds = IntOption(args, QStringLiteral("leds"), 1, 256, 0);
    if (leds == 0) {
        const std::optional<int> first = FirstFrameLeds(path);
        if (!first)
            throw TInputError(QStringLiteral("%1 holds no complete frame").arg(path));
        if (*first < 1)
            throw TInputError(QStringLiteral("the first frame of %1 holds no LEDs; give --leds N").arg(path));
        if (*first > 256)
            Err() << "kelvorn_tool: the first frame holds " << *first << " LEDs; using 256\n";
        leds = std::min(*first, 256);
    }
    TFrameStore store(leds, 1);
    TTp2LoadResult result;
    try {
        result = LoadTp2(path, store, colorOrder);
    } catch (const TKelvornError& e) {
        throw TInputError(QStringLiteral("cannot read %1: %2").arg(path, e.Message()));
    }
    if (result.Frames == 0)
        throw TInputError(QStringLiteral("%1 holds no complete frame").arg(path));
    return store;
}

int RunInfo(const QStringList& rest) {
    const TArgs args = ParseArgs(rest, {});
    if (args.Help) {
        Out() << InfoHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("FILE")});
    const QString path = args.Positional[0];
    // A store without LEDs counts frames without holding their cells.
    TFrameStore store(0, 1);
    TTp2LoadResult result;
    try {
        result = LoadTp2(path, store, 0);
    } catch (const TKelvornError& e) {
        throw TInputError(QStringLiteral("cannot read %1: %2").arg(path, e.Message()));
    }
    Out() << "frames: " << result.Frames << '\n'
          << "leds: " << result.LedsInFirstFrame << '\n'
          << "bytes: " << result.Bytes << '\n'
          << "trailing: " << result.Trailing << '\n';
    if (!result.StopReason.isEmpty())
        Out() << "stopped: " << result.StopReason << '\n';
    return result.Frames > 0 ? ExitOk : ExitInput;
}

int RunConvert(const QStringList& rest) {
    const TArgs args =
        ParseArgs(rest, {QStringLiteral("leds"), QStringLiteral("from"), QStringLiteral("to")});
    if (args.Help) {
        Out() << ConvertHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("IN"), QStringLiteral("OUT")});
    const int from = OrderOption(args, QStringLiteral("from"), 0);
    const int to = OrderOption(args, QStringLiteral("to"), from);
    IntOption(args, QStringLiteral("leds"), 1, 256, 0); // wrong arguments before any file is touched
    const TFrameStore store = LoadForEditing(args.Positional[0], args, from);
    const QString out = args.Positional[1];
    try {
        SaveTp2(out, store, to);
    } catch (const TKelvornError& e) {
        throw TOutputError(QStringLiteral("cannot write %1: %2").arg(out, e.Message()));
    }
    Out() << "wrote " << store.FrameCount() << " frames of " << store.LedCount() << " LEDs to " << out
          << '\n';
    return ExitOk;
}

constexpr int GridLine = 2;
constexpr QRgb GridColor = 0xFFC0C0C0;

QImage RenderGrid(const TFrameStore& store, int cell) {
    const qint64 pitch = cell + GridLine;
    const qint64 width = store.FrameCount() * pitch + GridLine;
    const qint64 height = store.LedCount() * pitch + GridLine;
    constexpr qint64 MaxPixels = qint64(1) << 28;
    if (width > 1'000'000 || height > 1'000'000 || width * height > MaxPixels)
        throw TOutputError(QStringLiteral("a picture of %1 x %2 pixels is too large; use a smaller --cell")
                               .arg(width)
                               .arg(height));
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        throw TOutputError(
            QStringLiteral("not enough memory for a picture of %1 x %2 pixels").arg(width).arg(height));
    image.fill(GridColor);
    const int leds = store.LedCount();
    for (int row = 0; row < leds; ++row) {
        const int led = leds - 1 - row; // LED 0 is the bottom row
        const int top = GridLine + row * static_cast<int>(pitch);
        for (int y = top; y < top + cell; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int frame = 0; frame < store.FrameCount(); ++frame) {
                const TFrameStore::Cell c = store.At(frame, led);
                const QRgb color =
                    qRgb(ScreenLevels[TFrameStore::Red(c)], ScreenLevels[TFrameStore::Green(c)],
                         ScreenLevels[TFrameStore::Blue(c)]);
                QRgb* px = line + GridLine + frame * pitch;
                std::fill(px, px + cell, color);
            }
        }
    }
    return image;
}

int RunRender(const QStringList& rest) {
    const TArgs args =
        ParseArgs(rest, {QStringLiteral("leds"), QStringLiteral("order"), QStringLiteral("cell")});
    if (args.Help) {
        Out() << RenderHelp;
        return ExitOk;
    }
    ExpectPositionals(args, {QStringLiteral("IN"), QStringLiteral("OUT.png")});
    const int order = OrderOption(args, QStringLiteral("order"), 0);
    const int cell = IntOption(args, QStringLiteral("cell"), 1, 100, 10);
    IntOption(args, QStringLiteral("leds"), 1, 256, 0);
    const TFrameStore store = LoadForEditing(args.Positional[0], args, order);
    const QImage image = RenderGrid(store, cell);
    const QString out = args.Positional[1];
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        throw TOutputError(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
    Out() << "wrote " << image.width() << " x " << image.height() << " pixels to " << out << '\n';
    return ExitOk;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        Err() << MainHelp;
        return ExitUsage;
    }
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
            command == QLatin1String("help")) {
            Out() << MainHelp;
            return ExitOk;
        }
        if (command == QLatin1String("info"))
            return RunInfo(args);
        if (command == QLatin1String("convert"))
            return RunConvert(args);
        if (command == QLatin1String("render"))
            return RunRender(args);
        throw TUsageError(QStringLiteral("unknown command \"%1\"").arg(command));
    } catch (const TUsageError& e) {
        const bool known = command == QLatin1String("info") || command == QLatin1String("convert") ||
                           command == QLatin1String("render");
        Err() << "kelvorn_tool: " << e.Message << "\nRun \"kelvorn_tool "
              << (known ? command + QLatin1Char(' ') : QString()) << "--help\" for usage.\n";
        return ExitUsage;
    } catch (const TInputError& e) {
        Err() << "kelvorn_tool: " << e.Message << '\n';
        return ExitInput;
    } catch (const TOutputError& e) {
        Err() << "kelvorn_tool: " << e.Message << '\n';
        return ExitOutput;
    } catch (const TKelvornError& e) {
        Err() << "kelvorn_tool: " << e.Message() << '\n';
        return ExitInput;
    }
}
