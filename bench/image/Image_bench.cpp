// Imports, from files in a temporary folder, a PNG of 1000 columns x 256 rows (1000 frames of 256
// LEDs) and a GIF of 200 pictures of 320 x 240 (4 cs each, 8 s, averaged into 144 LEDs at 25 frames/s).
// peak_rss_growth_MB is how far the import raised the process's peak memory above what it held
// before (the fixture included); run one case per process (--benchmark_filter) for a clean figure.
#include "GifFixture.h"
#include "image/ImageExport.h"
#include "image/ImageImport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sys/resource.h>

namespace {

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
}

QString StillPath() {
    const QString path = Dir().filePath(QStringLiteral("still.png"));
    if (!QFile::exists(path)) {
        QImage image(1000, 256, QImage::Format_RGB32);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 1000; ++x)
                image.setPixel(x, y, qRgb((x * 7 + y) & 255, (x * 3 + y * 5) & 255, (x ^ y) & 255));
        if (!SavePng(image, path).isEmpty())
            std::abort();
    }
    return path;
}

QString GifPath() {
    const QString path = Dir().filePath(QStringLiteral("anim.gif"));
    if (!QFile::exists(path)) {
        std::vector<QRgb> palette;
        for (int i = 0; i < 256; ++i)
            palette.push_back(qRgb(i, (i * 3) & 255, 255 - i));
        std::vector<GifPicture> pictures;
        for (int p = 0; p < 200; ++p) {
            GifPicture picture{0, 0, 320, 240, {}, 4, 1, -1};
            picture.Indices.resize(320 * 240);
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x)
                    picture.Indices[static_cast<std::size_t>(y * 320 + x)] =
                        static_cast<std::uint8_t>((x + y / 2 + p * 3) & 255);
            pictures.push_back(std::move(picture));
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(MakeGif(320, 240, palette, pictures)) < 0)
            std::abort();
    }
    return path;
}

void Run(benchmark::State& state, const QString& path, const ImportOptions& options, int frames) {
    const long before = PeakRssKb();
    for (auto _ : state) {
        const ImportResult r = ImportImageFile(path, options);
        if (!r.Ok() || r.Frames.FrameCount() != frames)
            state.SkipWithError("unexpected import");
        benchmark::DoNotOptimize(r.Frames.Frame(0));
    }
    state.counters["peak_rss_growth_MB"] = double(PeakRssKb() - before) / 1024;
    state.counters["peak_rss_MB"] = double(PeakRssKb()) / 1024;
}

void BM_ImportStill(benchmark::State& state) {
    const QString path = StillPath();
    ImportOptions o;
    o.Leds = 256;
    o.Dither = static_cast<DitherMode>(state.range(0));
    Run(state, path, o, 1000);
}
BENCHMARK(BM_ImportStill)->ArgName("dither")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ImportGif(benchmark::State& state) {
    const QString path = GifPath();
    ImportOptions o;
    o.Leds = 144;
    o.Fps = 25;
    o.Sample = SampleKind::Average;
    o.Dither = static_cast<DitherMode>(state.range(0));
    Run(state, path, o, 200);
}
BENCHMARK(BM_ImportGif)->ArgName("dither")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
