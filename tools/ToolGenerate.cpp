// kelvorn_tool generate: writes the frames of one generator into a .TP2 file, with the same
// parameters, the same cells and the same checks as the editor's Generate dialog.

#include "generate/Generators.h"
#include "model/Errors.h"
#include "model/SafeFile.h"
#include "model/Tp2File.h"

#include <QStringList>
#include <QTextStream>

namespace {

enum { ExitOk = 0, ExitUsage = 2, ExitOutput = 3 };

QString TypeText(const Generate::TParamInfo& p) {
    switch (p.Type) {
    case Generate::TParamType::Integer:
        return QStringLiteral("%1..%2").arg(qint64(p.Min)).arg(qint64(p.Max));
    case Generate::TParamType::Number:
        return QStringLiteral("%1..%2 (decimals allowed)").arg(p.Min).arg(p.Max);
    case Generate::TParamType::Color:
        return QStringLiteral("colour RGB, e.g. F80");
    case Generate::TParamType::Colors:
        return QStringLiteral("colours RGB,RGB,...");
    case Generate::TParamType::Choice:
        return p.Choices.join(QLatin1Char('|'));
    }
    return {};
}

void PrintParams(QTextStream& out, const Generate::TGeneratorKind& kindInfo) {
    out << "  " << kindInfo.Kind << ": " << kindInfo.Summary << '\n';
    for (const Generate::TParamInfo& p : kindInfo.Params)
        if (p.Name != QLatin1String("dither"))
            out << "      --" << p.Name.leftJustified(11) << ' ' << TypeText(p) << ", default " << p.Default
                << ": " << p.Help << '\n';
}

void PrintHelp(QTextStream& out, const Generate::TGeneratorKind* only) {
    out << "Usage: kelvorn_tool generate KIND OUT.TP2 --leds N --frames F [--PARAM VALUE ...] [--order "
           "GRB|RGB]\n"
           "\n"
           "Writes F frames of N LEDs made by the generator KIND to OUT.TP2: the same cells as the\n"
           "editor's Generate dialog gives for the same parameters. Parameters not given take their\n"
           "defaults. Colours are three hex digits, the levels 0..F of red, green and blue. Tween\n"
           "fades from --from to --to (the dialog fades between the first and last marked frame).\n"
           "\n"
           "Options:\n"
           "  --leds N          LED count 1..256\n"
           "  --frames F        frame count 1..65535\n"
           "  --order GRB|RGB   colour order to write OUT.TP2 in (default GRB)\n"
           "  --seed S          twinkle and fire: the same seed gives the same frames\n"
           "  --dither none|ordered|diffusion\n"
           "                    every kind: none takes the nearest level, ordered spreads the levels\n"
           "                    across LEDs, diffusion across LEDs and frames (default none)\n"
           "\n"
        << (only ? "Parameters:\n" : "Kinds and their parameters:\n");
    for (const Generate::TGeneratorKind& kindInfo : Generate::Generators())
        if (!only || only == &kindInfo)
            PrintParams(out, kindInfo);
    out << "\nExit codes: 0 success, 2 wrong arguments, 3 OUT.TP2 cannot be written.\n";
}

int IntArg(const QString& name, const QString& text, int min, int max, QString* error) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        *error = QStringLiteral("--%1 must be a whole number from %2 to %3, not \"%4\"")
                     .arg(name)
                     .arg(min)
                     .arg(max)
                     .arg(text);
    return value;
}

} // namespace

int RunGenerate(const QStringList& args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    auto usage = [&](const QString& message, const QString& kind = {}) {
        err << "kelvorn_tool: " << message << "\nRun \"kelvorn_tool generate "
            << (kind.isEmpty() ? "" : kind + ' ') << "--help\" for usage.\n";
        return ExitUsage;
    };

    QStringList positional;
    Generate::TParamValues values;
    bool help = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            help = true;
            continue;
        }
        if (!arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
            positional << arg;
            continue;
        }
        QString name = arg.mid(2);
        QString value;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return usage(QStringLiteral("option --%1 needs a value").arg(name));
        }
        if (values.contains(name))
            return usage(QStringLiteral("option --%1 given twice").arg(name));
        values.insert(name, value);
    }
    const QString kind = positional.value(0).toLower();
    const Generate::TGeneratorKind* kindInfo = Generate::FindGenerator(kind);
    if (help) {
        PrintHelp(out, kindInfo);
        return ExitOk;
    }
    if (positional.isEmpty())
        return usage(QStringLiteral("missing KIND"));
    if (!kindInfo) {
        QStringList kinds;
        for (const Generate::TGeneratorKind& s : Generate::Generators())
            kinds << s.Kind;
        return usage(QStringLiteral("unknown generator \"%1\"; the kinds are %2")
                         .arg(positional[0], kinds.join(QStringLiteral(", "))));
    }
    if (positional.size() < 2)
        return usage(QStringLiteral("missing OUT.TP2"), kind);
    if (positional.size() > 2)
        return usage(QStringLiteral("unexpected argument \"%1\"").arg(positional[2]), kind);
    if (!values.contains(QStringLiteral("leds")))
        return usage(QStringLiteral("give --leds N, the LED count 1..256"), kind);
    if (!values.contains(QStringLiteral("frames")))
        return usage(QStringLiteral("give --frames F, the frame count 1..65535"), kind);
    QString error;
    const int leds = IntArg(QStringLiteral("leds"), values.take(QStringLiteral("leds")), 1, 256, &error);
    const int frames =
        IntArg(QStringLiteral("frames"), values.take(QStringLiteral("frames")), 1, 65535, &error);
    int order = 0;
    if (values.contains(QStringLiteral("order"))) {
        const QString text = values.take(QStringLiteral("order")).toUpper();
        if (text == QLatin1String("RGB"))
            order = 1;
        else if (text != QLatin1String("GRB"))
            error = QStringLiteral("--order must be GRB or RGB, not \"%1\"").arg(text);
    }
    if (!error.isEmpty())
        return usage(error, kind);
    error = Generate::ResolveParams(*kindInfo, values);
    if (!error.isEmpty())
        return usage(error, kind);

    const QString path = positional[1];
    const TFileCheck check = CheckFile(path);
    if (!check.Problem.isEmpty()) {
        err << "kelvorn_tool: cannot write " << path << ": " << check.Problem << '\n';
        return ExitOutput;
    }
    const TFrameStore store = Generate::Run(*kindInfo, values, leds, frames);
    try {
        SaveTp2(path, store, order);
    } catch (const TKelvornError& e) {
        err << "kelvorn_tool: cannot write " << path << ": " << e.Message() << '\n';
        return ExitOutput;
    }
    out << "wrote " << store.FrameCount() << " frames of " << store.LedCount() << " LEDs to " << path << '\n';
    return ExitOk;
}
