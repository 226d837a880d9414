/*
 * Tests the filename field, the balloon hint and the New and Copy name dialogs that use both.
 * FilenameEdit is checked by typing key by key and by pasting, and BalloonHint by placing,
 * replacing and closing it over a control, including after the dialog it pointed into is gone.
 * Both name dialogs run the same RunNameChecks, through TestAnswers, so its installed function
 * types and clicks while the dialog is up. init shows a fresh main widget with a BalloonHint child
 * before each test, and cleanup destroys both, along with the answers.
 * newFormKeepsParametersAndRunsModally also drives the real modal loop from a zero-delay timer.
 */
#include "dialogs/BalloonHint.h"
#include "dialogs/FilenameEdit.h"
#include "dialogs/CopyEntryDialog.h"
#include "dialogs/NewEntryDialog.h"
#include "TestAnswers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Types `text` key by key, also characters that have no key code of their own.
void TypeText(QWidget* widget, const QString& text) {
    // Characters from 128 up are sent as raw press and release events with Key_unknown carrying
    // the character as text, which a line edit inserts like typed input.
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

class TstNameDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void typing_data();
    void typing();
    void pasteIsFiltered_data();
    void pasteIsFiltered();
    void balloonPlacementAndReplacement();
    void balloonSurvivesTheDialogItPointedInto();
    void newForm();
    void copyForm();
    void newFormKeepsParametersAndRunsModally();

private:
    template <class TForm> void RunNameChecks();

    std::unique_ptr<QWidget> m_main;
    // Not owned here: it is a child of m_main, so cleanup clears it after m_main's reset has
    // deleted it.
    BalloonHint* m_balloon = nullptr;
    TestAnswers m_answers;
};

void TstNameDialogs::init() {
    m_main = std::make_unique<QWidget>();
    m_main->setGeometry(100, 100, 500, 400);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_balloon = new BalloonHint(m_main.get());
}

void TstNameDialogs::cleanup() {
    m_answers = TestAnswers();
    m_main.reset();
    m_balloon = nullptr;
}

void TstNameDialogs::typing_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    // Rows give the start text, the cursor position, the keys typed and the text expected; letters
    // are upper-cased and '-' and '.' are refused.
    QTest::newRow("punctuation dropped, upper case") << "" << 0 << "ab-c.1"
                                                     << "ABC1";
    // At most 8 characters: the ninth is refused.
    QTest::newRow("ninth character refused") << "" << 0 << "abcdefghi"
                                             << "ABCDEFGH";
    // A full field refuses an insert in the middle, not just at the end.
    QTest::newRow("full: insert in the middle refused") << "ABCDEFGH" << 2 << "z"
                                                        << "ABCDEFGH";
    // Only what stays itself when upper-cased, fits Latin-1 and is a FAT short-name character.
    QTest::newRow("letters beyond A to Z dropped")
        << "" << 0 << QString::fromUtf8("\u00e9t\u00b5\u00e91") << "T1";
    // Space and underscore are refused like the other separators.
    QTest::newRow("space and underscore dropped") << "" << 0 << "a b_c"
                                                  << "ABC";
    QTest::newRow("insert at the cursor") << "AC" << 1 << "b"
                                          << "ABC";
}

void TstNameDialogs::typing() {
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(QString, keys);

    FilenameEdit edit;
    edit.setText(start);
    edit.setCursorPosition(cursor);
    TypeText(&edit, keys);
    QTEST(edit.text(), "expected");

    // Control keys still work.
    QString left = edit.text();
    // Backspace removes the character before the cursor, so the expected text is built the same
    // way; at position 0 nothing is removed.
    if (edit.cursorPosition() > 0)
        left.remove(edit.cursorPosition() - 1, 1);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), left);
}

void TstNameDialogs::pasteIsFiltered_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("cursor");

    // Filtering comes before the 8-character limit: the clip loses its separators to XYZ12345678,
    // then keeps the first 8, XYZ12345.
    QTest::newRow("separators removed before the limit") << ""
                                                         << "x-y z.1234-5678"
                                                         << "XYZ12345" << 8;
    // Pasted at the end: AB plus CDEFGHIJ is 10 characters, clipped to ABCDEFGH with the cursor at
    // 8.
    QTest::newRow("appended, clipped to fit") << "AB"
                                              << "cd-efghij"
                                              << "ABCDEFGH" << 8;
    // A clip with no usable character leaves both text and cursor unchanged.
    QTest::newRow("nothing usable") << "AB"
                                    << "-._ !"
                                    << "AB" << 2;
}

void TstNameDialogs::pasteIsFiltered() {
    QFETCH(QString, start);
    QFETCH(QString, clip);

    FilenameEdit edit;
    edit.setText(start);
    // end(false) moves the cursor to the end without selecting, so the paste appends.
    edit.end(false);
    QApplication::clipboard()->setText(clip);
    QTest::keySequence(&edit, QKeySequence::Paste);
    QTEST(edit.text(), "expected");
    QTEST(edit.cursorPosition(), "cursor");

    // setText is filtered the same way as typing and pasting.
    edit.setText(QStringLiteral("q.w-e!r"));
    QCOMPARE(edit.text(), QStringLiteral("QWER"));
}

void TstNameDialogs::balloonPlacementAndReplacement() {
    auto* field = new QWidget(m_main.get());
    field->setGeometry(40, 60, 100, 20);
    field->show();
    // Balloon positions are global, so the field's corner is mapped to screen coordinates.
    const QPoint origin = field->mapToGlobal(QPoint(0, 0));
    QSignalSpy hidden(m_balloon, &BalloonHint::Hidden);

    m_balloon->ShowAt(field, QStringLiteral("INFO"), BalloonHint::Icon::Info, QStringLiteral("first"));
    QVERIFY(m_balloon->IsShowing());
    // The tip points at the field's bottom centre: 100 px wide gives x + 50, 20 px high gives the
    // bottom row at y + 19, and the default anchor puts the balloon below it.
    QCOMPARE(m_balloon->TipPoint(), QPoint(origin.x() + 50, origin.y() + 19));
    QVERIFY(m_balloon->geometry().top() >= origin.y() + 19);

    // A second ShowAt replaces the first balloon, emitting Hidden once for it; the BelowLeft
    // anchor moves the tip left of centre.
    m_balloon->ShowAt(field, QStringLiteral("ERROR"), BalloonHint::Icon::Error, QStringLiteral("second"),
                      BalloonHint::Anchor::BelowLeft);
    QCOMPARE(hidden.count(), 1);
    QVERIFY(m_balloon->IsShowing());
    QCOMPARE(m_balloon->Title(), QStringLiteral("ERROR"));
    QCOMPARE(m_balloon->Text(), QStringLiteral("second"));
    QCOMPARE(m_balloon->IconKind(), BalloonHint::Icon::Error);
    QVERIFY(m_balloon->TipPoint().x() < origin.x() + 50);

    // The close button removes it; cancelling again is harmless.
    m_balloon->findChild<QAbstractButton*>(QStringLiteral("BalloonClose"))->click();
    QVERIFY(!m_balloon->IsShowing());
    QCOMPARE(m_balloon->Control(), nullptr);
    m_balloon->CancelHint();
    // Only the close button's removal adds a Hidden; CancelHint on a balloon already hidden emits
    // nothing more.
    QCOMPARE(hidden.count(), 2);
}

void TstNameDialogs::balloonSurvivesTheDialogItPointedInto() {
    // QPointer turns null if the balloon is deleted, so it shows whether the balloon outlived the
    // dialog.
    QPointer<BalloonHint> balloon = m_balloon;
    {
        // The dialog gets the balloon in its constructor, and the balloon then points into the
        // dialog's filename field; leaving the scope destroys the dialog.
        auto dialog = std::make_unique<CopyEntryDialog>(m_balloon);
        dialog->show();
        m_balloon->ShowAt(dialog->FilenameField, QStringLiteral("INFO"), BalloonHint::Icon::Info,
                          QStringLiteral("Please enter filename"));
        QVERIFY(m_balloon->IsShowing());
    }
    // The balloon still exists, is hidden and still belongs to the main widget.
    QVERIFY(!balloon.isNull());
    QVERIFY(!m_balloon->IsShowing());
    QCOMPARE(m_balloon->parentWidget(), m_main.get());
}

// The checks both name dialogs make, driven through the test responder.
template <class TForm> void TstNameDialogs::RunNameChecks() {
    const QStringList entries = {QStringLiteral("abc.tp2"), QStringLiteral("OTHER.TP2")};
    // Names are checked with FileNameTaken against these two entries; the test expects the typed
    // abc, shown as ABC, to collide with abc.tp2.
    TForm form(m_balloon, [&](const QString& name) { return FileNameTaken(entries, name); });
    form.SetAskUser(&m_answers);
    form.SetMainWindow(m_main.get());

    // One snapshot of the balloon and of whether the dialog was still open.
    struct Seen {
        bool showing = false;
        QString title, text;
        BalloonHint::Icon icon = BalloonHint::Icon::Warning;
        QWidget* at = nullptr;
        bool dialogOpen = false;
    };
    auto look = [&](Seen& s) {
        s.showing = m_balloon->IsShowing();
        s.title = m_balloon->Title();
        s.text = m_balloon->Text();
        s.icon = m_balloon->IconKind();
        s.at = m_balloon->Control();
        s.dialogOpen = form.isVisible();
    };
    Seen empty, taken;
    bool removedByChange = false;
    QString startText = QStringLiteral("?");
    QWidget* focused = nullptr;

    // First run: OK with an empty name, then type abc and press OK on the taken name, then Abort.
    m_answers.Set<TForm>([&](TForm& f) {
        startText = f.FilenameField->text();
        focused = f.focusWidget();
        f.OkButton->click();
        look(empty);
        QTest::keyClicks(f.FilenameField, QStringLiteral("abc"));
        // Typing into the field removes the balloon.
        removedByChange = !m_balloon->IsShowing();
        f.OkButton->click();
        look(taken);
        f.AbortButton->click();
        return -1;
    });
    QCOMPARE(form.exec(), 3);
    QCOMPARE(startText, QString());
    QCOMPARE(focused, form.FilenameField);
    // An empty name shows an INFO balloon on the field and keeps the dialog open.
    QVERIFY(empty.showing && empty.dialogOpen);
    QCOMPARE(empty.title, QStringLiteral("INFO"));
    QCOMPARE(empty.text, QStringLiteral("Please enter filename"));
    QCOMPARE(empty.icon, BalloonHint::Icon::Info);
    QCOMPARE(empty.at, form.FilenameField);
    QVERIFY(removedByChange);
    // A taken name shows an ERROR balloon on the field and keeps the dialog open too.
    QVERIFY(taken.showing && taken.dialogOpen);
    QCOMPARE(taken.title, QStringLiteral("ERROR"));
    QCOMPARE(taken.text, QStringLiteral("Filename already exists"));
    QCOMPARE(taken.icon, BalloonHint::Icon::Error);
    QCOMPARE(taken.at, form.FilenameField);
    QVERIFY(!m_balloon->IsShowing()); // Abort took the balloon away

    // Reopened: the name starts empty again; a free name closes with OK.
    m_answers.Set<TForm>([&](TForm& f) {
        startText = f.FilenameField->text();
        QTest::keyClicks(f.FilenameField, QStringLiteral("abcd"));
        QTest::keyClick(f.FilenameField, Qt::Key_Return);
        return -1;
    });
    // Return acts as OK, so exec gives 1; FileName appends .TP2 to the upper-cased text.
    QCOMPARE(form.exec(), 1);
    QCOMPARE(startText, QString());
    QCOMPARE(form.FileName(), QStringLiteral("ABCD.TP2"));
    QVERIFY(!m_balloon->IsShowing());

    // Escape counts as Abort.
    m_answers.Set<TForm>([&](TForm& f) {
        QTest::keyClick(f.FilenameField, Qt::Key_Escape);
        return -1;
    });
    // Escape aborts with 3, like the Abort button.
    QCOMPARE(form.exec(), 3);
}

void TstNameDialogs::newForm() {
    RunNameChecks<NewEntryDialog>();
    NewEntryDialog form(m_balloon);
    QCOMPARE(form.windowTitle(), QStringLiteral("New File Data"));
    // The New form is 60 px taller than the Copy form, which is 217 × 94.
    QCOMPARE(form.size(), QSize(217, 154));
}

void TstNameDialogs::copyForm() {
    RunNameChecks<CopyEntryDialog>();
    CopyEntryDialog form(m_balloon);
    QCOMPARE(form.windowTitle(), QStringLiteral("Copy entry"));
    QCOMPARE(form.size(), QSize(217, 94));
}

void TstNameDialogs::newFormKeepsParametersAndRunsModally() {
    // Every name counts as free here.
    NewEntryDialog form(m_balloon, [](const QString&) { return false; });
    // Defaults and ranges as the form is constructed: 25 and 1 in the spin boxes, brightness shown
    // as 100%.
    QCOMPARE(form.FramesSpin->value(), 25);
    QCOMPARE(form.RepeatSpin->value(), 1);
    QCOMPARE(form.BrightSpin->text(), QStringLiteral("100%"));
    QCOMPARE(form.BrightSpin->minimum(), 0);
    QCOMPARE(form.FramesSpin->maximum(), 50);
    QCOMPARE(form.RepeatSpin->maximum(), 255);

    // First use through the real modal loop.
    QTimer::singleShot(0, &form, [&] {
        QTest::keyClicks(form.FilenameField, QStringLiteral("x1"));
        form.FramesSpin->setValue(40);
        form.RepeatSpin->setValue(0);
        form.BrightSpin->setValue(55);
        form.StopCheck->setChecked(true);
        form.OkButton->click();
    });
    QCOMPARE(form.exec(), 1);
    QCOMPARE(form.FileName(), QStringLiteral("X1.TP2"));

    // Second use: the parameters are still there.
    form.SetAskUser(&m_answers);
    m_answers.Set<NewEntryDialog>([](NewEntryDialog& f) {
        f.AbortButton->click();
        return -1;
    });
    QCOMPARE(form.exec(), 3);
    // Abort keeps the values set during the first use: 40, 0, brightness 55 shown as 55%, and stop
    // at end still ticked.
    QCOMPARE(form.FramesPerSec(), 40);
    QCOMPARE(form.Loops(), 0);
    QCOMPARE(form.Brightness(), 55);
    QCOMPARE(form.BrightSpin->text(), QStringLiteral("55%"));
    QVERIFY(form.StopAtEnd());
}

QTEST_MAIN(TstNameDialogs)
#include "tst_NameDialogs.moc"
