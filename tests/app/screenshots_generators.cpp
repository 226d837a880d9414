// The README's gallery of generators: every generator with its default parameters on 16 LEDs over
// 64 frames, drawn by the editor's own grid (a column per frame, LED 0 at the bottom), one PNG each.

#include "editor/Grid.h"
#include "generate/Generators.h"

#include <QApplication>
#include <QDir>

void WriteGeneratorGallery(const QString& folder) {
    QDir().mkpath(folder);
    for (const Generate::GeneratorKind& kindInfo : Generate::Generators()) {
        Generate::ParamValues values;
        Generate::ResolveParams(kindInfo, values);
        if (kindInfo.Kind == QLatin1String("tween")) {
            values[QStringLiteral("from")] = QStringLiteral("F00");
            values[QStringLiteral("to")] = QStringLiteral("00F");
        }
        const FrameStore store = Generate::Run(kindInfo, values, 16, 64);
        Grid grid;
        grid.SetStore(&store);
        constexpr int CellSize = 10;
        grid.SetCellSize(CellSize);
        grid.SetMarker(-1, -1);
        const int pitch = CellSize + Grid::LineWidthAt(CellSize);
        // The marker row is left out: the picture starts at the first LED row.
        grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.setFrameShape(QFrame::NoFrame);
        grid.resize(store.FrameCount() * pitch, store.RowCount() * pitch);
        grid.show();
        grid.Refresh();
        QApplication::processEvents();
        const QImage image = grid.grab().toImage().copy(0, pitch, grid.width(), store.LedCount() * pitch);
        image.save(folder + QStringLiteral("/%1.png").arg(kindInfo.Kind));
    }
}
