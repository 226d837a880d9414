// Renders the README's screenshots: the main window with the demo workspace, and the editor of its
// first animation. Run through scripts/screenshots; writes PNG files into the folder given.

#include "app/uMain.h"
#include "editor/uFileForm.h"
#include "model/Levels.h"
#include "model/Tp2File.h"
#include "workspace/DemoWorkspace.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QAbstractScrollArea>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(out);

    QTemporaryDir tmp;
    const QString ws = tmp.filePath(QStringLiteral("demo"));
    WriteDemoWorkspace(ws);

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
