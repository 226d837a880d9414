// The layout dialog of the main window, offscreen on real temporary workspaces: choosing a layout writes
// the workspace's layout file as one undo step, maps go in and out in every format, failures change
// nothing, the LED count follows on request, and the drawing numbers the LEDs from the right corner.
#include "MainWindow.h"
#include "TestAnswers.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"
#include "app/EntryEditor.h"
#include "dialogs/LayoutDialog.h"
#include "dialogs/LayoutDrawing.h"
#include "editor/EditorWindow.h"
#include "layout/LayoutFile.h"
#include "layout/LedMaps.h"
#include "layout/MapFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// _CONFIG_ of `leds` LEDs listing `entries` ("NAME.TP2").
QByteArray Config(int leds, const QStringList& entries = {}) {
    QByteArray text = "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=" + QByteArray::number(leds) +
                      "\r\n\r\n[PLAYER]\r\nautostart=1\r\n";
    for (int i = 0; i < entries.size(); ++i)
        text += QStringLiteral("file_%1=%2,25,0,0,100\r\n")
                    .arg(i + 1, 2, 10, QLatin1Char('0'))
                    .arg(entries[i])
                    .toLatin1();
    return text + "\r\n";
}

QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TstLayoutDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void matrixIsWrittenAsOneUndoStep();
    void mapsRoundTripThroughImportAndExport();
    void failedWriteIsReportedAndChangesNothing();
    void ledCountBoxRunsTheLedCountChange();
    void tileTableMakesTheTiles();
    void stripWithoutLayoutFileFollowsTheLedCount();
    void drawingStartsLedZeroInTheChosenCorner();

private:
    MainWindow& Open(const QByteArray& config);
    LayoutDialog& Dialog(MainWindow& main);
    QString Ws(const QString& name) const { return m_ws + u'/' + name; }
    // The file dialog's answer: `path` chosen.
    void AnswerFile(const QString& path);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ws;
    TestAnswers m_answers;
    std::unique_ptr<MainWindow> m_main;
};

void TstLayoutDialog::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_ws = m_dir->filePath(QStringLiteral("ws"));
    QVERIFY(QDir().mkpath(m_ws));
    m_answers = TestAnswers();
}

void TstLayoutDialog::cleanup() {
    m_main.reset();
    m_dir.reset();
}

MainWindow& TstLayoutDialog::Open(const QByteArray& config) {
    [&] { QVERIFY(WriteBytes(Ws(QStringLiteral("_CONFIG_")), config)); }();
    MainWindow::OptionSet options;
    options.SettingsPath = m_dir->filePath(QStringLiteral("kelvorn.ini"));
    options.StepPauseMs = 0;
    options.RecoveryFolder = m_dir->filePath(QStringLiteral("recovery"));
    options.AskUser = &m_answers;
    m_main = StartMain(options);
    OpenWorkspaceIn(*m_main, m_ws);
    [&] { QTRY_VERIFY(m_main->WorkspaceWritable()); }();
    return *m_main;
}

LayoutDialog& TstLayoutDialog::Dialog(MainWindow& main) {
    main.LayoutButton->click();
    [&] { QTRY_VERIFY(main.LayoutForm().isVisible()); }();
    return main.LayoutForm();
}

void TstLayoutDialog::AnswerFile(const QString& path) {
    m_answers.File = [path](QFileDialog& dialog) {
        dialog.selectFile(path);
        return int(QDialog::Accepted);
    };
}

// A 16 x 16 serpentine matrix chosen in the dialog is written to the layout file and shown; undo brings
// back the workspace without a layout file, redo writes the file again. Parameters the layout refuses
// show why and disable OK.
void TstLayoutDialog::matrixIsWrittenAsOneUndoStep() {
    MainWindow& main = Open(Config(24));
    const QString file = Ws(LayoutFile::FileName);
    const LedLayout strip = *LedLayout::Strip(24);
    QCOMPARE(main.Layout(), strip);
    QSignalSpy changed(&main, &MainWindow::WorkspaceLayoutChanged);

    LayoutDialog& dialog = Dialog(main);
    QCOMPARE(dialog.KindCombo->currentIndex(), int(LedLayout::Category::Strip));
    QCOMPARE(dialog.StripLedsSpin->value(), 24);
    dialog.KindCombo->setCurrentIndex(int(LedLayout::Category::Matrix));
    dialog.MatrixWidthSpin->setValue(16);
    dialog.MatrixHeightSpin->setValue(17);
    QVERIFY(!dialog.OkButton->isEnabled());
    QVERIFY2(dialog.ProblemLabel->text().contains(QStringLiteral("272 places")),
             qPrintable(dialog.ProblemLabel->text()));
    QVERIFY(!dialog.Drawing->Layout());
    dialog.MatrixHeightSpin->setValue(16);
    dialog.MatrixCornerCombo->setCurrentIndex(int(MatrixWiring::Corner::TopLeft));
    dialog.MatrixOrderCombo->setCurrentIndex(0);
    dialog.MatrixSerpentineCheck->setChecked(true);
    QVERIFY(dialog.OkButton->isEnabled());
    QVERIFY(dialog.ProblemLabel->isHidden());
    QCOMPARE(dialog.LedCountLabel->text(),
             QStringLiteral("The layout has 256 LEDs; the workspace drives 24: LEDs 24 to 255 stay dark."));
    QVERIFY(!dialog.SetLedCountCheck->isChecked());
    dialog.OkButton->click();
    QVERIFY(!dialog.isVisible());

    const MatrixWiring wiring{16, 16, MatrixWiring::Corner::TopLeft, false, true};
    const LedLayout matrix = *LedLayout::Matrix(wiring);
    const auto text = [](const char* value) { return QJsonValue(QLatin1String(value)); };
    const QJsonObject expected{{QStringLiteral("format"), text("kelvorn-layout")},
                               {QStringLiteral("version"), 1},
                               {QStringLiteral("kind"), text("matrix")},
                               {QStringLiteral("width"), 16},
                               {QStringLiteral("height"), 16},
                               {QStringLiteral("start"), text("tl")},
                               {QStringLiteral("order"), text("rows")},
                               {QStringLiteral("serpentine"), true}};
    const QByteArray written = ReadBytes(file);
    QCOMPARE(QJsonDocument::fromJson(written).object(), expected);
    QCOMPARE(main.Layout(), matrix);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(main.LedCount(), 24); // the box was not checked
    QCOMPARE(main.EntryUndo().count(), 1);
    QCOMPARE(main.UndoAction->toolTip(), QStringLiteral("Undo Layout: matrix 16 x 16"));

    main.UndoAction->trigger();
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(main.Layout(), strip);
    main.RedoAction->trigger();
    QCOMPARE(ReadBytes(file), written);
    QCOMPARE(main.Layout(), matrix);
    QCOMPARE(changed.count(), 3);

    // The dialog opens on the layout shown.
    LayoutDialog& again = Dialog(main);
    QCOMPARE(again.KindCombo->currentIndex(), int(LedLayout::Category::Matrix));
    QVERIFY(again.Chosen() == matrix);
    again.reject();
}

// A ledmap with empty places, imported, is a custom map; exported in each format and imported again it
// is the same map. A format that cannot hold the map says why, naming the file.
void TstLayoutDialog::mapsRoundTripThroughImportAndExport() {
    MainWindow& main = Open(Config(6));
    // 3 x 3 places, three of them empty; the last row and column hold LEDs so the grid keeps its size.
    const QString ledmap = m_dir->filePath(QStringLiteral("panel-ledmap.json"));
    QVERIFY(WriteBytes(ledmap,
                       R"({"n": "panel", "width": 3, "height": 3, "map": [0, -1, 1, -1, 2, -1, 5, 4, 3]})"));
    const LedLayout expected = *ReadWledLedmap(ReadBytes(ledmap));

    LayoutDialog& dialog = Dialog(main);
    AnswerFile(ledmap);
    dialog.ImportButton->click();
    QCOMPARE(dialog.KindCombo->currentIndex(), int(LedLayout::Category::Custom));
    QVERIFY(dialog.Chosen() == expected);
    QVERIFY(dialog.OkButton->isEnabled());
    QVERIFY(dialog.LedCountLabel->isHidden()); // 6 LEDs, as the workspace

    const struct {
        QAction* Action;
        const char* Name;
    } formats[] = {{dialog.ExportLedmapAction, "out-ledmap.json"},
                   {dialog.ExportCoordinatesAction, "out-places.json"},
                   {dialog.ExportCsvAction, "out.csv"}};
    for (const auto& format : formats) {
        const QString out = m_dir->filePath(QLatin1String(format.Name));
        AnswerFile(out);
        format.Action->trigger();
        QVERIFY2(QFileInfo::exists(out), format.Name);
        // Read back through the dialog: switch away, import the exported file.
        dialog.KindCombo->setCurrentIndex(int(LedLayout::Category::Strip));
        AnswerFile(out);
        dialog.ImportButton->click();
        QVERIFY2(dialog.Chosen() == expected, format.Name);
    }
    QVERIFY(m_answers.Messages.isEmpty());

    // LED 2 has no place: an [x, y] list cannot leave it out.
    const QString gap = m_dir->filePath(QStringLiteral("gap.csv"));
    QVERIFY(WriteBytes(gap, "index,x,y\n0,0,0\n1,1,0\n3,3,0\n"));
    AnswerFile(gap);
    dialog.ImportButton->click();
    QCOMPARE(dialog.Chosen()->LedCount(), 4);
    QVERIFY(!dialog.Chosen()->Place(2));
    const QString refused = m_dir->filePath(QStringLiteral("refused.json"));
    AnswerFile(refused);
    dialog.ExportCoordinatesAction->trigger();
    QVERIFY(!QFileInfo::exists(refused));
    QCOMPARE(m_answers.Messages.size(), 1);
    QVERIFY2(m_answers.LastMessage().contains(QDir::toNativeSeparators(refused)) &&
                 m_answers.LastMessage().contains(QStringLiteral("LED 2 has no place")),
             qPrintable(m_answers.LastMessage()));

    // A file that is no map is refused by name, and the map held stays.
    const QString broken = m_dir->filePath(QStringLiteral("broken.json"));
    QVERIFY(WriteBytes(broken, "{\"map\": [0, 0]}"));
    AnswerFile(broken);
    dialog.ImportButton->click();
    QCOMPARE(m_answers.Messages.size(), 2);
    QVERIFY2(m_answers.LastMessage().contains(QDir::toNativeSeparators(broken)),
             qPrintable(m_answers.LastMessage()));
    QCOMPARE(dialog.Chosen()->LedCount(), 4);
    dialog.reject();
    QVERIFY(!QFileInfo::exists(Ws(LayoutFile::FileName))); // Cancel writes nothing
}

// A layout file that cannot be written is reported, naming it; the old file, the layout shown and the
// history stay as they were, and the dialog stays open with the choice. (The process may write files of
// 10 bytes at most: as root a read-only folder would not stop the write.)
void TstLayoutDialog::failedWriteIsReportedAndChangesNothing() {
    const LedLayout ring = *LedLayout::Ring({12, 90, false});
    QVERIFY(WriteBytes(Ws(LayoutFile::FileName), LayoutFile::ToJson(ring)));
    MainWindow& main = Open(Config(12));
    QCOMPARE(main.Layout(), ring);
    const QStringList files = FolderEntries(m_ws);
    const QByteArray before = ReadBytes(Ws(LayoutFile::FileName));

    LayoutDialog& dialog = Dialog(main);
    QCOMPARE(dialog.KindCombo->currentIndex(), int(LedLayout::Category::Ring));
    QCOMPARE(dialog.RingStartSpin->value(), 90.0);
    QCOMPARE(dialog.RingDirectionCombo->currentIndex(), 1);
    dialog.KindCombo->setCurrentIndex(int(LedLayout::Category::Matrix));
    dialog.MatrixWidthSpin->setValue(4);
    dialog.MatrixHeightSpin->setValue(3);

    struct rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 10;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    dialog.OkButton->click();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(m_answers.Messages.size(), 1);
    QVERIFY2(m_answers.LastMessage().contains(LayoutFile::FileName), qPrintable(m_answers.LastMessage()));
    QVERIFY(dialog.isVisible());
    QCOMPARE(ReadBytes(Ws(LayoutFile::FileName)), before);
    QCOMPARE(FolderEntries(m_ws), files);
    QCOMPARE(main.Layout(), ring);
    QCOMPARE(main.EntryUndo().count(), 0);

    dialog.OkButton->click(); // the disk takes it now
    QVERIFY(!dialog.isVisible());
    QCOMPARE(main.Layout(), *LedLayout::Matrix({4, 3, MatrixWiring::Corner::TopLeft, false, true}));
    main.UndoAction->trigger();
    QCOMPARE(ReadBytes(Ws(LayoutFile::FileName)), before); // the old file, byte for byte
    QCOMPARE(main.Layout(), ring);
}

// With the box checked the LED count changes to the layout's after the layout is written, asking how to
// fit the entries' frames; the count is a step of its own after the layout's.
void TstLayoutDialog::ledCountBoxRunsTheLedCountChange() {
    QVERIFY(WriteBytes(Ws(QStringLiteral("E01.TP2")), Tp2Frame(QByteArray(24 * 3, '\x20')).repeated(2)));
    MainWindow& main = Open(Config(24, {QStringLiteral("E01.TP2")}));
    QCOMPARE(main.Entries().Count(), 1);

    LayoutDialog& dialog = Dialog(main);
    dialog.KindCombo->setCurrentIndex(int(LedLayout::Category::Ring));
    dialog.RingLedsSpin->setValue(25);
    QCOMPARE(dialog.LedCountLabel->text(),
             QStringLiteral("The layout has 25 LEDs; the workspace drives 24: LED 24 stays dark."));
    dialog.RingLedsSpin->setValue(60);
    QVERIFY(dialog.SetLedCountCheck->isVisible());
    QCOMPARE(dialog.SetLedCountCheck->text(), QStringLiteral("Set the workspace's LED count to 60"));
    dialog.SetLedCountCheck->setChecked(true);
    m_answers.Message = [](MessageBox&) { return int(MsgResult::Yes); }; // pad with black
    dialog.OkButton->click();

    QVERIFY2(m_answers.LastMessage().contains(QStringLiteral("Change to 60 LEDs?")),
             qPrintable(m_answers.LastMessage()));
    QCOMPARE(main.LedCount(), 60);
    QCOMPARE(main.Layout().Kind(), LedLayout::Category::Ring);
    QCOMPARE(main.Layout().LedCount(), 60);
    auto* editor = dynamic_cast<EditorWindow*>(main.EditorAt(0)->Window());
    QVERIFY(editor);
    QCOMPARE(editor->Store().LedCount(), 60);
    QCOMPARE(main.EntryUndo().count(), 2);

    main.UndoAction->trigger();
    QCOMPARE(main.LedCount(), 24);
    QCOMPARE(editor->Store().LedCount(), 24);
    QCOMPARE(main.Layout().LedCount(), 60);
    main.UndoAction->trigger();
    QVERIFY(!QFileInfo::exists(Ws(LayoutFile::FileName)));
    QCOMPARE(main.Layout(), *LedLayout::Strip(24));
}

// The tile table's rows are the tiles in wiring order: each cell sets its part of the tile, overlapping
// tiles are refused with the layout's reason, rows come and go with Add and Remove.
void TstLayoutDialog::tileTableMakesTheTiles() {
    MainWindow& main = Open(Config(32));
    LayoutDialog& dialog = Dialog(main);
    dialog.KindCombo->setCurrentIndex(int(LedLayout::Category::Tiles));
    dialog.FillAcrossSpin->setValue(2);
    dialog.FillDownSpin->setValue(1);
    dialog.FillWidthSpin->setValue(4);
    dialog.FillHeightSpin->setValue(4);
    dialog.FillButton->click();
    QCOMPARE(dialog.TileTable->rowCount(), 2);
    // Cells: column, row, width, height, LED 0 at, order, serpentine.
    const auto spin = [&](int row, int column) {
        return qobject_cast<QSpinBox*>(dialog.TileTable->cellWidget(row, column));
    };
    const auto combo = [&](int row, int column) {
        return qobject_cast<QComboBox*>(dialog.TileTable->cellWidget(row, column));
    };
    spin(1, 1)->setValue(1); // the second tile one row lower
    spin(1, 3)->setValue(3);
    combo(1, 4)->setCurrentIndex(int(MatrixWiring::Corner::BottomRight));
    combo(1, 5)->setCurrentIndex(1);
    dialog.TileTable->cellWidget(1, 6)->findChild<QCheckBox*>()->setChecked(false);
    const LayoutTile first{{0, 0}, {4, 4, MatrixWiring::Corner::TopLeft, false, true}};
    const LayoutTile second{{4, 1}, {4, 3, MatrixWiring::Corner::BottomRight, true, false}};
    QVERIFY(dialog.Chosen() == LedLayout::Tiles({first, second}));
    QCOMPARE(dialog.Chosen()->LedAt({7, 3}), 16); // LED 0 of the second tile at its bottom right

    spin(1, 0)->setValue(3);
    QVERIFY(!dialog.OkButton->isEnabled());
    QVERIFY2(dialog.ProblemLabel->text().startsWith(QStringLiteral("The tiles overlap")),
             qPrintable(dialog.ProblemLabel->text()));

    dialog.RemoveTileButton->click();
    QVERIFY(dialog.Chosen() == LedLayout::Tiles({first}));
    dialog.AddTileButton->click(); // right of the last tile, as it is
    QVERIFY(dialog.Chosen() == LedLayout::Tiles({first, {{4, 0}, first.Wiring}}));
    dialog.OkButton->click();
    QCOMPARE(main.Layout().TileList().size(), 2);
}

// A workspace without a layout file is a strip of its LED count, whatever the count becomes; OK on that
// strip writes no file. With a layout file the LED count leaves the layout alone.
void TstLayoutDialog::stripWithoutLayoutFileFollowsTheLedCount() {
    MainWindow& main = Open(Config(24));
    LayoutDialog& dialog = Dialog(main);
    dialog.OkButton->click();
    QVERIFY(!dialog.isVisible());
    QVERIFY(!QFileInfo::exists(Ws(LayoutFile::FileName)));
    QCOMPARE(main.EntryUndo().count(), 0);

    main.LedCountSpin->setValue(30);
    QCOMPARE(main.Layout(), *LedLayout::Strip(30));
    main.UndoAction->trigger();
    QCOMPARE(main.LedCount(), 24);
    QCOMPARE(main.Layout(), *LedLayout::Strip(24));

    Dialog(main).KindCombo->setCurrentIndex(int(LedLayout::Category::Ring));
    main.LayoutForm().OkButton->click();
    const LedLayout ring = *LedLayout::Ring({24, 0, true});
    QCOMPARE(main.Layout(), ring);
    main.LedCountSpin->setValue(30);
    QCOMPARE(main.Layout(), ring);
}

// At the dialog's default size a 16 x 16 matrix wired from the bottom right puts LED 0 in that corner,
// LED 15 at the row's other end and LED 16 above it, each large enough for its number.
void TstLayoutDialog::drawingStartsLedZeroInTheChosenCorner() {
    MainWindow& main = Open(Config(256));
    LayoutDialog& dialog = Dialog(main);
    QCOMPARE(dialog.size(), LayoutDialog::DefaultSize());
    dialog.KindCombo->setCurrentIndex(int(LedLayout::Category::Matrix));
    dialog.MatrixWidthSpin->setValue(16);
    dialog.MatrixHeightSpin->setValue(16);
    dialog.MatrixCornerCombo->setCurrentIndex(int(MatrixWiring::Corner::BottomRight));
    dialog.MatrixOrderCombo->setCurrentIndex(0);
    dialog.MatrixSerpentineCheck->setChecked(true);
    const LayoutDrawing& drawing = *dialog.Drawing;
    const QRectF area = drawing.rect();
    const QPointF first = drawing.LedRect(0).center(), rowEnd = drawing.LedRect(15).center(),
                  above = drawing.LedRect(16).center();
    QVERIFY(first.x() > area.center().x() && first.y() > area.center().y());
    for (int led = 1; led < 256; ++led) {
        const QPointF centre = drawing.LedRect(led).center();
        QVERIFY2(centre.x() <= first.x() && centre.y() <= first.y(), qPrintable(QString::number(led)));
    }
    QVERIFY(rowEnd.x() < area.center().x());
    QCOMPARE(rowEnd.y(), first.y());
    QCOMPARE(above.x(), rowEnd.x());
    QVERIFY(above.y() < rowEnd.y());
    const QFont label = drawing.LabelFont();
    QVERIFY2(QFontInfo(label).pixelSize() >= 8, qPrintable(QString::number(QFontInfo(label).pixelSize())));
    QVERIFY(QFontMetricsF(label).horizontalAdvance(QStringLiteral("255")) < drawing.LedRect(255).width());
    dialog.reject();
}

QTEST_MAIN(TstLayoutDialog)
#include "tst_LayoutDialog.moc"
