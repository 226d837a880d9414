// Renders the README's screenshots: the main window with the demo workspace, the editor of its first
// animation, both again with a menu open, the editor with the strip preview, the findings of a card check
// on a few faults, the editor's undo history and the image import dialog. Run through
// scripts/screenshots; writes PNG files into the folder given.

#include "app/PreviewController.h"
#include "app/MainMenus.h"
#include "app/MainWindow.h"
#include "dialogs/CheckWindow.h"
#include "dialogs/LayoutDialog.h"
#include "editor/EditorMenus.h"
#include "editor/GenerateDialog.h"
#include "editor/ImageDialogs.h"
#include "editor/EditorWindow.h"
#include "model/Levels.h"
#include "model/Tp2File.h"
#include "workspace/DemoWorkspace.h"
#include "layout/LayoutFile.h"
#include "power/PowerFile.h"
#include "editor/PanelView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QAbstractScrollArea>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cmath>
#include <cstdio>

void WriteGeneratorGallery(const QString& folder); // screenshots_generators.cpp

namespace {

// The window as it looks with `menu` of its menu bar open: a popup is a window of its own, which a
// grab of the main window leaves out, so it is drawn in below its title in the bar.
QPixmap WithMenuOpen(QWidget& window, QMenuBar& bar, QMenu& menu) {
    bar.setActiveAction(menu.menuAction());
    QApplication::processEvents();
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    const QRect title = bar.actionGeometry(menu.menuAction());
    const QPoint at = bar.mapTo(&window, title.bottomLeft());
    const QPixmap base = window.grab();
    const QPixmap popup = menu.grab();
    QPixmap all(std::max(base.width(), at.x() + popup.width() + 4),
                std::max(base.height(), at.y() + popup.height() + 4));
    all.fill(Qt::white);
    QPainter p(&all);
    p.drawPixmap(0, 0, base);
    p.fillRect(QRect(at + QPoint(3, 3), popup.size()), QColor(0, 0, 0, 60)); // a plain shadow
    p.drawPixmap(at, popup);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(QRect(at, popup.size()).adjusted(0, 0, -1, -1));
    p.end();
    bar.setActiveAction(nullptr);
    menu.hide();
    return all;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(out);

    QTemporaryDir tmp;
    const QString ws = tmp.filePath(QStringLiteral("demo"));
    WriteDemoWorkspace(ws);

    MainWindow::OptionSet options;
    options.SettingsPath = tmp.filePath(QStringLiteral("kelvorn.ini"));
    options.StepPauseMs = 0;
    MainWindow main(options);
    main.show();
    main.activateWindow();
    // Let the start-up tick restore the (empty) remembered workspace first.
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
    main.SetWorkSpaceText(ws);
    QApplication::processEvents();
    main.EntryView->setCurrentItem(main.EntryView->topLevelItem(0));
    // The peak currents are measured an entry at a time once loading settles.
    QEventLoop measured;
    QTimer::singleShot(600, &measured, &QEventLoop::quit);
    measured.exec();
    main.grab().save(out + QStringLiteral("/main.png"));
    const QPixmap mainMenu = WithMenuOpen(main, *main.Menus->MenuBar, *main.Menus->EntriesMenu);

    auto* editor = qobject_cast<EditorWindow*>(main.EditorAt(0)->Window());
    if (!editor) {
        std::fprintf(stderr, "no editor window\n");
        return 1;
    }
    editor->show(); // at its default size
    QApplication::processEvents();
    // Marks frames 4 to 9, as a drag on the marker row would.
    editor->MarkStart = 4;
    editor->MarkEnd = 9;
    editor->CellGrid->SetMarker(4, 9);
    editor->CellGrid->Refresh();
    QApplication::processEvents();
    // The status bar follows the marker as the grid paints it: a first paint, then its layout settles.
    editor->grab();
    QApplication::processEvents();
    editor->grab().save(out + QStringLiteral("/editor.png"));
    {
        // Both windows with a menu open: the main window's Entries, the editor's Edit.
        auto* edit = editor->Menus->MenuBar->findChild<QMenu*>(QStringLiteral("EditMenu"));
        const QPixmap editorMenu = WithMenuOpen(*editor, *editor->Menus->MenuBar, *edit);
        QPixmap both(mainMenu.width() + 12 + editorMenu.width(),
                     std::max(mainMenu.height(), editorMenu.height()));
        both.fill(QColor(236, 236, 236));
        QPainter painter(&both);
        painter.drawPixmap(0, 0, mainMenu);
        painter.drawPixmap(mainMenu.width() + 12, 0, editorMenu);
        painter.end();
        both.save(out + QStringLiteral("/menus.png"));
    }

    // The strip preview beside the editor, following the frame under the mouse (frame 7).
    PreviewController& preview = main.Preview();
    preview.ShowWindow();
    preview.Window().resize(560, 300);
    preview.Mirror(editor, 6);
    QApplication::processEvents();
    {
        const QPixmap left = editor->grab();
        const QPixmap right = preview.Window().grab();
        QPixmap both(left.width() + 12 + right.width(), std::max(left.height(), right.height()));
        both.fill(QColor(236, 236, 236));
        QPainter painter(&both);
        painter.drawPixmap(0, 0, left);
        painter.drawPixmap(left.width() + 12, 0, right);
        painter.end();
        both.save(out + QStringLiteral("/preview.png"));
    }
    preview.Window().hide();
    editor->hide();

    // A few faults for the card check: a frame for 30 LEDs and three stray bytes at the end of
    // COMET.TP2, a file present only under another case, and a file no entry lists.
    {
        QFile comet(ws + QStringLiteral("/COMET.TP2"));
        if (comet.open(QIODevice::Append)) {
            QByteArray frame("\xC9\xDA\x00\x5A", 4);
            frame += QByteArray(90, '\0') + QByteArray("\x36xyz", 4);
            comet.write(frame);
        }
        QFile::rename(ws + QStringLiteral("/BREATHE.TP2"), ws + QStringLiteral("/breathe.tp2"));
        QFile notes(ws + QStringLiteral("/NOTES.TXT"));
        if (notes.open(QIODevice::WriteOnly))
            notes.write("Card for the shop window\n");
    }
    main.CheckCardNow();
    CheckWindow& check = main.CheckForm();
    while (check.Checking())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    check.resize(820, 300);
    QApplication::processEvents();
    check.grab().save(out + QStringLiteral("/check.png"));
    check.hide();

    // The history after a few steps, one of them undone: reverse and mirror the marked frames, paint
    // a stroke, then take the mirror back.
    editor->show();
    editor->MarkStart = 4;
    editor->MarkEnd = 9;
    editor->CellGrid->SetMarker(4, 9);
    editor->Document().Paint({{5, 2}, {6, 2}, {7, 2}}, FrameStore::MakeCell(15, 15, 15));
    editor->Document().EndStroke();
    editor->ReverseAction->trigger();
    editor->MirrorAction->trigger();
    editor->UndoButton->trigger();
    editor->HistoryAction->setChecked(true);
    editor->resize(900, 560);
    QApplication::processEvents();
    editor->grab().save(out + QStringLiteral("/history.png"));
    editor->HistoryAction->setChecked(false);

    // The import dialog on a picture of a sunset: a column per frame, a row per LED.
    {
        QImage picture(48, 24, QImage::Format_RGB32);
        for (int x = 0; x < picture.width(); ++x)
            for (int y = 0; y < picture.height(); ++y)
                picture.setPixelColor(x, y, QColor::fromHsv(x * 50 / 47, 255, 255 - y * 7));
        const QString path = tmp.filePath(QStringLiteral("sunset.png"));
        picture.save(path);
        ImportImageDialog import(editor);
        import.Prepare(24, 25, 4, 9);
        QEventLoop read;
        QObject::connect(&import, &ImportImageDialog::previewUpdated, &read, &QEventLoop::quit);
        import.SetPath(path);
        if (import.IsReading())
            read.exec();
        import.show();
        import.resize(760, 520);
        QApplication::processEvents();
        import.grab().save(out + QStringLiteral("/import.png"));
    }
    // The Generate dialog over frames 4 to 15, its chase previewed in the grid and the strip preview.
    {
        editor->MarkStart = 4;
        editor->MarkEnd = 15;
        editor->CellGrid->SetMarker(4, 15);
        editor->resize(760, 560);
        editor->GenerateAction->trigger();
        auto* generate = editor->findChild<GenerateDialog*>();
        if (!generate) {
            std::fprintf(stderr, "no Generate dialog\n");
            return 1;
        }
        generate->SetKind(QStringLiteral("chase"));
        preview.ShowWindow();
        preview.Window().resize(560, 300);
        preview.Mirror(editor, 4);
        // Let the preview follow the new generator and play on to its third frame.
        QEventLoop settle;
        QTimer::singleShot(400, &settle, &QEventLoop::quit);
        settle.exec();
        const QPixmap left = editor->grab();
        const QPixmap middle = generate->grab();
        const QPixmap right = preview.Window().grab();
        QPixmap all(left.width() + 12 + middle.width() + 12 + right.width(),
                    std::max({left.height(), middle.height(), right.height()}));
        all.fill(QColor(236, 236, 236));
        QPainter painter(&all);
        painter.drawPixmap(0, 0, left);
        painter.drawPixmap(left.width() + 12, 0, middle);
        painter.drawPixmap(left.width() + 12 + middle.width() + 12, 0, right);
        painter.end();
        all.save(out + QStringLiteral("/generate.png"));
        generate->reject();
        preview.Window().hide();
    }
    editor->hide();

    // A 16 x 16 panel wired in a serpentine from the bottom left: the layout dialog, and the editor with the
    // grid and the panel side by side on a rainbow swirl.
    {
        const QString panelWs = tmp.filePath(QStringLiteral("panel"));
        QDir().mkpath(panelWs);
        QFile config(panelWs + QStringLiteral("/_CONFIG_"));
        if (!config.open(QIODevice::WriteOnly) ||
            config.write("[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=256\r\n\r\n[PLAYER]\r\n"
                         "autostart=1\r\nfile_01=SWIRL.TP2,25,0,0,100\r\n") < 0)
            return 1;
        config.close();
        MatrixWiring wiring;
        wiring.Start = MatrixWiring::Corner::BottomLeft;
        const LedLayout panel = *LedLayout::Matrix(wiring);
        LayoutFile::Write(panelWs, panel);
        FrameStore swirl(256, 48);
        for (int f = 0; f < 48; ++f)
            for (int led = 0; led < 256; ++led) {
                const GridPlace place = *panel.GridPlaceOf(led);
                const double dx = place.Column - 7.5, dy = place.Row - 7.5;
                const double turn = std::atan2(dy, dx) / (2 * M_PI) + std::hypot(dx, dy) / 12 - f / 48.0;
                // The swirl breathes, so what it draws rises and falls over the loop.
                const double breath = 0.6 + 0.4 * std::cos(2 * M_PI * f / 48);
                const QColor color = QColor::fromHsvF(float(turn - std::floor(turn)), 1.0f, float(breath));
                const auto level = [](int byte) { return ByteToLevel(std::uint8_t(byte)); };
                swirl.Set(
                    f, led,
                    FrameStore::MakeCell(level(color.red()), level(color.green()), level(color.blue())));
            }
        SaveTp2(panelWs + QStringLiteral("/SWIRL.TP2"), swirl, 0);
        // A 4.5 A supply: the brighter turns of the swirl draw more than it leaves for the LEDs.
        PowerSetup power;
        power.Supply.Amps = 4.5;
        power.Supply.ControllerMa = 80;
        PowerFile::Write(panelWs, power);
        main.SetWorkSpaceText(panelWs);
        QApplication::processEvents();

        LayoutDialog& layoutForm = main.LayoutForm();
        layoutForm.Start(panel, 256, panelWs);
        layoutForm.show();
        QApplication::processEvents();
        layoutForm.grab().save(out + QStringLiteral("/layout.png"));
        layoutForm.hide();

        auto* panelEditor = qobject_cast<EditorWindow*>(main.EditorAt(0)->Window());
        if (!panelEditor) {
            std::fprintf(stderr, "no editor of the panel\n");
            return 1;
        }
        panelEditor->show();
        panelEditor->SetShownViews(EditorViews::Both);
        panelEditor->resize(1100, 640);
        panelEditor->MarkStart = 6;
        panelEditor->MarkEnd = 6;
        panelEditor->CellGrid->SetMarker(6, 6);
        panelEditor->CellGrid->Refresh();
        QEventLoop settle;
        QTimer::singleShot(200, &settle, &QEventLoop::quit);
        settle.exec();
        panelEditor->grab().save(out + QStringLiteral("/panel.png"));

        // The current of every frame under the grid, the supply's limit and the frames above it.
        panelEditor->SetShownViews(EditorViews::Grid);
        panelEditor->SetCurrentChartShown(true);
        panelEditor->resize(900, 620);
        QEventLoop measure;
        QTimer::singleShot(400, &measure, &QEventLoop::quit);
        measure.exec();
        panelEditor->grab().save(out + QStringLiteral("/current.png"));
        panelEditor->SetCurrentChartShown(false);
        panelEditor->hide();
    }
    main.close();
    WriteGeneratorGallery(out + QStringLiteral("/generators"));
    std::printf("screenshots written to %s\n", qPrintable(out));
    return 0;
}
