// "Import image…", dropping a picture on the grid and "Export image…" through the real editor window.
#include "editor/ImageDialogs.h"
#include "editor/EditorWindow.h"
#include "model/Levels.h"
#include "preview/LedColors.h"

#include "EditorTestHost.h"

#include <QComboBox>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// An editor host of 4 LEDs.
class TestHost : public EditorTestHost {
public:
    TestHost() : EditorTestHost(4) {}
};

// A shown editor of 6 black frames of 4 LEDs.
std::unique_ptr<EditorWindow> Open(TestHost& host) {
    auto form = std::make_unique<EditorWindow>(host);
    FileInfo info;
    info.FileName = QStringLiteral("PIC.TP2");
    info.FramesPerSec = 10;
    form->OpenEntry(info);
    form->Document().Load([](FrameStore& store) {
        store.SetFrameCount(6);
        store.FillFrames(0, 5, FrameStore::BlackCell());
    });
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("editor not exposed");
    return form;
}

// Three frames of 4 LEDs: red, green, blue columns (LED 0 at the bottom row is white).
QString WritePicture(const QTemporaryDir& dir) {
    QImage image(3, 4, QImage::Format_RGB32);
    const QRgb columns[3] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 4; ++y)
            image.setPixel(x, y, y == 3 ? qRgb(255, 255, 255) : columns[x]);
    const QString path = dir.filePath(QStringLiteral("three.png"));
    image.save(path);
    return path;
}

int Code(const FrameStore& store, int frame, int led) {
    return FrameStore::Code(store.At(frame, led));
}

} // namespace

class TestImageImport : public QObject {
    Q_OBJECT

private slots:

    void ImportPreviewsThenPlacesFramesAsOneStep() {
        struct Case {
            const char* name;
            int placement;
            int frames;   // afterwards
            int firstRed; // frame holding the imported red column
        };
        const Case cases[] = {
            {"insert before marked", 0, 9, 2}, {"append", 1, 9, 6}, {"replace marked", 2, 7, 2}};
        for (const Case& c : cases) {
            TestHost host;
            auto form = Open(host);
            const QString path = WritePicture(host.Dir);
            form->MarkStart = 3; // either end may be the larger
            form->MarkEnd = 2;
            form->ShowImportDialog(path);
            ImportImageDialog* dialog = form->ImportDialog;
            QVERIFY(dialog && dialog->isVisible());
            // The preview is there before anything is committed: grid, strip and the figures.
            QTRY_VERIFY(!dialog->IsReading());
            QVERIFY(dialog->Result().Ok());
            QCOMPARE(dialog->PreviewGrid->Store()->FrameCount(), 3);
            QCOMPARE(dialog->Strip->Frame(), 0);
            QVERIFY(dialog->InfoLabel->text().contains(QLatin1String("3 frames of 4 LEDs")));
            QCOMPARE(form->Store().FrameCount(), 6);

            dialog->PlacementCombo->setCurrentIndex(c.placement);
            dialog->DitherCombo->setCurrentIndex(2);
            // A changed choice is previewed again before it can be imported.
            QVERIFY(!dialog->OkButton->isEnabled());
            QTRY_VERIFY(dialog->OkButton->isEnabled());
            QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
            QTRY_VERIFY(!dialog->isVisible());
            const FrameStore& store = form->Store();
            QCOMPARE(store.FrameCount(), c.frames);
            QCOMPARE(Code(store, c.firstRed, 3), 0xF00);
            QCOMPARE(Code(store, c.firstRed, 0), 0xFFF);
            QCOMPARE(Code(store, c.firstRed + 2, 1), 0x00F);
            QCOMPARE(form->Document().UndoStack().count(), 1);
            QVERIFY(host.ImageImportChoices().contains(QStringLiteral("dither=2")));
            form->Document().UndoStack().undo();
            QCOMPARE(form->Store().FrameCount(), 6);
            for (int f = 0; f < 6; ++f)
                QCOMPARE(Code(form->Store(), f, 3), 0);

            // The next import starts with the remembered choices.
            form->ShowImportDialog();
            QCOMPARE(form->ImportDialog->DitherCombo->currentIndex(), 2);
            form->ImportDialog->reject();
            Q_UNUSED(c.name);
        }
    }

    // The picture is read beside the window: when the editor's window gets its events again the read has
    // started, with progress and Stop on show. Stop leaves the picture unread and the animation alone;
    // Import then reads it and imports it. An editor closed during a read waits for its end.
    void PictureIsReadBesideTheWindow() {
        TestHost host;
        auto form = Open(host);
        const QString path = WritePicture(host.Dir);
        form->ShowImportDialog(path);
        ImportImageDialog* dialog = form->ImportDialog;
        auto* stop = dialog->findChild<QPushButton*>(QStringLiteral("StopButton"));
        auto* progress = dialog->findChild<QProgressBar*>(QStringLiteral("Progress"));
        QVERIFY(stop && progress);
        QVERIFY(dialog->PreviewGrid->Store() == nullptr);
        QVERIFY(!dialog->OkButton->isEnabled());
        QVERIFY(stop->isVisible() && progress->isVisible());
        QVERIFY(dialog->InfoLabel->text().startsWith(QLatin1String("Reading three.png")));

        QSignalSpy updated(dialog, &ImportImageDialog::previewUpdated);
        stop->click();
        QTRY_COMPARE(updated.count(), 1);
        QVERIFY(!stop->isVisible() && !progress->isVisible());
        QVERIFY(dialog->InfoLabel->text().startsWith(QLatin1String("Reading stopped.")));
        QVERIFY(dialog->PreviewGrid->Store() == nullptr);
        QCOMPARE(form->Store().FrameCount(), 6);
        QVERIFY(dialog->OkButton->isEnabled());
        QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(form->Store().FrameCount(), 9);
        QCOMPARE(form->Document().UndoStack().count(), 1);

        form->ShowImportDialog(path);
        QVERIFY(form->ImportDialog->IsReading());
        form.reset();
    }

    // The dialog's strip draws LEDs as the strip preview does: a level-1 LED is lit there, not the near
    // black of its flat grid colour; an off LED stays black.
    void StripShowsLedColours() {
        TestHost host;
        auto form = Open(host);
        QImage image(1, 4, QImage::Format_RGB32);
        image.fill(qRgb(0, 0, 0));
        image.setPixel(0, 3, qRgb(LevelToByte(1, 100), 0, 0)); // LED 0 at the bottom
        const QString path = host.Dir.filePath(QStringLiteral("dim.png"));
        QVERIFY(image.save(path));
        form->ShowImportDialog(path);
        ImportImageDialog* dialog = form->ImportDialog;
        QTRY_VERIFY(!dialog->IsReading());
        QCOMPARE(Code(dialog->Result().Frames, 0, 0), 0x100);
        dialog->resize(600, dialog->height());
        QTRY_VERIFY(dialog->Strip->width() >= 400);
        const QImage strip = dialog->Strip->grab().toImage();
        const int pitch = strip.width() / 4;
        const QColor lit = strip.pixelColor(pitch / 2, strip.height() / 2);
        const QColor off = strip.pixelColor(pitch + pitch / 2, strip.height() / 2);
        QCOMPARE(lit.red(), LedLevelIntensity(1, 100));
        QVERIFY(lit.red() >= 48);
        QCOMPARE(off, QColor(0, 0, 0));
        dialog->reject();
    }

    void UnreadablePictureCannotBeImported() {
        TestHost host;
        auto form = Open(host);
        const QString path = host.Dir.filePath(QStringLiteral("notes.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        form->ShowImportDialog(path);
        ImportImageDialog* dialog = form->ImportDialog;
        QTRY_VERIFY(dialog->InfoLabel->text().contains(QLatin1String("notes.png")));
        QVERIFY(!dialog->OkButton->isEnabled());
        dialog->OkButton->click(); // refused even when triggered
        QVERIFY(dialog->isVisible());
        dialog->reject();
        QCOMPARE(form->Store().FrameCount(), 6);
        QCOMPARE(form->Document().UndoStack().count(), 0);
    }

    void DroppedPictureOpensTheImport() {
        TestHost host;
        auto form = Open(host);
        const QString path = WritePicture(host.Dir);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QWidget* view = form->CellGrid->viewport();
        const QPoint at = view->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_VERIFY(form->ImportDialog && form->ImportDialog->isVisible());
        QCOMPARE(form->ImportDialog->Path(), path);
        QTRY_VERIFY(!form->ImportDialog->IsReading());
        QVERIFY(form->ImportDialog->Result().Ok());
        form->ImportDialog->reject();

        // Other files are not taken.
        QMimeData other;
        other.setUrls({QUrl::fromLocalFile(host.Dir.filePath(QStringLiteral("ANIM.TP2")))});
        QDragEnterEvent refused(at, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
        refused.setAccepted(false);
        QApplication::sendEvent(view, &refused);
        QVERIFY(!refused.isAccepted());
    }

    void ExportWritesTheMarkedFramesExactlyOrDrawn() {
        TestHost host;
        auto form = Open(host);
        form->ShowImportDialog(WritePicture(host.Dir));
        form->ImportDialog->PlacementCombo->setCurrentIndex(1);
        QTRY_VERIFY(form->ImportDialog->OkButton->isEnabled());
        form->ImportDialog->OkButton->click();
        QTRY_COMPARE(form->Store().FrameCount(), 9); // the imported frames 6..8 are marked

        // The file offered first lies in the folder of the last export (editors and preview share it).
        QTemporaryDir exports;
        host.SetLastExportFolder(exports.path());
        const QString exact = host.Dir.filePath(QStringLiteral("marked.png"));
        form->ShowExportDialog();
        ExportImageDialog* dialog = form->ExportDialog;
        QVERIFY(dialog->isVisible());
        QCOMPARE(QFileInfo(dialog->Path()).absolutePath(), exports.path());
        dialog->PathEdit->setText(exact);
        dialog->MarkedRadio->setChecked(true);
        dialog->OkButton->click();
        QTRY_VERIFY(QFile::exists(exact));
        QCOMPARE(host.LastExportFolder(), host.Dir.path());
        const QImage picture(exact);
        QCOMPARE(picture.size(), QSize(3, 4));
        QCOMPARE(picture.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(picture.pixel(2, 3), qRgb(255, 255, 255));

        const QString drawn = host.Dir.filePath(QStringLiteral("all.png"));
        form->ShowExportDialog();
        dialog->PathEdit->setText(drawn);
        dialog->AllRadio->setChecked(true);
        dialog->DrawnRadio->setChecked(true);
        dialog->CellSpin->setValue(5);
        dialog->OkButton->click();
        QTRY_VERIFY(QFile::exists(drawn));
        QCOMPARE(QImage(drawn).size(), QSize(9 * 7 + 2, 4 * 7 + 2));
    }
};

QTEST_MAIN(TestImageImport)
#include "tst_ImageImport.moc"
