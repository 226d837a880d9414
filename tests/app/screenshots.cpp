// Renders the README's screenshots: the main window with a small workspace, and an editor with a
// painted animation. Run through scripts/screenshots; writes PNG files into the folder given.

#include "app/uMain.h"
#include "editor/uFileForm.h"
#include "model/Levels.h"
#include "model/Tp2File.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QAbstractScrollArea>

#include <cstdio>

namespace {

void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

// A rainbow that runs along the strip, one step per frame.
void PaintRainbow(TFrameStore& store, int frames) {
    store.SetFrameCount(frames);
    for (int f = 0; f < frames; ++f)
        for (int led = 0; led < store.LedCount(); ++led) {
            const int phase = (f + led) % 24;
            const int seg = phase / 8, t = (phase % 8) * 2;
            int r = 0, g = 0, b = 0;
            if (seg == 0) {
                r = 15 - t;
                g = t;
            } else if (seg == 1) {
                g = 15 - t;
                b = t;
            } else {
                b = 15 - t;
                r = t;
            }
            store.Set(f, led, TFrameStore::MakeCell(r, g, b));
        }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(out);

    QTemporaryDir tmp;
    const QString ws = tmp.filePath(QStringLiteral("card"));
    QDir().mkpath(ws);
    {
        TFrameStore store(24, 1);
        PaintRainbow(store, 48);
        SaveTp2(ws + QStringLiteral("/RAINBOW.TP2"), store, 0);
        TFrameStore blink(24, 1);
        blink.SetFrameCount(20);
        for (int f = 0; f < 20; f += 2)
            blink.FillFrames(f, f, TFrameStore::MakeCell(15, 15, 15));
        SaveTp2(ws + QStringLiteral("/BLINK.TP2"), blink, 0);
    }
    WriteText(ws + QStringLiteral("/_CONFIG_"),
              "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=24\r\n\r\n"
              "[PLAYER]\r\nautostart=1\r\nfile_01=RAINBOW.TP2,25,0,0,100\r\nfile_02=BLINK.TP2,10,3,1,60\r\n"
              "_file_03=NIGHT.TP2,5,0,0,20\r\n\r\n"
              "[CUSTOM]\r\ncolors_01=4095,3840,240,15\r\ncolors_02=0,0,0,0\r\ncolors_03=0,0,0,0\r\n\r\n");

    TMain::TOptions options;
    options.SettingsPath = tmp.filePath(QStringLiteral("kelvorn.ini"));
    options.StepPauseMs = 0;
    TMain main(options);
    main.show();
    main.activateWindow();
    // Let the start-up tick restore the (empty) remembered workspace first.
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
    main.SetWorkSpaceText(ws);
    QApplication::processEvents();
    main.FileList->setCurrentItem(main.FileList->topLevelItem(0));
    QApplication::processEvents();
    main.grab().save(out + QStringLiteral("/main.png"));

    auto* editor = qobject_cast<TFileForm*>(main.EditorAt(0)->Window());
    if (!editor) {
        std::fprintf(stderr, "no editor window\n");
        return 1;
    }
    editor->show();
    editor->resize(760, 560);
    QApplication::processEvents();
    // Marks frames 4 to 9, as a drag on the marker row would.
    editor->MarkStart = 4;
    editor->MarkEnd = 9;
    editor->Grid->SetMarker(4, 9);
    editor->Grid->Refresh();
    QApplication::processEvents();
    editor->grab().save(out + QStringLiteral("/editor.png"));
    editor->hide();
    main.close();
    std::printf("screenshots written to %s\n", qPrintable(out));
    return 0;
}
