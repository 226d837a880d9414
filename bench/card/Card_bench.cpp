// Checks a workspace of 32 entries of FRAMES x 256 LEDs (65535 frames by default, 1.6 GB; set
// KELVORN_BENCH_FRAMES for a smaller disk) and reads the same files with cat, in the same run.
// "cold" runs drop the files' cached pages first (posix_fadvise), so both read from the device;
// "warm" runs read from the page cache. peak_rss_growth_MB is how far the check raised the
// process's peak memory above what it held before, peak_rss_MB the process's peak (Qt and the
// benchmark included): one file alone would be 50.7 MB. "power" runs keep a supply in the workspace's
// power file, so the check also works out every frame's current (every frame fits it).
#include "power/PowerFile.h"
#include "workspace/CardCheck.h"
#include "workspace/IniFile.h"
#include "workspace/PlayerConfig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Entries = 32;
constexpr int Leds = 256;

int Frames() {
    const char* text = std::getenv("KELVORN_BENCH_FRAMES");
    const int frames = text ? std::atoi(text) : 0;
    return frames > 0 ? frames : 65535;
}

QString FileName(int i) {
    return QStringLiteral("ANIM%1.TP2").arg(i, 2, 10, QLatin1Char('0'));
}

// The workspace, written once per process without holding an animation in memory.
class BenchWorkspace {
public:
    BenchWorkspace() {
        const int frames = Frames();
        std::vector<char> frame(3 * Leds + 5, 0);
        frame[0] = char(0xC9);
        frame[1] = char(0xDA);
        frame[2] = char((3 * Leds) >> 8);
        frame[3] = char((3 * Leds) & 0xFF);
        frame.back() = 0x36;
        std::vector<char> chunk;
        for (int f = 0; f < 1024; ++f) {
            frame[4 + f % (3 * Leds)] = char(f);
            chunk.insert(chunk.end(), frame.begin(), frame.end());
        }
        QVector<ConfigRow> rows;
        for (int i = 1; i <= Entries; ++i) {
            QFile file(m_dir.filePath(FileName(i)));
            if (!file.open(QIODevice::WriteOnly))
                std::abort();
            for (int done = 0; done < frames; done += 1024) {
                const int n = std::min(1024, frames - done);
                file.write(chunk.data(), qint64(n) * qint64(frame.size()));
            }
            rows.append(ConfigRow{FileName(i),
                                  QStringLiteral("25"),
                                  QStringLiteral("0"),
                                  QStringLiteral("100%"),
                                  QStringLiteral("NO"),
                                  true,
                                  {0, 0, 0, 0}});
            m_bytes += file.size();
        }
        IniImage image;
        WriteConfig(image, ConfigParams{QString(), 0, Leds, true}, rows);
        IniFile ini(IniFile::TextEncoding::Latin1, false, false);
        ini.Open(m_dir.filePath(QStringLiteral("_CONFIG_")));
        ini.SetImage(image);
        if (!ini.Save())
            std::abort();
    }

    QString Path() const { return m_dir.path(); }
    qint64 Bytes() const { return m_bytes; }

    void DropCache() const {
        for (int i = 1; i <= Entries; ++i) {
            const int fd = ::open(QFile::encodeName(m_dir.filePath(FileName(i))).constData(), O_RDONLY);
            if (fd >= 0) {
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ::close(fd);
            }
        }
    }

    QStringList Files() const {
        QStringList files;
        for (int i = 1; i <= Entries; ++i)
            files << m_dir.filePath(FileName(i));
        return files;
    }

private:
    QTemporaryDir m_dir{QDir::currentPath() + QStringLiteral("/kelvorn-bench-XXXXXX")};
    qint64 m_bytes = 0;
};

BenchWorkspace& Workspace() {
    static BenchWorkspace workspace;
    return workspace;
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_Check(benchmark::State& state) {
    const BenchWorkspace& ws = Workspace();
    const bool cold = state.range(0) != 0;
    const bool power = state.range(1) != 0;
    PowerSetup setup;
    setup.Supply.Amps = power ? 100 : 0;
    if (!PowerFile::Write(ws.Path(), setup).isEmpty())
        std::abort();
    const long before = PeakRssKb();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            ws.DropCache();
            state.ResumeTiming();
        }
        // As the windows run it: with a cancel flag and progress (CheckRunner).
        std::atomic<bool> cancel{false};
        qint64 steps = 0;
        CheckControl control;
        control.Cancel = &cancel;
        control.Progress = [&steps](qint64, qint64, const QString&) { ++steps; };
        const CheckReport report = CheckWorkspace(ws.Path(), &control);
        qint64 frames = 0;
        bool measured = true;
        for (const EntryTotals& entry : report.Entries) {
            frames += entry.Frames;
            measured = measured && (entry.PeakMa >= 0) == power;
        }
        if (!report.Findings.isEmpty() || frames != qint64(Frames()) * Entries || steps < Entries ||
            !measured)
            state.SkipWithError("unexpected findings");
    }
    state.SetBytesProcessed(state.iterations() * ws.Bytes());
    state.counters["peak_rss_growth_MB"] = double(PeakRssKb() - before) / 1024;
    state.counters["peak_rss_MB"] = double(PeakRssKb()) / 1024;
}
BENCHMARK(BM_Check)
    ->ArgNames({"cold", "power"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_Cat(benchmark::State& state) {
    const BenchWorkspace& ws = Workspace();
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            ws.DropCache();
            state.ResumeTiming();
        }
        QProcess cat;
        cat.setStandardOutputFile(QStringLiteral("/dev/null"));
        cat.start(QStringLiteral("cat"), ws.Files());
        if (!cat.waitForFinished(-1) || cat.exitCode() != 0)
            state.SkipWithError("cat failed");
    }
    state.SetBytesProcessed(state.iterations() * ws.Bytes());
}
BENCHMARK(BM_Cat)
    ->ArgName("cold")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
