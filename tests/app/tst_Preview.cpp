// The strip preview offscreen with the main window on a real temporary workspace: the card played into
// it, live output into it from an editor (alone and beside a line), mirroring the editor's grid, the
// workspace's layout, its look kept in the settings, and its exports.
#include "TestAnswers.h"

#include "app/PreviewController.h"
#include "app/MainWindow.h"
#include "dialogs/MessageBox.h"
#include "editor/Grid.h"
#include "editor/EditorWindow.h"
#include "layout/LayoutFile.h"
#include "model/Tp2File.h"
#include "output/PlaySequencer.h"
#include "preview/LedColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QNetworkDatagram>
#include <QtTest>

#include <memory>

namespace {

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An animation of 4 LEDs whose frames are all `cell`.
void WriteAnimation(const QString& path, int frames, FrameStore::Cell cell) {
    FrameStore store(4, frames);
    store.FillFrames(0, frames - 1, cell);
    SaveTp2(path, store, 0);
}

const FrameStore::Cell Red = FrameStore::MakeCell(15, 0, 0);
const FrameStore::Cell Green = FrameStore::MakeCell(0, 15, 0);
const FrameStore::Cell Blue = FrameStore::MakeCell(0, 0, 15);

// LED 0's bytes (R, G, B) of a frame.
std::vector<int> Led0(const LedFrame& frame) {
    if (frame.LedCount() < 1)
        return {};
    return {frame.Rgb[0], frame.Rgb[1], frame.Rgb[2]};
}

} // namespace

class TstPreview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void playCardFollowsThePlayList();
    void liveOutputAndMirroring();
    void lookIsKeptAndExportsWrite();
    void previewFollowsTheWorkspaceLayout();
    void exportsRunBesideTheWindows();
    void anotherWorkspaceTakesOverThePreview();

private:
    MainWindow& Open(int e01Frames = 2);
    QString ExportAndWait(bool gif, const QString& target, QString* askedIn = nullptr);
    EditorWindow& Editor(int row);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_main;
    TestAnswers m_answers;
};

void TstPreview::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_answers = TestAnswers();
}

void TstPreview::cleanup() {
    m_main.reset();
}

// A workspace of 4 LEDs: E01 (2 red frames, or `e01Frames`, 50 fps, brightness 40), E02 disabled
// (blue), E03 (1 green frame, 2 passes, stop at end), E04 (green) never reached.
MainWindow& TstPreview::Open(int e01Frames) {
    const QString ws = m_dir->filePath(QStringLiteral("ws"));
    QDir().mkpath(ws);
    WriteAll(ws + QStringLiteral("/_CONFIG_"),
             "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=4\r\n\r\n[PLAYER]\r\nautostart=0\r\n"
             "file_01=E01.TP2,50,1,0,40\r\n_file_02=E02.TP2,50,1,0,100\r\nfile_03=E03.TP2,50,2,1,100\r\n"
             "file_04=E04.TP2,50,1,0,100\r\n\r\n");
    WriteAnimation(ws + QStringLiteral("/E01.TP2"), e01Frames, Red);
    WriteAnimation(ws + QStringLiteral("/E02.TP2"), 3, Blue);
    WriteAnimation(ws + QStringLiteral("/E03.TP2"), 1, Green);
    WriteAnimation(ws + QStringLiteral("/E04.TP2"), 1, Green);
    MainWindow::OptionSet options;
    options.SettingsPath = m_dir->filePath(QStringLiteral("kelvorn.ini"));
    options.StepPauseMs = 0;
    options.AskUser = &m_answers;
    m_main = std::make_unique<MainWindow>(options);
    m_main->show();
    [&] { QTRY_VERIFY(!m_main->StartTimer->isActive()); }();
    m_main->SetWorkSpaceText(ws);
    QCoreApplication::processEvents();
    [&] { QTRY_COMPARE(m_main->EntryView->topLevelItemCount(), 4); }();
    return *m_main;
}

// Presses an export button of the preview window, answers its file dialog with `target` and waits for
// the export to end; the folder the dialog opened in goes to `askedIn`. Returns what the window tells
// of its outcome.
QString TstPreview::ExportAndWait(bool gif, const QString& target, QString* askedIn) {
    PreviewController& preview = m_main->Preview();
    m_answers.File = [&](QFileDialog& dialog) {
        if (askedIn)
            *askedIn = dialog.directory().absolutePath();
        dialog.selectFile(target);
        return int(QDialog::Accepted);
    };
    QSignalSpy finished(&preview, &PreviewController::exportFinished);
    (gif ? preview.Window().ExportGifButton : preview.Window().ExportSheetButton)->click();
    [&] {
        QVERIFY(preview.Exporting());
        QVERIFY(preview.Window().CancelExportButton->isVisible());
        QVERIFY(!preview.Window().ExportGifButton->isVisible());
        QVERIFY(finished.wait(30000));
    }();
    m_answers.File = nullptr;
    return preview.Window().ExportLabel->text();
}

EditorWindow& TstPreview::Editor(int row) {
    m_main->ShowEditor(row);
    auto* form = qobject_cast<EditorWindow*>(m_main->EditorAt(row)->Window());
    Q_ASSERT(form);
    return *form;
}

void TstPreview::playCardFollowsThePlayList() {
    MainWindow& main = Open();
    PreviewController& preview = main.Preview();
    CardPlayback& card = preview.Card();
    QVERIFY(main.PlayCardButton->isVisible());

    // The entries shown, in order, until the stopping entry's last pass ends (frames whose time has
    // passed on a busy machine may be passed over, entries never).
    QList<int> shown;
    connect(&card, &CardPlayback::stepChanged, this, [&] {
        const int entry = card.Player().Current().Entry;
        if (shown.isEmpty() || shown.back() != entry)
            shown << entry;
    });
    main.PlayCardButton->click();
    QVERIFY(preview.Window().isVisible());
    QVERIFY(preview.Transport().isVisible());
    QVERIFY(preview.Transport().AutostartLabel->text().startsWith(QLatin1String("Autostart off")));
    QVERIFY(card.IsPlaying());
    QTRY_VERIFY(!card.IsPlaying());
    QCOMPARE(shown, (QList<int>{0, 2}));
    QCOMPARE(card.Player().Current().Pass, 2);
    // The last frame stays: E03's green at full brightness, through the display curve.
    QCOMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{0, 255, 0}));
    QVERIFY(preview.Window().StatusLabel->text().contains(QLatin1String("E03.TP2")));
    QCOMPARE(preview.Window().View->Image().pixel(preview.Window().View->width() / 2,
                                                  preview.Window().View->height() / 2),
             PreviewRenderer::Background); // between LEDs 1 and 2 of a row of 4

    // Transport: back one frame (E03's first pass), back again into E01 at its brightness, forward.
    CardTransport& transport = preview.Transport();
    transport.StepBackButton->click();
    QCOMPARE(card.Player().Current().Pass, 1);
    transport.StepBackButton->click();
    QCOMPARE(card.Player().Current().Entry, 0);
    QCOMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{LevelToByte(15, 40), 0, 0}));
    QCOMPARE(transport.Timeline->value(), 1);
    // E01's second frame starts 20 ms into the run of 4 frames at 50 fps.
    QCOMPARE(transport.LabTime->text(), QStringLiteral("0:00.0 / 0:00.1"));
    QCOMPARE(card.TimelineMs(1), 20);
    QCOMPARE(card.TimelineMs(4), 80);
    transport.StepForwardButton->click();
    QCOMPARE(card.Player().Current().Entry, 2);
    // Jump to an entry, seek on the time line; the disabled entry is not offered.
    QCOMPARE(transport.EntryCombo->count(), 3);
    transport.Timeline->setValue(0);
    QCOMPARE(card.Player().Current().Entry, 0);
    QCOMPARE(card.Player().Current().Frame, 0);
    transport.SpeedCombo->setCurrentIndex(4);
    QCOMPARE(card.Speed(), 4.0);
    transport.PlayButton->click();
    QVERIFY(card.IsPlaying());
    transport.PlayButton->click();
    QVERIFY(!card.IsPlaying());
}

void TstPreview::liveOutputAndMirroring() {
    MainWindow& main = Open();
    PreviewController& preview = main.Preview();
    EditorWindow& form = Editor(0);
    form.Document().Paint({{1, 0}}, Blue); // frame 1 differs from frame 0
    form.Document().EndStroke();

    // The preview is one more choice of output; choosing it opens the window.
    const int index = form.OutputCombo->findData(PreviewOutput::Only);
    QVERIFY(index > 0);
    QVERIFY(form.OutputCombo->findData(PreviewOutput::AlsoPrefix) > 0);
    form.OutputCombo->setCurrentIndex(index);
    QVERIFY(preview.Window().isVisible());
    QVERIFY(form.LineLabel->text().contains(QLatin1String("no limit")));
    preview.Window().LineLimitCheck->setChecked(true);
    form.UpdateLineFigures();
    QVERIFY(form.LineLabel->text().contains(QLatin1String("at most")));

    // Send All plays into the preview with the entry's brightness; the sink closes at the end.
    QSignalSpy finished(&form.Playback(), &LivePlayback::finished);
    form.SendAllFrames();
    QVERIFY(finished.wait(5000));
    QTRY_COMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{0, 0, LevelToByte(15, 40)}));
    QVERIFY(preview.Window().StatusLabel->text().startsWith(QLatin1String("Live output")));
    QVERIFY(!preview.Sink().IsOpen());

    // Not playing: the frame under the mouse, then the marker start once the mouse leaves the grid.
    QWidget* viewport = form.CellGrid->viewport();
    const QRect cell = form.CellGrid->CellRect(1, 2);
    QVERIFY(!cell.isEmpty());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(viewport, &enter);
    QVERIFY(viewport->hasMouseTracking());
    QMouseEvent move(QEvent::MouseMove, cell.center(), viewport->mapToGlobal(cell.center()), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QTRY_VERIFY(preview.Window().StatusLabel->text().contains(QLatin1String("frame 2 (under the mouse)")));
    QCOMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{0, 0, LevelToByte(15, 40)}));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(viewport, &leave);
    QTRY_VERIFY(preview.Window().StatusLabel->text().contains(QLatin1String("(marker start)")));
    QCOMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{LevelToByte(15, 40), 0, 0}));
    // An edit of the document (as a frame command or an undo makes) reaches the preview without the mouse.
    form.Document().Paint({{0, 0}}, Green);
    form.Document().EndStroke();
    QTRY_COMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{0, LevelToByte(15, 40), 0}));

    // Beside a network receiver on loopback: every frame reaches both.
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    const QString target = QStringLiteral("127.0.0.1:%1").arg(receiver.localPort());
    main.SetNetworkTargets({target});
    form.OnShow(); // refills the output list
    const int both = form.OutputCombo->findData(PreviewOutput::AlsoPrefix + target);
    QVERIFY(both > 0);
    form.OutputCombo->setCurrentIndex(both);
    const int before = preview.Sink().FramesReceived();
    form.SendAllFrames();
    QVERIFY(finished.wait(5000));
    QCOMPARE(preview.Sink().FramesReceived(), before + 2);
    int packets = 0;
    while (receiver.hasPendingDatagrams() || receiver.waitForReadyRead(100)) {
        receiver.receiveDatagram();
        ++packets;
    }
    QCOMPARE(packets, 2);
    QVERIFY(m_answers.Messages.isEmpty());
}

void TstPreview::lookIsKeptAndExportsWrite() {
    MainWindow& main = Open();
    PreviewWindow& window = main.Preview().Window();
    window.LedColorsCheck->setChecked(false); // a user's change is kept

    // The card's run through the play list as a GIF: E01's 2 frames, E03's 2 passes; 20 ms each. The
    // file dialog opens outside the workspace, then where the last export went.
    main.PlayCardButton->click();
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    QString askedIn;
    const QString gif = out + QStringLiteral("/card.gif");
    QCOMPARE(ExportAndWait(true, gif, &askedIn), QStringLiteral("Exported to ") + gif);
    QVERIFY2(!askedIn.startsWith(main.WorkspaceFolder()), qPrintable(askedIn));
    QImageReader reader(gif);
    QCOMPARE(reader.imageCount(), 4);
    const QString sheet = out + QStringLiteral("/sheet.png");
    ExportAndWait(false, sheet, &askedIn);
    QCOMPARE(askedIn, out);
    QVERIFY(!QImage(sheet).isNull());
    // A file that cannot be written (a folder has its name) is reported; nothing else is left behind.
    QVERIFY(QDir().mkpath(out + QStringLiteral("/taken.gif")));
    ExportAndWait(true, out + QStringLiteral("/taken.gif"));
    QVERIFY(m_answers.LastMessage().startsWith(QLatin1String("The export was not written")));
    QCOMPARE(
        QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList{QStringLiteral("card.gif"), QStringLiteral("sheet.png"), QStringLiteral("taken.gif")}));
    m_main.reset();

    MainWindow& again = Open();
    QVERIFY(!again.Preview().Window().LedColors());
}

// The preview draws the workspace's layout, read from its layout file (the layout the settings kept
// before is not read), follows the main window when the layout changes, and its "Layout..." button asks
// for the layout to be edited.
void TstPreview::previewFollowsTheWorkspaceLayout() {
    const QString ws = m_dir->filePath(QStringLiteral("ws"));
    QVERIFY(QDir().mkpath(ws));
    const LedLayout panel = *LedLayout::Matrix({2, 2, MatrixWiring::Corner::BottomLeft, false, true});
    QVERIFY(LayoutFile::Write(ws, panel).isEmpty());
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("kelvorn.ini")), "[PREVIEW]\r\nLayout=column\r\n"));
    MainWindow& main = Open();
    PreviewController& preview = main.Preview();
    PreviewWindow& window = preview.Window();
    QCOMPARE(main.Layout(), panel);
    QCOMPARE(window.Layout(), panel);
    QCOMPARE(window.View->Renderer().Layout(), panel);
    QVERIFY2(window.LayoutEdit->text().startsWith(
                 QLatin1String("matrix 2 x 2 of 4 LEDs, LED 0 at the bottom left")),
             qPrintable(window.LayoutEdit->text()));
    QVERIFY(window.LayoutEdit->isReadOnly());

    RingShape shape;
    shape.Leds = 4;
    const LedLayout ring = *LedLayout::Ring(shape);
    main.SetWorkspaceLayout(ring);
    QCOMPARE(window.Layout(), ring);
    QVERIFY2(window.LayoutEdit->text().startsWith(QLatin1String("ring of 4 LEDs")),
             qPrintable(window.LayoutEdit->text()));
    // The preview shows it while open, and draws the frames it mirrors on it.
    Editor(0);
    preview.ShowWindow();
    QTRY_VERIFY(window.StatusLabel->text().contains(QLatin1String("E01.TP2")));
    QCOMPARE(window.Layout(), ring);

    QSignalSpy edit(&preview, &PreviewController::EditLayoutRequested);
    window.EditLayoutButton->click();
    QCOMPARE(edit.count(), 1);
    QVERIFY(m_answers.Messages.isEmpty());
}

// A long export runs on its own thread: the windows keep handling events and show its progress, Cancel
// stops it and leaves the file as it was.
void TstPreview::exportsRunBesideTheWindows() {
    MainWindow& main = Open(50000);
    PreviewController& preview = main.Preview();
    Editor(0);
    preview.ShowWindow();
    QTRY_VERIFY(preview.Window().StatusLabel->text().contains(QLatin1String("E01.TP2")));
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString target = out + QStringLiteral("/E01.gif");
    QVERIFY(WriteAll(target, "kept"));

    m_answers.File = [&](QFileDialog& dialog) {
        dialog.selectFile(target);
        return int(QDialog::Accepted);
    };
    QSignalSpy finished(&preview, &PreviewController::exportFinished);
    preview.Window().ExportGifButton->click();
    QVERIFY(preview.Exporting());
    QTRY_VERIFY(preview.Window().ExportProgress->value() > 0);
    QVERIFY(preview.Window().ExportProgress->text().contains(QLatin1String("of 50000")));
    preview.Window().CancelExportButton->click();
    QVERIFY(finished.wait(30000));
    QVERIFY(!preview.Exporting());
    QVERIFY(preview.Window().ExportLabel->text().startsWith(QLatin1String("Export cancelled")));
    QVERIFY(preview.Window().ExportGifButton->isVisible());
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("E01.gif")});
    QVERIFY(m_answers.Messages.isEmpty());
}

// Opening another workspace leaves the card of the one before; the preview follows the new editors and
// shows an editor's marker-start frame as soon as either opens.
void TstPreview::anotherWorkspaceTakesOverThePreview() {
    MainWindow& main = Open();
    PreviewController& preview = main.Preview();
    EditorWindow& first = Editor(0);
    first.MarkStart = 1;
    main.findChild<QAction*>(QStringLiteral("ActShowPreview"))->trigger();
    QVERIFY(preview.Window().isVisible());
    QVERIFY2(preview.Window().StatusLabel->text().contains(
                 QStringLiteral("E01.TP2 \u2014 frame 2 (marker start)")),
             qPrintable(preview.Window().StatusLabel->text()));
    QCOMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{LevelToByte(15, 40), 0, 0}));
    main.PlayCardButton->click();
    QVERIFY(preview.CardLoaded());

    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    WriteAll(other + QStringLiteral("/_CONFIG_"),
             "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=4\r\n\r\n[PLAYER]\r\nautostart=1\r\n"
             "file_01=F01.TP2,25,1,0,100\r\n\r\n");
    WriteAnimation(other + QStringLiteral("/F01.TP2"), 3, Blue);
    main.SetWorkSpaceText(other);
    QCoreApplication::processEvents();
    QTRY_COMPARE(main.EntryView->topLevelItemCount(), 1);
    QVERIFY(!preview.CardLoaded());
    QVERIFY(!preview.Card().IsPlaying());
    QVERIFY(!preview.Transport().isVisible());
    QVERIFY(Led0(preview.Window().View->Frame()).empty());

    // The new workspace's editor is followed at once, without the mouse.
    EditorWindow& form = Editor(0);
    QTRY_VERIFY2(preview.Window().StatusLabel->text().contains(
                     QStringLiteral("F01.TP2 \u2014 frame 1 (marker start)")),
                 qPrintable(preview.Window().StatusLabel->text()));
    QCOMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{0, 0, 255}));
    // Its card plays lit.
    main.PlayCardButton->click();
    QVERIFY(preview.Window().StatusLabel->text().contains(QLatin1String("F01.TP2")));
    QCOMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{0, 0, 255}));
    // The card's position is told once, in the window's status line.
    int told = 0;
    for (const QLabel* label : preview.Window().findChildren<QLabel*>())
        told += label->isVisible() && label->text().contains(QLatin1String("F01.TP2")) ? 1 : 0;
    QCOMPARE(told, 1);
    // Closed and opened again: the editor's marker start at once.
    preview.Window().close();
    form.Document().Paint({{2, 0}}, Green);
    form.Document().EndStroke();
    form.MarkStart = 2;
    main.findChild<QAction*>(QStringLiteral("ActShowPreview"))->trigger();
    QVERIFY(preview.Window().StatusLabel->text().contains(
        QStringLiteral("F01.TP2 \u2014 frame 3 (marker start)")));
    QCOMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{0, 255, 0}));
}

QTEST_MAIN(TstPreview)
#include "tst_Preview.moc"
