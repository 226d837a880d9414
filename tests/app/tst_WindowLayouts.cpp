// Every top-level window and dialog of the program, opened as the program opens it on a workspace of 32
// entries of 256 LEDs, at its default and at its minimum size: no two visible sibling controls overlap,
// no label or button cuts its text, and a dialog offers no minimise or maximise button.
#include "app/PreviewController.h"
#include "app/AboutDialog.h"
#include "app/DebugWindow.h"
#include "app/MainWindow.h"
#include "dialogs/ValueDialog.h"
#include "dialogs/NetTargetsDialog.h"
#include "dialogs/PowerDialog.h"
#include "dialogs/CheckWindow.h"
#include "dialogs/CopyEntryDialog.h"
#include "dialogs/FrameCountDialog.h"
#include "dialogs/LayoutDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/NewEntryDialog.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/WriteCardWindow.h"
#include "editor/ImageDialogs.h"
#include "editor/EditorWindow.h"
#include "LayoutCheck.h"
#include "MainWindow.h"
#include "TestAnswers.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Opens a window and hands it to the inspection while it is up (a question answered through Answerer is
// only up during its answer).
using Inspect = std::function<void(QWidget&)>;
using Opener = std::function<void(const Inspect&)>;

// The window's smallest size: what its layout allows, or what it was fixed to.
QSize MinimumOf(const QWidget& window) {
    // A non-empty minimumSize was set on the window, directly or by fixing its size, and wins over
    // what the layout asks for.
    const QSize fixed = window.minimumSize();
    if (!fixed.isEmpty())
        return fixed;
    // A widget without a layout has an invalid hint, so its current size is returned and the
    // minimum-size row checks it as it stands.
    const QSize hint = window.minimumSizeHint();
    return hint.isValid() ? hint : window.size();
}

} // namespace

// Each data row names one opener and whether to shrink its window first; every row works on the
// one main window and workspace built in initTestCase.
class TstWindowLayouts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyWindowFitsAtDefaultAndMinimumSize_data();
    void everyWindowFitsAtDefaultAndMinimumSize();

private:
    QMap<QString, Opener> Openers();
    EditorWindow& Editor();

    QTemporaryDir m_dir;
    // Passed to the main window as its AskUser, so a modal dialog calls the function set for it
    // instead of waiting for a user; each opener sets one and clears it again.
    TestAnswers m_answers;
    // Created once for the whole run, so every row opens its windows from the same loaded
    // workspace.
    std::unique_ptr<MainWindow> m_main;
};

void TstWindowLayouts::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString ws = m_dir.filePath(QStringLiteral("ws"));
    QVERIFY(QDir().mkpath(ws));
    // One file_NN line per entry is appended below the PLAYER section; LedCount matches the 256
    // LEDs stored per frame in each entry file.
    QByteArray config =
        "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=256\r\n\r\n[PLAYER]\r\nautostart=1\r\n";
    for (int i = 1; i <= 32; ++i) {
        // Width 2 with '0' padding gives ENTRY01.TP2 to ENTRY32.TP2.
        const QString name = QStringLiteral("ENTRY%1.TP2").arg(i, 2, 10, QLatin1Char('0'));
        config +=
            QStringLiteral("file_%1=%2,25,0,0,100\r\n").arg(i, 2, 10, QLatin1Char('0')).arg(name).toLatin1();
        // Three equal frames of 256 × 3 bytes, three bytes for each of the 256 LEDs.
        QVERIFY(WriteBytes(ws + QLatin1Char('/') + name, Tp2Frame(QByteArray(256 * 3, '\x10')).repeated(3)));
    }
    QVERIFY(WriteBytes(ws + QStringLiteral("/_CONFIG_"), config + "\r\n"));
    MainWindow::OptionSet options;
    options.SettingsPath = m_dir.filePath(QStringLiteral("settings.ini"));
    options.StepPauseMs = 0;
    options.RecoveryFolder = m_dir.filePath(QStringLiteral("recovery"));
    options.AskUser = &m_answers;
    m_main = StartMain(options);
    OpenWorkspaceIn(*m_main, ws);
    // QTRY_COMPARE keeps the event loop running until all 32 entries are listed or its timeout
    // passes, so loading may finish after OpenWorkspaceIn returns.
    QTRY_COMPARE(m_main->Entries().Count(), 32);
}

void TstWindowLayouts::cleanupTestCase() {
    // The main window goes before the temporary directory that holds its workspace and settings
    // file.
    m_main.reset();
}

// Each call shows the editor of the first entry and returns its window; the openers that use it
// close it themselves.
EditorWindow& TstWindowLayouts::Editor() {
    m_main->ShowEditor(0);
    auto* form = qobject_cast<EditorWindow*>(m_main->EditorAt(0)->Window());
    Q_ASSERT(form);
    return *form;
}

// Rebuilt on each call: the data function uses only the names, and the test function looks up one
// row's opener. Each opener leaves its window closed or hidden, so the next row starts from the
// same state.
QMap<QString, Opener> TstWindowLayouts::Openers() {
    MainWindow& main = *m_main;
    // For windows shown without a modal loop: show, inspect while visible, then close.
    const auto shown = [](QWidget& window, const Inspect& inspect) {
        window.show();
        inspect(window);
        window.close();
    };
    return {
        {QStringLiteral("main window"), [&](const Inspect& inspect) { inspect(main); }},
        {QStringLiteral("editor window"),
         [&](const Inspect& inspect) {
             EditorWindow& form = Editor();
             // A failed QCOMPARE returns only from this lambda, so inspect is never called and the
             // test's inspected check fails too.
             QCOMPARE(form.Store().LedCount(), 256);
             inspect(form);
             form.close();
         }},
        {QStringLiteral("preview window"),
         [&](const Inspect& inspect) {
             main.Preview().ShowWindow();
             inspect(main.Preview().Window());
             main.Preview().Window().close();
         }},
        {QStringLiteral("message box"),
         [&](const Inspect& inspect) {
             // The box is up only while this function runs, so inspection happens inside it;
             // MsgResult::Close is returned as the box's result.
             m_answers.Message = [&](MessageBox& box) {
                 inspect(box);
                 return MsgResult::Close;
             };
             // Two lines of text, three buttons and a check box text give the box all of its
             // optional parts.
             main.MsgBox().ShowMsg(QStringLiteral("ENTRY01.TP2 was changed on disk since it was loaded.\r\n"
                                                  "Load the file again and lose the changes made here?"),
                                   3, QString(), MsgButton::Yes | MsgButton::No | MsgButton::Abort, false,
                                   QStringLiteral("Ask again next time"));
             // Cleared so no later question reaches a function that refers to this row's
             // inspection.
             m_answers.Message = nullptr;
         }},
        {QStringLiteral("New"),
         [&](const Inspect& inspect) {
             // Same pattern as the message box: inspect while exec runs, then return 3 without
             // pressing a button.
             m_answers.New = [&](NewEntryDialog& form) {
                 inspect(form);
                 return 3;
             };
             main.NewForm().exec();
             m_answers.New = nullptr;
         }},
        {QStringLiteral("Copy"),
         [&](const Inspect& inspect) {
             m_answers.Copy = [&](CopyEntryDialog& form) {
                 inspect(form);
                 return 3;
             };
             main.CopyForm().exec();
             m_answers.Copy = nullptr;
         }},
        {QStringLiteral("frame count"),
         [&](const Inspect& inspect) {
             m_answers.FrameCount = [&](FrameCountDialog& dialog) {
                 inspect(dialog);
                 return 3;
             };
             // The prompt is set before exec so the label is laid out with real text.
             main.FramesNum().SetInfo(QStringLiteral("Number of frames to insert:"));
             main.FramesNum().exec();
             m_answers.FrameCount = nullptr;
         }},
        {QStringLiteral("AskValue"),
         [&](const Inspect& inspect) {
             m_answers.Value = [&](ValueDialog& dialog) {
                 inspect(dialog);
                 return 3;
             };
             main.AskValue().AskNumber(
                 QStringLiteral("Frame Tools"),
                 QStringLiteral("Brightness of the marked frames in percent (0 to 1000):"), 50, 0, 1000,
                 &main);
             m_answers.Value = nullptr;
         }},
        {QStringLiteral("network targets"),
         [&](const Inspect& inspect) {
             // Two targets, one with a port, fill the list before it is shown.
             main.NetTargets().SetTargets(
                 {QStringLiteral("192.168.1.50"), QStringLiteral("strip.local:65506")});
             shown(main.NetTargets(), inspect);
         }},
        {QStringLiteral("power supply"),
         [&](const Inspect& inspect) {
             PowerSetup setup;
             setup.Supply.Amps = 10;
             // A 10 A supply for the workspace's 256 LEDs.
             main.PowerSettings().SetSetup(setup, 256);
             shown(main.PowerSettings(), inspect);
         }},
        {QStringLiteral("check"),
         [&](const Inspect& inspect) {
             // The check window is opened through the main window's button; QTRY waits until it is
             // visible and done checking, so its final state is judged.
             main.CheckButton->click();
             QTRY_VERIFY(main.CheckForm().isVisible() && !main.CheckForm().Checking());
             inspect(main.CheckForm());
             main.CheckForm().close();
         }},
        {QStringLiteral("write card"),
         [&](const Inspect& inspect) {
             main.WriteCardButton->click();
             QTRY_VERIFY(main.WriteCardForm().isVisible());
             inspect(main.WriteCardForm());
             main.WriteCardForm().close();
         }},
        {QStringLiteral("image import"),
         [&](const Inspect& inspect) {
             // A 4 × 256 picture saved in the temporary directory gives the import dialog a real
             // file to load.
             QImage picture(4, 256, QImage::Format_RGB32);
             picture.fill(qRgb(255, 128, 0));
             const QString path = m_dir.filePath(QStringLiteral("picture.png"));
             QVERIFY(picture.save(path));
             EditorWindow& form = Editor();
             form.ShowImportDialog(path);
             // The dialog may appear only after ShowImportDialog returns, so QTRY polls until it
             // exists and OK is enabled.
             QTRY_VERIFY(form.ImportDialog && form.ImportDialog->OkButton->isEnabled());
             inspect(*form.ImportDialog);
             // reject closes the dialog without importing; the editor is closed after it.
             form.ImportDialog->reject();
             form.close();
         }},
        {QStringLiteral("image export"),
         [&](const Inspect& inspect) {
             EditorWindow& form = Editor();
             form.ShowExportDialog();
             QTRY_VERIFY(form.ExportDialog && form.ExportDialog->isVisible());
             inspect(*form.ExportDialog);
             form.ExportDialog->reject();
             form.close();
         }},
        {QStringLiteral("generate"),
         [&](const Inspect& inspect) {
             EditorWindow& form = Editor();
             form.OpenGenerateDialog();
             QTRY_VERIFY(form.Generator() && form.Generator()->isVisible());
             inspect(*form.Generator());
             form.Generator()->reject();
             form.close();
         }},
        {QStringLiteral("layout"),
         [&](const Inspect& inspect) {
             main.EditLayout();
             LayoutDialog& form = main.LayoutForm();
             QTRY_VERIFY(form.isVisible());
             // The tiles: the page with the most controls; a layout of fewer LEDs than the workspace's
             // shows the note and the check box too.
             form.KindCombo->setCurrentIndex(int(LedLayout::Category::Tiles));
             form.FillTiles(2, 2, 4, 4);
             QVERIFY(form.LedCountLabel->isVisible() && form.SetLedCountCheck->isVisible());
             inspect(form);
             form.reject();
         }},
        {QStringLiteral("about"), [&](const Inspect& inspect) { shown(main.About(), inspect); }},
        {QStringLiteral("debug"), [&](const Inspect& inspect) { shown(main.Debug(), inspect); }},
        {QStringLiteral("progress window"),
         [&](const Inspect& inspect) {
             main.SaveBar().SetInfo(QStringLiteral("Saving ENTRY17.TP2"));
             main.SaveBar().SetPosition(17);
             // Text and position are set before ShowCentred so the window is measured with
             // content; hide takes it down again.
             main.SaveBar().ShowCentred();
             inspect(main.SaveBar());
             main.SaveBar().hide();
         }},
    };
}

void TstWindowLayouts::everyWindowFitsAtDefaultAndMinimumSize_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("minimum");
    // QMap keys come sorted, so rows run in name order, each twice: at the default size and shrunk
    // to its minimum.
    for (const QString& window : Openers().keys()) {
        QTest::addRow("%s, default size", qPrintable(window)) << window << false;
        QTest::addRow("%s, minimum size", qPrintable(window)) << window << true;
    }
}

void TstWindowLayouts::everyWindowFitsAtDefaultAndMinimumSize() {
    QFETCH(QString, window);
    QFETCH(bool, minimum);
    QStringList problems;
    bool inspected = false;
    // problems is assigned inside the inspection, so it holds only the findings for this row's
    // window.
    Openers().value(window)([&](QWidget& shown) {
        inspected = true;
        // A failing QVERIFY here returns only from the lambda; the failure is still recorded.
        QVERIFY(shown.isVisible());
        if (minimum)
            shown.resize(MinimumOf(shown));
        // activate places the children for the new size at once; processEvents then delivers the
        // pending resize and layout events.
        if (shown.layout())
            shown.layout()->activate();
        QCoreApplication::processEvents(); // the layout places the controls
        problems = OverlappingWidgets(shown) + CutTexts(shown);
        // Each finding gets the size appended, such as " (at 280 x 120)", so a failure shows which
        // of the two sizes it came from.
        const QString size = QStringLiteral(" (at %1 x %2)").arg(shown.width()).arg(shown.height());
        for (QString& problem : problems)
            problem += size;
        if (qobject_cast<QDialog*>(&shown)) {
            const Qt::WindowFlags flags = shown.windowFlags();
            // windowType keeps only the type bits of the flags; any type other than Qt::Dialog is
            // reported in hex.
            if (shown.windowType() != Qt::Dialog)
                problems
                    << QStringLiteral("not a dialog window (type 0x%1)").arg(int(shown.windowType()), 0, 16);
            if (flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
                problems << QStringLiteral("offers a minimise or maximise button");
        }
    });
    // Without this, an opener that stops before calling inspect, such as after a timed-out QTRY,
    // would pass with no problems.
    QVERIFY(inspected);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

QTEST_MAIN(TstWindowLayouts)
#include "tst_WindowLayouts.moc"
