// The Generate dialog: its fields come from the generators' parameter descriptions, a change recomputes
// the preview, and its frames equal what kelvorn_tool generate writes for the same parameters.

#include "editor/GenerateDialog.h"
#include "model/Tp2File.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// Builds a cell from a colour code such as 0xF80 through its red, green and blue parts, so
// expectations can be written as codes.
FrameStore::Cell C(int code) {
    return FrameStore::MakeCell(CodeRed(code), CodeGreen(code), CodeBlue(code));
}

// Two stores match only when their LED and frame counts agree and every cell has the same
// FrameStore::Code; cells are compared by code alone.
bool SameCells(const FrameStore& a, const FrameStore& b) {
    if (a.LedCount() != b.LedCount() || a.FrameCount() != b.FrameCount())
        return false;
    for (int f = 0; f < a.FrameCount(); ++f)
        for (int i = 0; i < a.LedCount(); ++i)
            if (FrameStore::Code(a.At(f, i)) != FrameStore::Code(b.At(f, i)))
                return false;
    return true;
}

} // namespace

class TestGenerateDialog : public QObject {
    Q_OBJECT
private slots:
    // For each generator, the dialog's preview for 10 LEDs and 17 frames must equal, cell by cell,
    // the file kelvorn_tool writes from the dialog's own Values().
    void ToolWritesTheDialogsFrames() {
        QTemporaryDir dir;
        struct TestCase {
            const char* Kind;
            QList<QPair<QString, QString>> Values;
        };
        const QList<TestCase> cases = {
            {"chase",
             {{"color", "F80"},
              {"length", "4"},
              {"tail", "60"},
              {"speed", "0.75"},
              {"bounce", "on"},
              {"direction", "down"}}},
            {"twinkle",
             {{"colors", "F00,0F0,FFF"}, {"density", "12.5"}, {"fade", "6"}, {"seed", "123456789"}}},
            {"rainbow", {{"span", "2.5"}, {"speed", "-7"}, {"brightness", "80"}, {"dither", "ordered"}}},
            {"fire", {{"cooling", "35"}, {"seed", "4000000000"}, {"dither", "diffusion"}}},
            {"tween", {}},
            {"breathing", {{"color", "0AF"}, {"period", "9"}, {"low", "10"}, {"curve", "triangle"}}},
        };
        // Tween fades between the marked frames' cells; the tool between --from and --to.
        const std::vector<FrameStore::Cell> first(10, C(0x0F3));
        const std::vector<FrameStore::Cell> last(10, C(0xA00));
        for (const TestCase& c : cases) {
            // The last two arguments are the marked frames' first and last cells, which tween
            // fades between.
            GenerateDialog dialog(10, 17, first, last);
            dialog.SetKind(QLatin1String(c.Kind));
            for (const auto& [name, value] : c.Values)
                QVERIFY2(dialog.SetValue(name, value), qPrintable(name));
            // An empty Problem() means every value was accepted; the next loop checks each one
            // reads back exactly as it was set.
            QVERIFY2(dialog.Problem().isEmpty(), qPrintable(dialog.Problem()));
            for (const auto& [name, value] : c.Values)
                QCOMPARE(dialog.Values().value(name), value);
            // Tween offers no from or to field, and SetValue refuses a name it has no field for.
            if (dialog.Kind() == QLatin1String("tween")) {
                QVERIFY(!dialog.Field(QStringLiteral("from")));
                QVERIFY(!dialog.SetValue(QStringLiteral("to"), QStringLiteral("000")));
            }
            Generate::ParamValues values = dialog.Values();
            // The tool cannot see marked frames, so it is given their codes: 0x0F3 and 0xA00 match
            // first and last above.
            if (dialog.Kind() == QLatin1String("tween")) {
                values[QStringLiteral("from")] = QStringLiteral("0F3");
                values[QStringLiteral("to")] = QStringLiteral("A00");
            }
            // Placeholder only; it is replaced once the tool has exited with 0.
            FrameStore tool(0, 1);
            {
                QStringList args{QStringLiteral("generate"), dialog.Kind(), QStringLiteral("OUT.TP2"),
                                 QStringLiteral("--leds=10"), QStringLiteral("--frames=17")};
                // Each value goes as two arguments, e.g. "--seed" "4000000000", in the map's key
                // order.
                for (auto it = values.cbegin(); it != values.cend(); ++it)
                    args << QStringLiteral("--") + it.key() << it.value();
                QProcess process;
                process.setWorkingDirectory(dir.path());
                process.start(QStringLiteral(KELVORN_TOOL_PATH), args);
                // The test fails if the tool has not finished within 60 seconds.
                QVERIFY(process.waitForFinished(60000));
                QCOMPARE(process.exitCode(), 0);
                tool = FrameStore(10, 1);
                LoadTp2(dir.filePath(QStringLiteral("OUT.TP2")), tool, 0);
            }
            // SameCells also compares frame counts, so this passes only when the loaded file holds
            // all 17 frames.
            QVERIFY2(SameCells(dialog.Result(), tool), c.Kind);
        }
    }

    // The first solid preview is 4 frames of 0xFFF at every LED, checked on the last frame's last
    // LED.
    void ChangesRecomputeThePreviewAndBadFieldsBlockGenerate() {
        GenerateDialog dialog(6, 4, {}, {});
        dialog.SetKind(QStringLiteral("solid"));
        QCOMPARE(dialog.Result().FrameCount(), 4);
        QCOMPARE(dialog.Result().At(3, 5), C(0xFFF));
        // The spy is made after the first check, so it counts only the recomputations that follow.
        QSignalSpy preview(&dialog, &GenerateDialog::previewChanged);
        dialog.SetValue(QStringLiteral("color"), QStringLiteral("12F"));
        // The preview comes through previewChanged, so the test waits for the signal before
        // reading Result().
        QVERIFY(preview.wait());
        QCOMPARE(dialog.Result().At(0, 0), C(0x12F));
        dialog.SetFrameCount(9);
        QVERIFY(preview.wait());
        QCOMPARE(dialog.Result().FrameCount(), 9);

        // The fields follow the generator; a wrong colour list names itself and turns Generate off.
        dialog.SetKind(QStringLiteral("gradient"));
        // After the switch to gradient, solid's color field is gone and a colors line edit is
        // there in its place.
        QVERIFY(!dialog.Field(QStringLiteral("color")));
        auto* colors = qobject_cast<QLineEdit*>(dialog.Field(QStringLiteral("colors")));
        QVERIFY(colors);
        // Colour codes are written as everywhere in the editor, and named in one spelling.
        QCOMPARE(colors->text(), QStringLiteral("$F00,$00F"));
        const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text() == QLatin1String("Colors:"); }));
        colors->setText(QStringLiteral("F00"));
        // One colour is rejected with a message naming the rule and an example in the editor's $
        // spelling.
        QVERIFY(dialog.Problem().contains(QLatin1String("at least 2 colors")));
        QVERIFY(dialog.Problem().contains(QLatin1String("e.g. $F00,$00F")));
        QVERIFY(dialog.ProblemLabel->text().contains(QLatin1String("colors")));
        QVERIFY(!dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
        // While a problem stands, Values() is empty and OK stays disabled.
        QVERIFY(dialog.Values().isEmpty());
        // Spaces after commas are accepted; with three colours on 6 LEDs, LED 5 of frame 0 gets
        // the last colour, 0x0F0.
        colors->setText(QStringLiteral("F00, 00F,0F0"));
        QVERIFY(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
        QCOMPARE(dialog.Result().At(0, 5), C(0x0F0));
    }

    // What the settings keep: the generator and its fields come back, the dithering stays when another
    // generator is picked, and values the generator does not take are passed over.
    void ChoicesComeBackAndDitheringStays() {
        struct TestCase {
            const char* Kind;
            Generate::ParamValues Values;
        };
        const QList<TestCase> cases = {
            {"chase", {{"color", "F80"}, {"length", "4"}, {"speed", "0.75"}, {"dither", "diffusion"}}},
            {"twinkle", {{"colors", "F00,0F0, FFF"}, {"seed", "4000000000"}, {"dither", "ordered"}}},
        };
        // Each case sets values on one dialog, then hands its Choices() string to a fresh dialog,
        // which must come back with the same kind and values.
        for (const TestCase& c : cases) {
            GenerateDialog before(6, 4, {}, {});
            before.SetKind(QLatin1String(c.Kind));
            for (auto it = c.Values.cbegin(); it != c.Values.cend(); ++it)
                QVERIFY(before.SetValue(it.key(), it.value()));
            GenerateDialog after(6, 4, {}, {});
            after.SetChoices(before.Choices());
            QCOMPARE(after.Kind(), QLatin1String(c.Kind));
            QVERIFY(!after.Values().isEmpty());
            QCOMPARE(after.Values(), before.Values());
            // Dither is kept across a change of generator: rainbow shows the dither the previous
            // kind had.
            after.SetKind(QStringLiteral("rainbow"));
            QCOMPARE(after.Values().value(QStringLiteral("dither")),
                     c.Values.value(QStringLiteral("dither")));
        }

        GenerateDialog edited(6, 4, {}, {});
        // A hand-edited choices string: length 999 comes back as 5, color XYZ as FFF, and speed
        // and dither are taken as written.
        edited.SetChoices(
            QStringLiteral("kind=chase;length=999;color=XYZ;speed=0.5;dither=diffusion;bogus=1"));
        QCOMPARE(edited.Kind(), QStringLiteral("chase"));
        QCOMPARE(edited.Values().value(QStringLiteral("length")), QStringLiteral("5"));
        QCOMPARE(edited.Values().value(QStringLiteral("color")), QStringLiteral("FFF"));
        QCOMPARE(edited.Values().value(QStringLiteral("speed")), QStringLiteral("0.5"));
        QCOMPARE(edited.Values().value(QStringLiteral("dither")), QStringLiteral("diffusion"));
        GenerateDialog unknown(6, 4, {}, {});
        const QString kind = unknown.Kind();
        const Generate::ParamValues values = unknown.Values();
        // An unknown kind leaves both the generator and all its values exactly as they were
        // before.
        unknown.SetChoices(QStringLiteral("kind=nothing;length=3;dither=ordered"));
        QCOMPARE(unknown.Kind(), kind);
        QCOMPARE(unknown.Values(), values);
    }
};

// Creates the application and runs every private slot as a test.
QTEST_MAIN(TestGenerateDialog)
#include "tst_GenerateDialog.moc"
