// The current every frame draws, for an entry of 65,535 frames x 256 LEDs of mixed colours (every cell
// set, a different colour from cell to cell), as the editor's chart and the entry list work it out; and
// the highest brightness that fits a supply, which measures the whole entry about seven times. "noise"
// sums the same number of cells through a table that is not ours, to show what the memory walk alone
// costs on this machine. cells_per_second counts LED cells measured.
#include "power/SupplyCurrent.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Frames = 65535;
constexpr int Leds = 256;

const FrameStore& Entry() {
    static const FrameStore store = [] {
        FrameStore s(Leds, Frames);
        for (int f = 0; f < Frames; ++f) {
            FrameStore::Cell* cells = s.Frame(f);
            for (int led = 0; led < Leds; ++led)
                cells[led] = FrameStore::Cell(FrameStore::SetBit | ((f * 7 + led * 13) & 0xFFF));
        }
        return s;
    }();
    return store;
}

void BM_FrameCurrents(benchmark::State& state) {
    const FrameStore& store = Entry();
    const LedType type = *LedTypePreset(QStringLiteral("ws2812b"));
    for (auto _ : state) {
        const CurrentProfile profile = MeasureCurrent(store, type, 80);
        benchmark::DoNotOptimize(profile.PeakMa);
    }
    state.counters["cells_per_second"] =
        benchmark::Counter(double(Frames) * Leds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameCurrents)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemoryWalkNoise(benchmark::State& state) {
    const FrameStore& store = Entry();
    std::array<float, 4096> table{};
    for (int i = 0; i < 4096; ++i)
        table[i] = float(i & 15);
    for (auto _ : state) {
        double sum = 0;
        for (int f = 0; f < Frames; ++f) {
            const FrameStore::Cell* cells = store.Frame(f);
            for (int led = 0; led < Leds; ++led)
                sum += table[cells[led] & 0xFFF];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["cells_per_second"] =
        benchmark::Counter(double(Frames) * Leds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemoryWalkNoise)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BrightnessThatFits(benchmark::State& state) {
    const FrameStore& store = Entry();
    const LedType type = *LedTypePreset(QStringLiteral("ws2812b"));
    int fits = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fits = HighestBrightnessThatFits(store, type, 1500));
    state.counters["brightness"] = fits;
}
BENCHMARK(BM_BrightnessThatFits)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
