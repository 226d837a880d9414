/*
 * Drives a ColorChooser widget through Qt Test: slider positions, the hex field, preset and custom
 * panels, and text drag and drop, checking that each path updates the levels, the hex text and the
 * current panel together. A fresh chooser is built and shown in init before each slot and
 * destroyed in cleanup, so no slot sees another's state. The Drop helper sends a drag-enter event
 * and then a drop event directly, which lets the tests check acceptance without a real drag.
 * Panels are looked up by object name, so the names checked in layoutAndNames are the ones the
 * later slots depend on.
 */
#include "editor/ColorChooser.h"
#include "editor/ColorSwatch.h"
#include "editor/HexColorEdit.h"
#include "editor/LevelSlider.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TstColorChooser : public QObject {
    Q_OBJECT

    std::unique_ptr<ColorChooser> m_chooser;

    ColorChooser& Chooser() { return *m_chooser; }
    ColorSwatch* Panel(const char* name) {
        return m_chooser->findChild<ColorSwatch*>(QString::fromLatin1(name));
    }
    // Reads the text the field shows, e.g. $F00, rather than a value parsed from it.
    QString Hex() { return m_chooser->HexColor->text(); }
    // The red, green and blue levels as one list, so a case compares all three at once.
    QList<int> Levels() { return {m_chooser->Red(), m_chooser->Green(), m_chooser->Blue()}; }

    // Sends a text drop to `target` the way the platform delivers one; returns whether it was accepted.
    static bool Drop(QWidget* target, const QString& text) {
        QMimeData mime;
        mime.setText(text);
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A target that refuses the enter event is never sent the drop; the preset panel and the
        // hex field are expected to refuse here.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The drop is marked unaccepted before sending, so a true result comes only from the
        // target accepting it.
        drop.setAccepted(false);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

private slots:
    void init() {
        m_chooser = std::make_unique<ColorChooser>();
        m_chooser->show();
        // Waits until the window is exposed, so key clicks, mouse events and grabs reach a mapped
        // widget; QVERIFY fails the slot if it never is.
        QVERIFY(QTest::qWaitForWindowExposed(m_chooser.get()));
    }
    // Destroying the chooser after each slot means every slot starts from the $000 state checked
    // in layoutAndNames.
    void cleanup() { m_chooser.reset(); }

    void layoutAndNames() {
        // Sizes and geometries are fixed pixel values, so any change to the layout must update
        // this table.
        QCOMPARE(Chooser().size(), QSize(143, 172));
        QCOMPARE(Chooser().title(), QStringLiteral(" Color "));
        const struct {
            const char* name;
            QRect geometry;
        } controls[] = {
            {"TrackRed", {6, 16, 25, 97}},        {"TrackGreen", {32, 16, 25, 97}},
            {"TrackBlue", {58, 16, 25, 97}},      {"ColorPanel", {8, 129, 26, 26}},
            {"HexColor", {40, 132, 41, 21}},      {"ColorPanel01", {88, 16, 20, 20}},
            {"ColorPanel08", {114, 88, 20, 20}},  {"ColorPanel10", {112, 120, 20, 20}},
            {"ColorPanel12", {112, 144, 20, 20}},
        };
        for (const auto& c : controls) {
            auto* widget = Chooser().findChild<QWidget*>(QString::fromLatin1(c.name));
            QVERIFY2(widget != nullptr, c.name);
            QCOMPARE(widget->geometry(), c.geometry);
            // Every listed control must also carry a non-empty accessible name.
            QVERIFY2(!widget->accessibleName().isEmpty(), c.name);
        }
        QCOMPARE(Hex(), QStringLiteral("$000"));
    }

    void slidersDriveHexFieldAndCurrentPanel() {
        Chooser().TrackRed->SetPosition(15);
        QCOMPARE(Hex(), QStringLiteral("$F00"));
        QCOMPARE(Chooser().ColorPanel->Color(), QColor(255, 0, 0));
        QCOMPARE(Chooser().CurrentCell(), FrameStore::MakeCell(15, 0, 0));

        // Setting a slider to its level, or outside 0..15, reports nothing.
        QSignalSpy spy(Chooser().TrackRed, &LevelSlider::positionChanged);
        // 16 and -1 lie outside 0..15 and 15 equals the current level, so none of the three emits
        // positionChanged and the level stays 15.
        for (int level : {15, 16, -1})
            Chooser().TrackRed->SetPosition(level);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(Chooser().Red(), 15);
    }

    void sliderFollowsThePointer() {
        LevelSlider* slider = Chooser().TrackGreen;
        // A press at y 1, near the top, gives the highest level 15; the move to the bottom row
        // with the button held then gives 0.
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(15, 1));
        QCOMPARE(slider->Position(), 15);
        QMouseEvent move(QEvent::MouseMove, QPointF(15, slider->height() - 1),
                         slider->mapToGlobal(QPointF(15, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        QCOMPARE(slider->Position(), 0);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(15, slider->height() - 1));
        QCOMPARE(Hex(), QStringLiteral("$000"));
    }

    void typingIntoHexFieldSetsSliders() {
        HexColorEdit* hex = Chooser().HexColor;
        hex->setFocus();
        // "$000": replace the middle digit so that the field reads $0F0.
        hex->setSelection(2, 1);
        QTest::keyClick(hex, Qt::Key_F);
        QCOMPARE(Levels(), (QList<int>{0, 15, 0}));
        QCOMPARE(Hex(), QStringLiteral("$0F0"));

        // Three digits typed over the whole text give that colour, digit by digit as typed.
        hex->selectAll();
        QTest::keyClicks(hex, QStringLiteral("f00"));
        QCOMPARE(Hex(), QStringLiteral("$F00"));
        QCOMPARE(Levels(), (QList<int>{15, 0, 0}));
        // A digit typed at the cursor into three digits overwrites the one after the cursor.
        hex->setCursorPosition(2);
        QTest::keyClick(hex, Qt::Key_A);
        QCOMPARE(Hex(), QStringLiteral("$FA0"));
        QCOMPARE(Levels(), (QList<int>{15, 10, 0}));
        // A code left unfinished shows in three digits once the field is left.
        hex->selectAll();
        QTest::keyClick(hex, Qt::Key_C);
        QCOMPARE(Hex(), QStringLiteral("$C"));
        // The lone digit C is read as a blue level of 12 with red and green 0, before the field
        // pads it to $00C on losing focus.
        QCOMPARE(Levels(), (QList<int>{0, 0, 12}));
        hex->clearFocus();
        QCOMPARE(Hex(), QStringLiteral("$00C"));
        hex->setFocus();

        // One edit that changes all three digits sets all three sliders from the one value.
        Chooser().SetLevels(0, 0, 0);
        hex->selectAll();
        hex->insert(QStringLiteral("$f0f"));
        QCOMPARE(Levels(), (QList<int>{15, 0, 15}));
        QCOMPARE(Hex(), QStringLiteral("$F0F"));
    }

    void hexFieldRefusesWhatIsNotAColourCode() {
        HexColorEdit* hex = Chooser().HexColor;
        hex->setFocus();
        // The cursor sits after the last digit of $000, so each key would append; the field must
        // take none of them.
        hex->setCursorPosition(4);
        QSignalSpy spy(hex, &HexColorEdit::changed);
        for (Qt::Key key :
             {Qt::Key_G, Qt::Key_Dollar, Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape, Qt::Key_1})
            QTest::keyClick(hex, key); // "1" would be a fourth digit
        hex->selectAll();
        // Inserting 12G as a whole is refused because of the G, although 1 and 2 alone are digits.
        hex->insert(QStringLiteral("12G"));
        QCOMPARE(Hex(), QStringLiteral("$000"));
        QCOMPARE(spy.count(), 0);

        // Deleting every digit leaves "$0", which is black.
        Chooser().SetLevels(1, 2, 3);
        hex->selectAll();
        QTest::keyClick(hex, Qt::Key_Backspace);
        QCOMPARE(Hex(), QStringLiteral("$000"));
        QCOMPARE(Levels(), (QList<int>{0, 0, 0}));
    }

    void panelClicksMakeTheirColourCurrent() {
        const struct {
            const char* panel;
            QList<int> levels;
            const char* hex;
        } cases[] = {
            {"ColorPanel06", {15, 0, 15}, "$F0F"},
            {"ColorPanel07", {0, 0, 0}, "$000"},
            {"ColorPanel04", {15, 15, 0}, "$FF0"},
            {"ColorPanel11", {0, 0, 0}, "$000"}, // custom colour never set
        };
        for (const auto& c : cases) {
            // Levels are set to 5, 6, 7 before each click, so a panel that left them unchanged
            // would show.
            Chooser().SetLevels(5, 6, 7);
            QTest::mouseClick(Panel(c.panel), Qt::LeftButton);
            QCOMPARE(Levels(), c.levels);
            QCOMPARE(Hex(), QString::fromLatin1(c.hex));
        }
        QCOMPARE(Panel("ColorPanel02")->Color(), QColor(0, 255, 255));
    }

    void droppedTextSetsACustomColour() {
        QSignalSpy dropped(&Chooser(), &ColorChooser::customColorDropped);
        // The text 255 is a decimal code: the panel shows cyan and stores 255 in the second of the
        // four custom codes.
        QVERIFY(Drop(Panel("ColorPanel10"), QStringLiteral("255")));
        QCOMPARE(Panel("ColorPanel10")->Color(), QColor(0, 255, 255));
        QCOMPARE(Chooser().CustomColors(), (std::array<int, 4>{0, 255, 0, 0}));
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(Levels(), (QList<int>{0, 0, 0})); // a drop does not change the current colour
        QTest::mouseClick(Panel("ColorPanel10"), Qt::LeftButton);
        // Clicking the panel then takes its colour: 255 is 0x0FF, so red 0, green 15, blue 15.
        QCOMPARE(Levels(), (QList<int>{0, 15, 15}));

        // Not an integer: refused silently. Presets and other controls take no drops.
        for (const QString& text : {QStringLiteral("cyan"), QString(), QStringLiteral("2.5")})
            QVERIFY(!Drop(Panel("ColorPanel10"), text));
        // 3840 is a valid code, so these refusals come from the targets, not from the text.
        QVERIFY(!Drop(Panel("ColorPanel02"), QStringLiteral("3840")));
        QVERIFY(!Drop(Chooser().HexColor, QStringLiteral("3840")));
        QCOMPARE(Chooser().CustomColors(), (std::array<int, 4>{0, 255, 0, 0}));
        // The preset keeps its tag of 255 after the refused drop.
        QCOMPARE(Panel("ColorPanel02")->Tag(), 255);
        QCOMPARE(dropped.count(), 1);
    }

    void dragOutCarriesTheDecimalCode() {
        Chooser().SetLevels(0, 15, 15);
        // DragText is the decimal form of the three levels as hex digits: 0, 15, 15 is 0x0FF,
        // which is 255; 15, 0, 0 is 0xF00, which is 3840.
        QCOMPARE(Chooser().ColorPanel->DragText(), QStringLiteral("255"));
        Chooser().SetLevels(15, 0, 0);
        QCOMPARE(Chooser().ColorPanel->DragText(), QStringLiteral("3840"));
        QVERIFY(Panel("ColorPanel09")->DragText().isEmpty()); // only the current colour is dragged
    }
};

// QTEST_MAIN creates the application object and runs every private slot, with init and cleanup
// around each one.
QTEST_MAIN(TstColorChooser)
#include "tst_ColorChooser.moc"
