// Fitting the longest animation (65,535 frames) to another LED count, as a change of a workspace's LED
// count does for each of up to 32 entries: 24 LEDs padded or stretched to 256, and 256 cut or squeezed
// to 24. Each run builds the new frames in fresh memory, as the conversion does.

#include "generate/LedCountConversion.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Frames = 65535;

FrameStore Painted(int leds) {
    FrameStore store(leds, Frames);
    for (int f = 0; f < Frames; ++f)
        for (int i = 0; i < leds; ++i)
            store.Set(f, i, FrameStore::MakeCell(i % 16, f % 16, (i + f) % 16));
    return store;
}

void BM_ConvertLedCount(benchmark::State& state, int from, int to, LedFit fit) {
    const FrameStore frames = Painted(from);
    for (auto _ : state) {
        FrameStore result = ConvertLedCount(frames, to, fit);
        benchmark::DoNotOptimize(result.Frame(Frames - 1));
    }
    state.SetItemsProcessed(state.iterations() * Frames);
}

BENCHMARK_CAPTURE(BM_ConvertLedCount, pad_24_to_256, 24, 256, LedFit::Keep)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertLedCount, stretch_24_to_256, 24, 256, LedFit::Stretch)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertLedCount, cut_256_to_24, 256, 24, LedFit::Keep)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertLedCount, squeeze_256_to_24, 256, 24, LedFit::Stretch)
    ->Unit(benchmark::kMillisecond);

} // namespace
