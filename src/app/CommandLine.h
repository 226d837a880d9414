#pragma once

#include <QString>
#include <QStringList>

// The editor's command line: kelvorn_editor [--help | --version | --settings-path] [WORKSPACE | FILE.TP2]
struct CommandLine {
    enum class Request { Run, Help, Version, SettingsPath, Error };
    Request Action = Request::Run;
    // Run: the arguments handed to the main window (at most one). A path (it exists, contains "/" or
    // ends in ".TP2") is made absolute against the starting folder, so a running instance that
    // receives it opens the same file.
    QStringList Arguments;
    // Error: what was wrong, for the user.
    QString Error;
};

// Reads the arguments after the program name. `currentFolder` resolves relative paths.
// "--" ends the options; an unknown option or a second argument is an error.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& currentFolder);

// True if `raw` (arguments after the program name, before Qt removed its own options) asks for
// something that is printed without opening a window: --help, -h, --version, --settings-path, or an
// unknown long option (reported as an error).
bool WantsConsoleOnly(const QStringList& raw);

// The text of --help.
QString CommandLineHelp();

// True if the main window's argument names a workspace folder or an animation file rather than the
// developer access code: it exists, ends in ".TP2" (any case) or contains a "/".
bool IsPathArgument(const QString& argument);
