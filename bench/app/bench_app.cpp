// Loading a workspace of 32 entries through the main window, without the progress pauses:
// the time per entry that loading adds beyond them.
#include "app/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int Entries = 32;

void LoadWorkspace32(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ws = dir.filePath(QStringLiteral("ws"));
    QDir().mkpath(ws);
    QByteArray config =
        "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=60\r\n\r\n[PLAYER]\r\nautostart=1\r\n";
    for (int i = 1; i <= Entries; ++i)
        config += QStringLiteral("file_%1=E%1.TP2,25,0,0,100\r\n").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
    config += "\r\n[CUSTOM]\r\n";
    for (int i = 1; i <= Entries; ++i)
        config += QStringLiteral("colors_%1=4095,3840,240,15\r\n").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
    QFile file(ws + QStringLiteral("/_CONFIG_"));
    file.open(QIODevice::WriteOnly);
    file.write(config + "\r\n");
    file.close();

    MainWindow::OptionSet options;
    options.SettingsPath = dir.filePath(QStringLiteral("kelvorn.ini"));
    options.StepPauseMs = 0;
    MainWindow main(options);
    // First load creates the animation files (25 frames each); the measured loads read them.
    main.SetWorkSpaceText(ws);
    bool flip = false;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        flip = !flip;
        main.SetWorkSpaceText(flip ? ws + QLatin1Char('/') : ws); // a different text reopens the folder
        if (main.EntryView->topLevelItemCount() != Entries)
            state.SkipWithError("workspace not loaded");
    }
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    state.counters["ms_per_entry"] = ms / (static_cast<double>(state.iterations()) * Entries);
}
BENCHMARK(LoadWorkspace32)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
