// The Generate dialog inside the program (main window offscreen, real temporary workspace): its live
// preview plays in the strip preview window without touching the stored frames.
#include "FrameCells.h"
#include "MainWindow.h"
#include "TestAnswers.h"

#include "app/PreviewController.h"
#include "app/MainWindow.h"
#include "dialogs/ValueDialog.h"
#include "editor/GenerateDialog.h"
#include "editor/EditorWindow.h"
#include "model/Levels.h"
#include "model/Tp2File.h"
#include "preview/PreviewFrames.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

const FrameStore::Cell Green = FrameStore::MakeCell(0, 15, 0);

// The LED bytes of a frame, R, G, B per LED.
std::vector<int> Bytes(const LedFrame& frame) {
    return std::vector<int>(frame.Rgb.begin(), frame.Rgb.begin() + frame.LedCount() * 3);
}

// The window shows one of `frames` (at brightness 40).
bool ShowsOneOf(PreviewWindow& window, const FrameStore& frames) {
    for (int k = 0; k < frames.FrameCount(); ++k)
        if (Bytes(window.View->Frame()) == Bytes(LedFrameOf(frames, k, 40)))
            return true;
    return false;
}

} // namespace

class TstGenerateApp : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_answers = TestAnswers();
    }
    void cleanup() { m_main.reset(); }
    void previewPlaysInTheStripPreviewUntilTheDialogCloses();
    void lastChoicesAreKeptAcrossRestarts();
    void frameToolsAskTheProgramsQuestions();

private:
    // A workspace of 4 LEDs with one entry, E01: 3 green frames at 50 fps and brightness 40.
    MainWindow& Open() {
        const QString ws = m_dir->filePath(QStringLiteral("ws"));
        QDir().mkpath(ws);
        QFile config(ws + QStringLiteral("/_CONFIG_"));
        if (config.open(QIODevice::WriteOnly))
            config.write("[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=4\r\n\r\n[PLAYER]\r\n"
                         "autostart=0\r\nfile_01=E01.TP2,50,1,0,40\r\n\r\n");
        config.close();
        FrameStore store(4, 3);
        store.FillFrames(0, 2, Green);
        SaveTp2(ws + QStringLiteral("/E01.TP2"), store, 0);
        MainWindow::OptionSet options;
        options.SettingsPath = m_dir->filePath(QStringLiteral("kelvorn.ini")); // this test's own settings
        options.StepPauseMs = 0;
        options.AskUser = &m_answers;
        m_main = StartMain(options);
        OpenWorkspaceIn(*m_main, ws);
        [&] { QTRY_COMPARE(m_main->EntryView->topLevelItemCount(), 1); }();
        return *m_main;
    }
    EditorWindow& Editor() {
        m_main->ShowEditor(0);
        auto* form = qobject_cast<EditorWindow*>(m_main->EditorAt(0)->Window());
        Q_ASSERT(form);
        return *form;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_main;
    TestAnswers m_answers;
};

void TstGenerateApp::previewPlaysInTheStripPreviewUntilTheDialogCloses() {
    MainWindow& main = Open();
    PreviewController& preview = main.Preview();
    PreviewWindow& window = preview.Window();
    EditorWindow& form = Editor();
    const std::vector<FrameStore::Cell> stored = Cells(form.Store());
    preview.ShowWindow();
    preview.Mirror(&form, -1);
    QTRY_VERIFY(window.StatusLabel->text().contains(QLatin1String("(marker start)")));

    // A chase of one LED over 4 frames, marked frames 0..2: every preview frame lights another LED.
    form.MarkStart = 0;
    form.MarkEnd = 2;
    form.OpenGenerateDialog();
    GenerateDialog* dialog = form.Generator();
    QVERIFY(dialog);
    dialog->SetKind(QStringLiteral("chase"));
    dialog->SetFrameCount(4);
    QVERIFY(dialog->SetValue(QStringLiteral("length"), QStringLiteral("1")));
    QVERIFY(dialog->SetValue(QStringLiteral("color"), QStringLiteral("F00")));
    const FrameStore frames = dialog->Result();
    QCOMPARE(frames.FrameCount(), 4);
    // The window steps through all of them, each shown with the entry's brightness.
    for (int k : {1, 2, 3, 0}) {
        const QString status = QStringLiteral("frame %1 of 4").arg(k + 1);
        QTRY_VERIFY2(window.StatusLabel->text().contains(status), qPrintable(window.StatusLabel->text()));
        QCOMPARE(Bytes(window.View->Frame()), Bytes(LedFrameOf(frames, k, 40)));
    }
    QVERIFY(window.StatusLabel->text().contains(QLatin1String("not stored yet")));
    // A changed field is shown at once (green now), and nothing was stored.
    QVERIFY(dialog->SetValue(QStringLiteral("color"), QStringLiteral("0F0")));
    const FrameStore greens = dialog->Result();
    QTRY_VERIFY(ShowsOneOf(window, greens));
    QCOMPARE(Cells(form.Store()), stored);

    // Cancel: the stored frame at the marker start again, and it stays (the loop has stopped).
    dialog->Buttons->button(QDialogButtonBox::Cancel)->click();
    QTRY_VERIFY(window.StatusLabel->text().contains(QLatin1String("(marker start)")));
    QCOMPARE(Bytes(window.View->Frame()), Bytes(LedFrameOf(form.Store(), 0, 40)));
    auto* loop = preview.findChild<QTimer*>(QStringLiteral("GeneratePreviewTimer"));
    QVERIFY(loop);
    QVERIFY(!loop->isActive());
    QCOMPARE(Cells(form.Store()), stored);

    // Generate: the stored (now generated) frames show.
    form.OpenGenerateDialog();
    dialog = form.Generator();
    dialog->SetKind(QStringLiteral("solid"));
    QVERIFY(dialog->SetValue(QStringLiteral("color"), QStringLiteral("00F")));
    QTRY_VERIFY(window.StatusLabel->text().contains(QLatin1String("not stored yet")));
    dialog->Buttons->button(QDialogButtonBox::Ok)->click();
    QTRY_VERIFY(window.StatusLabel->text().contains(QLatin1String("(marker start)")));
    QCOMPARE(Bytes(window.View->Frame()), Bytes(LedFrameOf(form.Store(), 0, 40)));
    QCOMPARE(window.View->Frame().Rgb[2], LevelToByte(15, 40));
    QVERIFY(!loop->isActive());
    QVERIFY(m_answers.Messages.isEmpty());
}

// The generator, its parameters and the dithering used last come back in the next opening and after a
// restart; they live in the program's settings file, never in the workspace's configuration.
void TstGenerateApp::lastChoicesAreKeptAcrossRestarts() {
    Open();
    EditorWindow& form = Editor();
    form.OpenGenerateDialog();
    GenerateDialog* dialog = form.Generator();
    QCOMPARE(dialog->Kind(), QStringLiteral("solid")); // nothing kept yet: the first generator
    dialog->SetKind(QStringLiteral("chase"));
    QVERIFY(dialog->SetValue(QStringLiteral("length"), QStringLiteral("3")));
    QVERIFY(dialog->SetValue(QStringLiteral("color"), QStringLiteral("F80")));
    QVERIFY(dialog->SetValue(QStringLiteral("dither"), QStringLiteral("diffusion")));
    const Generate::ParamValues chosen = dialog->Values();
    dialog->Buttons->button(QDialogButtonBox::Ok)->click();
    QTRY_VERIFY(!form.Generator());

    form.OpenGenerateDialog();
    QCOMPARE(form.Generator()->Kind(), QStringLiteral("chase"));
    QCOMPARE(form.Generator()->Values(), chosen);
    // Changed and cancelled: kept as well.
    QVERIFY(form.Generator()->SetValue(QStringLiteral("length"), QStringLiteral("7")));
    form.Generator()->Buttons->button(QDialogButtonBox::Cancel)->click();
    QTRY_VERIFY(!form.Generator());
    m_main.reset();

    Open();
    EditorWindow& again = Editor();
    again.OpenGenerateDialog();
    QCOMPARE(again.Generator()->Kind(), QStringLiteral("chase"));
    Generate::ParamValues expected = chosen;
    expected[QStringLiteral("length")] = QStringLiteral("7");
    QCOMPARE(again.Generator()->Values(), expected);
    QFile config(m_dir->filePath(QStringLiteral("ws/_CONFIG_")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QVERIFY(!config.readAll().contains("chase"));
    QFile settings(m_dir->filePath(QStringLiteral("kelvorn.ini")));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("[GENERATE]"));
}

// The frame tools' numbers are asked by the main window's one-value dialog, answered like every other
// question of the program.
void TstGenerateApp::frameToolsAskTheProgramsQuestions() {
    Open();
    EditorWindow& form = Editor();
    QObject* parent = nullptr;
    m_answers.Set<ValueDialog>([&](ValueDialog& d) {
        parent = d.parent();
        d.NumberSpin->setValue(0);
        d.OkButton->click();
        return -1;
    });
    QVERIFY(form.RunFrameTool(EditorWindow::ToolBrightness));
    QCOMPARE(parent, static_cast<QObject*>(m_main.get()));
    QCOMPARE(form.Store().At(0, 0), FrameStore::BlackCell()); // 0 % of green
}

QTEST_MAIN(TstGenerateApp)
#include "tst_GenerateApp.moc"
