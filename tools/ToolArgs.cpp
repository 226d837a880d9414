/*
 * Provides the output streams and argument parsing that every tool command shares. Out and Err are
 * function-local statics, each made on first use and reused afterwards. ParseArgs and
 * ParseAnyOptions both run one parser that splits arguments into positionals and named options,
 * and the remaining helpers check or convert what it found. Every failure is a UsageError carrying
 * a message meant for the user.
 */
#include "ToolArgs.h"

QTextStream& Out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& Err() {
    static QTextStream stream(stderr);
    return stream;
}

namespace {

// With `anyValue`, every --name takes a value and no name is refused.
ToolArguments Parse(const QStringList& args, const QStringList& valueOptions, const QStringList& flags,
                    bool anyValue) {
    ToolArguments parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // This check runs before the "--" test, so "--help" sets Help even after a lone "--". A
        // lone "--" becomes a positional but does not end option parsing.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            parsed.Help = true;
            continue;
        }
        // A single-dash argument other than "-h", such as "-x", is taken as a positional.
        if (!arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
            parsed.Positional << arg;
            continue;
        }
        QString name = arg.mid(2);
        QString value;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        // The split is at the first "=", so the value may itself hold "=", and "--name=" gives an
        // empty value.
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        } else if (anyValue || valueOptions.contains(name)) {
            if (i + 1 >= args.size())
                throw UsageError(QStringLiteral("option --%1 needs a value").arg(name));
            value = args[++i];
        }
        if (flags.contains(name) && eq >= 0)
            throw UsageError(QStringLiteral("option --%1 takes no value").arg(name));
        // This runs after a value has been taken, so "--bogus 5" reports the unknown name rather
        // than a stray positional.
        if (!anyValue && !valueOptions.contains(name) && !flags.contains(name))
            throw UsageError(QStringLiteral("unknown option --%1").arg(name));
        // A repeated option is refused even when both values are the same.
        if (parsed.Options.contains(name))
            throw UsageError(QStringLiteral("option --%1 given twice").arg(name));
        parsed.Options.insert(name, value);
    }
    return parsed;
}

} // namespace

ToolArguments ParseArgs(const QStringList& args, const QStringList& valueOptions, const QStringList& flags) {
    return Parse(args, valueOptions, flags, false);
}

ToolArguments ParseAnyOptions(const QStringList& args) {
    return Parse(args, {}, {}, true);
}

// The message names the first missing positional, or quotes the first extra argument.
void ExpectPositionals(const ToolArguments& args, const QStringList& names) {
    if (args.Positional.size() < names.size())
        throw UsageError(QStringLiteral("missing %1").arg(names[args.Positional.size()]));
    if (args.Positional.size() > names.size())
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(args.Positional[names.size()]));
}

int IntValue(const QString& name, const QString& text, int min, int max) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        throw UsageError(QStringLiteral("--%1 must be a whole number from %2 to %3, not \"%4\"")
                             .arg(name)
                             .arg(min)
                             .arg(max)
                             .arg(text));
    return value;
}

int IntOption(const ToolArguments& args, const QString& name, int min, int max, int fallback) {
    return args.Options.contains(name) ? IntValue(name, args.Options.value(name), min, max) : fallback;
}

int OrderOption(const ToolArguments& args, const QString& name, int fallback) {
    if (!args.Options.contains(name))
        return fallback;
    const QString value = args.Options.value(name).toUpper();
    if (value == QLatin1String("GRB"))
        return 0;
    if (value == QLatin1String("RGB"))
        return 1;
    throw UsageError(
        QStringLiteral("--%1 must be GRB or RGB, not \"%2\"").arg(name, args.Options.value(name)));
}

int ChoiceOption(const ToolArguments& args, const QString& name, const QStringList& choices, int fallback) {
    if (!args.Options.contains(name))
        return fallback;
    // Only the given value is lower-cased, so a choice written with capitals can never match.
    const qsizetype index = choices.indexOf(args.Options.value(name).toLower());
    if (index < 0)
        throw UsageError(QStringLiteral("--%1 must be %2, not \"%3\"")
                             .arg(name, choices.join(QLatin1Char('|')), args.Options.value(name)));
    return static_cast<int>(index);
}
