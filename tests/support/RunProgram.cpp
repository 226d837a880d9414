/*
 * Runs one program for up to 60 seconds and fills ProgramRun only on a normal exit. Otherwise Exit
 * stays -1 and both outputs stay empty.
 */
#include "RunProgram.h"

#include <QProcess>

ProgramRun RunProgram(const QString& program, const QString& folder, const QStringList& args) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    ProgramRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.Exit = process.exitCode();
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
