// The editor's current chart on an entry of 65,535 frames x 256 LEDs of mixed colours (every cell set, a
// different colour from cell to cell): CurrentMeter measuring every frame, as after a change of the
// brightness, the LED type or the frame count, and measuring again after a stroke changed one frame (the
// totals still run over every frame). cells_per_second counts LED cells measured.
#include "editor/AnimationDocument.h"
#include "editor/CurrentMeter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int Frames = 65535;
constexpr int Leds = 256;

AnimationDocument& Entry() {
    // The meter's delay is a timer: it needs the application object.
    static int argc = 1;
    static char name[] = "bench_current_chart";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static AnimationDocument* document = [] {
        auto* d = new AnimationDocument;
        d->Load([](FrameStore& s) {
            s = FrameStore(Leds, Frames);
            for (int f = 0; f < Frames; ++f) {
                FrameStore::Cell* cells = s.Frame(f);
                for (int led = 0; led < Leds; ++led)
                    cells[led] = FrameStore::Cell(FrameStore::SetBit | ((f * 7 + led * 13) & 0xFFF));
            }
        });
        return d;
    }();
    return *document;
}

void BM_MeasureEveryFrame(benchmark::State& state) {
    CurrentMeter meter(Entry());
    for (auto _ : state) {
        meter.MeasureAll();
        benchmark::DoNotOptimize(meter.Profile().PeakMa);
    }
    state.counters["cells_per_second"] =
        benchmark::Counter(double(Frames) * Leds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeasureEveryFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeasureAfterOneFrame(benchmark::State& state) {
    AnimationDocument& document = Entry();
    CurrentMeter meter(document);
    meter.MeasureAll();
    int frame = 0;
    for (auto _ : state) {
        // What a one-cell paint announces; the meter measures that frame and sums every frame again.
        emit document.changed(frame, frame);
        meter.MeasureNow();
        benchmark::DoNotOptimize(meter.Profile().PeakMa);
        frame = (frame + 4099) % Frames;
    }
}
BENCHMARK(BM_MeasureAfterOneFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
