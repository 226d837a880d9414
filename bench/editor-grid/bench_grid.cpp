// Repaint cost of the frame grid: a 1600 x 1000 view at cell size 10, for a long animation with many
// LEDs against a short one with few. The view paints only the cells it shows, so both should cost the same.
// The long animation is also painted at the zoom's ends, 1 and 40 pixels per cell, and at 1 pixel with
// every cell's look asked of a drawing function, as the editor window has it.
// Then the grid with the playhead in view, and the frame and LED rulers beside such a view at 1, 10 and
// 40 pixels per cell.
#include "editor/FrameRuler.h"
#include "editor/Grid.h"
#include "editor/LedRuler.h"
#include "model/FrameStore.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int ViewWidth = 1600;
constexpr int ViewHeight = 1000;

struct BenchView {
    FrameStore Store;
    Grid CellGrid;
    QImage Image{ViewWidth, ViewHeight, QImage::Format_RGB32};

    BenchView(int frames, int leds, int scrollCol, int scrollRow, int cellSize = 10, bool drawCell = false)
        : Store(leds, frames) {
        for (int f = 0; f < frames; ++f)
            for (int led = 0; led < leds; ++led)
                Store.Set(f, led, FrameStore::MakeCell(f & 15, led & 15, (f + led) & 15));
        CellGrid.setFrameShape(QFrame::NoFrame);
        CellGrid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        CellGrid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        CellGrid.setAttribute(Qt::WA_DontShowOnScreen);
        CellGrid.SetStore(&Store);
        CellGrid.SetCellSize(cellSize);
        if (drawCell)
            CellGrid.SetDrawCell([this](int col, int row) {
                return Grid::StandardLook(Store, col, row, 30000, 30005, qRgb(240, 240, 240));
            });
        CellGrid.SetMarker(scrollCol, scrollCol + 5);
        CellGrid.show();
        const QSize bars(CellGrid.verticalScrollBar()->sizeHint().width(),
                         CellGrid.horizontalScrollBar()->sizeHint().height());
        CellGrid.resize(ViewWidth + bars.width(), ViewHeight + bars.height());
        QApplication::processEvents();
        CellGrid.Refresh();
        CellGrid.ScrollToCell(scrollCol, scrollRow);
    }

    void Repaint() {
        QPainter painter(&Image);
        CellGrid.PaintArea(painter, QRect(0, 0, ViewWidth, ViewHeight));
    }
};

std::unique_ptr<BenchView> g_long;
std::unique_ptr<BenchView> g_short;
std::unique_ptr<BenchView> g_zoomed[3]; // 65535 x 256 at cell 1, cell 40, cell 1 through a drawing function

void BM_RepaintZoomed(benchmark::State& state) {
    BenchView& view = *g_zoomed[state.range(0)];
    for (auto _ : state) {
        view.Repaint();
        benchmark::DoNotOptimize(view.Image.constBits());
    }
}
BENCHMARK(BM_RepaintZoomed)->Name("Repaint/65535x256/cell1")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintZoomed)->Name("Repaint/65535x256/cell40")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintZoomed)->Name("Repaint/65535x256/cell1/drawcell")->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_RepaintLong(benchmark::State& state) {
    for (auto _ : state) {
        g_long->Repaint();
        benchmark::DoNotOptimize(g_long->Image.constBits());
    }
}
BENCHMARK(BM_RepaintLong)->Name("Repaint/65535x256")->Unit(benchmark::kMicrosecond);

void BM_RepaintShort(benchmark::State& state) {
    for (auto _ : state) {
        g_short->Repaint();
        benchmark::DoNotOptimize(g_short->Image.constBits());
    }
}
BENCHMARK(BM_RepaintShort)->Name("Repaint/25x16")->Unit(benchmark::kMicrosecond);

double ThreadMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// What a paint stroke repaints: the one cell it touched.
void BM_RepaintOneCell(benchmark::State& state) {
    const QRect cell = g_long->CellGrid.CellRect(30010, 150);
    for (auto _ : state) {
        QPainter painter(&g_long->Image);
        g_long->CellGrid.PaintArea(painter, cell);
        benchmark::DoNotOptimize(g_long->Image.constBits());
    }
}
BENCHMARK(BM_RepaintOneCell)->Name("RepaintCell/65535x256")->Unit(benchmark::kMicrosecond);

// A repaint of the whole view while a playback moves the playhead across it.
void BM_RepaintPlayhead(benchmark::State& state) {
    g_long->CellGrid.SetPlayhead(30010);
    for (auto _ : state) {
        g_long->Repaint();
        benchmark::DoNotOptimize(g_long->Image.constBits());
    }
    g_long->CellGrid.SetPlayhead(-1);
}
BENCHMARK(BM_RepaintPlayhead)->Name("RepaintPlayhead/65535x256")->Unit(benchmark::kMicrosecond);

// The frame ruler over a 1600-pixel view of 65535 frames, scrolled to the middle, at `range(0)` pixels
// per cell (the most ticks and labels at 1).
void BM_FrameRuler(benchmark::State& state) {
    const int cell = static_cast<int>(state.range(0));
    FrameRuler::BenchView view;
    view.ViewWidth = ViewWidth;
    view.Pitch = Grid::PitchOf(cell);
    view.LeftColumn = 30000;
    view.Columns = 65535;
    view.MarkFirst = 30000;
    view.MarkLast = 30200;
    view.Hovered = 30100;
    const QPalette palette = QApplication::palette();
    QImage image(ViewWidth, QFontMetrics(QApplication::font()).height() + 5, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        FrameRuler::Paint(painter, image.rect(), view, palette);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FrameRuler)->Name("FrameRuler/65535")->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

// The LED ruler beside a 1000-pixel view of 256 LEDs at `range(0)` pixels per cell.
void BM_LedRuler(benchmark::State& state) {
    const int cell = static_cast<int>(state.range(0));
    LedRuler::BenchView view;
    view.ViewHeight = ViewHeight;
    view.Pitch = Grid::PitchOf(cell);
    view.CellSize = cell;
    view.Rows = 257;
    view.Hovered = 100;
    const QPalette palette = QApplication::palette();
    QImage image(40, ViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        LedRuler::Paint(painter, image.rect(), view, palette);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LedRuler)->Name("LedRuler/256")->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

// Best of several runs of `count` repaints, in microseconds of this thread's CPU time per repaint
// (CPU time, so other load on the machine does not skew the ratio).
double BestMicros(BenchView& view, int count) {
    double best = 1e300;
    for (int run = 0; run < 9; ++run) {
        const double start = ThreadMicros();
        for (int i = 0; i < count; ++i)
            view.Repaint();
        best = std::min(best, (ThreadMicros() - start) / count);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_long = std::make_unique<BenchView>(65535, 256, 30000, 100);
    g_short = std::make_unique<BenchView>(25, 16, 0, 0);
    g_zoomed[0] = std::make_unique<BenchView>(65535, 256, 30000, 0, 1);
    g_zoomed[1] = std::make_unique<BenchView>(65535, 256, 30000, 100, 40);
    g_zoomed[2] = std::make_unique<BenchView>(65535, 256, 30000, 0, 1, true);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("view %dx%d\n", g_long->CellGrid.viewport()->width(), g_long->CellGrid.viewport()->height());
    const double longUs = BestMicros(*g_long, 50);
    const double shortUs = BestMicros(*g_short, 50);
    const double ratio = longUs / shortUs;
    std::printf("repaint 1600x1000 at cell 10: 65535x256 %.1f us, 25x16 %.1f us, ratio %.2f (limit 1.5)\n",
                longUs, shortUs, ratio);
    g_long->CellGrid.SetPlayhead(30010);
    const double playheadUs = BestMicros(*g_long, 50);
    g_long->CellGrid.SetPlayhead(-1);
    std::printf("with the playhead in view: %.1f us\n", playheadUs);
    g_long.reset();
    g_short.reset();
    for (auto& view : g_zoomed)
        view.reset();
    return ratio < 1.5 ? 0 : 1;
}
