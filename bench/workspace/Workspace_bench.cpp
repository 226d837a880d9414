/*
 * Times three steps of a workspace config that holds 32 entries. The first parses Latin-1 bytes
 * and reads every value. The second writes the config into a copy of an already parsed image and
 * encodes it. The third opens a file, reads it, updates it and saves it. Rows() and ConfigText()
 * build the same input for all three cases, so their figures compare like with like.
 */
#include "workspace/IniFile.h"
#include "workspace/PlayerConfig.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Entries = 32;

QVector<ConfigRow> Rows() {
    QVector<ConfigRow> rows;
    // Each row's fields vary with i: zero-padded names ANIM01.TP2 to ANIM32.TP2, percent text from
    // 99% down to 68%, and a colour array whose last element is i.
    for (int i = 1; i <= Entries; ++i)
        rows.append(ConfigRow{QStringLiteral("ANIM%1.TP2").arg(i, 2, 10, QLatin1Char('0')),
                              QString::number(i), QString::number(i % 4), QStringLiteral("%1%").arg(100 - i),
                              i % 2 ? QStringLiteral("YES") : QStringLiteral("NO"), i % 3 != 0,
                              std::array{4095, 3840, 240, i}});
    return rows;
}

const ConfigParams Params{QStringLiteral("ttyUSB0"), 0, 256, true};

QString ConfigText() {
    IniImage ini;
    WriteConfig(ini, Params, Rows());
    return ini.ToText();
}

// Every value a workspace load reads.
int ReadAll(const IniImage& ini) {
    const ConfigReader reader(ini);
    // The reads are summed into one int so that DoNotOptimize can keep every one of them.
    int sum =
        reader.ColorOrder() + reader.LedCount() + int(reader.Autostart()) + int(reader.ComPort().size());
    for (const QString& key : reader.EntryKeys()) {
        const FileInfo info = reader.Entry(key);
        sum += info.FramesPerSec + info.Brightness + int(info.FileName.size());
        // Colours are added only for entries whose reader returns a value.
        if (const auto colors = reader.Colors(key))
            sum += (*colors)[3];
    }
    return sum;
}

void BM_ParseAndRead(benchmark::State& state) {
    const QByteArray bytes = IniFile::Encode(ConfigText(), IniFile::TextEncoding::Latin1);
    for (auto _ : state) {
        const IniImage ini = IniImage::Parse(IniFile::Decode(bytes, IniFile::TextEncoding::Latin1));
        benchmark::DoNotOptimize(ReadAll(ini));
    }
    // Passing 32 entries per iteration as an inverted rate turns the figure into time per entry
    // rather than entries per second.
    state.counters["per_entry_us"] = benchmark::Counter(
        double(Entries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ParseAndRead)->Unit(benchmark::kMicrosecond);

void BM_WriteConfig(benchmark::State& state) {
    const IniImage loaded = IniImage::Parse(ConfigText());
    const QVector<ConfigRow> rows = Rows();
    for (auto _ : state) {
        // Each iteration copies the parsed image, so every write starts from the same existing
        // content.
        IniImage ini = loaded;
        WriteConfig(ini, Params, rows);
        benchmark::DoNotOptimize(IniFile::Encode(ini.ToText(), IniFile::TextEncoding::Latin1));
    }
}
BENCHMARK(BM_WriteConfig)->Unit(benchmark::kMicrosecond);

// Open from disk, read every value, rewrite and save atomically.
void BM_FileLoadAndSave(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("_CONFIG_"));
    {
        IniFile seed(IniFile::TextEncoding::Latin1, false, false);
        seed.Open(path);
        seed.SetImage(IniImage::Parse(ConfigText()));
        seed.Save();
    }
    const QVector<ConfigRow> rows = Rows();
    for (auto _ : state) {
        IniFile ini(IniFile::TextEncoding::Latin1, false, false);
        ini.Open(path);
        benchmark::DoNotOptimize(ReadAll(ini.Image()));
        ini.Update([&](IniImage& image) { WriteConfig(image, Params, rows); });
        if (!ini.Save())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_FileLoadAndSave)->Unit(benchmark::kMicrosecond);

} // namespace
