// A pencil stroke across a 16 x 16 panel (sixteen LEDs of one row, as mouse events on the panel view of a
// real editor window, offscreen) in an entry of 65,535 frames, through to the repainted grid and panel:
// the stroke is one step of the document, and both views paint at once. The target is one 60 Hz frame
// (16 ms). Strokes go down the rows; each pass over the panel takes the other of two colours, so every
// stroke changes its LEDs.
#include "dialogs/FrameCountDialog.h"
#include "dialogs/MessageBox.h"
#include "editor/ColorChooser.h"
#include "editor/EditorHost.h"
#include "editor/EditorWindow.h"
#include "editor/Grid.h"
#include "editor/PanelView.h"
#include "layout/LedLayout.h"
#include "model/FileInfo.h"
#include "model/FrameClipboard.h"
#include "output/SerialLink.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

class BenchHost : public EditorHost {
public:
    int LedCount() const override { return 256; }
    int ColorOrder() const override { return 0; }
    QString WorkspaceFolder() const override { return m_dir.path(); }
    LedLayout Layout() const override {
        MatrixWiring wiring;
        wiring.Width = 16;
        wiring.Height = 16;
        return *LedLayout::Matrix(wiring);
    }
    FrameClipboard& Clipboard() override { return m_clip; }
    SerialLink& Comm() override { return m_comm; }
    MessageBox& MsgBox() override { return m_box; }
    FrameCountDialog& FramesNum() override { return m_frames; }
    void UpdateListItem(const FileInfo&) override {}
    void SetConfigChanged() override {}

private:
    QTemporaryDir m_dir;
    FrameClipboard m_clip;
    SerialLink m_comm;
    MessageBox m_box;
    FrameCountDialog m_frames;
};

void Send(PanelView& view, QEvent::Type type, QPointF place, Qt::MouseButtons held) {
    const QPointF pos = view.PositionOfPlace(place);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, view.mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

std::unique_ptr<BenchHost> g_host;
std::unique_ptr<EditorWindow> g_form;

void BM_PanelStroke(benchmark::State& state) {
    EditorWindow& form = *g_form;
    PanelView& view = *form.PanelView;
    int stroke = 0;
    for (auto _ : state) {
        const int row = stroke % 16;
        const bool warm = (stroke / 16) % 2 == 1; // each row gets the other colour on its next stroke
        form.Chooser->SetLevels(warm ? 15 : 0, 8, warm ? 0 : 15);
        Send(view, QEvent::MouseButtonPress, {0, double(row)}, Qt::LeftButton);
        for (int column = 1; column < 16; ++column)
            Send(view, QEvent::MouseMove, {double(column), double(row)}, Qt::LeftButton);
        Send(view, QEvent::MouseButtonRelease, {15, double(row)}, {});
        // The paint the event loop would do next, done now.
        form.CellGrid->viewport()->repaint();
        view.repaint();
        ++stroke;
    }
    // Every stroke is one step (the history keeps at most AnimationDocument::MaxUndoSteps).
    state.counters["steps"] = form.Document().UndoStack().count();
}
BENCHMARK(BM_PanelStroke)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_host = std::make_unique<BenchHost>();
    g_host->SetShownViews(EditorViews::Both);
    g_form = std::make_unique<EditorWindow>(*g_host);
    FileInfo info;
    info.FileName = QStringLiteral("BENCH.TP2");
    g_form->OpenEntry(info);
    g_form->Document().Load([](FrameStore& store) {
        store = FrameStore(256, 65535);
        for (int f = 0; f < 65535; ++f)
            for (int led = 0; led < 256; ++led)
                store.Set(f, led, FrameStore::MakeCell(f & 15, led & 15, (f + led) & 15));
    });
    g_form->resize(1400, 900);
    g_form->show();
    g_form->MarkStart = g_form->MarkEnd = 30000;
    g_form->CellGrid->SetMarker(30000, 30000);
    g_form->CellGrid->ScrollToColumn(30000);
    QApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("grid view %dx%d, panel %dx%d\n", g_form->CellGrid->viewport()->width(),
                g_form->CellGrid->viewport()->height(), g_form->PanelView->width(),
                g_form->PanelView->height());
    // The window saves on hiding: nothing to keep.
    g_form->Document().MarkSaved();
    g_form.reset();
    g_host.reset();
    return 0;
}
