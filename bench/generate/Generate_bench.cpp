// Every generator on 256 LEDs x 10,000 frames with its default parameters, from parameters to
// quantised cells (what the Generate dialog and kelvorn_tool generate do), once without dithering and
// once with error diffusion, the slowest quantisation; the quantisation alone; and the frame tools on the
// same size.

#include "generate/FrameTools.h"
#include "generate/Generators.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Leds = 256;
constexpr int Frames = 10000;

// Only "dither" is given; ResolveParams fills in the other parameters once, outside the loop, so
// each iteration times Run alone, from parameters to a whole new store.
void BM_Generate(benchmark::State& state, const QString& kind, const QString& dither) {
    const Generate::GeneratorKind& kindInfo = *Generate::FindGenerator(kind);
    Generate::ParamValues values{{QStringLiteral("dither"), dither}};
    Generate::ResolveParams(kindInfo, values);
    for (auto _ : state) {
        FrameStore store = Generate::Run(kindInfo, values, Leds, Frames);
        benchmark::DoNotOptimize(store.Frame(Frames - 1));
    }
    // Items are LED cells: each iteration counts 256 x 10,000 = 2,560,000 of them.
    state.SetItemsProcessed(state.iterations() * Leds * Frames);
}

// The quantisation alone, on the rainbow's output bytes (every value between two levels somewhere).
void BM_Quantize(benchmark::State& state, DitherMode dither) {
    // The rainbow is rendered once, outside the timing; each iteration only quantises it into the
    // same store, built once before the loop.
    const Generate::RgbFrames rgb = Generate::Render(Generate::Rainbow{}, Leds, Frames);
    FrameStore store(Leds, Frames);
    for (auto _ : state) {
        QuantizeFrames(rgb.Values.data(), Frames, Leds, dither, store);
        benchmark::DoNotOptimize(store.Frame(Frames - 1));
    }
    state.SetItemsProcessed(state.iterations() * Leds * Frames);
}

// The rainbow with its resolved parameters, as the starting data for every frame tool.
FrameStore Painted() {
    const Generate::GeneratorKind& kindInfo = *Generate::FindGenerator(QStringLiteral("rainbow"));
    Generate::ParamValues values;
    Generate::ResolveParams(kindInfo, values);
    return Generate::Run(kindInfo, values, Leds, Frames);
}

// Every iteration passes the same store, so each tool works on what the iteration before left
// behind. DoNotOptimize keeps the tool's return value from being discarded.
template <typename F> void BM_Tool(benchmark::State& state, F tool) {
    FrameStore store = Painted();
    for (auto _ : state)
        benchmark::DoNotOptimize(tool(store));
    state.SetItemsProcessed(state.iterations() * Leds * Frames);
}

// The lambda runs when this file's statics are initialised and registers every benchmark at that
// point; the int itself carries no meaning.
const int Registered = [] {
    // Two benchmarks per generator, named "Generate/<kind>/none" and "Generate/<kind>/diffusion".
    for (const Generate::GeneratorKind& kindInfo : Generate::Generators())
        for (const char* dither : {"none", "diffusion"})
            benchmark::RegisterBenchmark(("Generate/" + kindInfo.Kind.toStdString() + "/" + dither).c_str(),
                                         BM_Generate, kindInfo.Kind, QLatin1String(dither))
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
    for (const auto& [name, dither] :
         {std::pair{"Quantize/none", DitherMode::None}, std::pair{"Quantize/ordered", DitherMode::Ordered},
          std::pair{"Quantize/diffusion", DitherMode::Diffusion}})
        benchmark::RegisterBenchmark(name, BM_Quantize, dither)->Unit(benchmark::kMillisecond)->MinTime(0.5);
    // The capturing lambda copies each tool's callable into its own benchmark, which then runs
    // BM_Tool with it.
    auto tool = [](const char* name, auto f) {
        benchmark::RegisterBenchmark(name, [f](benchmark::State& s) {
            BM_Tool(s, f);
        })->Unit(benchmark::kMillisecond);
    };
    tool("Tool/reverse", [](FrameStore& s) { return FrameTools::Reverse(s, 0, Frames - 1); });
    tool("Tool/mirror", [](FrameStore& s) { return FrameTools::Mirror(s, 0, Frames - 1); });
    tool("Tool/rotate", [](FrameStore& s) { return FrameTools::ShiftLeds(s, 0, Frames - 1, 5, true); });
    tool("Tool/time-shift", [](FrameStore& s) { return FrameTools::ShiftTime(s, 0, Frames - 1, 1); });
    tool("Tool/brightness", [](FrameStore& s) { return FrameTools::ScaleBrightness(s, 0, Frames - 1, 90); });
    tool("Tool/replace",
         [](FrameStore& s) { return FrameTools::ReplaceColor(s, 0, Frames - 1, 0xF00, 0x0F0); });
    return 0;
}();

} // namespace
