// Cost of the strip preview: drawing a new frame of 256 LEDs into the window and putting it on screen,
// as live output at 50 frames/s does, for a row and for a 16 x 16 matrix. The figure that counts is the
// share of one core that 50 new frames a second take: the process's CPU time over a wall-clock run.
#include "preview/PreviewFrames.h"
#include "preview/PreviewView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int Leds = 256;

FrameStore Animation() {
    FrameStore store(Leds, 50);
    for (int f = 0; f < 50; ++f)
        for (int led = 0; led < Leds; ++led)
            store.Set(f, led, FrameStore::MakeCell((f + led) & 15, (f * 3 + led) & 15, (led / 16) & 15));
    return store;
}

struct BenchWindow {
    FrameStore Store = Animation();
    std::vector<LedFrame> Frames;
    PreviewView View;

    BenchWindow(const LedLayout& layout, QSize size) {
        for (int f = 0; f < Store.FrameCount(); ++f)
            Frames.push_back(LedFrameOf(Store, f, 100));
        View.SetLayout(layout);
        View.resize(size);
        View.show();
        QApplication::processEvents();
    }
    // One new frame on screen: drawn into the view's image and painted.
    void Show(int k) {
        View.SetFrame(Frames[std::size_t(k) % Frames.size()], Leds);
        View.repaint();
    }
};

std::unique_ptr<BenchWindow> g_row;
std::unique_ptr<BenchWindow> g_matrix;

void BM_Row(benchmark::State& state) {
    int k = 0;
    for (auto _ : state)
        g_row->Show(k++);
}
BENCHMARK(BM_Row)->Name("NewFrame/256 in a row, 1280x120")->Unit(benchmark::kMicrosecond);

void BM_Matrix(benchmark::State& state) {
    int k = 0;
    for (auto _ : state)
        g_matrix->Show(k++);
}
BENCHMARK(BM_Matrix)->Name("NewFrame/16x16 matrix, 600x600")->Unit(benchmark::kMicrosecond);

double ProcessSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Shows a new frame every 20 ms for `seconds` through the event loop, as live output does; the share of
// one core the process used meanwhile, in percent.
double CorePercentAt50Fps(BenchWindow& window, int seconds) {
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    int k = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        window.View.SetFrame(window.Frames[std::size_t(k++) % window.Frames.size()], Leds);
        window.View.update();
    });
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = ProcessSeconds();
    timer.start(20);
    loop.exec();
    const double cpu = ProcessSeconds() - cpu0;
    return 100.0 * cpu / (double(wall.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_row = std::make_unique<BenchWindow>(*LedLayout::Strip(Leds), QSize(1280, 120));
    g_matrix = std::make_unique<BenchWindow>(*LedLayout::Matrix(MatrixWiring{}), QSize(600, 600));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf(
        "256 LEDs at 50 frames/s for 5 s: row %.1f %% of one core, 16x16 matrix %.1f %% (limit 10 %%)\n",
        CorePercentAt50Fps(*g_row, 5), CorePercentAt50Fps(*g_matrix, 5));
    // The windows go before the application.
    g_row.reset();
    g_matrix.reset();
    return 0;
}
