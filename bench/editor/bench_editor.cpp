#include "editor/AnimationDocument.h"
#include "editor/FrameCommands.h"

#include <benchmark/benchmark.h>

using namespace FrameCommands;

namespace {

constexpr int Frames = 65535;
constexpr int Leds = 256;

FrameStore FullStore() {
    FrameStore store(Leds, Frames);
    store.FillFrames(0, Frames - 1, FrameStore::MakeCell(1, 2, 3));
    return store;
}

// Cut of frames 1000..64999 out of 65535 (copy into the clipboard, then removal).
void BM_CutMostFrames(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        FrameStore store = FullStore();
        FrameClipboard clipboard;
        state.ResumeTiming();
        CutFrames(store, clipboard, 1000, 64999);
        benchmark::DoNotOptimize(store.Frame(0));
        state.PauseTiming();
        store = FrameStore();
        clipboard = FrameClipboard();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CutMostFrames)->Iterations(10)->Unit(benchmark::kMillisecond);

// Inserting frames: argument 0 inserts into a store just built at its exact size (the whole animation
// moves into a new, never touched block of memory); argument 1 into a store that has grown before and
// kept its room (the frames after the insertion point are only moved).
FrameStore InsertTarget(bool grownBefore) {
    FrameStore store = FullStore();
    if (grownBefore) {
        store.InsertFrames(0, 9999);
        store.RemoveFrames(0, 9999);
    }
    return store;
}

// Insert of a 9999-frame clipboard before frame 10.
void BM_InsertClipboard(benchmark::State& state) {
    FrameClipboard clipboard;
    {
        const FrameStore source = FullStore();
        CopyFrames(source, clipboard, 0, 9998);
    }
    for (auto _ : state) {
        state.PauseTiming();
        FrameStore store = InsertTarget(state.range(0) != 0);
        state.ResumeTiming();
        PasteFrames(store, clipboard, 10, 10, PasteMode::Insert);
        benchmark::DoNotOptimize(store.Frame(0));
        state.PauseTiming();
        store = FrameStore();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertClipboard)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

// Insert Frames before Marker with the dialog's largest count, before frame 0.
void BM_InsertFramesBeforeMarker(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        FrameStore store = InsertTarget(state.range(0) != 0);
        state.ResumeTiming();
        InsertFramesBeforeMarker(store, 0, 9999, FrameStore::MakeCell(15, 0, 0));
        benchmark::DoNotOptimize(store.Frame(0));
        state.PauseTiming();
        store = FrameStore();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertFramesBeforeMarker)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

// Fill of all frames.
void BM_FillAllFrames(benchmark::State& state) {
    FrameStore store = FullStore();
    for (auto _ : state) {
        FillFrames(store, 0, Frames - 1, FrameStore::MakeCell(0, 15, 0));
        benchmark::DoNotOptimize(store.Frame(0));
    }
}
BENCHMARK(BM_FillAllFrames)->Unit(benchmark::kMillisecond);

// Undo and redo of a cut of 64,000 frames (1,000..64,999) out of 65,535 x 256 LEDs through the document;
// the counters give the memory the step holds and, for scale, the memory of the store.
void UndoRedoCut(benchmark::State& state, bool undo) {
    AnimationDocument document;
    document.Load([](FrameStore& store) { store = FullStore(); });
    FrameClipboard clipboard;
    document.Cut(clipboard, 1000, 64999);
    clipboard = FrameClipboard();
    QUndoStack& stack = document.UndoStack();
    for (auto _ : state) {
        if (undo) {
            stack.undo();
            state.PauseTiming();
            stack.redo();
            state.ResumeTiming();
        } else {
            state.PauseTiming();
            stack.undo();
            state.ResumeTiming();
            stack.redo();
        }
        benchmark::DoNotOptimize(document.Store().Frame(0));
    }
    state.counters["step_MiB"] = double(document.UndoBytes()) / (1 << 20);
    state.counters["store_MiB"] = double(document.Store().CellBytes()) / (1 << 20);
}
void BM_UndoCut64000(benchmark::State& state) {
    UndoRedoCut(state, true);
}
void BM_RedoCut64000(benchmark::State& state) {
    UndoRedoCut(state, false);
}
BENCHMARK(BM_UndoCut64000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoCut64000)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
