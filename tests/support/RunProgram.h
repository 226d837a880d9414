#pragma once

#include <QString>
#include <QStringList>

// What a program left when it ended: its exit code (-1 when it crashed or did not end within a minute),
// its standard output and its standard error.
struct ProgramRun {
    int Exit = -1;
    QString Out;
    QString Err;
};

// Runs `program` with `args` in the folder `folder` and waits for it to end.
ProgramRun RunProgram(const QString& program, const QString& folder, const QStringList& args);
