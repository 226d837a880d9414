// Load and save of a full-size animation (65535 frames x 256 LEDs, about 50 MB) against plain
// reads and writes of the same bytes in the same run, the store's memory per LED cell, and the
// cost of building one 256-LED frame for live output.

#include "model/FrameStore.h"
#include "model/Tp2File.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <unistd.h>

namespace {

constexpr int Frames = 65535;
constexpr int Leds = 256;

struct BenchFixture {
    QTemporaryDir Dir;
    FrameStore Store{Leds, Frames};
    QString Source;
    QByteArray Content;

    BenchFixture() {
        std::uint32_t random = 42; // any colours will do; a cheap generator keeps the set-up short
        for (int f = 0; f < Frames; ++f) {
            FrameStore::Cell* cells = Store.Frame(f);
            for (int led = 0; led < Leds; ++led) {
                random = random * 1664525u + 1013904223u;
                cells[led] = static_cast<FrameStore::Cell>(FrameStore::SetBit | (random >> 20));
            }
        }
        Source = Dir.filePath(QStringLiteral("SOURCE.TP2"));
        SaveTp2(Source, Store, 0);
        QFile file(Source);
        if (file.open(QIODevice::ReadOnly))
            Content = file.readAll();
    }
};

BenchFixture& Fixture() {
    static BenchFixture fixture;
    return fixture;
}

void BM_LoadTp2(benchmark::State& state) {
    BenchFixture& fx = Fixture();
    double bytesPerCell = 0;
    for (auto _ : state) {
        FrameStore store(Leds, 1);
        const Tp2LoadResult result = LoadTp2(fx.Source, store, 0);
        if (result.Frames != Frames)
            state.SkipWithError("wrong frame count");
        bytesPerCell = double(store.CellBytes()) / (double(store.FrameCount()) * store.LedCount());
        benchmark::DoNotOptimize(store.Frame(Frames - 1));
    }
    state.SetBytesProcessed(state.iterations() * fx.Content.size());
    state.counters["bytes_per_cell"] = bytesPerCell;
}

// The same bytes into a buffer that stays mapped across iterations: the bare cost of the read.
void BM_PlainRead(benchmark::State& state) {
    BenchFixture& fx = Fixture();
    QByteArray buffer(fx.Content.size(), Qt::Uninitialized);
    for (auto _ : state) {
        QFile file(fx.Source);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
            file.read(buffer.data(), buffer.size()) != buffer.size())
            state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * fx.Content.size());
}

// The same bytes into new memory taken the way the frame store takes it (huge pages where the
// system offers them): the work any load into a new animation cannot avoid.
void BM_PlainReadFresh(benchmark::State& state) {
    BenchFixture& fx = Fixture();
    for (auto _ : state) {
        const auto size = static_cast<std::size_t>(fx.Content.size());
        void* memory = AllocateCellMemory(size);
        QFile file(fx.Source);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
            file.read(static_cast<char*>(memory), qint64(size)) != qint64(size))
            state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(memory);
        FreeCellMemory(memory);
    }
    state.SetBytesProcessed(state.iterations() * fx.Content.size());
}

// The same bytes into a new QByteArray (QFile::readAll).
void BM_PlainReadAll(benchmark::State& state) {
    BenchFixture& fx = Fixture();
    for (auto _ : state) {
        QFile file(fx.Source);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("plain read failed");
        const QByteArray bytes = file.readAll();
        if (bytes.size() != fx.Content.size())
            state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * fx.Content.size());
}

void BM_SaveTp2(benchmark::State& state) {
    BenchFixture& fx = Fixture();
    const QString path = fx.Dir.filePath(QStringLiteral("SAVED.TP2"));
    for (auto _ : state)
        SaveTp2(path, fx.Store, 0);
    state.SetBytesProcessed(state.iterations() * fx.Content.size());
}

// Writes the bytes in one call; with sync, also forces them to disk as a replacing save must
// before it renames the new file over the old one.
void PlainWrite(benchmark::State& state, bool sync) {
    BenchFixture& fx = Fixture();
    const QString path = fx.Dir.filePath(QStringLiteral("PLAIN.TP2"));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
            file.write(fx.Content) != fx.Content.size())
            state.SkipWithError("plain write failed");
        if (sync)
            ::fsync(file.handle());
    }
    state.SetBytesProcessed(state.iterations() * fx.Content.size());
}

void BM_PlainWrite(benchmark::State& state) {
    PlainWrite(state, false);
}

void BM_PlainWriteSynced(benchmark::State& state) {
    PlainWrite(state, true);
}

void BM_BuildFrame256(benchmark::State& state) {
    BenchFixture& fx = Fixture();
    std::uint8_t buffer[FrameBufferSize];
    int column = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildFrame(fx.Store, column, 80, 0, buffer));
        benchmark::ClobberMemory();
        column = (column + 1) % Frames;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadFresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadTp2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteSynced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveTp2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildFrame256)->Unit(benchmark::kNanosecond);
