// kelvorn_tool generate: writes the frames of one generator into a .TP2 file, with the same
// parameters, the same cells and the same checks as the editor's Generate dialog.

#include "ToolArgs.h"
#include "ToolFiles.h"

#include "generate/Generators.h"
#include "model/Errors.h"
#include "model/Plural.h"
#include "model/SafeFile.h"
#include "model/Tp2File.h"

#include <QStringList>
#include <QTextStream>

#include <utility>

namespace {

// Builds the value description shown after each parameter in the help. Integer bounds are cast to
// qint64 so they print without decimals, e.g. Min 0 and Max 255 give "0..255". Number bounds print
// as the doubles they are. A type not listed in the switch gives an empty string.
QString TypeText(const Generate::ParamInfo& p) {
    switch (p.Type) {
    case Generate::ParamType::Integer:
        return QStringLiteral("%1..%2").arg(qint64(p.Min)).arg(qint64(p.Max));
    case Generate::ParamType::Number:
        return QStringLiteral("%1..%2 (decimals allowed)").arg(p.Min).arg(p.Max);
    case Generate::ParamType::Color:
        return QStringLiteral("color $RGB, e.g. $F80");
    case Generate::ParamType::Colors:
        return QStringLiteral("colors $RGB,$RGB,...");
    case Generate::ParamType::Choice:
        return p.Choices.join(QLatin1Char('|'));
    }
    return {};
}

// Prints a kind's summary line, then one line per parameter with the name padded to 11 characters
// so the descriptions line up. The dither parameter is skipped because the general help already
// explains --dither for every kind.
void PrintParams(QTextStream& out, const Generate::GeneratorKind& kindInfo) {
    out << "  " << kindInfo.Kind << ": " << kindInfo.Summary << '\n';
    for (const Generate::ParamInfo& p : kindInfo.Params)
        if (p.Name != QLatin1String("dither"))
            out << "      --" << p.Name.leftJustified(11) << ' ' << TypeText(p) << ", default " << p.Default
                << ": " << p.Help << '\n';
}

// Prints the general usage, then the parameters of every kind when only is null, or of just the
// kind only points to.
void PrintHelp(QTextStream& out, const Generate::GeneratorKind* only) {
    out << "Usage: kelvorn_tool generate KIND OUT.TP2 --leds N|--layout LAYOUT --frames F [--PARAM VALUE "
           "...]\n"
           "                             [--order GRB|RGB]\n"
           "\n"
           "Writes F frames of N LEDs made by the generator KIND to OUT.TP2: the same cells as the\n"
           "editor's Generate dialog gives for the same parameters. Parameters not given take their\n"
           "defaults. Colors are written as in the editor, $ and three hex digits, the levels 0..F of\n"
           "red, green and blue (quote them in a shell, '$F80', or leave the $ out: F80). --colour and\n"
           "--colours are taken for --color and --colors. Tween\n"
           "fades from --from to --to (the dialog fades between the first and last marked frame).\n"
           "\n"
           "Options:\n"
           "  --leds N          LED count 1..256 (default: the layout's)\n"
           "  --layout LAYOUT   strip, column, matrix:WxH[,...], ring:N or map:FILE (see \"kelvorn_tool\n"
           "                    layout --help\"); default: the layout file of the workspace OUT.TP2 lies\n"
           "                    in (a folder holding _CONFIG_). It gives the LED count only: the\n"
           "                    generators still run along the strip, LED 0 to the last. A different\n"
           "                    --leds than an explicit layout's count is refused.\n"
           "  --frames F        frame count 1..65535\n"
           "  --order GRB|RGB   color order to write OUT.TP2 in (default GRB)\n"
           "  --seed S          twinkle and fire: the same seed gives the same frames\n"
           "  --dither none|ordered|diffusion\n"
           "                    every kind: none takes the nearest level, ordered spreads the levels\n"
           "                    across LEDs, diffusion across LEDs and frames (default none)\n"
           "\n"
        << (only ? "Parameters:\n" : "Kinds and their parameters:\n");
    // Kinds are matched by address, so only an entry from the list that Generators() returns can
    // select a single kind.
    for (const Generate::GeneratorKind& kindInfo : Generate::Generators())
        if (!only || only == &kindInfo)
            PrintParams(out, kindInfo);
    // These exit codes must stay in step with the error classes RunGenerate throws: UsageError for
    // arguments, InputError for map or layout files, and OutputError for OUT.TP2.
    out << "\nExit codes: 0 success, 1 a map or layout file cannot be read, 2 wrong arguments, 3 OUT.TP2\n"
           "cannot be written.\n";
}

} // namespace

// Help is answered before any other check, so "generate --help" and "generate KIND --help" work
// even when OUT.TP2 or --frames are missing. With a known kind only that kind's parameters print,
// and otherwise every kind's.
int RunGenerate(const QStringList& args) {
    const ToolArguments parsed = ParseAnyOptions(args);
    // value(0) gives an empty string when no positional is given, and lowering it lets KIND be
    // matched in any case. The error message still quotes the kind as it was typed.
    const QString kind = parsed.Positional.value(0).toLower();
    const Generate::GeneratorKind* kindInfo = Generate::FindGenerator(kind);
    if (parsed.Help) {
        PrintHelp(Out(), kindInfo);
        return ExitOk;
    }
    if (parsed.Positional.isEmpty())
        throw UsageError(QStringLiteral("missing KIND"));
    // A null kindInfo means the name matched no generator. The message lists every known kind,
    // joined in the order Generators() returns them.
    if (!kindInfo) {
        QStringList kinds;
        for (const Generate::GeneratorKind& s : Generate::Generators())
            kinds << s.Kind;
        throw UsageError(QStringLiteral("unknown generator \"%1\"; the kinds are %2")
                             .arg(parsed.Positional[0], kinds.join(QStringLiteral(", "))));
    }
    // From here on the usage hint names the kind's own help.
    const QString topic = QStringLiteral("generate ") + kind;
    if (parsed.Positional.size() < 2)
        throw UsageError(QStringLiteral("missing OUT.TP2"), topic);
    if (parsed.Positional.size() > 2)
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(parsed.Positional[2]), topic);
    const QString path = parsed.Positional[1];
    int leds = 0, frames = 0, order = 0;
    try {
        // A result of 0 means --leds was not given, since 0 lies outside the accepted range
        // 1..256.
        leds = IntOption(parsed, QStringLiteral("leds"), 1, 256, 0);
        // Without --leds the layout supplies the count, for example 64 for matrix:8x8. A strip, a
        // column or no layout at all gives 0, which is refused just below.
        if (leds == 0)
            leds = ChooseLayout(parsed, {path}, 0).Leds();
        else
            ChooseLayout(parsed, {path}, leds); // refuses a layout of another count
        if (leds == 0)
            throw UsageError(
                QStringLiteral("give --leds N, the LED count 1..256, or a --layout with its own"));
        // --frames has no usable default, because IntOption's fallback of 0 is not a frame count.
        // Its absence is therefore refused before the range check.
        if (!parsed.Options.contains(QStringLiteral("frames")))
            throw UsageError(QStringLiteral("give --frames F, the frame count 1..65535"));
        frames = IntOption(parsed, QStringLiteral("frames"), 1, 65535, 0);
        order = OrderOption(parsed, QStringLiteral("order"), 0);
    } catch (const UsageError& e) {
        throw UsageError(e.Message, topic);
    }
    // What is left are the generator's own parameters.
    Generate::ParamValues values = parsed.Options;
    for (const char* name : {"leds", "frames", "order", "layout"})
        values.remove(QLatin1String(name));
    // Either spelling of the colour options.
    for (auto [british, american] : {std::pair{"colour", "color"}, std::pair{"colours", "colors"}})
        if (values.contains(QLatin1String(british)) && !values.contains(QLatin1String(american)))
            values.insert(QLatin1String(american), values.take(QLatin1String(british)));
    // An empty string means the parameters were accepted. Any other text is reported as a usage
    // error under the kind's topic.
    const QString error = Generate::ResolveParams(*kindInfo, values);
    if (!error.isEmpty())
        throw UsageError(error, topic);

    // The output path is checked before the generator runs, so a path that cannot be written fails
    // before any frames are computed.
    const FileCheck check = CheckFile(path);
    if (!check.Problem.isEmpty())
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(path, check.Problem));
    const FrameStore store = Generate::Run(*kindInfo, values, leds, frames);
    // A write failure from SaveTp2 becomes an OutputError, which maps to exit code 3 as the help
    // text states.
    try {
        SaveTp2(path, store, order);
    } catch (const KelvornError& e) {
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(path, e.Message()));
    }
    // Plural picks the word for the count. For example, 1 frame of 60 LEDs prints "wrote 1 frame
    // of 60 LEDs to OUT.TP2".
    Out() << "wrote " << Plural(store.FrameCount(), "frame", "frames") << " of "
          << Plural(store.LedCount(), "LED", "LEDs") << " to " << path << '\n';
    return ExitOk;
}
