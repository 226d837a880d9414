/*
 * Drives an EditorWindow through synthetic mouse events, keys, actions and UDP and serial traffic,
 * then checks its frame store, labels, undo history, the files it writes and the bytes it sends.
 * FakeHost stands in for the main window: it gives the editor a temporary workspace, one shared
 * clipboard, one serial link, a network sink and a preview sink, and it records what the editor
 * reports back. Each test builds its own host and editor, mostly through OpenShown, and addresses
 * grid cells by column and row through At. The global Answers object replies to every message box
 * and frame-count dialog. init routes message boxes into Messages, and cleanup resets the replies
 * and closes any popup left open.
 */
#include "dialogs/FrameCountDialog.h"
#include "dialogs/MessageBox.h"
#include "editor/ClampSpinBox.h"
#include "editor/ColorChooser.h"
#include "editor/EditorHost.h"
#include "editor/EditorMenus.h"
#include "editor/PanelView.h"
#include "editor/Grid.h"
#include "editor/EditorWindow.h"
#include "model/FileInfo.h"
#include "model/FrameClipboard.h"
#include "model/Levels.h"
#include "model/Tp2File.h"
#include "output/NetProtocols.h"
#include "output/PlaySequencer.h"
#include "output/Tpm2Net.h"
#include "output/SerialLink.h"
#include "preview/PreviewSink.h"
#include "LayoutCheck.h"
#include "PtyPair.h"
#include "TestAnswers.h"
#include "TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QUdpSocket>
#include <QScrollBar>
#include <QUndoStack>
#include <QUndoView>
#include <QWheelEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QAccessible>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Answers the questions of every editor's message box and frame-count dialog.
TestAnswers Answers;

// The main window's side of an editor, with real shared pieces and a temporary workspace.
class FakeHost : public EditorHost {
public:
    // The lambda reads PortName only when it is called, not when the host is built, so a test can
    // set PortName after construction. Both dialogs are pointed at the global Answers, so none of
    // them waits for a user.
    FakeHost() {
        Comm_.SetPortNameSource([this] { return PortName; });
        Box.SetAskUser(&Answers);
        Frames.SetAskUser(&Answers);
    }

    // Leds is read on every call, so a test can change it on a live host, as the preview check
    // does before calling UpdateLineFigures.
    int LedCount() const override { return Leds; }
    int ColorOrder() const override { return Order; }
    QString WorkspaceFolder() const override { return Dir.path(); }
    FrameClipboard& Clipboard() override { return *Clip; }
    SerialLink& Comm() override { return Comm_; }
    MessageBox& MsgBox() override { return Box; }
    FrameCountDialog& FramesNum() override { return Frames; }
    // Records the texts a list row would show, in the order frames/s, loops, brightness with a
    // percent sign, and YES or NO for stop-at-end. ListUpdates counts the calls, so a test can
    // check that merely showing an editor makes none.
    void UpdateListItem(const FileInfo& info) override {
        ListTexts = {QString::number(info.FramesPerSec), QString::number(info.Loops),
                     QStringLiteral("%1%").arg(info.Brightness),
                     info.StopAtEnd ? QStringLiteral("YES") : QStringLiteral("NO")};
        ++ListUpdates;
    }
    // Only counts calls; tests compare the count before and after an action to see whether it
    // marked the configuration as changed.
    void SetConfigChanged() override { ++ConfigChanges; }
    QStringList NetworkTargets() const override { return Targets; }
    // With one network target the tests expect three entries in OutputCombo: index 0 is the serial
    // line, index 1 the target and index 2 this preview entry.
    std::vector<std::pair<QString, QString>> ExtraOutputs() const override {
        return {{QStringLiteral("Preview window"), PreviewSink::TargetName}};
    }
    // Chooses a sink from the output string: an empty string is the serial link, the preview name
    // is the preview sink, and any other string is treated as a network target. A single
    // Tpm2NetSink serves every target, so each call retargets it, including a sink that was handed
    // out earlier.
    FrameSink& OutputSink(const QString& output) override {
        if (output.isEmpty())
            return Comm_;
        if (output == PreviewSink::TargetName)
            return Preview;
        NetSink.SetTarget(output);
        return NetSink;
    }
    // QHash::value returns an empty string for a path that was never set, and OutputSink maps an
    // empty string to the serial link.
    QString EntryOutput(const QString& filePath) const override { return Outputs.value(filePath); }
    void SetEntryOutput(const QString& filePath, const QString& output) override {
        Outputs[filePath] = output;
    }

    // Lets a test predict where the editor reads and writes an entry's file, for example to check
    // its size or reload it.
    QString FilePath(const QString& name) const { return Dir.filePath(name); }

    // QTemporaryDir removes the folder and its files when the host is destroyed, so each test
    // starts with an empty workspace.
    QTemporaryDir Dir;
    // With 16 LEDs the grid has 17 rows, the marker row plus one row per LED, and each saved frame
    // takes 53 bytes.
    int Leds = 16;
    int Order = 0;
    QString PortName;
    // The host owns the clipboard, not an editor, so frames copied in one editor can still be
    // pasted after that editor has been destroyed.
    std::shared_ptr<FrameClipboard> Clip = std::make_shared<FrameClipboard>();
    SerialLink Comm_;
    MessageBox Box;
    FrameCountDialog Frames;
    QStringList Targets;
    QHash<QString, QString> Outputs;
    Tpm2NetSink NetSink;
    PreviewSink Preview;
    // Overwritten on each UpdateListItem, so it holds only the texts from the latest call.
    QStringList ListTexts;
    int ListUpdates = 0;
    int ConfigChanges = 0;
};

// All other FileInfo fields keep their defaults; a fresh entry's list texts therefore end in "NO"
// until StopCheck is ticked.
FileInfo Entry(const QString& name, int fps = 25) {
    FileInfo info;
    info.FileName = name;
    info.FramesPerSec = fps;
    return info;
}

// An editor of `frames` black frames, shown.
std::unique_ptr<EditorWindow> OpenShown(FakeHost& host, const QString& name = QStringLiteral("ANIM01.TP2"),
                                        int frames = 10) {
    // OpenEntry creates or reads the entry's file in the workspace, and Load then sets the frame
    // count and blackens frames 0 to frames - 1, so whatever the file held does not matter. Every
    // caller passes at least one frame. Waiting for exposure makes grabs and mouse positions act
    // on a laid-out viewport. A failure only warns, leaving later checks to report it.
    auto form = std::make_unique<EditorWindow>(host);
    form->OpenEntry(Entry(name));
    form->Document().Load([frames](FrameStore& store) {
        store.SetFrameCount(frames);
        store.FillFrames(0, frames - 1, FrameStore::BlackCell());
    });
    form->CellGrid->Refresh();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("editor not exposed");
    return form;
}

// The event is sent straight to the grid's viewport, so positions are viewport coordinates; the
// global position is mapped from them. `button` is the button that changed, and `held` lists the
// buttons down after the event.
void Mouse(EditorWindow& form, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* view = form.CellGrid->viewport();
    QMouseEvent event(type, QPointF(pos), QPointF(view->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}
// Returns a cell's centre in viewport coordinates. Row 0 is the marker row, and row r from 1 up
// shows LED count - r: with 16 LEDs, row 16 is LED 0, as the check on anim02 shows.
QPoint At(EditorWindow& form, int col, int row) {
    return form.CellGrid->CellRect(col, row).center();
}
void Press(EditorWindow& f, QPoint p, Qt::MouseButton b) {
    Mouse(f, QEvent::MouseButtonPress, p, b, b);
}
// A move changes no button and reports only the held one, as a real drag does.
void Move(EditorWindow& f, QPoint p, Qt::MouseButton held) {
    Mouse(f, QEvent::MouseMove, p, Qt::NoButton, held);
}
void Release(EditorWindow& f, QPoint p, Qt::MouseButton b) {
    // A release reports no buttons still held.
    Mouse(f, QEvent::MouseButtonRelease, p, b, {});
}
void Click(EditorWindow& f, QPoint p, Qt::MouseButton b) {
    Press(f, p, b);
    Release(f, p, b);
}

// Gives a point 20 pixels right of the last frame's cell in row 1, on the background beyond the
// grid where no cell is hit. It assumes the last column is in view, which is true for the 10-frame
// editors that use it.
QPoint BeyondLastColumn(EditorWindow& form) {
    const QRect last = form.CellGrid->CellRect(form.Store().FrameCount() - 1, 1);
    return {last.right() + 20, last.center().y()};
}

// Reads a cell by grid column and row rather than by LED and returns its 12-bit code, such as
// 0xF80 for red 15, green 8, blue 0.
int Code(const FrameStore& store, int col, int row) {
    return FrameStore::Code(store.AtRow(col, row));
}

// Fills every value label of an editor of 256 LEDs at 25 frames/s: the serial line's figures and its
// warning, the achieved rate of one playback to a network target, the count of one recorded frame.
void ShowEveryValue(FakeHost& host, EditorWindow& form) {
    // The order matters. Sending to the network target fills AchievedLabel, and switching back to
    // index 0, the serial line, shows RateWarningLabel because 256 LEDs at 25 frames/s exceed what
    // the line carries. QVERIFY in this void helper returns only from the helper, so callers check
    // QTest::currentTestFailed afterwards.
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    host.Targets = {QStringLiteral("127.0.0.1:%1").arg(receiver.localPort())};
    form.OnShow();
    form.OutputCombo->setCurrentIndex(1);
    form.SendMarked();
    QTRY_VERIFY(!form.AchievedLabel->text().isEmpty());
    form.OutputCombo->setCurrentIndex(0);
    QVERIFY(!form.RateWarningLabel->text().isEmpty());

    // Binding to port 0 lets the system pick a free port; the probe closes at the end of the block
    // so the recorder can bind that port itself.
    quint16 port = 0;
    {
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
        port = probe.localPort();
    }
    form.RecordPortSpin->setValue(port);
    form.RecordLoopbackCheck->setChecked(true);
    form.RecordButton->click();
    QVERIFY(form.Recorder().IsRecording());
    QUdpSocket sender;
    // One datagram with the header bytes used by the recording tests; once it arrives
    // RecordedLabel holds a count. The second click stops recording and frees the port.
    sender.writeDatagram(QByteArray::fromHex("9cda00090101ff000000000000000036"),
                         QHostAddress(QHostAddress::LocalHost), port);
    QTRY_VERIFY(!form.RecordedLabel->text().isEmpty());
    form.RecordButton->click();
}

} // namespace

class TestEditorWindow : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Every message box is closed at once, and its InfoLabel text is kept so a test can count
        // the reports and check their prefixes without a modal loop.
        Answers.Set<MessageBox>([this](MessageBox& box) {
            Messages << box.findChild<QLabel*>(QStringLiteral("InfoLabel"))->text();
            return MsgResult::Close;
        });
        Messages.clear();
    }
    void cleanup() {
        // Replacing Answers drops replies set inside a test, such as a FrameCountDialog or Value
        // answer, so they cannot answer dialogs in the next test. A grid menu left open would
        // otherwise still be the active popup when the next test starts.
        Answers = TestAnswers();
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    void openEntryCreatesBlackFramesOrUsesFileIgnoringCase() {
        FakeHost host;
        EditorWindow fresh(host);
        fresh.OpenEntry(Entry(QStringLiteral("NEW01.TP2")));
        // A new entry gets 25 frames of 16 LEDs, which is 17 rows, and its file is 25 x 53 = 1325
        // bytes: 48 bytes for the LEDs plus 5 bytes of framing per frame, the same as the serial
        // frames further down. Creating the file does not count as a change.
        QCOMPARE(fresh.Store().FrameCount(), 25);
        QCOMPARE(fresh.Store().RowCount(), 17);
        QCOMPARE(QFileInfo(host.FilePath(QStringLiteral("NEW01.TP2"))).size(), 1325);
        QCOMPARE(fresh.windowTitle(), QStringLiteral("NEW01.TP2"));
        QVERIFY(!fresh.IsModified());

        // The file is saved under a lowercase name. Opening the uppercase entry must find it, read
        // its 3 frames and set FilePath to the lowercase path, rather than creating a second file.
        // Set(2, 0, ...) sets frame 2, LED 0, which the grid shows at row 16.
        FrameStore three(16, 3);
        three.Set(2, 0, FrameStore::MakeCell(15, 0, 0));
        SaveTp2(host.FilePath(QStringLiteral("anim02.tp2")), three, 0);
        EditorWindow existing(host);
        existing.OpenEntry(Entry(QStringLiteral("ANIM02.TP2")));
        QCOMPARE(existing.Store().FrameCount(), 3);
        QCOMPARE(Code(existing.Store(), 2, 16), 0xF00);
        QCOMPARE(existing.Info().FilePath, host.FilePath(QStringLiteral("anim02.tp2")));
        QVERIFY(!QFileInfo::exists(host.FilePath(QStringLiteral("ANIM02.TP2"))));
        QVERIFY(Messages.isEmpty());
    }

    void saveFailureIsReportedAsFileError() {
        FakeHost host;
        EditorWindow form(host);
        // The MISSING folder does not exist in the workspace, so the new file cannot be written.
        // The editor still holds its 25 frames, and exactly one File Error report reaches the
        // message box.
        form.OpenEntry(Entry(QStringLiteral("MISSING/X.TP2")));
        QCOMPARE(form.Store().FrameCount(), 25);
        QCOMPARE(Messages.size(), 1);
        QVERIFY(Messages[0].startsWith(QStringLiteral("File Error:")));
        QVERIFY(Messages[0].contains(QStringLiteral("Unable to open File!")));
    }

    void markerPressAndDrag() {
        FakeHost host;
        auto form = OpenShown(host);
        // A press in the marker row sets both marker ends to the pressed frame and switches to the
        // Select tool, whichever tool was checked before.
        form->PaintTool->setChecked(true);
        Press(*form, At(*form, 7, 0), Qt::LeftButton);
        QCOMPARE(form->MarkStart, 7);
        QCOMPARE(form->MarkEnd, 7);
        QVERIFY(form->SelectTool->isChecked());
        Move(*form, At(*form, 3, 0), Qt::LeftButton);
        QCOMPARE(form->MarkEnd, 3);
        Move(*form, At(*form, 5, 4), Qt::LeftButton); // down into the colour rows
        QCOMPARE(form->MarkEnd, 5);
        Move(*form, At(*form, 9, 0), Qt::LeftButton);
        // No frame lies beyond the last column, so MarkEnd keeps the 9 from the previous move.
        Move(*form, BeyondLastColumn(*form), Qt::LeftButton);
        QCOMPARE(form->MarkEnd, 9);
        QCOMPARE(form->MarkStart, 7);
        // Paint is checked again before the release, showing that ending a marker drag also leaves
        // Select checked.
        form->PaintTool->setChecked(true);
        Release(*form, BeyondLastColumn(*form), Qt::LeftButton);
        // DownRow returns to -1 on release, which means no press is in progress.
        QCOMPARE(form->DownRow, -1);
        QVERIFY(form->SelectTool->isChecked());
        QCOMPARE(Code(form->Store(), 5, 4), 0); // nothing painted on the way
        QVERIFY(!form->IsModified());

        // A right press in the marker row leaves the marker alone.
        Press(*form, At(*form, 2, 0), Qt::RightButton);
        QCOMPARE(form->MarkStart, 7);
        Release(*form, At(*form, 2, 0), Qt::RightButton);
    }

    void pressInColourRow_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("cellAfter");
        QTest::addColumn<int>("colourAfter");
        // Cell starts at 0x123, current colour 0xF80.
        QTest::newRow("paint left") << "PaintTool" << int(Qt::LeftButton) << 0xF80 << 0xF80;
        // The right and middle buttons both paint black with the Paint tool, while only the left
        // button of the picker takes the cell's colour.
        QTest::newRow("paint right is black") << "PaintTool" << int(Qt::RightButton) << 0x000 << 0xF80;
        QTest::newRow("paint middle is black") << "PaintTool" << int(Qt::MiddleButton) << 0x000 << 0xF80;
        QTest::newRow("picker left") << "PickTool" << int(Qt::LeftButton) << 0x123 << 0x123;
        QTest::newRow("picker right") << "PickTool" << int(Qt::RightButton) << 0x123 << 0xF80;
        QTest::newRow("selector") << "SelectTool" << int(Qt::LeftButton) << 0x123 << 0xF80;
    }
    void pressInColourRow() {
        QFETCH(QString, tool);
        QFETCH(int, button);
        QFETCH(int, cellAfter);
        QFETCH(int, colourAfter);
        FakeHost host;
        auto form = OpenShown(host);
        // Cell (4, 5), which is LED 11 with 16 LEDs, starts at 0x123 and the current colour is
        // 0xF80, matching the data rows.
        form->Document().Load([](FrameStore& store) { store.SetRow(4, 5, FrameStore::MakeCell(1, 2, 3)); });
        form->Chooser->SetLevels(15, 8, 0);
        form->findChild<QAction*>(tool)->setChecked(true);
        Click(*form, At(*form, 4, 5), Qt::MouseButton(button));
        QCOMPARE(Code(form->Store(), 4, 5), cellAfter);
        // Rebuilds the current colour as a 12-bit code, for example 15 * 256 + 8 * 16 + 0 = 0xF80.
        const int colour = form->Chooser->Red() * 256 + form->Chooser->Green() * 16 + form->Chooser->Blue();
        QCOMPARE(colour, colourAfter);
        // A click in a colour row never changes the checked tool, unlike a press in the marker
        // row.
        QVERIFY(form->findChild<QAction*>(tool)->isChecked());
        // The editor counts as modified only when the cell changed, so picking a colour is never
        // an edit.
        QCOMPARE(form->IsModified(), cellAfter != 0x123);
        // A right click in a colour row opens the menu, except with the Paint tool, whose right button
        // paints.
        QCOMPARE(form->GridMenu->isVisible(), tool == "PickTool" && button == Qt::RightButton);
    }

    void paintStrokeFromOutsideTheCells() {
        FakeHost host;
        auto form = OpenShown(host);
        // Sets the current colour to 0x0F0, which columns 7 to 9 should hold after the stroke.
        form->PaintTool->setChecked(true);
        form->Chooser->SetLevels(0, 15, 0);
        const QPoint outside = BeyondLastColumn(*form);
        // A press off the grid records no DownRow, yet the later moves with the button held still
        // paint, so a stroke can start outside the cells.
        Press(*form, outside, Qt::LeftButton);
        QCOMPARE(form->DownRow, -1);
        for (int col = 9; col >= 7; --col)
            Move(*form, At(*form, col, 1), Qt::LeftButton);
        Move(*form, At(*form, 7, 0), Qt::LeftButton); // the marker row holds no colour
        Release(*form, At(*form, 7, 0), Qt::LeftButton);
        for (int col = 7; col <= 9; ++col)
            QCOMPARE(Code(form->Store(), col, 1), 0x0F0);
        QCOMPARE(Code(form->Store(), 6, 1), 0);
        // The stroke ended in the marker row, yet the marker stays at 0, where showing put it, and
        // Paint stays checked.
        QCOMPARE(form->MarkStart, 0);
        QVERIFY(form->PaintTool->isChecked());

        // A right-button stroke paints black.
        Press(*form, At(*form, 9, 1), Qt::RightButton);
        Move(*form, At(*form, 8, 1), Qt::RightButton);
        Release(*form, At(*form, 8, 1), Qt::RightButton);
        // Only column 8 turns black; column 7 keeps 0x0F0 because the right-button stroke ran from
        // column 9 to column 8.
        QCOMPARE(Code(form->Store(), 8, 1), 0);
        QCOMPARE(Code(form->Store(), 7, 1), 0x0F0);
    }

    void popupMenuOpensAndEnables() {
        FakeHost host;
        auto form = OpenShown(host);
        // The drag marks frames 2 to 4, three frames, which the menu checks below depend on.
        form->PaintTool->setChecked(true);
        Press(*form, At(*form, 2, 0), Qt::LeftButton);
        Move(*form, At(*form, 4, 0), Qt::LeftButton);
        Release(*form, At(*form, 4, 0), Qt::LeftButton);

        // Right-click in the marker row: menu, Selector down, marker unchanged.
        form->PaintTool->setChecked(true);
        Click(*form, At(*form, 8, 0), Qt::RightButton);
        QVERIFY(form->GridMenu->isVisible());
        QVERIFY(form->SelectTool->isChecked());
        QCOMPARE(form->MarkStart, 2);
        QCOMPARE(form->MarkEnd, 4);
        // With three frames marked and nothing copied, Insert frames, Paste, Insert and Append are
        // disabled, while Delete stays enabled.
        QVERIFY(!form->InsertFramesAction->isEnabled());
        QVERIFY(!form->PasteAction->isEnabled());
        QVERIFY(!form->InsertAction->isEnabled());
        QVERIFY(!form->AppendAction->isEnabled());
        QVERIFY(form->DeleteAction->isEnabled());
        form->GridMenu->close();

        // After a copy and with a single frame marked: everything enabled, also beyond the last column.
        form->CopyAction->trigger();
        // The left click in the marker row marks frame 1 alone. The right click beyond the last
        // column still opens the menu, now with every command enabled.
        Click(*form, At(*form, 1, 0), Qt::LeftButton);
        Click(*form, BeyondLastColumn(*form), Qt::RightButton);
        QVERIFY(form->GridMenu->isVisible());
        QVERIFY(form->InsertFramesAction->isEnabled());
        QVERIFY(form->PasteAction->isEnabled());
        QVERIFY(form->InsertAction->isEnabled());
        QVERIFY(form->AppendAction->isEnabled());
        form->GridMenu->close();

        // Right-click in a colour row with the Paint tool: it paints, no menu.
        form->PaintTool->setChecked(true);
        Click(*form, At(*form, 1, 3), Qt::RightButton);
        QVERIFY(!form->GridMenu->isVisible());
    }

    void gridDrawing_data() {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QString>("what");
        // Cell size 15 (pitch 17), marker on frames 3..4, cell (2, 16) painted F80, 10 frames of 16 LEDs.
        QTest::newRow("colour cell") << QPoint(2 * 17 + 7, 16 * 17 + 7) << "F80";
        // Cells start at multiples of the pitch and are 15 pixels wide, followed by a 2-pixel
        // line. For example, x = 2 * 17 + 7 = 41 falls inside column 2, which spans 34 to 48, and
        // y = 16 * 17 + 7 = 279 falls inside row 16. The 17 rows end at 17 * 17 = 289, so y = 292
        // lies below the grid.
        QTest::newRow("black cell") << QPoint(1 * 17 + 7, 16 * 17 + 7) << "black";
        QTest::newRow("marked cell edge") << QPoint(3 * 17 + 1, 1) << "light red";
        QTest::newRow("marker outline") << QPoint(3 * 17 + 3, 5) << "outline";
        QTest::newRow("marker outline bottom") << QPoint(4 * 17 + 7, 11) << "outline";
        QTest::newRow("marker square") << QPoint(4 * 17 + 7, 7) << "black";
        QTest::newRow("unmarked marker cell") << QPoint(5 * 17 + 7, 7) << "face";
        QTest::newRow("line right of a cell") << QPoint(15, 17 + 5) << "silver";
        QTest::newRow("line below a cell") << QPoint(5, 16) << "silver";
        QTest::newRow("beyond the last column") << QPoint(10 * 17 + 3, 17 + 5) << "grey";
        QTest::newRow("below the last row") << QPoint(5, 17 * 17 + 3) << "grey";
    }
    void gridDrawing() {
        QFETCH(QPoint, pixel);
        QFETCH(QString, what);
        FakeHost host;
        auto form = OpenShown(host);
        form->Document().Load([](FrameStore& store) { store.SetRow(2, 16, FrameStore::MakeCell(15, 8, 0)); });
        // Frames 3 and 4 are marked, so their marker cells are drawn marked and frame 5's marker
        // cell is not.
        Press(*form, At(*form, 3, 0), Qt::LeftButton);
        Move(*form, At(*form, 4, 0), Qt::LeftButton);
        Release(*form, At(*form, 4, 0), Qt::LeftButton);
        // grab renders the viewport into a pixmap, so pixel colours can be read without a screen
        // capture.
        const QImage image = form->CellGrid->viewport()->grab().toImage();
        const QPalette palette = form->CellGrid->palette();
        // A 4-bit level is drawn as level x 17, so 0xF80 becomes 255, 136, 0 (8 x 17 = 136). The
        // face and background colours come from the palette, so they follow the theme.
        const QMap<QString, QRgb> colours{{"F80", qRgb(255, 136, 0)},
                                          {"black", qRgb(0, 0, 0)},
                                          {"light red", qRgb(255, 192, 192)},
                                          {"outline", qRgb(64, 64, 64)},
                                          {"face", palette.color(QPalette::Button).rgb()},
                                          {"silver", qRgb(192, 192, 192)},
                                          {"grey", Grid::BeyondColor(palette)}};
        QVERIFY(image.rect().contains(pixel));
        QCOMPARE(QColor(image.pixel(pixel)).name(), QColor(colours.value(what)).name());
    }

    void endOfTheGridStandsOut_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("default") << QApplication::palette();
        QPalette dark(QColor(53, 53, 53), QColor(53, 53, 53));
        QTest::newRow("dark") << dark;
        QTest::newRow("window as the lines") << QPalette(QColor(200, 200, 200), QColor(190, 190, 190));
        QTest::newRow("black window") << QPalette(QColor(0, 0, 0), QColor(0, 0, 0));
    }
    void endOfTheGridStandsOut() {
        QFETCH(QPalette, palette);
        FakeHost host;
        auto form = OpenShown(host);
        form->CellGrid->setPalette(palette);
        const QImage image = form->CellGrid->viewport()->grab().toImage();
        // These are the same two background pixels as the "beyond" and "below" rows of
        // gridDrawing, read here under each palette.
        const int beyond = QColor(image.pixel(10 * 17 + 3, 17 + 5)).lightness();
        const int below = QColor(image.pixel(5, 17 * 17 + 3)).lightness();
        // Each background must differ from the line colour by at least 40 in lightness and must
        // itself be at least 40 light, so it can be told apart from both a grid line and an unlit
        // cell.
        for (int lightness : {beyond, below}) {
            QVERIFY2(std::abs(lightness - QColor(Grid::LineColor).lightness()) >= 40,
                     qPrintable(QString::number(lightness)));
            QVERIFY2(lightness >= 40, qPrintable(QString::number(lightness))); // not an off LED
        }
    }

    // Each step changes the cell size by one, from 1 to 40, and each action is disabled at its
    // limit.
    void zoomLimits() {
        FakeHost host;
        auto form = OpenShown(host);
        QCOMPARE(form->CellGrid->CellSize(), 15);
        QVERIFY(form->ZoomOutAction->isEnabled() && form->ZoomInAction->isEnabled());
        QSet<int> sizes{15};
        // From 15, the 14th step reaches 1 and the 15th changes nothing, so the loop also checks
        // the lower limit.
        for (int i = 0; i < 15; ++i) {
            form->ZoomOutAction->trigger();
            sizes.insert(form->CellGrid->CellSize());
        }
        QCOMPARE(form->CellGrid->CellSize(), 1);
        QVERIFY(!form->ZoomOutAction->isEnabled());
        form->ZoomOut();
        QCOMPARE(form->CellGrid->CellSize(), 1);
        // The first 39 steps reach 40 and the last 6 change nothing. The set then holds every size
        // from 1 to 40, 40 entries in all, so no size is skipped.
        for (int i = 0; i < 45; ++i) {
            form->ZoomIn();
            sizes.insert(form->CellGrid->CellSize());
        }
        QCOMPARE(form->CellGrid->CellSize(), 40);
        QVERIFY(!form->ZoomInAction->isEnabled());
        QVERIFY(form->ZoomOutAction->isEnabled());
        QCOMPARE(sizes.size(), 40);
        // Steps 40 to 39 and back to 40, so the size that survives hiding is 40.
        form->ZoomOut();
        QCOMPARE(form->CellGrid->CellSize(), 39);
        form->ZoomIn();
        // The cell size survives hiding; the marker does not.
        form->MarkStart = form->MarkEnd = 3;
        form->hide();
        form->show();
        QCOMPARE(form->CellGrid->CellSize(), 40);
        QCOMPARE(form->MarkStart, 0);
        QCOMPARE(form->MarkEnd, 0);
    }

    void showingAgainResetsOnlyTheMarker() {
        FakeHost host;
        auto form = OpenShown(host);
        form->PaintTool->setChecked(true);
        form->Chooser->SetLevels(15, 8, 0);
        form->ZoomIn();
        Press(*form, At(*form, 4, 3), Qt::LeftButton); // DownRow 3
        Release(*form, At(*form, 4, 3), Qt::LeftButton);
        // The marker is set directly to 2..6, so the reset to 0..0 on showing again is visible.
        form->MarkStart = 2;
        form->MarkEnd = 6;
        form->hide();
        form->show();
        QCOMPARE(form->MarkStart, 0);
        QCOMPARE(form->MarkEnd, 0);
        QCOMPARE(form->DownRow, -1);
        QVERIFY(form->PaintTool->isChecked());
        // One ZoomIn from 15 gave 16, and that size survives hiding along with the tool and the
        // colour.
        QCOMPARE(form->CellGrid->CellSize(), 16);
        QLineEdit* hex = form->Chooser->findChild<QLineEdit*>(QStringLiteral("HexColor"));
        QCOMPARE(hex->text(), QStringLiteral("$F80"));

        // The first key typed into the hex field after showing moves the sliders.
        QApplication::setActiveWindow(form.get());
        hex->setFocus();
        hex->end(false);
        QTest::keyClick(hex, Qt::Key_Backspace); // "$F8"
        // The shortened text is read as 0x0F8, with its digits aligned to the right, so red is 0,
        // green 15 and blue 8, and the field is rewritten with three digits.
        QCOMPARE(form->Chooser->Red(), 0);
        QCOMPARE(form->Chooser->Green(), 15);
        QCOMPARE(form->Chooser->Blue(), 8);
        QCOMPARE(hex->text(), QStringLiteral("$0F8"));
    }

    void lengthLabels_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("fps");
        QTest::addColumn<QString>("framesText");
        QTest::addColumn<QString>("timeText");
        // The time is frames divided by frames/s, shown as minutes, seconds and tenths: 30 / 25 =
        // 1.2 s gives "0:01.2", 1530 / 25 = 61.2 s gives "1:01.2", and 130 / 4 = 32.5 s. For rate
        // 0, 7 frames show 7.0 s, the same as at 1 frame/s.
        QTest::newRow("30 at 25") << 30 << 25 << "30"
                                  << "0:01.2";
        QTest::newRow("25 at 25") << 25 << 25 << "25"
                                  << "0:01.0";
        QTest::newRow("1530 at 25") << 1530 << 25 << "1,530"
                                    << "1:01.2";
        QTest::newRow("130 at 4") << 130 << 4 << "130"
                                  << "0:32.5";
        QTest::newRow("rate 0 never divides") << 7 << 0 << "7"
                                              << "0:07.0";
    }
    void lengthLabels() {
        QFETCH(int, frames);
        QFETCH(int, fps);
        QFETCH(QString, framesText);
        QFETCH(QString, timeText);
        // Fixing en_US makes the group separator in "1,530" and the decimal point predictable. The
        // default locale stays set after this test, so later checks that build expected text with
        // QLocale() follow it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        FakeHost host;
        EditorWindow form(host);
        // Before any entry is opened, the frames label shows "---".
        QCOMPARE(form.LengthFramesLabel->text(), QStringLiteral("---"));
        FileInfo info = Entry(QStringLiteral("LEN.TP2"), fps);
        form.OpenEntry(info);
        form.Document().Load([frames](FrameStore& store) { store.SetFrameCount(frames); });
        form.show();
        // QTRY_COMPARE retries until the labels catch up, since they may update through the event
        // loop after Load.
        QTRY_COMPARE(form.LengthFramesLabel->text(), framesText);
        QTRY_COMPARE(form.LengthTimeLabel->text(), timeText);
        // What a screen reader is given holds the values as well.
        QAccessibleInterface* framesLabel = QAccessible::queryAccessibleInterface(form.LengthFramesLabel);
        QAccessibleInterface* timeLabel = QAccessible::queryAccessibleInterface(form.LengthTimeLabel);
        QCOMPARE(framesLabel->text(QAccessible::Name), QStringLiteral("Frames: ") + framesText);
        QCOMPARE(timeLabel->text(QAccessible::Name), QStringLiteral("Time: ") + timeText);
    }

    void parameterLimitsAndListTexts() {
        FakeHost host;
        FileInfo info = Entry(QStringLiteral("PAR.TP2"));
        info.Loops = 300; // only from a hand-edited configuration
        EditorWindow form(host);
        form.OpenEntry(info);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The spin box shows its maximum of 255, but Info keeps the configured 300 until some edit
        // writes the values back.
        QCOMPARE(form.RepeatSpin->value(), 255);
        QCOMPARE(form.Info().Loops, 300);
        QCOMPARE(host.ListUpdates, 0); // showing changes nothing
        QCOMPARE(host.ConfigChanges, 0);

        struct Step {
            QSpinBox* box;
            const char* typed;
            int value;
        };
        // Each step selects the whole field and types over it. "70" is clamped to the maximum of
        // 50, "0" to the minimum of 1 frame/s, and brightness is held to 0..100. Clamping happens
        // while typing, so value() is checked right after the keys.
        const Step steps[] = {{form.FramesSpin, "70", 50},
                              {form.FramesSpin, "0", 1},
                              {form.FramesSpin, "10", 10},
                              {form.BrightSpin, "0", 0},
                              {form.BrightSpin, "250", 100}};
        for (const Step& s : steps) {
            s.box->findChild<QLineEdit*>()->selectAll();
            QTest::keyClicks(s.box->findChild<QLineEdit*>(), QLatin1String(s.typed));
            QCOMPARE(s.box->value(), s.value);
        }
        // After the edits Info holds the values of the spin boxes, so Loops has become 255. The
        // list texts follow the order frames/s, loops, brightness, stop.
        QCOMPARE(form.Info().FramesPerSec, 10);
        QCOMPARE(form.Info().Brightness, 100);
        QCOMPARE(form.Info().Loops, 255);
        QCOMPARE(host.ListTexts, QStringList({"10", "255", "100%", "NO"}));
        form.BrightSpin->setValue(0);
        form.StopCheck->setChecked(true);
        QCOMPARE(host.ListTexts, QStringList({"10", "255", "0%", "YES"}));
        QVERIFY(host.ConfigChanges > 0);
        // The brightness box shows its value with a percent suffix.
        QVERIFY(form.BrightSpin->text().endsWith(QLatin1Char('%')));
    }

    void hidingSavesOnceAfterFrameCommandsAndPainting() {
        FakeHost host;
        auto form = OpenShown(host, QStringLiteral("SAVE.TP2"), 10);
        const QString path = host.FilePath(QStringLiteral("SAVE.TP2"));

        form->CopyAction->trigger(); // copying changes nothing
        QVERIFY(!form->IsModified());
        // Delete removes the marked frame, frame 0 after showing, which leaves 9 frames and marks
        // the editor modified.
        form->DeleteAction->trigger();
        QVERIFY(form->IsModified());
        form->hide();
        // Hiding saves 9 frames of 16 LEDs at 53 bytes each, 477 bytes. Deleting the file and
        // hiding once more without changes shows that an unchanged editor writes nothing.
        QCOMPARE(QFileInfo(path).size(), 9 * 53);
        QVERIFY(QFile::remove(path));
        form->show();
        form->hide(); // nothing changed since: not written again
        QVERIFY(!QFileInfo::exists(path));

        form->show();
        form->PaintTool->setChecked(true);
        // One white click on LED 0 of frame 0 is enough to make the next hide write again. The
        // file read back has 9 frames with 0xFFF at row 16.
        form->Chooser->SetLevels(15, 15, 15);
        Click(*form, At(*form, 0, 16), Qt::LeftButton);
        form->hide();
        // The store starts with 1 frame; LoadTp2 takes the frame count from the file.
        FrameStore read(16, 1);
        LoadTp2(path, read, 0);
        QCOMPARE(read.FrameCount(), 9);
        QCOMPARE(Code(read, 0, 16), 0xFFF);
    }

    void customColourDropMarksConfiguration() {
        FakeHost host;
        EditorWindow form(host);
        form.OpenEntry(Entry(QStringLiteral("CUS.TP2")));
        // Setting the four colours this way does not mark the configuration as changed, as the
        // count of 0 after it shows.
        form.SetCustomColors({1, 2, 3, 4});
        QCOMPARE(form.CustomColors(), (std::array<int, 4>{1, 2, 3, 4}));
        emit form.Chooser->customColorDropped(); // nothing changed: no step
        QCOMPARE(host.ConfigChanges, 0);
        // Panel 10 holds custom colour 3, the name the undo text uses. The drop replaces the third
        // value and marks the configuration changed once.
        QVERIFY(form.Chooser->DropTargetDrop(form.Chooser->ColorPanels[10], QStringLiteral("3968")));
        QCOMPARE(form.CustomColors(), (std::array<int, 4>{1, 2, 3968, 4}));
        // The undo is a second change, so the count reaches 2, and the chooser's own panels show
        // the restored values as well.
        QCOMPARE(host.ConfigChanges, 1);
        // The drop is a step: undoing it gives the panel its colour back.
        QCOMPARE(form.UndoButton->text(), QStringLiteral("Undo Custom color 3"));
        form.UndoButton->trigger();
        QCOMPARE(form.CustomColors(), (std::array<int, 4>{1, 2, 3, 4}));
        QCOMPARE(form.Chooser->CustomColors(), (std::array<int, 4>{1, 2, 3, 4}));
        QCOMPARE(host.ConfigChanges, 2);
    }

    void frameCommandsAcrossEditors() {
        FakeHost host;
        auto source = OpenShown(host, QStringLiteral("SRC.TP2"), 10);
        auto target = OpenShown(host, QStringLiteral("DST.TP2"), 4);
        // Row 1 of every frame gets a blue level equal to its column, so each copied frame can be
        // recognised by its code.
        source->Document().Load([](FrameStore& store) {
            for (int col = 0; col < 10; ++col)
                store.SetRow(col, 1, FrameStore::MakeCell(0, 0, col));
        });
        // The click marks frame 3, then the drag from 5 back to 3 leaves a marker from 5 to 3. The
        // copy takes frames 3 to 5, three frames, whichever way the marker was dragged.
        Click(*source, At(*source, 3, 0), Qt::LeftButton);
        Press(*source, At(*source, 5, 0), Qt::LeftButton);
        Move(*source, At(*source, 3, 0), Qt::LeftButton);
        Release(*source, At(*source, 3, 0), Qt::LeftButton);
        source->CopyAction->trigger();
        // Destroying the source shows that the copied frames are kept on the host's clipboard, not
        // in the editor.
        source.reset(); // the clipboard outlives its source

        // Append adds the 3 copied frames after the 4 existing ones: 7 frames, with blue levels 3
        // to 5 in frames 4 to 6.
        target->AppendAction->trigger();
        QCOMPARE(target->Store().FrameCount(), 7);
        QCOMPARE(Code(target->Store(), 4, 1), 3);
        QCOMPARE(Code(target->Store(), 6, 1), 5);
        QVERIFY(target->IsModified());

        // Insert frames before the marker, through the frame-count dialog.
        host.Frames.CountSpin->setValue(2);
        // The answer records the dialog's label and returns 1. With 2 in CountSpin, two frames are
        // inserted before frame 1.
        QString question;
        Answers.Set<FrameCountDialog>([&](FrameCountDialog& dialog) {
            question = dialog.InfoLabel->text();
            return 1;
        });
        // The inserted frames take the current colour 0x009, checked at row 16 of frames 1 and 2,
        // and the marker stays at 1.
        target->Chooser->SetLevels(0, 0, 9);
        target->MarkStart = target->MarkEnd = 1;
        target->InsertFramesAction->trigger();
        QCOMPARE(question, QStringLiteral("Insert frames before marker"));
        QCOMPARE(target->Store().FrameCount(), 9);
        QCOMPARE(Code(target->Store(), 1, 16), 0x009);
        QCOMPARE(Code(target->Store(), 2, 16), 0x009);
        QCOMPARE(target->MarkStart, 1);
        // With the answer 3, appending leaves the count at 9.
        Answers.Set<FrameCountDialog>([](FrameCountDialog&) { return 3; });
        target->AppendFramesAction->trigger();
        QCOMPARE(target->Store().FrameCount(), 9);
    }

    void sendFailureIsReportedAsComError() {
        FakeHost host; // no port selected
        auto form = OpenShown(host);
        // PortName is empty, so each send fails. QTRY_COMPARE waits because the report arrives
        // through the event loop, and the port must end up closed each time.
        for (QAction* send : {form->SendRangeAction, form->SendAllAction, form->SendOffAction}) {
            Messages.clear();
            send->trigger();
            QTRY_COMPARE(Messages.size(), 1);
            QVERIFY(Messages[0].startsWith(QStringLiteral("Com Error:")));
            QVERIFY(!host.Comm_.IsOpen());
        }
    }

    void sendButtonsSendTheirFrames_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<int>>("columns"); // columns sent in order, -1 for the all-off frame
        // 4 frames, marker dragged from 3 back to 1, Loops 2, brightness 100.
        QTest::newRow("send range, reversed marker") << "SendRangeAction" << QList<int>{1, 2, 3};
        // Send all plays frames 0 to 3 twice because Loops is 2. Send range plays the marker in
        // ascending order, 1 to 3, even though it was dragged from 3.
        QTest::newRow("send all, two loops") << "SendAllAction" << QList<int>{0, 1, 2, 3, 0, 1, 2, 3};
        QTest::newRow("send off") << "SendOffAction" << QList<int>{-1};
    }
    void sendButtonsSendTheirFrames() {
        QFETCH(QString, button);
        QFETCH(QList<int>, columns);
        // The editor's serial port opens SlavePath, and player.Bytes returns everything that
        // arrived there.
        PtyPair player;
        QVERIFY(!player.SlavePath().isEmpty());
        FakeHost host;
        host.PortName = player.SlavePath();
        auto form = OpenShown(host, QStringLiteral("ANIM01.TP2"), 4);
        // At 50 frames/s the eight frames of the two-loop case finish well within the 5-second
        // wait.
        form->FramesSpin->setValue(50);
        form->RepeatSpin->setValue(2);
        form->Document().Load([](FrameStore& store) {
            // LED 0 gets red levels 1 to 4, so the red byte shows which frame went out, and level
            // 0 is left for the all-off frame.
            for (int col = 0; col < 4; ++col)
                store.Set(col, 0, FrameStore::MakeCell(col + 1, 0, 0)); // LED 0: red level = column + 1
        });
        Press(*form, At(*form, 3, 0), Qt::LeftButton);
        Move(*form, At(*form, 1, 0), Qt::LeftButton);
        Release(*form, At(*form, 1, 0), Qt::LeftButton);
        form->findChild<QAction*>(button)->trigger();
        // The serial port must be closed once the playback has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!form->Playback().IsPlaying(), 5000);
        QVERIFY(!host.Comm_.IsOpen());
        const QByteArray received = player.Bytes();

        QVERIFY(Messages.isEmpty());
        // Each frame is 53 bytes for 16 LEDs: 4 header bytes, 48 LED bytes and 1 end byte,
        // starting with 0xC9.
        QCOMPARE(received.size(), columns.size() * 53);
        for (int k = 0; k < columns.size(); ++k) {
            const QByteArray frame = received.mid(k * 53, 53);
            QCOMPARE(quint8(frame[0]), quint8(0xC9));
            // LED 0's bytes start at offset 4 in GRB order, so red is at offset 5. It is compared
            // with OutputLevels at the frame's level, or 0 for the off frame, whose 48 LED bytes
            // must all be zero.
            const quint8 red = quint8(frame[4 + 1]); // GRB: red second
            QCOMPARE(red,
                     columns[k] < 0 ? quint8(0) : OutputLevels[static_cast<std::size_t>(columns[k] + 1)]);
            if (columns[k] < 0)
                QCOMPARE(frame.mid(4, 48).count('\0'), 48);
        }
    }

    void reportWaitsForAnOpenModalWindow() {
        FakeHost host; // no port selected
        auto form = OpenShown(host);
        // A separate modal dialog is active before the failed send is reported.
        QDialog other;
        other.setModal(true);
        other.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &other);
        QSignalSpy failed(&form->Playback(), &LivePlayback::failed);
        form->SendOffAction->trigger();
        // failed fires, but no message appears while the other modal window is open. Once it
        // closes, the one report shows, so a report is held back rather than lost.
        QVERIFY(failed.wait(5000));
        QVERIFY(Messages.isEmpty());
        QVERIFY(!host.Comm_.IsOpen());
        other.close();
        QTRY_COMPARE(Messages.size(), 1);
        QVERIFY(Messages[0].startsWith(QStringLiteral("Com Error:")));
    }

    void liveOutputShowsTheLineAndGoesToTheChosenTarget() {
        FakeHost host;
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
        const QString target = QStringLiteral("127.0.0.1:%1").arg(receiver.localPort());
        host.Targets = {target};
        // 256 LEDs give a serial frame of 3 x 256 + 5 = 773 bytes.
        host.Leds = 256;
        auto form = OpenShown(host);

        // The serial line for 256 LEDs carries 14.9 frames/s: 25 is too many, 10 is fine.
        QVERIFY2(form->LineLabel->text().contains(QStringLiteral("773 bytes per frame")),
                 qPrintable(form->LineLabel->text()));
        // The figures are formatted with the locale, so the expected text uses QLocale() too; 14.9
        // frames/s is 1000 / 67.1 ms per frame.
        QVERIFY(form->LineLabel->text().contains(QLocale().toString(67.1, 'f', 1)));
        QVERIFY(form->LineLabel->text().contains(QLocale().toString(14.9, 'f', 1)));
        QVERIFY(form->RateWarningLabel->text().startsWith(
            QStringLiteral("25 frames/s is more than the line carries")));
        // 10 frames/s is below 14.9, so the warning clears.
        form->FramesSpin->setValue(10);
        QVERIFY(form->RateWarningLabel->text().isEmpty());

        // The entry's choice is kept by the host; the network line shows its packet size.
        QCOMPARE(form->OutputCombo->count(), 3);
        // Choosing the target stores it on the host under the entry's file path.
        form->OutputCombo->setCurrentIndex(1);
        QCOMPARE(host.Outputs.value(form->Info().FilePath), target);
        // A network packet is 3 x 256 + 7 = 775 bytes, two more than the serial frame, and no rate
        // warning applies to it.
        QVERIFY(form->LineLabel->text().contains(QStringLiteral("775 bytes per packet")));
        QVERIFY(form->RateWarningLabel->text().isEmpty());
        // Only the marked frame goes out, a single one after showing, so the achieved label speaks
        // of 1 frame.
        form->SendMarked();
        QTRY_VERIFY(receiver.hasPendingDatagrams());
        QCOMPARE(receiver.receiveDatagram().data().size(), 775);
        QTRY_VERIFY(form->AchievedLabel->text().startsWith(QStringLiteral("Last playback: ")));
        QVERIFY2(QRegularExpression(QStringLiteral("^Last playback: 1 frame( at .*)?$"))
                     .match(form->AchievedLabel->text())
                     .hasMatch(),
                 qPrintable(form->AchievedLabel->text()));

        // The preview window is neither a line nor a network; one LED is one.
        form->OutputCombo->setCurrentIndex(2);
        QCOMPARE(form->LineLabel->text(),
                 QStringLiteral("256 LEDs: 773 bytes per frame; the preview window sets no limit"));
        // Leds is read only when the figures are rebuilt, hence the call. One LED gives 3 + 5 = 8
        // bytes and the singular "LED".
        host.Leds = 1;
        form->UpdateLineFigures();
        QVERIFY2(form->LineLabel->text().startsWith(QStringLiteral("1 LED: 8 bytes per frame")),
                 qPrintable(form->LineLabel->text()));
    }

    // Identify puts one frame with only that LED lit, full white, on the entry's line; -1 puts all LEDs
    // off. The frames are the published TPM2 serial frame: C9 DA, the data size (high, low), 3 bytes per
    // LED, 36.
    void identifySendsOneLedAloneToTheSerialLine() {
        PtyPair player;
        QVERIFY(!player.SlavePath().isEmpty());
        FakeHost host;
        host.PortName = player.SlavePath();
        host.Leds = 4;
        auto form = OpenShown(host, QStringLiteral("ANIM01.TP2"), 3);
        form->Document().Load(
            [](FrameStore& store) { store.FillFrames(0, 2, FrameStore::MakeCell(3, 4, 5)); });
        // Builds the expected frame for 4 LEDs, a data size of 12 = 4 x 3, with only LED `lit`
        // full white; -1 matches no LED and gives the all-off frame.
        const auto frame = [](int lit) {
            QByteArray bytes = QByteArray::fromHex("c9da000c");
            for (int led = 0; led < 4; ++led)
                bytes += led == lit ? QByteArray::fromHex("ffffff") : QByteArray::fromHex("000000");
            return bytes + QByteArray::fromHex("36");
        };
        // Done only when the identify playback has stopped and the port is closed again, so each
        // identify opens and closes the line.
        const auto finished = [&] { return !form->IdentifyPlayback().IsPlaying() && !host.Comm_.IsOpen(); };

        // player.Bytes keeps accumulating, so later checks compare concatenations of the expected
        // frames.
        form->IdentifyLed(2);
        QTRY_VERIFY_WITH_TIMEOUT(finished(), 5000);
        QCOMPARE(player.Bytes().toHex(), frame(2).toHex());
        form->IdentifyLed(-1);
        QTRY_VERIFY_WITH_TIMEOUT(finished(), 5000);
        QCOMPARE(player.Bytes().toHex(), (frame(2) + frame(-1)).toHex());

        // A burst while the first frame is on its way sends that one and then only the latest.
        QSignalSpy sent(&form->IdentifyPlayback(), &LivePlayback::frameSent);
        // Five calls in a row: the first, LED 0, goes out, and the rest collapse into the latest,
        // LED 3, so two frames are sent.
        for (int led : {0, 1, 3, 1, 3})
            form->IdentifyLed(led);
        QTRY_VERIFY_WITH_TIMEOUT(sent.count() == 2 && finished(), 5000);
        QCOMPARE(player.Bytes().toHex(), (frame(2) + frame(-1) + frame(0) + frame(3)).toHex());

        // A playback running endlessly stops for it: the identify frame is the last on the line.
        form->FramesSpin->setValue(2);
        // Repeat 0 gives the endlessly running playback. played.wait makes sure it is running
        // before the identify stops it.
        form->RepeatSpin->setValue(0);
        QSignalSpy played(&form->Playback(), &LivePlayback::frameSent);
        form->SendAllFrames();
        QVERIFY(played.wait(5000));
        form->IdentifyLed(1);
        // Checked right after the call: the running playback has already stopped when IdentifyLed
        // returns.
        QVERIFY(!form->Playback().IsPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(finished(), 5000);
        QVERIFY(player.Bytes().endsWith(frame(1)));
        // ... and a Send after it goes out as always.
        form->SendAllOff();
        QTRY_VERIFY_WITH_TIMEOUT(!form->Playback().IsPlaying() && !host.Comm_.IsOpen(), 5000);
        QVERIFY(player.Bytes().endsWith(frame(1) + frame(-1)));
        QVERIFY(Messages.isEmpty());
    }

    // To a TPM2.net target: one packet of the published layout, 9C DA, the data size, packet 1 of 1, the
    // LED bytes, 36. "Identify LED..." asks the LED as the ruler counts it, from 0.
    void identifySendsOneLedAloneToTheNetworkTarget() {
        FakeHost host;
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
        host.Targets = {QStringLiteral("127.0.0.1:%1").arg(receiver.localPort())};
        host.Leds = 3;
        auto form = OpenShown(host, QStringLiteral("ANIM01.TP2"), 2);
        // Index 1 is the single network target, so identify frames go out as UDP packets.
        form->OutputCombo->setCurrentIndex(1);
        int asked = 0;
        // The reply records the highest LED the dialog offers, picks LED 0 and clicks OK. For 3
        // LEDs the maximum is 2, since the count starts at 0.
        Answers.Value = [&asked](ValueDialog& d) {
            asked = d.NumberSpin->maximum();
            d.NumberSpin->setValue(0);
            d.OkButton->click();
            return -1;
        };
        // The reply is cleared right away, so no later dialog is answered this way.
        form->Menus->IdentifyAction->trigger();
        Answers.Value = nullptr;
        QCOMPARE(asked, 2);
        QTRY_VERIFY(receiver.hasPendingDatagrams());
        // LED 0 is full white and the data size is 9 = 3 x 3.
        QCOMPARE(receiver.receiveDatagram().data().toHex(), QByteArray("9cda00090101ffffff00000000000036"));
        QTRY_VERIFY(!form->IdentifyPlayback().IsPlaying());
        form->IdentifyLed(-1);
        QTRY_VERIFY(receiver.hasPendingDatagrams());
        QCOMPARE(receiver.receiveDatagram().data().toHex(), QByteArray("9cda0009010100000000000000000036"));
        QVERIFY(Messages.isEmpty());
    }

    // Hovering over a panel identifies LED after LED: a line that cannot open is reported once, not per
    // LED; the command asks again and reports again.
    void identifyReportsAFailingLineOnce() {
        FakeHost host; // no port chosen
        auto form = OpenShown(host);
        QSignalSpy failed(&form->IdentifyPlayback(), &LivePlayback::failed);
        // Without a port the first identify fails and is reported.
        form->IdentifyLed(0);
        QVERIFY(failed.wait(5000));
        QTRY_COMPARE(Messages.size(), 1);
        QVERIFY(Messages[0].startsWith(QStringLiteral("Com Error:")));
        // The next two identify calls fail as well, but the count stays at one report.
        form->IdentifyLed(1);
        QVERIFY(failed.wait(5000));
        form->IdentifyLed(-1);
        QVERIFY(failed.wait(5000));
        QCOMPARE(Messages.size(), 1);
        // The menu command clicks OK with the dialog's default LED, fails again and is reported
        // again, which makes two reports.
        Answers.Value = [](ValueDialog& d) {
            d.OkButton->click();
            return -1;
        };
        form->Menus->IdentifyAction->trigger();
        Answers.Value = nullptr;
        QVERIFY(failed.wait(5000));
        QTRY_COMPARE(Messages.size(), 2);
        QVERIFY(!host.Comm_.IsOpen());
    }

    void stuckLineHoldsUpNeitherCommandsNorSwitches() {
        // The serial line stops taking bytes with a frame of 256 LEDs on it (its write time-out: 78 s).
        PtyPair player;
        QVERIFY(!player.SlavePath().isEmpty());
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
        FakeHost host;
        host.PortName = player.SlavePath();
        host.Leds = 256;
        host.Targets = {QStringLiteral("127.0.0.1:%1").arg(receiver.localPort())};
        auto form = OpenShown(host, QStringLiteral("ANIM01.TP2"), 4);
        QSignalSpy sent(&form->Playback(), &LivePlayback::frameSent);
        // Hold stops the line taking bytes, so the first 256-LED frame stays partly unsent.
        player.Hold();
        form->SendAllFrames();
        // One frame has been handed to the line.
        QTRY_COMPARE(sent.count(), 1);

        // Send OFF is handed over behind the frame on the line; the window goes on at once.
        form->SendAllOff();
        // SendAllOff returns at once: no further frame is counted and the playback still reports
        // playing.
        QCOMPARE(sent.count(), 1);
        QVERIFY(form->Playback().IsPlaying());

        // Switching to a network target and sending there does not wait for the serial line either: the
        // serial port is closed behind its frame.
        form->OutputCombo->setCurrentIndex(1);
        // The network send gets through with a full 3 x 256 + 7 byte packet while the serial port
        // stays open behind its stuck frame.
        form->SendMarked();
        QTRY_VERIFY(receiver.hasPendingDatagrams());
        QCOMPARE(receiver.receiveDatagram().data().size(), 3 * 256 + 7);
        QVERIFY(host.Comm_.IsOpen());
        // After Resume the held frame finishes and the port closes. Exactly 773 bytes arrive, so
        // the Send OFF handed over behind that frame is not among them.
        player.Resume();
        QTRY_VERIFY(!host.Comm_.IsOpen());
        QCOMPARE(player.Bytes().size(), 3 * 256 + 5); // the first frame, whole; nothing after it
        QVERIFY(Messages.isEmpty());
    }

    void recordingE131PutsUniversesTogetherAndDropsAnIncompleteFrame() {
        FakeHost host;
        host.Leds = 171; // universe 3: LEDs 0..169, universe 4: LED 170
        auto form = OpenShown(host, QStringLiteral("ANIM01.TP2"), 1);
        QVERIFY(form->RecordLoopbackCheck->isChecked()); // other machines only when the user asks
        form->RecordProtocolCombo->setCurrentIndex(
            form->RecordProtocolCombo->findText(QStringLiteral("E1.31")));
        // Choosing E1.31 sets the port to 5568, its default, before the test replaces it with a
        // free port.
        QCOMPARE(form->RecordPortSpin->value(), 5568);
        quint16 port = 0;
        {
            QUdpSocket probe;
            QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
            port = probe.localPort();
        }
        form->RecordPortSpin->setValue(port);
        form->RecordUniverseSpin->setValue(3);
        form->RecordButton->click();
        QVERIFY(form->Recorder().IsRecording());
        // The protocol cannot be changed while recording, just as the port cannot in the next
        // test.
        QVERIFY(!form->RecordProtocolCombo->isEnabled());

        QUdpSocket sender;
        // E131Packets splits the 171 LEDs into two packets. With `both` false only the first is
        // sent, leaving a frame without its second universe.
        auto send = [&](const QByteArray& leds, int sequence, bool both) {
            const QList<QByteArray> packets =
                E131Packets(leds, {3, 1, 170}, E131Source{}, std::uint8_t(sequence));
            QCOMPARE(packets.size(), 2);
            for (int i = 0; i < (both ? 2 : 1); ++i)
                sender.writeDatagram(packets[i], QHostAddress(QHostAddress::LocalHost), port);
        };
        const int before = form->Store().FrameCount();
        // All bytes 0xFF: LED 170, which comes from the second universe, reads 0xFFF, so both
        // universes were joined into one frame.
        send(QByteArray(3 * 171, char(0xFF)), 0, true);
        QTRY_COMPARE(form->Store().FrameCount(), before + 1);
        QCOMPARE(FrameStore::Code(form->Store().At(before, 170)), 0xFFF);
        send(QByteArray(3 * 171, char(0x00)), 1, false); // its second universe is lost
        QByteArray last(3 * 171, '\0');
        last[3 * 170] = char(0xFF); // GRB: LED 170 green
        send(last, 2, true);
        // The frame that lacked a universe is counted as dropped, not stored, so the store grows
        // by 2 frames, not 3.
        QTRY_COMPARE(
            form->RecordedLabel->text(),
            QStringLiteral("2 frames recorded, 1 incomplete frame dropped (a universe was missing)"));
        QCOMPARE(form->Store().FrameCount(), before + 2);
        QCOMPARE(FrameStore::Code(form->Store().At(before + 1, 170)), 0x0F0);
        QCOMPARE(FrameStore::Code(form->Store().At(before + 1, 0)), 0x000);
        form->RecordButton->click();
        QVERIFY(!form->Recorder().IsRecording());
    }

    void recordingAppendsReceivedFrames() {
        FakeHost host;
        host.Leds = 3;
        auto form = OpenShown(host, QStringLiteral("ANIM01.TP2"), 2);
        quint16 port = 0;
        {
            QUdpSocket probe;
            QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
            port = probe.localPort();
        }
        form->RecordPortSpin->setValue(port);
        // Loopback is ticked explicitly, although it is already on by default as the E1.31 test
        // checks.
        form->RecordLoopbackCheck->setChecked(true);
        form->RecordButton->click();
        QVERIFY(form->Recorder().IsRecording());
        QVERIFY(!form->RecordPortSpin->isEnabled());

        QUdpSocket sender;
        const QByteArray packet = QByteArray::fromHex("9cda00090101ff0000000000000000"
                                                      "36");
        sender.writeDatagram(packet, QHostAddress(QHostAddress::LocalHost), port);
        // A four-byte datagram is counted as a bad packet and adds no frame; the single new frame
        // comes from the first packet.
        sender.writeDatagram(QByteArray::fromHex("9cda0009"), QHostAddress(QHostAddress::LocalHost), port);
        QTRY_COMPARE(form->Store().FrameCount(), 3);
        QTRY_COMPARE(form->RecordedLabel->text(), QStringLiteral("1 frame recorded, 1 bad packet ignored"));
        QCOMPARE(FrameStore::Code(form->Store().At(2, 0)), 0x0F0); // GRB: the first byte is green

        // A sender that numbers its packets from 0: a frame in packets 0 and 1 of 2 (LED 0 red, LED 1 blue).
        sender.writeDatagram(QByteArray::fromHex("9cda00030002 00ff00 36"),
                             QHostAddress(QHostAddress::LocalHost), port);
        // Together the two packets make one frame, so the count goes from 3 to 4.
        sender.writeDatagram(QByteArray::fromHex("9cda00030102 0000ff 36"),
                             QHostAddress(QHostAddress::LocalHost), port);
        QTRY_COMPARE(form->Store().FrameCount(), 4);
        QCOMPARE(FrameStore::Code(form->Store().At(3, 0)), 0xF00);
        QCOMPARE(FrameStore::Code(form->Store().At(3, 1)), 0x00F);
        form->RecordButton->click();
        QVERIFY(!form->Recorder().IsRecording());
        // Recording into the store counts as an edit, and it raises no message.
        QVERIFY(form->IsModified());
        QVERIFY(Messages.isEmpty());
    }

    void shortcutsWhileTheGridHasFocus() {
        FakeHost host;
        auto form = OpenShown(host);
        // The window must be active and the grid focused for the key shortcuts to reach it.
        QApplication::setActiveWindow(form.get());
        form->CellGrid->setFocus();
        QTRY_VERIFY(form->CellGrid->hasFocus());
        QTest::keyClick(form->CellGrid, Qt::Key_V, Qt::ControlModifier); // nothing copied yet
        QCOMPARE(form->Store().FrameCount(), 10);
        // Copying enables the clipboard but changes nothing in the editor.
        QTest::keyClick(form->CellGrid, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(host.Clipboard().Enabled);
        QVERIFY(!form->IsModified());
        // Delete removes the marked frame (10 to 9) and Ctrl+X cuts the next marked frame (9 to
        // 8).
        QTest::keyClick(form->CellGrid, Qt::Key_Delete);
        QCOMPARE(form->Store().FrameCount(), 9);
        QTest::keyClick(form->CellGrid, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(form->Store().FrameCount(), 8);
        // After a copy, Ctrl+V leaves the count at 8, so this paste adds no frames.
        QTest::keyClick(form->CellGrid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->Store().FrameCount(), 8);
        QVERIFY(form->IsModified());
    }

    // Through the window: a stroke with gaps between the pointer's positions, a cut, the keys, the
    // history; the file on disk ends up as it was.
    void undoInTheWindowGivesTheFileBack() {
        FakeHost host;
        const QString path = host.FilePath(QStringLiteral("UNDO.TP2"));
        // Every cell differs, with red = frame, green = LED and blue = (frame + LED) mod 16, so a
        // restored cell can be told from its neighbours. All levels stay within 0..15.
        FrameStore original(16, 12);
        for (int f = 0; f < 12; ++f)
            for (int led = 0; led < 16; ++led)
                original.Set(f, led, FrameStore::MakeCell(f, led, (f + led) % 16));
        SaveTp2(path, original, 0);
        // The original bytes are kept to compare the file byte for byte at the end.
        const QByteArray bytes = ReadBytes(path);

        EditorWindow form(host);
        form.OpenEntry(Entry(QStringLiteral("UNDO.TP2")));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);
        QTRY_VERIFY(form.isActiveWindow());
        // Opening the file does not create an undo step.
        QVERIFY(!form.UndoButton->isEnabled());

        // Three pointer positions far apart: every cell on the lines between them is painted.
        form.PaintTool->setChecked(true);
        form.Chooser->SetLevels(15, 15, 15);
        // Only three pointer positions are sent, yet every cell on both lines turns white. Cell
        // (8, 2) lies outside the stroke and keeps its original code. The whole stroke is one
        // step, named "Paint".
        Press(form, At(form, 1, 2), Qt::LeftButton);
        Move(form, At(form, 7, 2), Qt::LeftButton);
        Move(form, At(form, 7, 9), Qt::LeftButton);
        Release(form, At(form, 7, 9), Qt::LeftButton);
        for (int col = 1; col <= 7; ++col)
            QCOMPARE(Code(form.Store(), col, 2), 0xFFF);
        for (int row = 2; row <= 9; ++row)
            QCOMPARE(Code(form.Store(), 7, row), 0xFFF);
        QCOMPARE(Code(form.Store(), 8, 2), Code(original, 8, 2));
        QCOMPARE(form.UndoButton->text(), QStringLiteral("Undo Paint"));
        QCOMPARE(form.UndoButton->toolTip(), QStringLiteral("Undo Paint"));

        // Cut frames 3..5, then an automatic save on hiding.
        Press(form, At(form, 3, 0), Qt::LeftButton);
        // The drag marks frames 3 to 5; the cut leaves 9 frames, and the step's name gives the
        // count.
        Move(form, At(form, 5, 0), Qt::LeftButton);
        Release(form, At(form, 5, 0), Qt::LeftButton);
        form.CutAction->trigger();
        QCOMPARE(form.Store().FrameCount(), 9);
        QCOMPARE(form.UndoButton->text(), QStringLiteral("Undo Cut 3 frames"));
        // Hiding saves, so the file now differs from the original bytes.
        form.hide();
        QVERIFY(ReadBytes(path) != bytes);
        form.show();
        QApplication::setActiveWindow(&form);
        QTRY_VERIFY(form.isActiveWindow());

        // Undo still works after the save: the cut frames come back, marked and in view.
        form.MarkStart = form.MarkEnd = 0;
        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.Store().FrameCount(), 12);
        QCOMPARE(form.MarkStart, 3);
        QCOMPARE(form.MarkEnd, 5);
        QCOMPARE(form.RedoButton->text(), QStringLiteral("Redo Cut 3 frames"));
        // The second undo reverts the paint, and Undo is then disabled because only two steps
        // existed.
        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Code(form.Store(), 4, 2), Code(original, 4, 2));
        QVERIFY(!form.UndoButton->isEnabled());
        // Both redo keys, then back through the history list to the state as opened.
        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        // Ctrl+Shift+Z redoes the paint, and Ctrl+Y redoes the cut, bringing the count back to 9.
        QCOMPARE(Code(form.Store(), 4, 2), 0xFFF);
        QTest::keyClick(&form, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(form.Store().FrameCount(), 9);
        form.HistoryAction->trigger();
        QVERIFY(form.History->isVisible());
        // Row 0 of the history is the state as opened; clicking it undoes both steps at once.
        QCOMPARE(form.History->model()->rowCount(), 3); // as opened, Paint, Cut 3 frames
        QTest::mouseClick(form.History->viewport(), Qt::LeftButton, {},
                          form.History->visualRect(form.History->model()->index(0, 0)).center());
        QCOMPARE(form.Store().FrameCount(), 12);

        form.hide(); // not at the saved step: written again
        // The rewritten file equals the original byte for byte, and the editor is no longer
        // modified at that step.
        QCOMPARE(ReadBytes(path), bytes);
        QVERIFY(!form.IsModified());
    }

    // Moving about the grid: the wheel, Shift+wheel, Ctrl+wheel, Home and End, and a drag past the edge.
    void gridMovesWithWheelKeysAndDrag() {
        FakeHost host;
        // 8 LEDs fit in the view, so the vertical scroll bar has nothing to scroll.
        host.Leds = 8;
        auto form = OpenShown(host, QStringLiteral("MOVE.TP2"), 200);
        Grid& grid = *form->CellGrid;
        QCOMPARE(grid.verticalScrollBar()->maximum(), 0); // all LEDs in view
        auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
            const QPoint pos = grid.viewport()->rect().center();
            QWheelEvent event(pos, grid.viewport()->mapToGlobal(pos), {}, {0, delta}, Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid.viewport(), &event);
        };
        wheel(-120, Qt::NoModifier); // nothing to scroll vertically: frames move
        const int lines = QApplication::wheelScrollLines();
        // One notch of 120 moves the first visible frame by QApplication::wheelScrollLines
        // columns.
        QCOMPARE(grid.LeftCol(), lines);
        // Shift+wheel also scrolls the frames, and +120 scrolls back.
        wheel(-120, Qt::ShiftModifier);
        QCOMPARE(grid.LeftCol(), 2 * lines);
        wheel(120, Qt::ShiftModifier);
        QCOMPARE(grid.LeftCol(), lines);
        const int size = grid.CellSize();
        wheel(60, Qt::ControlModifier); // half a notch: not yet
        QCOMPARE(grid.CellSize(), size);
        // The two half notches add up to one, giving +1. -240 is two notches down, leaving size +
        // 1 - 2 = size - 1.
        wheel(60, Qt::ControlModifier);
        QCOMPARE(grid.CellSize(), size + 1);
        wheel(-240, Qt::ControlModifier);
        QCOMPARE(grid.CellSize(), size - 1);

        grid.setFocus();
        // End scrolls to the last column and marks frame 199; Home scrolls back to 0 and marks
        // frame 0.
        QTest::keyClick(&grid, Qt::Key_End);
        QCOMPARE(grid.LeftCol(), grid.horizontalScrollBar()->maximum());
        QCOMPARE(form->MarkStart, 199);
        QTest::keyClick(&grid, Qt::Key_Home);
        QCOMPARE(grid.LeftCol(), 0);
        QCOMPARE(form->MarkEnd, 0);

        // A marker drag held past the right edge scrolls on and the marker follows; further out is faster.
        Press(*form, At(*form, 2, 0), Qt::LeftButton);
        // The pointer is held 5 pixels past the right edge with no further events, so the
        // scrolling comes from the editor itself, which QTRY_VERIFY waits for. The marker end
        // keeps up with the scrolled view.
        const int width = grid.viewport()->width();
        Move(*form, {width + 5, 5}, Qt::LeftButton);
        QTRY_VERIFY(grid.LeftCol() >= 10);
        QVERIFY(form->MarkEnd >= grid.LeftCol());
        QCOMPARE(form->MarkStart, 2);
        Release(*form, {width + 5, 5}, Qt::LeftButton);
        // After the release scrolling stops: the first visible column is unchanged 100 ms later.
        const int stopped = grid.LeftCol();
        QTest::qWait(100);
        QCOMPARE(grid.LeftCol(), stopped);

        // Painting past the bottom edge of a tall grid scrolls down and paints down to the edge cell.
        host.Leds = 100;
        // 100 LEDs at a 17-pixel pitch do not fit, so the grid can scroll down.
        auto tall = OpenShown(host, QStringLiteral("TALL.TP2"), 20);
        tall->PaintTool->setChecked(true);
        tall->Chooser->SetLevels(15, 0, 0);
        Press(*tall, At(*tall, 1, 1), Qt::LeftButton);
        Move(*tall, {At(*tall, 1, 1).x(), tall->CellGrid->viewport()->height() + 80}, Qt::LeftButton);
        QTRY_VERIFY(tall->CellGrid->TopRow() > 0);
        // The last whole row in view at the default pitch of 17; the check uses the row above it.
        const int edgeRow = tall->CellGrid->TopRow() + tall->CellGrid->viewport()->height() / 17 - 1;
        Release(*tall, {At(*tall, 1, 1).x(), tall->CellGrid->viewport()->height() + 80}, Qt::LeftButton);
        QVERIFY(Code(tall->Store(), 1, edgeRow - 1) != 0);
        // The whole scrolled stroke is a single undo step.
        QCOMPARE(tall->Document().UndoStack().count(), 1); // one stroke
    }

    // At full scroll the view's edge cuts a cell short of the end: a drag past the edge still reaches the
    // last frame (marker) and the last LED row (paint).
    void dragPastTheEdgeReachesTheLastFrameAndLed() {
        FakeHost host;
        host.Leds = 100;
        auto form = OpenShown(host, QStringLiteral("EDGE.TP2"), 300);
        Grid& grid = *form->CellGrid;
        // Pitch is the cell size plus the line width, 17 at the default size.
        const int pitch = grid.CellSize() + Grid::LineWidth;
        // Grows the window one pixel per turn, at most one pitch of turns, until neither viewport
        // side is a multiple of the pitch, so the last cell in view is cut short. processEvents
        // lets each resize take effect.
        for (int i = 0;
             i < pitch && (grid.viewport()->width() % pitch == 0 || grid.viewport()->height() % pitch == 0);
             ++i) {
            form->resize(form->width() + 1, form->height() + 1);
            QApplication::processEvents();
        }
        QVERIFY(grid.viewport()->width() % pitch != 0 && grid.viewport()->height() % pitch != 0);

        Press(*form, At(*form, 2, 0), Qt::LeftButton);
        const QPoint right(grid.viewport()->width() + 40, 5);
        Move(*form, right, Qt::LeftButton);
        // Scrolling reaches its maximum and the marker reaches frame 299, even though the last
        // column is only partly visible.
        QTRY_COMPARE(grid.LeftCol(), grid.horizontalScrollBar()->maximum());
        QTRY_COMPARE(form->MarkEnd, 299);
        Release(*form, right, Qt::LeftButton);
        QCOMPARE(form->MarkStart, 2);

        form->PaintTool->setChecked(true);
        form->Chooser->SetLevels(15, 0, 0);
        // A column inside the fully scrolled view.
        const int col = grid.LeftCol() + 1;
        Press(*form, At(*form, col, 1), Qt::LeftButton);
        const QPoint below(At(*form, col, 1).x(), grid.viewport()->height() + 40);
        Move(*form, below, Qt::LeftButton);
        QTRY_COMPARE(grid.TopRow(), grid.verticalScrollBar()->maximum());
        // With 100 LEDs, row 100 is LED 0.
        QTRY_COMPARE(Code(form->Store(), col, 100), 0xF00); // the last row: LED 0
        Release(*form, below, Qt::LeftButton);
        QCOMPARE(form->Document().UndoStack().count(), 1);
    }

    // At its default size and at its smallest, with 256 LEDs and every value label filled, nothing in the
    // editor overlaps and no text is cut.
    void layoutFitsAtDefaultAndMinimumSize() {
        FakeHost host;
        host.Leds = 256;
        auto form = OpenShown(host, QStringLiteral("ANIM01.TP2"), 1200);
        // QVERIFY inside ShowEveryValue only leaves the helper, so a failure there must end this
        // test here.
        ShowEveryValue(host, *form);
        if (QTest::currentTestFailed())
            return;
        // The history view is shown too, so it is part of the layout being checked.
        form->HistoryAction->setChecked(true);

        // Polls OverlappingWidgets and CutTexts for up to 2 seconds and, on failure, reports the
        // window size and each problem on its own line.
        auto check = [&](const char* when) {
            // Layout requests travel up one parent per turn of the event loop.
            QStringList problems;
            const bool fits = QTest::qWaitFor(
                [&] { return (problems = OverlappingWidgets(*form) + CutTexts(*form)).isEmpty(); }, 2000);
            QVERIFY2(fits, qPrintable(QStringLiteral("%1 (%2x%3):\n")
                                          .arg(QLatin1String(when))
                                          .arg(form->width())
                                          .arg(form->height()) +
                                      problems.join(QLatin1Char('\n'))));
        };
        check("default size");
        if (QTest::currentTestFailed())
            return;
        // The window manager applies the resize later, so the size is awaited before checking.
        form->resize(form->minimumSize());
        QTRY_COMPARE(form->size(), form->minimumSize());
        check("minimum size");
        if (QTest::currentTestFailed())
            return;

        // The grid and the panel side by side: the window's least size grows to hold both.
        form->SetShownViews(EditorViews::Both);
        QTRY_VERIFY(form->PanelView->isVisible());
        // Waits until the larger minimum width is in effect, then shrinks the window to the new
        // minimum.
        QTRY_VERIFY(form->width() >= form->minimumWidth());
        form->resize(form->minimumSize());
        check("grid and panel at the minimum size");
    }

    // A screen reader hears what each value label shows, as it changes.
    void valueLabelsExposeTheirValues() {
        FakeHost host;
        host.Leds = 256;
        auto form = OpenShown(host);
        ShowEveryValue(host, *form);
        if (QTest::currentTestFailed())
            return;
        // Each label's accessible name must contain its visible text.
        for (QLabel* label : {form->LineLabel, form->RateWarningLabel, form->AchievedLabel,
                              form->RecordedLabel, form->LengthFramesLabel, form->LengthTimeLabel}) {
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(label);
            QVERIFY(!label->text().isEmpty());
            QVERIFY2(shown->text(QAccessible::Name).contains(label->text()),
                     qPrintable(label->objectName() + QStringLiteral(": ") + shown->text(QAccessible::Name)));
        }
        // At 10 frames/s the warning clears, and its accessible name becomes empty along with it.
        form->FramesSpin->setValue(10);
        QCOMPARE(QAccessible::queryAccessibleInterface(form->RateWarningLabel)->text(QAccessible::Name),
                 QString());
    }

private:
    // Texts of the message boxes since init, oldest first.
    QStringList Messages;
};

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot with init and
// cleanup around it. The .moc include is required because the Q_OBJECT class is defined in this
// .cpp file.
QTEST_MAIN(TestEditorWindow)
#include "tst_EditorWindow.moc"
