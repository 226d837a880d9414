// "Import sequence…" (from the menu and by dropping a file on the grid) and "Export sequence…" through
// the real editor window, on FSEQ files the test builds from the published layout.
#include "editor/EditorWindow.h"
#include "editor/Grid.h"
#include "editor/SequenceDialogs.h"
#include "model/Levels.h"

#include "EditorTestHost.h"
#include "FseqFixture.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

class TestHost : public EditorTestHost {
public:
    // Hands the base the count 2, which fits the two LEDs per frame that Open and the sequence
    // fixtures assume.
    TestHost() : EditorTestHost(2) {}
};

// A shown editor of 4 black frames of 2 LEDs at 10 frames/s.
std::unique_ptr<EditorWindow> Open(TestHost& host) {
    auto form = std::make_unique<EditorWindow>(host);
    FileInfo info;
    info.FileName = QStringLiteral("SEQ.TP2");
    info.FramesPerSec = 10;
    form->OpenEntry(info);
    form->Document().Load([](FrameStore& store) {
        store.SetFrameCount(4);
        store.FillFrames(0, 3, FrameStore::BlackCell());
    });
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("editor not exposed");
    return form;
}

// Maps each level from 0 to 15 through OutputLevels to the byte a sequence carries, so the fixture
// and the exported data compare with the store's levels without knowing the table; levels must be
// valid indexes of that table.
QByteArray Levels(std::initializer_list<int> levels) {
    QByteArray bytes;
    for (int l : levels)
        bytes += char(OutputLevels[std::size_t(l)]);
    return bytes;
}

// Three frames of 100 ms: 3 channels of something else, then 2 LEDs in GRB order.
QString WriteSequence(const QTemporaryDir& dir) {
    FseqFixture f;
    f.Compression = 1;
    f.StepMs = 100;
    f.Media = QStringLiteral("march.ogg");
    // Each frame is 9 channels: three filler channels, then LED 0 and LED 1 as green, red, blue.
    // Frame 0's 0,15,0 reads as red 15 and its 15,0,0 as green 15.
    f.Frames = {Levels({9, 9, 9, 0, 15, 0, 15, 0, 0}), Levels({9, 9, 9, 0, 0, 15, 0, 0, 0}),
                Levels({9, 9, 9, 15, 15, 15, 0, 0, 7})};
    // Two compressed blocks, from frames 0 and 2, so the last block holds only frame 2, and
    // cutting bytes off the file damages it.
    f.BlockStarts = {0, 2};
    const QString path = dir.filePath(QStringLiteral("show.fseq"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(FseqBytes(f)) < 0)
        qWarning("cannot write the sequence");
    return path;
}

// The checks read this code as red, green and blue nibbles, so red 15 is 0xF00 and blue 7 is
// 0x007.
int Code(const FrameStore& store, int frame, int led) {
    return FrameStore::Code(store.At(frame, led));
}

} // namespace

class TestSequenceImport : public QObject {
    Q_OBJECT

private slots:
    void MenuImportPreviewsThenAppendsAsOneStep() {
        TestHost host;
        auto form = Open(host);
        const QString path = WriteSequence(host.Dir);
        form->ImportSequenceAction->trigger();
        ImportSequenceDialog* dialog = form->SequenceDialog;
        QVERIFY(dialog && dialog->isVisible());
        // Channel 4 skips the three filler channels, and GRB undoes their order; placement 1 is
        // the one that puts the imported frames after the four there, as the frame count of 7
        // below shows.
        dialog->StartChannelSpin->setValue(4);
        dialog->OrderCombo->setCurrentText(QStringLiteral("GRB"));
        dialog->PlacementCombo->setCurrentIndex(1);
        dialog->PathEdit->setText(path);
        // The dialog reads and previews the file after the path is typed; OK is enabled only once
        // that read succeeds, so the test waits instead of checking at once.
        QTRY_VERIFY(dialog->OkButton->isEnabled());
        QVERIFY(dialog->Result().Ok());
        QCOMPARE(dialog->PreviewGrid->Store()->FrameCount(), 3);
        QVERIFY2(dialog->InfoLabel->text().contains(QLatin1String("3 frames of 2 LEDs")),
                 qPrintable(dialog->InfoLabel->text()));
        QVERIFY(dialog->InfoLabel->text().contains(QLatin1String("media file march.ogg")));
        QCOMPARE(form->Store().FrameCount(), 4); // nothing changed before Import

        QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        const FrameStore& store = form->Store();
        QCOMPARE(store.FrameCount(), 7);
        // Frame 4 is the first imported frame, fixture frame 0; frame 6 is fixture frame 2, whose
        // 15,15,15 gives white and whose 0,0,7 gives blue 7.
        QCOMPARE(Code(store, 4, 0), 0xF00);
        QCOMPARE(Code(store, 4, 1), 0x0F0);
        QCOMPARE(Code(store, 5, 0), 0x00F);
        QCOMPARE(Code(store, 6, 0), 0xFFF);
        QCOMPARE(Code(store, 6, 1), 0x007);
        // The whole import is a single undo step; undoing it drops all three appended frames and
        // leaves frame 3 black.
        QCOMPARE(form->Document().UndoStack().count(), 1);
        form->Document().UndoStack().undo();
        QCOMPARE(form->Store().FrameCount(), 4);
        QCOMPARE(Code(form->Store(), 3, 0), 0);
    }

    void DroppedSequenceOpensTheImportAndADamagedOneIsRefused() {
        TestHost host;
        auto form = Open(host);
        const QString path = WriteSequence(host.Dir);
        QFile file(path);
        // Cutting 5 bytes shortens the last compressed block, so reading fails and the info label
        // reports truncated.
        QVERIFY(file.resize(file.size() - 5)); // the last block cut short
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QWidget* view = form->CellGrid->viewport();
        const QPoint at = view->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        // The grid's viewport must accept the enter with file URLs for a real drop to follow; the
        // drop then opens the import dialog with the dropped path.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_VERIFY(form->SequenceDialog && form->SequenceDialog->isVisible());
        ImportSequenceDialog* dialog = form->SequenceDialog;
        QCOMPARE(dialog->Path(), path);
        QTRY_VERIFY(!dialog->IsReading());
        QVERIFY(dialog->InfoLabel->text().contains(path));
        QVERIFY(dialog->InfoLabel->text().contains(QLatin1String("truncated")));
        QVERIFY(!dialog->OkButton->isEnabled());
        // A click on the disabled OK button does nothing, so rejecting afterwards leaves the store
        // at 4 frames and the stack empty.
        QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
        dialog->reject();
        QCOMPARE(form->Store().FrameCount(), 4);
        QCOMPARE(form->Document().UndoStack().count(), 0);
    }

    void ExportWritesTheFramesAsASequence() {
        TestHost host;
        auto form = Open(host);
        form->Document().Load([](FrameStore& store) {
            store.SetFrameCount(2);
            store.Set(0, 0, FrameStore::MakeCell(15, 0, 0));
            store.Set(0, 1, FrameStore::BlackCell());
            store.Set(1, 0, FrameStore::BlackCell());
            store.Set(1, 1, FrameStore::MakeCell(0, 0, 8));
        });
        const QString path = host.Dir.filePath(QStringLiteral("out.fseq"));
        // Answers the save dialog without a user by choosing the path and accepting.
        host.Answers.File = [path](QFileDialog& dialog) {
            dialog.selectFile(path);
            return int(QDialog::Accepted);
        };
        QSignalSpy exported(form.get(), &EditorWindow::sequenceExported);
        form->ExportSequenceAction->trigger();
        // Export finishes by emitting sequenceExported; its first argument is empty on this
        // successful write.
        QVERIFY(exported.wait());
        QCOMPARE(exported.at(0).at(0).toString(), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const FseqRead back = ReadFseqBack(file.readAll());
        QVERIFY(back.Ok);
        // 10 frames per second from Open gives steps of 100 ms.
        QCOMPARE(back.StepMs, 100);
        QCOMPARE(back.Compression, 1);
        // Two frames of two LEDs at three channels each make 12 bytes in red, green, blue order:
        // red 15 and black, then black and blue 8.
        QCOMPARE(back.Data.toHex(' '), Levels({15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8}).toHex(' '));
    }
};

QTEST_MAIN(TestSequenceImport)
#include "tst_SequenceImport.moc"
