// The strip preview offscreen with the main window on a real temporary workspace: the card played into
// it, live output into it from an editor (alone and beside a line), mirroring the editor's grid, its
// look kept in the settings, and its exports.
#include "TestAnswers.h"

#include "app/PreviewController.h"
#include "app/uMain.h"
#include "dialogs/uMessageBox.h"
#include "editor/Grid.h"
#include "editor/uFileForm.h"
#include "model/Tp2File.h"
#include "output/PlaySequencer.h"
#include "preview/LedColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QNetworkDatagram>
#include <QtTest>

#include <memory>

namespace {

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// An animation of 4 LEDs whose frames are all `cell`.
void WriteAnimation(const QString& path, int frames, TFrameStore::Cell cell) {
    TFrameStore store(4, frames);
    store.FillFrames(0, frames - 1, cell);
    SaveTp2(path, store, 0);
}

const TFrameStore::Cell Red = TFrameStore::MakeCell(15, 0, 0);
const TFrameStore::Cell Green = TFrameStore::MakeCell(0, 15, 0);
const TFrameStore::Cell Blue = TFrameStore::MakeCell(0, 0, 15);

// LED 0's bytes (R, G, B) of a frame.
std::vector<int> Led0(const TLedFrame& frame) {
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

private:
    TMain& Open();
    TFileForm& Editor(int row);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TMain> m_main;
    TTestAnswers m_answers;
};

void TstPreview::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_answers = TTestAnswers();
}

void TstPreview::cleanup() {
    m_main.reset();
}

// A workspace of 4 LEDs: E01 (2 red frames, 50 fps, brightness 40), E02 disabled (blue), E03 (1 green
// frame, 2 passes, stop at end), E04 (green) never reached.
TMain& TstPreview::Open() {
    const QString ws = m_dir->filePath(QStringLiteral("ws"));
    QDir().mkpath(ws);
    WriteAll(ws + QStringLiteral("/_CONFIG_"),
             "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=4\r\n\r\n[PLAYER]\r\nautostart=0\r\n"
             "file_01=E01.TP2,50,1,0,40\r\n_file_02=E02.TP2,50,1,0,100\r\nfile_03=E03.TP2,50,2,1,100\r\n"
             "file_04=E04.TP2,50,1,0,100\r\n\r\n");
    WriteAnimation(ws + QStringLiteral("/E01.TP2"), 2, Red);
    WriteAnimation(ws + QStringLiteral("/E02.TP2"), 3, Blue);
    WriteAnimation(ws + QStringLiteral("/E03.TP2"), 1, Green);
    WriteAnimation(ws + QStringLiteral("/E04.TP2"), 1, Green);
    TMain::TOptions options;
    options.SettingsPath = m_dir->filePath(QStringLiteral("kelvorn.ini"));
    options.StepPauseMs = 0;
    options.AskUser = &m_answers;
    m_main = std::make_unique<TMain>(options);
    m_main->show();
    [&] { QTRY_VERIFY(!m_main->Timer1->isActive()); }();
    m_main->SetWorkSpaceText(ws);
    QCoreApplication::processEvents();
    [&] { QTRY_COMPARE(m_main->FileList->topLevelItemCount(), 4); }();
    return *m_main;
}

TFileForm& TstPreview::Editor(int row) {
    m_main->ShowEditor(row);
    auto* form = qobject_cast<TFileForm*>(m_main->EditorAt(row)->Window());
    Q_ASSERT(form);
    return *form;
}

void TstPreview::playCardFollowsThePlayList() {
    TMain& main = Open();
    TPreviewController& preview = main.Preview();
    TCardPlayback& card = preview.Card();
    QVERIFY(main.ButPlayCard->isVisible());

    // The entries shown, in order, until the stopping entry's last pass ends (frames whose time has
    // passed on a busy machine may be passed over, entries never).
    QList<int> shown;
    connect(&card, &TCardPlayback::stepChanged, this, [&] {
        const int entry = card.Player().Current().Entry;
        if (shown.isEmpty() || shown.back() != entry)
            shown << entry;
    });
    main.ButPlayCard->click();
    QVERIFY(preview.Window().isVisible());
    QVERIFY(preview.Transport().isVisible());
    QVERIFY(preview.Transport().LabAutostart->text().startsWith(QLatin1String("Autostart off")));
    QVERIFY(card.IsPlaying());
    QTRY_VERIFY(!card.IsPlaying());
    QCOMPARE(shown, (QList<int>{0, 2}));
    QCOMPARE(card.Player().Current().Pass, 2);
    // The last frame stays: E03's green at full brightness, through the display curve.
    QCOMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{0, 255, 0}));
    QVERIFY(preview.Window().LabStatus->text().contains(QLatin1String("E03.TP2")));
    QCOMPARE(preview.Window().View->Image().pixel(preview.Window().View->width() / 2,
                                                  preview.Window().View->height() / 2),
             TPreviewRenderer::Background); // between LEDs 1 and 2 of a row of 4

    // Transport: back one frame (E03's first pass), back again into E01 at its brightness, forward.
    TCardTransport& transport = preview.Transport();
    transport.ButStepBack->click();
    QCOMPARE(card.Player().Current().Pass, 1);
    transport.ButStepBack->click();
    QCOMPARE(card.Player().Current().Entry, 0);
    QCOMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{LevelToByte(15, 40), 0, 0}));
    QCOMPARE(transport.Timeline->value(), 1);
    transport.ButStepForward->click();
    QCOMPARE(card.Player().Current().Entry, 2);
    // Jump to an entry, seek on the time line; the disabled entry is not offered.
    QCOMPARE(transport.cbEntry->count(), 3);
    transport.Timeline->setValue(0);
    QCOMPARE(card.Player().Current().Entry, 0);
    QCOMPARE(card.Player().Current().Frame, 0);
    transport.cbSpeed->setCurrentIndex(4);
    QCOMPARE(card.Speed(), 4.0);
    transport.ButPlay->click();
    QVERIFY(card.IsPlaying());
    transport.ButPlay->click();
    QVERIFY(!card.IsPlaying());
}

void TstPreview::liveOutputAndMirroring() {
    TMain& main = Open();
    TPreviewController& preview = main.Preview();
    TFileForm& form = Editor(0);
    form.Document().Paint({{1, 0}}, Blue); // frame 1 differs from frame 0
    form.Document().EndStroke();

    // The preview is one more choice of output; choosing it opens the window.
    const int index = form.cbOutput->findData(PreviewOutput::Only);
    QVERIFY(index > 0);
    QVERIFY(form.cbOutput->findData(PreviewOutput::AlsoPrefix) > 0);
    form.cbOutput->setCurrentIndex(index);
    QVERIFY(preview.Window().isVisible());
    QVERIFY(form.LabLine->text().contains(QLatin1String("no limit")));
    preview.Window().chkLineLimit->setChecked(true);
    form.UpdateLineFigures();
    QVERIFY(form.LabLine->text().contains(QLatin1String("at most")));

    // Send All plays into the preview with the entry's brightness; the sink closes at the end.
    QSignalSpy finished(&form.Playback(), &TPlayback::finished);
    form.ButRunClick();
    QVERIFY(finished.wait(5000));
    QTRY_COMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{0, 0, LevelToByte(15, 40)}));
    QVERIFY(preview.Window().LabStatus->text().startsWith(QLatin1String("Live output")));
    QVERIFY(!preview.Sink().IsOpen());

    // Not playing: the frame under the mouse, then the marker start once the mouse leaves the grid.
    QWidget* viewport = form.Grid->viewport();
    const QRect cell = form.Grid->CellRect(1, 2);
    QVERIFY(!cell.isEmpty());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(viewport, &enter);
    QVERIFY(viewport->hasMouseTracking());
    QMouseEvent move(QEvent::MouseMove, cell.center(), viewport->mapToGlobal(cell.center()), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QTRY_VERIFY(preview.Window().LabStatus->text().contains(QLatin1String("frame 2 (under the mouse)")));
    QCOMPARE(Led0(preview.Window().View->Frame()), (std::vector<int>{0, 0, LevelToByte(15, 40)}));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(viewport, &leave);
    QTRY_VERIFY(preview.Window().LabStatus->text().contains(QLatin1String("(marker start)")));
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
    form.FormShow(); // refills the output list
    const int both = form.cbOutput->findData(PreviewOutput::AlsoPrefix + target);
    QVERIFY(both > 0);
    form.cbOutput->setCurrentIndex(both);
    const int before = preview.Sink().FramesReceived();
    form.ButRunClick();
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
    TMain& main = Open();
    TPreviewWindow& window = main.Preview().Window();
    TStripLayout matrix;
    matrix.Kind = TStripLayout::TKind::Matrix;
    matrix.Width = 2;
    matrix.Height = 2;
    matrix.Start = TStripLayout::TCorner::BottomRight;
    window.SetLayout(matrix);
    window.chkLedColors->setChecked(false);
    window.cbDirection->setCurrentIndex(1); // a user's change is kept
    matrix.Direction = TStripLayout::TDirection::Vertical;
    QCOMPARE(window.Layout(), matrix);

    // The card's run through the play list as a GIF: E01's 2 frames, E03's 2 passes; 20 ms each.
    main.ButPlayCard->click();
    int leds = 0;
    QString what;
    const std::vector<TPreviewClip> clips = main.Preview().ExportClips(&leds, &what);
    QCOMPARE(leds, 4);
    const QString gif = m_dir->filePath(QStringLiteral("card.gif"));
    QCOMPARE(window.ExportTo(gif, true, clips, leds), QString());
    QImageReader reader(gif);
    QCOMPARE(reader.imageCount(), 4);
    QCOMPARE(window.ExportTo(m_dir->filePath(QStringLiteral("sheet.png")), false, clips, leds), QString());
    QVERIFY(!QImage(m_dir->filePath(QStringLiteral("sheet.png"))).isNull());
    QVERIFY(
        !window.ExportTo(m_dir->filePath(QStringLiteral("missing/card.gif")), true, clips, leds).isEmpty());
    m_main.reset();

    TMain& again = Open();
    QCOMPARE(again.Preview().Window().Layout(), matrix);
    QVERIFY(!again.Preview().Window().LedColors());
}

QTEST_MAIN(TstPreview)
#include "tst_Preview.moc"
