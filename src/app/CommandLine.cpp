/*
 * Interprets the program's arguments. ParseCommandLine turns them into a single request: the first
 * help, version or settings-path option, an unknown option or a second positional argument ends
 * the scan, and otherwise it collects at most one argument, made absolute when it looks like a
 * path. WantsConsoleOnly scans the raw list, before the application object takes Qt's own options
 * away, for a request that needs no display; CommandLineHelp gives the usage text and
 * IsPathArgument a shorter path test.
 */
#include "app/CommandLine.h"

#include <QDir>
#include <QFileInfo>

CommandLine ParseCommandLine(const QStringList& arguments, const QString& currentFolder) {
    CommandLine result;
    // After "--" every argument, even one starting with '-', is taken as a positional argument.
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        // A lone "-" is not an option and falls through to the positional handling.
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            if (argument == QStringLiteral("--")) {
                optionsEnded = true;
            } else if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
                // The scan stops at the first request option: "--version --bogus" asks for the
                // version, while "--bogus --version" is an error.
                result.Action = CommandLine::Request::Help;
                return result;
            } else if (argument == QStringLiteral("--version")) {
                result.Action = CommandLine::Request::Version;
                return result;
            } else if (argument == QStringLiteral("--settings-path")) {
                result.Action = CommandLine::Request::SettingsPath;
                return result;
            } else {
                result.Action = CommandLine::Request::Error;
                result.Error = QStringLiteral("unknown option '%1'").arg(argument);
                return result;
            }
            continue;
        }
        // Options after the first positional argument are still read, but a second positional one
        // is an error.
        if (!result.Arguments.isEmpty()) {
            result.Action = CommandLine::Request::Error;
            result.Error = QStringLiteral("only one workspace folder or animation file can be opened");
            return result;
        }
        const QFileInfo info(QDir(currentFolder), argument);
        // An argument counts as a path when it exists under currentFolder, holds a '/', or ends in
        // .tp2 in any case; "demo.TP2" in /w becomes "/w/demo.TP2", and other text is kept
        // verbatim.
        const bool path = info.exists() || argument.contains(QLatin1Char('/')) ||
                          argument.endsWith(QStringLiteral(".tp2"), Qt::CaseInsensitive);
        result.Arguments << (path ? QDir::cleanPath(info.absoluteFilePath()) : argument);
    }
    return result;
}

bool WantsConsoleOnly(const QStringList& raw) {
    // Qt's own options, which the application object takes away (also written with "--").
    static const QStringList qtOptions{QStringLiteral("platform"),
                                       QStringLiteral("platformpluginpath"),
                                       QStringLiteral("platformtheme"),
                                       QStringLiteral("plugin"),
                                       QStringLiteral("qwindowgeometry"),
                                       QStringLiteral("qwindowicon"),
                                       QStringLiteral("qwindowtitle"),
                                       QStringLiteral("reverse"),
                                       QStringLiteral("session"),
                                       QStringLiteral("style"),
                                       QStringLiteral("stylesheet"),
                                       QStringLiteral("widgetcount"),
                                       QStringLiteral("display"),
                                       QStringLiteral("geometry"),
                                       QStringLiteral("name"),
                                       QStringLiteral("title"),
                                       QStringLiteral("nograb"),
                                       QStringLiteral("dograb"),
                                       QStringLiteral("sync"),
                                       QStringLiteral("visual")};
    for (const QString& argument : raw) {
        // Past "--" nothing is an option, so the run needs a display.
        if (argument == QStringLiteral("--"))
            return false;
        // Only the four request options and long options count: "--style=fusion" is Qt's after
        // cutting "=value", "--bogus" is not, and a short unknown option such as "-x" never makes
        // the run console-only.
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h") ||
            argument == QStringLiteral("--version") || argument == QStringLiteral("--settings-path"))
            return true;
        // An unknown long option is reported without opening a display.
        if (argument.startsWith(QStringLiteral("--")) &&
            !qtOptions.contains(argument.mid(2).section(u'=', 0, 0)))
            return true;
    }
    return false;
}

QString CommandLineHelp() {
    return QStringLiteral(
        "Usage: kelvorn_editor [OPTION] [WORKSPACE | FILE.TP2]\n"
        "\n"
        "Edits the content of an LED player's card: a workspace folder holding _CONFIG_ and one\n"
        ".TP2 animation per entry.\n"
        "\n"
        "  WORKSPACE         open this folder as the workspace\n"
        "  FILE.TP2          open the file's folder and the editor of its entry (or offer to add it)\n"
        "  --settings-path   print the settings file this program uses and exit\n"
        "  --version         print the version and exit\n"
        "  -h, --help        print this help and exit\n"
        "\n"
        "Without an argument the last workspace opens again (on the very first start, a demo\n"
        "workspace). When Kelvorn already runs, the argument is handed to the running window.\n");
}

// Unlike ParseCommandLine's test, existence is checked against the process's current directory,
// and an empty argument is never a path.
bool IsPathArgument(const QString& argument) {
    return !argument.isEmpty() &&
           (QFileInfo::exists(argument) || argument.endsWith(QStringLiteral(".tp2"), Qt::CaseInsensitive) ||
            argument.contains(QLatin1Char('/')));
}
