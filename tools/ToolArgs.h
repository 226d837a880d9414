// What every kelvorn_tool command shares: the exit codes, the errors that end a command with one of
// them, the output streams, and the reading of the arguments after the command's name.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

enum ExitCode { ExitOk = 0, ExitInput = 1, ExitUsage = 2, ExitOutput = 3, ExitLine = 4, ExitFindings = 4 };

QTextStream& Out();
QTextStream& Err();

// Wrong arguments: exit code 2 and a pointer to "kelvorn_tool TOPIC --help", where an empty topic
// stands for the command itself.
class UsageError {
public:
    explicit UsageError(QString message, QString topic = {})
        : Message(std::move(message)), Topic(std::move(topic)) {}
    QString Message;
    QString Topic;
};

// The input cannot be read or holds no complete frame: exit code 1.
class InputError {
public:
    explicit InputError(QString message) : Message(std::move(message)) {}
    QString Message;
};

// The output cannot be written: exit code 3.
class OutputError {
public:
    explicit OutputError(QString message) : Message(std::move(message)) {}
    QString Message;
};

// The serial port or the network cannot be used: exit code 4.
class LineError {
public:
    explicit LineError(QString message) : Message(std::move(message)) {}
    QString Message;
};

struct ToolArguments {
    QStringList Positional;
    QMap<QString, QString> Options; // name without "--" -> value ("" for a flag)
    bool Help = false;              // --help or -h anywhere
};

// Splits the arguments after the command into positionals, --name VALUE / --name=VALUE options and
// --name flags; "--" alone is a positional. Throws UsageError for an unknown option, an option
// without its value, a flag with one, and an option given twice.
ToolArguments ParseArgs(const QStringList& args, const QStringList& valueOptions,
                        const QStringList& flags = {});

// The same for a command whose option names are checked later: every --name takes a value.
ToolArguments ParseAnyOptions(const QStringList& args);

// Throws UsageError unless exactly the positionals `names` are given (named in the message).
void ExpectPositionals(const ToolArguments& args, const QStringList& names);

// `text` as a whole number from `min` to `max`, or UsageError naming "--`name`".
int IntValue(const QString& name, const QString& text, int min, int max);

// The option `name` as a whole number from `min` to `max`; `fallback` when not given.
int IntOption(const ToolArguments& args, const QString& name, int min, int max, int fallback);

// Colour order index as the player configuration stores it: 0 "GRB", 1 "RGB"; `fallback` when not given.
int OrderOption(const ToolArguments& args, const QString& name, int fallback);

// The index of the option `name` among `choices` (ignoring case); `fallback` when not given.
int ChoiceOption(const ToolArguments& args, const QString& name, const QStringList& choices, int fallback);
