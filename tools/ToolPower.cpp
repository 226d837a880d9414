// kelvorn_tool power and supply: what every frame of an animation draws from the supply, and the
// workspace's power file (the LED type and the supply; never _CONFIG_).

#include "ToolArgs.h"
#include "ToolFiles.h"

#include "model/FrameNumbers.h"
#include "model/Plural.h"
#include "model/SafeFile.h"
#include "model/Tp2File.h"
#include "power/PowerFile.h"
#include "workspace/IniImage.h"
#include "workspace/IniKeys.h"
#include "workspace/PlayerConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <optional>

namespace {

// Help text printed unchanged by RunPowerCommand on --help; the options it names must match the
// lists RunPowerCommand passes to ParseArgs, or an option the text offers is refused.
const char* const PowerHelp = R"(Usage: kelvorn_tool power FILE.TP2 [OPTIONS]

Works out the current every frame of FILE draws from the supply, as the strip receives it at the
entry's brightness: per LED its idle current plus, per channel, the channel's current at full times
the byte it receives over 255 (a type of your own may draw as its largest channel asks instead).
Prints the peak (with its frame), the mean, and the highest brightness at which every frame fits
the supply.

When FILE lies in a workspace (a folder holding _CONFIG_), the LED count and color order come from
_CONFIG_, the brightness from the entry that lists FILE, and the LED type and supply from the
workspace's power file (kelvorn_tool supply); the options override them.

Options:
  --leds N              LED count 1..256 (default: the workspace's, else IN's first frame)
  --order GRB|RGB       color order FILE was written in (default: the workspace's, else GRB)
  --brightness P        brightness in percent 0..100 (default: the entry's, else 100)
  --led-type NAME       ws2812b (16, 11, 15 mA at full, 1 mA idle), 55ma (55 mA at full white,
                        1 mA idle) or ws2811-12v (12 V, one WS2811 for three LEDs in series:
                        18.5 mA a channel at full, 1 mA idle)
  --ma R,G,B,IDLE       an LED type of your own: mA of each channel at full and idle
  --supply-a A          what the supply delivers, in amperes (exit 4 when a frame draws more)
  --controller-ma M     the controller's own draw from the supply, in mA
  --csv                 print every frame's current as CSV (frame,mA) instead of the summary
  --json                print the summary and every frame's current as JSON

Exit codes: 0 success (or every frame fits), 1 FILE unreadable or without a complete frame,
2 wrong arguments, 4 a frame draws more than the supply gives.
)";

// Help text printed unchanged by RunSupplyCommand on --help; its option names must match the list
// RunSupplyCommand passes to ParseArgs.
const char* const SupplyHelp = R"(Usage: kelvorn_tool supply WORKSPACE [OPTIONS]

Prints the LED type and the supply kept in the workspace's power file (kelvorn-power.json, beside
_CONFIG_; never on the card), or with options changes them and writes the file.

Options:
  --led-type NAME       ws2812b, 55ma or ws2811-12v (their figures; see kelvorn_tool power --help)
  --ma R,G,B,IDLE       an LED type of your own: mA of each channel at full and idle
  --largest-channel yes|no
                        the LED draws as much as its largest channel asks (one driver for several
                        LEDs), not the sum
  --supply-a A          what the supply delivers, in amperes (0: not known)
  --supply-v V          its voltage
  --controller-ma M     the controller's own draw from the supply, in mA

Exit codes: 0 success, 1 WORKSPACE is no workspace or its power file is refused, 2 wrong arguments,
3 the file cannot be written.
)";

// Reads a decimal option within [low, high], both ends allowed, and returns fallback when the
// option is absent. For example, --supply-a 2.5 with low 0 gives 2.5, while "abc", "-1" or a value
// above high throws UsageError quoting the text as typed.
double NumberOption(const ToolArguments& args, const QString& name, double low, double high,
                    double fallback) {
    if (!args.Options.contains(name))
        return fallback;
    bool ok = false;
    const double value = args.Options.value(name).toDouble(&ok);
    // The isfinite test is needed because NaN compares false both ways, so without it a NaN would
    // pass the range check.
    if (!ok || !std::isfinite(value) || value < low || value > high)
        throw UsageError(QStringLiteral("--%1 must be a number from %2 to %3, not \"%4\"")
                             .arg(name)
                             .arg(low)
                             .arg(high)
                             .arg(args.Options.value(name)));
    return value;
}

// The LED type the options choose; `type` when they choose none.
LedType TypeOption(const ToolArguments& args, LedType type) {
    // Both flags are read up front so that giving both can be refused; otherwise --ma would
    // silently overwrite the preset.
    const bool named = args.Options.contains(QStringLiteral("led-type"));
    const bool figures = args.Options.contains(QStringLiteral("ma"));
    if (named && figures)
        throw UsageError(QStringLiteral("give --led-type or --ma, not both"));
    if (named) {
        // The name is lowercased so "WS2812B" finds the preset, but the error quotes the text as
        // typed.
        const QString name = args.Options.value(QStringLiteral("led-type")).toLower();
        const auto preset = LedTypePreset(name);
        if (!preset)
            throw UsageError(QStringLiteral("--led-type must be ws2812b, 55ma or ws2811-12v, not \"%1\"")
                                 .arg(args.Options.value(QStringLiteral("led-type"))));
        type = *preset;
    }
    if (figures) {
        // Exactly four comma-separated parts are needed, each trimmed, so "16, 11, 15, 1" works
        // and "16,11,15" fails on the count. The loop stops at the first bad part because ok is in
        // its condition.
        const QStringList parts = args.Options.value(QStringLiteral("ma")).split(u',');
        double values[4] = {};
        bool ok = parts.size() == 4;
        for (int i = 0; ok && i < 4; ++i) {
            values[i] = parts[i].trimmed().toDouble(&ok);
            ok = ok && std::isfinite(values[i]) && values[i] >= 0 && values[i] <= PowerFile::MaxChannelMa;
        }
        if (!ok)
            throw UsageError(
                QStringLiteral("--ma must be four numbers R,G,B,IDLE from 0 to %1 mA, not \"%2\"")
                    .arg(PowerFile::MaxChannelMa)
                    .arg(args.Options.value(QStringLiteral("ma"))));
        // A custom type always has LargestChannel false; RunSupply applies --largest-channel after
        // this call, so the two options can be combined there.
        type =
            LedType{QStringLiteral("custom"), QString(), values[0], values[1], values[2], values[3], false};
    }
    return type;
}

// Zero and empty values mean "not known". Leds 0 leaves RunPower without a workspace count, and an
// empty Brightness means no entry lists the file.
struct WorkspaceFacts {
    bool Found = false;
    int Leds = 0;
    int ColorOrder = 0;
    std::optional<int> Brightness; // of the entry listing the file
    PowerSetup Power;
};

// What the workspace holding `file` says about it; Found is false when the folder has no _CONFIG_.
WorkspaceFacts FactsFor(const QString& file) {
    WorkspaceFacts facts;
    // Only the file's own folder is treated as the workspace; parent folders are not searched.
    const QString folder = QFileInfo(file).absolutePath();
    // The configuration is read with a 1 MiB size limit.
    const ReadResult config =
        ReadRegularFile(QDir(folder).filePath(IniKeys::ConfigFileName), 1024 * 1024, folder);
    // Without a readable _CONFIG_ the facts come back empty and the power file is not read either,
    // so no workspace LED type or supply applies.
    if (config.Missing || !config.Error.isEmpty())
        return facts;
    facts.Found = true;
    try {
        // The configuration text is decoded as Latin-1 before it is parsed.
        const IniImage ini = IniImage::Parse(QString::fromLatin1(config.Bytes));
        const ConfigReader reader(ini);
        facts.Leds = reader.LedCount();
        facts.ColorOrder = reader.ColorOrder();
        const QString name = QFileInfo(file).fileName();
        // The first entry whose file name matches, ignoring case, supplies the brightness, clamped
        // to 0..100; an entry value of 150 becomes 100.
        for (const QString& key : reader.EntryKeys()) {
            const FileInfo entry = reader.Entry(key);
            if (entry.FileName.compare(name, Qt::CaseInsensitive) == 0) {
                facts.Brightness = std::clamp(int(entry.Brightness), 0, 100);
                break;
            }
        }
    } catch (...) {
        // A configuration Kelvorn cannot read gives no defaults; the file's own frames still count.
        facts.Leds = 0;
    }
    // The power file is read even when the configuration could not be parsed. A power file it
    // refuses stops the command with InputError instead of falling back to defaults.
    const PowerFile::Result power = PowerFile::Read(folder);
    if (!power.Error.isEmpty())
        throw InputError(power.Error);
    facts.Power = power.Setup;
    return facts;
}

// Formats milliamperes as amperes with two decimals, for example 1234.5 mA becomes "1.23 A".
QString Amps(double ma) {
    return QString::number(ma / 1000.0, 'f', 2) + QStringLiteral(" A");
}

// Options come first and the workspace only supplies their fallbacks, so a flag always wins. The
// --csv/--json clash is checked before any file is touched.
int RunPower(const ToolArguments& parsed) {
    ExpectPositionals(parsed, {QStringLiteral("FILE")});
    const QString in = parsed.Positional[0];
    if (parsed.Options.contains(QStringLiteral("csv")) && parsed.Options.contains(QStringLiteral("json")))
        throw UsageError(QStringLiteral("give --csv or --json, not both"));
    const WorkspaceFacts facts = FactsFor(in);
    // A workspace count outside 1..256 falls back to 0, which means no LED count is given to
    // LoadFrames.
    const int leds = IntOption(parsed, QStringLiteral("leds"), 1, 256,
                               facts.Leds >= 1 && facts.Leds <= 256 ? facts.Leds : 0);
    // Only a workspace color order of 1 is kept; any other value becomes 0 (GRB in the help text).
    const int colorOrder = OrderOption(parsed, QStringLiteral("order"), facts.ColorOrder == 1 ? 1 : 0);
    const int brightness =
        IntOption(parsed, QStringLiteral("brightness"), 0, 100, facts.Brightness.value_or(100));
    // --led-type or --ma override the power file's type as a whole; there is no per-channel mix of
    // the two.
    const LedType type = TypeOption(parsed, facts.Power.Type);
    PowerSupply supply = facts.Power.Supply;
    supply.Amps = NumberOption(parsed, QStringLiteral("supply-a"), 0, PowerFile::MaxAmps, supply.Amps);
    // The controller's draw is bounded by the same ceiling as the supply, MaxAmps, expressed in
    // milliamperes.
    supply.ControllerMa = NumberOption(parsed, QStringLiteral("controller-ma"), 0, PowerFile::MaxAmps * 1000,
                                       supply.ControllerMa);

    // The file is opened before fstat so that the check looks at the handle actually read. A
    // failing fstat is not treated as an error.
    QFile input(in);
    if (!input.open(QIODevice::ReadOnly))
        throw InputError(QStringLiteral("cannot read %1: %2").arg(in, input.errorString()));
    struct stat inStat {};
    if (::fstat(input.handle(), &inStat) == 0 && S_ISDIR(inStat.st_mode))
        throw InputError(QStringLiteral("cannot read %1: it is a folder").arg(in));
    // The frames are loaded once and used both for the profile and for the brightness search.
    const FrameStore store = LoadFrames(input, leds, colorOrder);
    const CurrentProfile profile = MeasureCurrent(store, type, brightness);
    // An unknown supply never counts as exceeded, so without one the command always exits 0.
    const bool exceeds = supply.Known() && profile.PeakMa > supply.LedBudgetMa();
    // -1 stands for two cases: no supply is known, or, when one is known, even brightness 0 draws
    // more than the budget. The output below tells the two apart through supply.Known().
    const int fits = supply.Known() ? HighestBrightnessThatFits(store, type, supply.LedBudgetMa()) : -1;

    // CSV mode prints only per-frame rows (frame number text, mA with two decimals) and leaves out
    // the summary.
    if (parsed.Options.contains(QStringLiteral("csv"))) {
        Out() << "frame,mA\n";
        for (int frame = 0; frame < profile.FrameMa.size(); ++frame)
            Out() << FrameNumberText(frame) << ',' << QString::number(profile.FrameMa[frame], 'f', 2) << '\n';
    } else if (parsed.Options.contains(QStringLiteral("json"))) {
        QJsonArray frames;
        // Each value is rounded to hundredths of a mA: 123.456 becomes 12345.6, rounds to 12346,
        // and ends as 123.46.
        for (float ma : profile.FrameMa)
            frames.append(std::round(double(ma) * 100) / 100);
        // peakFrame goes through FrameNumberOf while the CSV and summary use FrameNumberText, so
        // all outputs number frames through the same helpers.
        QJsonObject object{
            {QStringLiteral("file"), in},
            {QStringLiteral("leds"), store.LedCount()},
            {QStringLiteral("frames"), store.FrameCount()},
            {QStringLiteral("brightness"), brightness},
            {QStringLiteral("ledType"), QJsonObject{{QStringLiteral("name"), type.Name},
                                                    {QStringLiteral("red"), type.RedMa},
                                                    {QStringLiteral("green"), type.GreenMa},
                                                    {QStringLiteral("blue"), type.BlueMa},
                                                    {QStringLiteral("idle"), type.IdleMa},
                                                    {QStringLiteral("largestChannel"), type.LargestChannel}}},
            {QStringLiteral("peakMa"), profile.PeakMa},
            {QStringLiteral("peakFrame"), FrameNumberOf(profile.PeakFrame)},
            {QStringLiteral("meanMa"), profile.MeanMa},
            {QStringLiteral("frameMa"), frames}};
        // The supply fields are present only when a supply is known; highestBrightnessThatFits is
        // null when no brightness fits.
        if (supply.Known()) {
            object.insert(QStringLiteral("supplyA"), supply.Amps);
            object.insert(QStringLiteral("controllerMa"), supply.ControllerMa);
            object.insert(QStringLiteral("exceeds"), exceeds);
            object.insert(QStringLiteral("highestBrightnessThatFits"),
                          fits < 0 ? QJsonValue() : QJsonValue(fits));
        }
        Out() << QJsonDocument(object).toJson(QJsonDocument::Indented);
    } else {
        Out() << in << ": " << Plural(store.FrameCount(), "frame", "frames") << " of "
              << Plural(store.LedCount(), "LED", "LEDs") << " at brightness " << brightness << " %, LED type "
              << type.Name << " (" << type.RedMa << ", " << type.GreenMa << ", " << type.BlueMa
              << " mA at full, " << type.IdleMa << " mA idle"
              << (type.LargestChannel ? ", largest channel" : "") << ")\n";
        Out() << "peak " << Amps(profile.PeakMa) << " at frame " << FrameNumberText(profile.PeakFrame)
              << '\n';
        Out() << "mean " << Amps(profile.MeanMa) << '\n';
        if (supply.Known()) {
            // Amps() takes milliamperes, so the supply's ampere value is scaled up first.
            Out() << "supply " << Amps(supply.Amps * 1000);
            if (supply.ControllerMa > 0)
                Out() << " less the controller's " << Amps(supply.ControllerMa);
            Out() << (exceeds ? ": exceeded" : ": fits") << '\n';
            if (fits < 0)
                Out() << "even at brightness 0 % the LEDs draw more than the supply gives\n";
            else
                Out() << "brightness " << fits << " % is the highest at which every frame fits\n";
        }
    }
    // The exit code marks only an exceeded supply; the summary, CSV and JSON output still complete
    // first.
    return exceeds ? ExitFindings : ExitOk;
}

// Reads the power file, applies any options over it, writes it back only if an option was given,
// and always ends by printing the resulting setup.
int RunSupply(const ToolArguments& parsed) {
    ExpectPositionals(parsed, {QStringLiteral("WORKSPACE")});
    const QString folder = parsed.Positional[0];
    // Without _CONFIG_ as a regular file the folder is refused before the power file is read, so
    // no power file is created outside a workspace.
    if (!QFileInfo(QDir(folder).filePath(IniKeys::ConfigFileName)).isFile())
        throw InputError(
            QStringLiteral("%1 is no workspace (it has no %2)").arg(folder, IniKeys::ConfigFileName));
    const PowerFile::Result read = PowerFile::Read(folder);
    if (!read.Error.isEmpty())
        throw InputError(read.Error);
    PowerSetup setup = read.Setup;
    // Any option at all counts as a change, even one that repeats the stored value, so it causes a
    // write.
    const bool change = !parsed.Options.isEmpty();
    // The type is applied before --largest-channel, so --ma or --led-type followed by
    // --largest-channel yes ends up with the flag set.
    setup.Type = TypeOption(parsed, setup.Type);
    if (parsed.Options.contains(QStringLiteral("largest-channel"))) {
        const QString value = parsed.Options.value(QStringLiteral("largest-channel")).toLower();
        // The comparison uses the lowercased text, and the error message also shows it lowercased.
        if (value != QLatin1String("yes") && value != QLatin1String("no"))
            throw UsageError(QStringLiteral("--largest-channel must be yes or no, not \"%1\"").arg(value));
        setup.Type.LargestChannel = value == QLatin1String("yes");
    }
    // Each supply field keeps its stored value unless its own option is given.
    setup.Supply.Amps =
        NumberOption(parsed, QStringLiteral("supply-a"), 0, PowerFile::MaxAmps, setup.Supply.Amps);
    setup.Supply.Volts =
        NumberOption(parsed, QStringLiteral("supply-v"), 0, PowerFile::MaxVolts, setup.Supply.Volts);
    setup.Supply.ControllerMa = NumberOption(parsed, QStringLiteral("controller-ma"), 0,
                                             PowerFile::MaxAmps * 1000, setup.Supply.ControllerMa);
    // Write errors become OutputError (exit 3 in the help text); nothing more is printed after
    // one.
    if (change) {
        const QString error = PowerFile::Write(folder, setup);
        if (!error.isEmpty())
            throw OutputError(error);
        Out() << "wrote " << QDir(folder).filePath(PowerFile::FileName) << '\n';
    } else if (read.Missing) {
        Out() << "no power file: WS2812B LEDs, no supply known\n";
    }
    // The setup is printed both after a write and when only reading, so the output shows what the
    // file now holds.
    const LedType& type = setup.Type;
    Out() << "LED type " << type.Name << ": " << type.RedMa << ", " << type.GreenMa << ", " << type.BlueMa
          << " mA at full, " << type.IdleMa << " mA idle" << (type.LargestChannel ? ", largest channel" : "")
          << '\n';
    if (setup.Supply.Known())
        Out() << "supply " << setup.Supply.Amps << " A at " << setup.Supply.Volts << " V, controller "
              << setup.Supply.ControllerMa << " mA\n";
    else
        Out() << "supply not known\n";
    return ExitOk;
}

} // namespace

// The first list holds options that take a value; csv and json, which take none, go in the second.
int RunPowerCommand(const QStringList& args) {
    const ToolArguments parsed =
        ParseArgs(args,
                  {QStringLiteral("leds"), QStringLiteral("order"), QStringLiteral("brightness"),
                   QStringLiteral("led-type"), QStringLiteral("ma"), QStringLiteral("supply-a"),
                   QStringLiteral("controller-ma")},
                  {QStringLiteral("csv"), QStringLiteral("json")});
    // Help is checked before the positionals, so "power --help" works without FILE.
    if (parsed.Help) {
        Out() << PowerHelp;
        return ExitOk;
    }
    return RunPower(parsed);
}

int RunSupplyCommand(const QStringList& args) {
    const ToolArguments parsed = ParseArgs(
        args, {QStringLiteral("led-type"), QStringLiteral("ma"), QStringLiteral("largest-channel"),
               QStringLiteral("supply-a"), QStringLiteral("supply-v"), QStringLiteral("controller-ma")});
    // Help is checked before the positionals, so "supply --help" works without WORKSPACE.
    if (parsed.Help) {
        Out() << SupplyHelp;
        return ExitOk;
    }
    return RunSupply(parsed);
}
