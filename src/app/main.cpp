#include "app/CommandLine.h"
#include "app/KelvornApplication.h"
#include "app/SingleInstance.h"
#include "app/TermSignals.h"
#include "app/MainWindow.h"
#include "workspace/SettingsName.h"

#include <QDir>
#include <QIcon>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Answers the options that print and exit; they need no display, so no window system is touched.
int RunConsoleOnly(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const CommandLine line = ParseCommandLine(arguments, QDir::currentPath());
    QString text;
    switch (line.Action) {
    case CommandLine::Request::Help:
        text = CommandLineHelp();
        break;
    case CommandLine::Request::Version:
        text = QStringLiteral("kelvorn_editor %1\n").arg(QStringLiteral(KELVORN_VERSION));
        break;
    case CommandLine::Request::SettingsPath:
        text = QDir::toNativeSeparators(
                   QFileInfo(MainWindow::SettingsPathFor(QCoreApplication::applicationFilePath()))
                       .absoluteFilePath()) +
               QLatin1Char('\n');
        break;
    case CommandLine::Request::Error:
        std::fprintf(stderr, "kelvorn_editor: %s\nTry 'kelvorn_editor --help'.\n", qPrintable(line.Error));
        return 2;
    case CommandLine::Request::Run:
        break;
    }
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    if (WantsConsoleOnly(raw))
        return RunConsoleOnly(argc, argv);

    KelvornApplication app(argc, argv);
    // The installed desktop entry and icon (the window system matches the window to them).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kelvorn.Kelvorn"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.kelvorn.Kelvorn")));

    QStringList arguments = QCoreApplication::arguments(); // Qt's own options removed
    arguments.removeFirst();
    const CommandLine line = ParseCommandLine(arguments, QDir::currentPath());
    if (line.Action == CommandLine::Request::Error) {
        std::fprintf(stderr, "kelvorn_editor: %s\nTry 'kelvorn_editor --help'.\n", qPrintable(line.Error));
        return 2;
    }

    // SIGTERM and SIGINT end the program in order: open modal windows count as cancelled, nothing is
    // asked, and animations that cannot be written are kept as recovery copies. The handlers are in place
    // before this instance can be found by another start: a signal that comes while the main window is
    // still being built waits in the pipe until the event loop runs.
    TermSignals signals_;

    // A later start hands its argument to the running instance; it never touches the settings file.
    SingleInstance instance(QCoreApplication::applicationFilePath());
    if (!instance.Acquire(line.Arguments))
        return 0;

    MainWindow::OptionSet options;
    options.Arguments = line.Arguments;
    options.DemoFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/kelvorn/demo");
    MainWindow mainWindow(options);
    QObject::connect(&instance, &SingleInstance::ActivationRequested, &mainWindow,
                     &MainWindow::OpenArguments);

    QObject::connect(&signals_, &TermSignals::Received, &mainWindow, &MainWindow::Terminate);
    QObject::connect(&mainWindow, &MainWindow::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    mainWindow.show();
    app.exec();
    return 0;
}
