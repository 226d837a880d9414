// The editor's Generate dialog, frame tools and cell rectangles on a real editor window (offscreen):
// each change is one step that undo takes back exactly, the preview shows on the grid, the dialog's
// frames are the tool's, and cells travel between editors through the system clipboard.

#include "dialogs/ValueDialog.h"
#include "dialogs/FrameCountDialog.h"
#include "dialogs/MessageBox.h"
#include "editor/ColorChooser.h"
#include "editor/EditorHost.h"
#include "editor/GenerateDialog.h"
#include "editor/Grid.h"
#include "editor/EditorWindow.h"
#include "generate/FrameTools.h"
#include "generate/Generators.h"
#include "generate/GridTransforms.h"
#include "model/FileInfo.h"
#include "model/FrameClipboard.h"
#include "model/Levels.h"
#include "model/Tp2File.h"
#include "output/SerialLink.h"

#include "EditorTestHost.h"
#include "FrameCells.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// An editor host of 6 LEDs.
class TestHost : public EditorTestHost {
public:
    TestHost() : EditorTestHost(6) {}
};

using Cell = FrameStore::Cell;

// Every cell different, some empty: a moved, lost or changed cell shows.
FrameStore Sample(int leds, int frames) {
    FrameStore store(leds, frames);
    for (int f = 0; f < frames; ++f)
        for (int led = 0; led < leds; ++led)
            store.Set(f, led, Cell(FrameStore::SetBit | ((f * 37 + led * 11 + 5) & 0x0FFF)));
    store.Set(1, 2, FrameStore::EmptyCell);
    store.Set(4, 0, FrameStore::EmptyCell);
    return store;
}

std::unique_ptr<EditorWindow> Open(TestHost& host, const FrameStore& content, const QString& name) {
    auto form = std::make_unique<EditorWindow>(host);
    FileInfo info;
    info.FileName = name;
    form->OpenEntry(info);
    form->Document().Load([&](FrameStore& store) { store = content; });
    form->CellGrid->Refresh();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("editor not exposed");
    return form;
}

void Mark(EditorWindow& form, int first, int last) {
    form.MarkStart = first;
    form.MarkEnd = last;
    form.CellGrid->SetMarker(first, last);
}

void Mouse(EditorWindow& form, QEvent::Type type, int col, int row, Qt::MouseButtons held,
           Qt::KeyboardModifiers keys) {
    QWidget* view = form.CellGrid->viewport();
    const QPoint pos = form.CellGrid->CellRect(col, row).center();
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(view->mapToGlobal(pos)), button, held, keys);
    QApplication::sendEvent(view, &event);
}

// Shift+drag from cell (col0, row0) to (col1, row1) in grid coordinates.
void ShiftDrag(EditorWindow& form, int col0, int row0, int col1, int row1) {
    Mouse(form, QEvent::MouseButtonPress, col0, row0, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(form, QEvent::MouseMove, col1, row1, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(form, QEvent::MouseButtonRelease, col1, row1, {}, Qt::ShiftModifier);
}

// Answers of the frame tools' questions: a number, a text (OK pressed).
std::function<int(ValueDialog&)> Number(int n) {
    return [n](ValueDialog& d) {
        d.NumberSpin->setValue(n);
        d.OkButton->click();
        return -1;
    };
}
std::function<int(ValueDialog&)> Text(const QString& text) {
    return [text](ValueDialog& d) {
        d.TextEdit->setText(text);
        d.OkButton->click();
        return -1;
    };
}

QRgb ShownColor(EditorWindow& form, int col, int row) {
    const QImage image = form.CellGrid->viewport()->grab().toImage();
    return image.pixel(form.CellGrid->CellRect(col, row).center()) & 0xFFFFFF;
}

QRgb Screen(int code) {
    return qRgb(ScreenLevels[CodeRed(code)], ScreenLevels[CodeGreen(code)], ScreenLevels[CodeBlue(code)]) &
           0xFFFFFF;
}

} // namespace

class TestEditorTools : public QObject {
    Q_OBJECT
private slots:
    void init() { QApplication::clipboard()->clear(); }

    void GenerateShowsAPreviewAndWritesOneStepEqualToTheTool() {
        TestHost host;
        const FrameStore sample = Sample(6, 10);
        auto form = Open(host, sample, QStringLiteral("GEN.TP2"));
        Mark(*form, 7, 2); // frames 2..7, marked backwards
        form->GenerateAction->trigger();
        GenerateDialog* dialog = form->Generator();
        QVERIFY(dialog);
        QCOMPARE(dialog->FrameCount(), 6);
        QSignalSpy preview(dialog, &GenerateDialog::previewChanged);
        dialog->SetKind(QStringLiteral("chase"));
        dialog->SetValue(QStringLiteral("color"), QStringLiteral("0F0"));
        dialog->SetValue(QStringLiteral("length"), QStringLiteral("1"));
        dialog->SetValue(QStringLiteral("background"), QStringLiteral("00F"));
        QVERIFY(preview.wait());
        // The grid shows the generated frames in place of the marked ones; the store is untouched.
        const int leds = 6;
        QTRY_COMPARE(ShownColor(*form, 2, leds), Screen(0x0F0));     // frame 0 of the chase: LED 0 lit
        QTRY_COMPARE(ShownColor(*form, 2, leds - 1), Screen(0x00F)); // LED 1 background
        QCOMPARE(Cells(form->Store()), Cells(sample));
        QCOMPARE(form->Document().UndoStack().index(), 0);

        // Cancel: the preview goes, nothing changed.
        dialog->reject();
        QTRY_VERIFY(!form->Generator());
        QTRY_COMPARE(ShownColor(*form, 2, leds), Screen(FrameStore::Code(sample.At(2, 0))));

        // Generate: one step holding the dialog's frames, which are kelvorn_tool's for the same values.
        form->GenerateAction->trigger();
        dialog = form->Generator();
        dialog->SetKind(QStringLiteral("twinkle"));
        dialog->SetValue(QStringLiteral("colors"), QStringLiteral("F00,FF0"));
        dialog->SetValue(QStringLiteral("density"), QStringLiteral("30"));
        dialog->SetValue(QStringLiteral("seed"), QStringLiteral("99"));
        dialog->SetFrameCount(8);
        const Generate::ParamValues values = dialog->Values();
        const FrameStore generated = dialog->Result();
        dialog->accept();
        QTRY_VERIFY(!form->Generator());
        QCOMPARE(form->Document().UndoStack().count(), 1);
        QCOMPARE(form->Store().FrameCount(), 12); // six marked frames became eight
        QStringList args{QStringLiteral("generate"), QStringLiteral("twinkle"), QStringLiteral("T.TP2"),
                         QStringLiteral("--leds=6"), QStringLiteral("--frames=8")};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            args << QStringLiteral("--") + it.key() << it.value();
        QProcess tool;
        tool.setWorkingDirectory(host.Dir.path());
        tool.start(QStringLiteral(KELVORN_TOOL_PATH), args);
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        FrameStore written(6, 1);
        LoadTp2(host.Dir.filePath(QStringLiteral("T.TP2")), written, 0);
        QCOMPARE(written.FrameCount(), 8);
        for (int f = 0; f < 8; ++f)
            for (int led = 0; led < 6; ++led) {
                QCOMPARE(form->Store().At(2 + f, led), generated.At(f, led));
                QCOMPARE(FrameStore::Code(written.At(f, led)), FrameStore::Code(generated.At(f, led)));
            }
        QCOMPARE(form->Store().At(10, 3), sample.At(8, 3)); // the frames after the marked ones follow
        form->Document().UndoStack().undo();
        QCOMPARE(Cells(form->Store()), Cells(sample));
    }

    // With more frames to generate than are marked, the grid shows the animation as Generate will leave
    // it: the generated frames marked, the frames after the marked ones pushed on, up to the new end; with
    // fewer, the later frames drawn in. The dialog opens beside the previewed frames, not over them.
    void GeneratePreviewShowsTheResultAsItWillBe() {
        TestHost host;
        const FrameStore sample = Sample(6, 10);
        auto form = Open(host, sample, QStringLiteral("LONGER.TP2"));
        Mark(*form, 2, 3);
        form->GenerateAction->trigger();
        GenerateDialog* dialog = form->Generator();
        QVERIFY(dialog);
        QSignalSpy preview(dialog, &GenerateDialog::previewChanged);
        dialog->SetKind(QStringLiteral("solid"));
        dialog->SetValue(QStringLiteral("color"), QStringLiteral("0F0"));
        dialog->SetFrameCount(5);
        QTRY_COMPARE(dialog->Result().FrameCount(), 5);
        const int leds = 6;
        auto stored = [&](int frame, int led) { return Screen(FrameStore::Code(sample.At(frame, led))); };
        QTRY_COMPARE(ShownColor(*form, 6, leds - 1), Screen(0x0F0));
        for (int led = 1; led < leds; ++led) {
            QCOMPARE(ShownColor(*form, 1, leds - led), stored(1, led));
            QCOMPARE(ShownColor(*form, 7, leds - led), stored(4, led));  // pushed on by three
            QCOMPARE(ShownColor(*form, 12, leds - led), stored(9, led)); // the new last frame
        }
        QCOMPARE(form->LengthFramesLabel->text(), QStringLiteral("13")); // the length Generate leaves
        const QRect previewed(
            form->CellGrid->viewport()->mapToGlobal(form->CellGrid->CellRect(2, 0).topLeft()),
            form->CellGrid->viewport()->mapToGlobal(form->CellGrid->CellRect(6, leds).bottomRight()));
        QVERIFY2(!dialog->geometry().intersects(previewed),
                 qPrintable(QStringLiteral("dialog %1,%2 %3x%4 over the frames at %5..%6")
                                .arg(dialog->x())
                                .arg(dialog->y())
                                .arg(dialog->width())
                                .arg(dialog->height())
                                .arg(previewed.left())
                                .arg(previewed.right())));

        dialog->SetFrameCount(1); // fewer: the later frames are drawn in
        QTRY_COMPARE(ShownColor(*form, 3, leds - 1), stored(4, 1));
        QCOMPARE(ShownColor(*form, 2, leds - 1), Screen(0x0F0));
        dialog->reject();
        QTRY_VERIFY(!form->Generator());
        QCOMPARE(ShownColor(*form, 3, leds - 1), stored(3, 1));
        QCOMPARE(form->LengthFramesLabel->text(), QStringLiteral("10"));
        QCOMPARE(Cells(form->Store()), Cells(sample));
    }

    void FrameToolsAreOneStepEachAndUndoExactly() {
        TestHost host;
        const FrameStore sample = Sample(6, 9);
        auto form = Open(host, sample, QStringLiteral("TOOLS.TP2"));
        using Pure = std::function<bool(FrameStore&, int, int)>;
        struct TestCase {
            const char* Name;
            std::function<void(EditorWindow&)> Run; // through the menu or the keys
            Pure Expected;
        };
        const TestCase cases[] = {
            {"reverse (Ctrl+R)",
             [](EditorWindow& f) { QTest::keyClick(f.CellGrid, Qt::Key_R, Qt::ControlModifier); },
             [](FrameStore& s, int a, int b) { return FrameTools::Reverse(s, a, b); }},
            {"mirror (menu)", [](EditorWindow& f) { f.MirrorAction->trigger(); },
             [](FrameStore& s, int a, int b) { return FrameTools::Mirror(s, a, b); }},
            {"rotate up (Ctrl+Up)",
             [](EditorWindow& f) { QTest::keyClick(f.CellGrid, Qt::Key_Up, Qt::ControlModifier); },
             [](FrameStore& s, int a, int b) { return FrameTools::ShiftLeds(s, a, b, 1, true); }},
            {"shift down (Ctrl+Shift+Down)",
             [](EditorWindow& f) {
                 QTest::keyClick(f.CellGrid, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
             },
             [](FrameStore& s, int a, int b) { return FrameTools::ShiftLeds(s, a, b, -1, false); }},
            {"rotate by -4 (asked)",
             [&](EditorWindow& f) {
                 host.Answers.Value = Number(-4);
                 f.findChild<QAction*>(QStringLiteral("RotateByAction"))->trigger();
             },
             [](FrameStore& s, int a, int b) { return FrameTools::ShiftLeds(s, a, b, -4, true); }},
            {"wave of 2 frames per LED (Ctrl+T, asked)",
             [&](EditorWindow& f) {
                 host.Answers.Value = Number(2);
                 QTest::keyClick(f.CellGrid, Qt::Key_T, Qt::ControlModifier);
             },
             [](FrameStore& s, int a, int b) { return FrameTools::ShiftTime(s, a, b, 2); }},
            {"brightness 30 % (Ctrl+B, asked)",
             [&](EditorWindow& f) {
                 host.Answers.Value = Number(30);
                 QTest::keyClick(f.CellGrid, Qt::Key_B, Qt::ControlModifier);
             },
             [](FrameStore& s, int a, int b) { return FrameTools::ScaleBrightness(s, a, b, 30); }},
            {"replace a colour by the current one (Ctrl+H, asked)",
             [&](EditorWindow& f) {
                 f.Chooser->SetLevels(1, 2, 3);
                 const QString from = Generate::ColorText(FrameStore::Code(sample.At(3, 4)));
                 host.Answers.Value = Text(from);
                 QTest::keyClick(f.CellGrid, Qt::Key_H, Qt::ControlModifier);
             },
             [&](FrameStore& s, int a, int b) {
                 return FrameTools::ReplaceColor(s, a, b, FrameStore::Code(sample.At(3, 4)), 0x123);
             }},
        };
        Mark(*form, 2, 6);
        form->CellGrid->setFocus();
        for (const TestCase& c : cases) {
            FrameStore expected = sample;
            QVERIFY2(c.Expected(expected, 2, 6), c.Name);
            const int steps = form->Document().UndoStack().index();
            c.Run(*form);
            QVERIFY2(Cells(form->Store()) == Cells(expected), c.Name);
            QVERIFY2(form->Document().UndoStack().index() == steps + 1, c.Name);
            form->Document().UndoStack().undo();
            QVERIFY2(Cells(form->Store()) == Cells(sample), c.Name);
        }
        // The numbers are asked in their ranges; an answer that is no colour changes nothing and says what
        // is wanted; Abort changes nothing.
        struct IndexRange {
            int Key;
            int Min, Max, Offered;
        };
        for (const IndexRange& r :
             {IndexRange{Qt::Key_B, 0, 1000, 50}, IndexRange{Qt::Key_T, -65535, 65535, 1}}) {
            IndexRange asked{r.Key, 0, 0, 0};
            bool number = false;
            host.Answers.Value = [&](ValueDialog& d) {
                number = d.AsksNumber() && d.isVisible();
                asked = {r.Key, d.NumberSpin->minimum(), d.NumberSpin->maximum(), d.NumberSpin->value()};
                QTest::keyClick(d.NumberSpin, Qt::Key_Escape);
                return -1;
            };
            QTest::keyClick(form->CellGrid, Qt::Key(r.Key), Qt::ControlModifier);
            QVERIFY(number);
            QCOMPARE(asked.Min, r.Min);
            QCOMPARE(asked.Max, r.Max);
            QCOMPARE(asked.Offered, r.Offered);
        }
        host.Answers.Value = Text(QStringLiteral("lots"));
        QTest::keyClick(form->CellGrid, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(host.Answers.Messages.size(), 1);
        QVERIFY(host.Answers.LastMessage().contains(QLatin1String("not a color")));
        host.Answers.Value = nullptr; // Abort
        form->findChild<QAction*>(QStringLiteral("WaveAction"))->trigger();
        QCOMPARE(Cells(form->Store()), Cells(sample));
        QCOMPARE(form->Document().UndoStack().index(), 0);
    }

    // The transforms work over the workspace's layout, here 3 x 2 places wired from the bottom left,
    // column by column: each is one step over the marked frames, through its keys or the menu, and only
    // where the layout allows it.
    void TransformsAreOneStepEachOverTheLayout() {
        TestHost host;
        host.TestLayout = LedLayout::Matrix({3, 2, MatrixWiring::Corner::BottomLeft, true, false});
        const FrameStore sample = Sample(6, 9);
        auto form = Open(host, sample, QStringLiteral("TURN.TP2"));
        form->LayoutChanged();
        using K = GridTransforms::Kind;
        struct TestCase {
            const char* Name;
            std::function<void(EditorWindow&)> Run;
            GridTransforms::Transform Expected;
        };
        const TestCase cases[] = {
            {"flip horizontally (Ctrl+Alt+H)",
             [](EditorWindow& f) {
                 QTest::keyClick(f.CellGrid, Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
             },
             {K::FlipHorizontal}},
            {"rotate 180 (menu)", [](EditorWindow& f) { f.Rotate180Action->trigger(); }, {K::Rotate180}},
            {"scroll right (Alt+Right), wrapping",
             [](EditorWindow& f) { QTest::keyClick(f.CellGrid, Qt::Key_Right, Qt::AltModifier); },
             {K::ScrollX, 1, true}},
            {"scroll up by 1 (asked), black comes in",
             [&](EditorWindow& f) {
                 f.ScrollWrapAction->setChecked(false);
                 host.Answers.Value = Number(-1);
                 f.ScrollUpDownByAction->trigger();
                 f.ScrollWrapAction->setChecked(true);
             },
             {K::ScrollY, -1, false}},
        };
        Mark(*form, 6, 2);
        form->CellGrid->setFocus();
        for (const TestCase& c : cases) {
            FrameStore expected = sample;
            QVERIFY2(GridTransforms::Apply(expected, 2, 6, *host.TestLayout, c.Expected), c.Name);
            const int steps = form->Document().UndoStack().index();
            c.Run(*form);
            QVERIFY2(Cells(form->Store()) == Cells(expected), c.Name);
            QVERIFY2(form->Document().UndoStack().index() == steps + 1, c.Name);
            form->Document().UndoStack().undo();
            QVERIFY2(Cells(form->Store()) == Cells(sample), c.Name);
        }
        // The sideways scroll is asked within the grid's width.
        bool inRange = false;
        host.Answers.Value = [&inRange](ValueDialog& d) {
            inRange = d.NumberSpin->minimum() == -3 && d.NumberSpin->maximum() == 3;
            QTest::keyClick(d.NumberSpin, Qt::Key_Escape);
            return -1;
        };
        form->ScrollSidewaysByAction->trigger();
        QVERIFY(inRange);
        QCOMPARE(form->Document().UndoStack().index(), 0);

        // 90 degrees needs a square grid; a ring is no grid at all. Disabled, the tooltip says why.
        QVERIFY(!form->RotateClockwiseAction->isEnabled());
        QVERIFY(form->RotateClockwiseAction->toolTip().contains(QLatin1String("square")));
        QVERIFY(form->Rotate180Action->isEnabled());
        host.TestLayout = LedLayout::Ring({6, 0, true});
        form->LayoutChanged();
        for (QAction* action : form->TransformMenu->actions()) {
            if (action->isSeparator())
                continue;
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
            if (action != form->ScrollWrapAction)
                QVERIFY(action->toolTip().contains(QLatin1String("not a grid")));
        }
        QVERIFY(!form->RunTransform(K::FlipHorizontal));
        // The window's Frames menu holds the same submenu.
        QVERIFY(form->findChild<QMenu*>(QStringLiteral("FramesMenu"))
                    ->actions()
                    .contains(form->TransformMenu->menuAction()));
        QCOMPARE(Cells(form->Store()), Cells(sample));
    }

    void CellRectanglesCopyCutPasteAndFillThroughTheSystemClipboard() {
        TestHost host;
        const FrameStore sample = Sample(6, 8);
        auto form = Open(host, sample, QStringLiteral("CELLS.TP2"));
        const int leds = 6;
        // Shift+drag in the Selector tool from frame 4, LED 1 (row 5) to frame 2, LED 3 (row 3).
        ShiftDrag(*form, 4, leds - 1, 2, leds - 3);
        QCOMPARE(form->CellSelection, (FrameTools::CellArea{2, 4, 1, 3}));
        QCOMPARE(Cells(form->Store()), Cells(sample));
        form->CellGrid->setFocus();

        QTest::keyClick(form->CellGrid, Qt::Key_C, Qt::ControlModifier);
        const FrameTools::CellBlock block = FrameTools::CopyRect(sample, {2, 4, 1, 3});
        QCOMPARE(QApplication::clipboard()->text(), FrameTools::BlockToText(block));
        QCOMPARE(form->Document().UndoStack().count(), 0);

        // Cut: the cells turn black in one step; the frames stay.
        QTest::keyClick(form->CellGrid, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(form->Store().FrameCount(), 8);
        QCOMPARE(form->Store().At(3, 2), FrameStore::BlackCell());
        QCOMPARE(form->Store().At(3, 4), sample.At(3, 4));
        QCOMPARE(form->Document().UndoStack().count(), 1);

        // Another editor takes the cells from the clipboard at its rectangle's top-left corner.
        auto other = Open(host, Sample(6, 5), QStringLiteral("OTHER.TP2"));
        ShiftDrag(*other, 0, 1, 0, 1); // frame 0, the top LED
        other->CellGrid->setFocus();
        QTest::keyClick(other->CellGrid, Qt::Key_V, Qt::ControlModifier);
        for (int f = 0; f < 3; ++f)
            for (int led = 3; led <= 5; ++led)
                QCOMPARE(other->Store().At(f, led), sample.At(2 + f, led - 2));
        QCOMPARE(other->Document().UndoStack().count(), 1);
        QCOMPARE(other->CellSelection, (FrameTools::CellArea{0, 2, 3, 5}));

        // Fill with the current colour, Delete clears to black; each one step.
        other->Chooser->SetLevels(10, 0, 5);
        other->FillCellsAction->trigger();
        QCOMPARE(other->Store().At(1, 4), FrameStore::MakeCell(10, 0, 5));
        QTest::keyClick(other->CellGrid, Qt::Key_Delete);
        QCOMPARE(other->Store().At(1, 4), FrameStore::BlackCell());
        QCOMPARE(other->Store().FrameCount(), 5);
        QCOMPARE(other->Document().UndoStack().count(), 3);

        // A click without Shift drops the rectangle: the keys work on frames again.
        Mouse(*form, QEvent::MouseButtonPress, 0, 1, Qt::LeftButton, Qt::NoModifier);
        Mouse(*form, QEvent::MouseButtonRelease, 0, 1, {}, Qt::NoModifier);
        QVERIFY(form->CellSelection.IsEmpty());
        form->Document().UndoStack().undo();
        QCOMPARE(Cells(form->Store()), Cells(sample));
        // Text that is no cell grid pastes nothing.
        QApplication::clipboard()->setText(QStringLiteral("hello"));
        QVERIFY(!form->PasteCells());
    }
};

QTEST_MAIN(TestEditorTools)
#include "tst_EditorTools.moc"
