/*
 * Tests the program's message box: the pure layout arithmetic of ComputeMsgBoxLayout, and the
 * buttons, captions, icons, check box and modal behaviour of ShowMsg. Most cases hand the box a
 * TestAnswers with SetAskUser and install a function for MessageBox, so ShowMsg calls it while the
 * box is up instead of waiting for a user. That function finds widgets by object name (Button1,
 * Button2 and so on, Img, InfoLabel, CheckBut), clicks or types, and either returns -1 after a
 * button click or returns a number that ShowMsg hands back as its result. modalLoopAndCentring
 * instead runs the real modal loop, driven from a zero-delay timer. cleanup resets the answers
 * after every test function, so no installed function outlives its test.
 */
#include "dialogs/DialogPlacement.h"
#include "dialogs/MessageBox.h"
#include "TestAnswers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TstMsgBox : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { m_answers = TestAnswers(); }

    void layout_data();
    void layout();
    void buttons_data();
    void buttons();
    void captionsAndIcons_data();
    void captionsAndIcons();
    void checkBoxStartsCheckedAndOutlivesTheCall();
    void onlyAButtonCloses();
    void modalLoopAndCentring();
    void reportError();
    void callWhileShowingKeepsTheFirstBox();
    void iconColours();

private:
    TestAnswers m_answers;
};

using IntList = QList<int>;

// Each row gives the label's text size, whether an icon shows and the button flags, then the
// expected box width and height, label left, button top and the left edge of each button.
void TstMsgBox::layout_data() {
    QTest::addColumn<int>("labelW");
    QTest::addColumn<int>("labelH");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("labelLeft");
    QTest::addColumn<int>("buttonTop");
    QTest::addColumn<IntList>("lefts");

    // One 75 px button is centred in the 280 px minimum width: (280 − 75) / 2 = 102.5, expected as
    // 103.
    QTest::newRow("one-line error") << 150 << 13 << true << 8 << 280 << 120 << 68 << 65 << IntList{103};
    // 192 px of text still fits the minimum: 68 + 192 + 20 = 280, the same 20 px margin by which
    // 300 px of text widens the box to 388 below.
    QTest::newRow("widest text at minimum")
        << 192 << 13 << true << 8 << 280 << 120 << 68 << 65 << IntList{103};
    // Two 75 px buttons with a 10 px gap take 160 px, so they start at (280 − 160) / 2 = 60, and
    // the second starts 85 px later at 145.
    QTest::newRow("delete confirmation")
        << 180 << 26 << true << 3 << 280 << 120 << 68 << 65 << IntList{60, 145};
    // Without an icon the label starts at 20 instead of 68.
    QTest::newRow("no icon") << 100 << 13 << false << 4 << 280 << 120 << 20 << 65 << IntList{103};
    QTest::newRow("300 px wide text") << 300 << 13 << true << 8 << 388 << 120 << 68 << 65 << IntList{157};
    // Text 65 px high pushes the buttons down from 65 to 85 and the box from 120 to 140, both by
    // 20 px.
    QTest::newRow("65 px high text") << 100 << 65 << true << 8 << 280 << 140 << 68 << 85 << IntList{103};
    QTest::newRow("bit order ignored")
        << 10 << 10 << true << (4 | 1) << 280 << 120 << 68 << 65 << IntList{60, 145};
    // Six buttons need 6 × 75 + 5 × 10 = 500 px; centring that in 280 starts the first at (280 −
    // 500) / 2 = −110, so the row runs past both edges while the width stays 280.
    QTest::newRow("six buttons overflow")
        << 10 << 10 << true << 63 << 280 << 120 << 68 << 65 << IntList{-110, -25, 60, 145, 230, 315};
    // Bits 64 and 128 add no button; only 8 yields one, laid out like the one-button rows.
    QTest::newRow("unknown bits ignored")
        << 10 << 10 << true << (64 | 128 | 8) << 280 << 120 << 68 << 65 << IntList{103};
}

// ComputeMsgBoxLayout needs no widget, so these rows check the arithmetic alone.
void TstMsgBox::layout() {
    QFETCH(int, labelW);
    QFETCH(int, labelH);
    QFETCH(bool, icon);
    QFETCH(int, flags);
    const MessageBoxLayout l = ComputeMsgBoxLayout(labelW, labelH, icon, flags);
    QTEST(l.Width, "width");
    QTEST(l.Height, "height");
    QTEST(l.LabelLeft, "labelLeft");
    QTEST(l.ButtonTop, "buttonTop");
    // ButtonLefts is copied into a QList so QTEST can compare it with the IntList column.
    QTEST(IntList(l.ButtonLefts.begin(), l.ButtonLefts.end()), "lefts");
}

void TstMsgBox::buttons_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("result");

    // Each row pairs flags with the captions shown left to right, the zero-based button pressed
    // and the ShowMsg result: Close gives 2, Yes 6, No 7, Ok 1, Ignore 5 and Abort 3.
    QTest::newRow("Close") << 8 << QStringList{"Close"} << 0 << 2;
    QTest::newRow("Yes of Yes/No") << 3 << QStringList{"Yes", "No"} << 0 << 6;
    QTest::newRow("No of Yes/No") << 3 << QStringList{"Yes", "No"} << 1 << 7;
    QTest::newRow("Ok after Yes") << (4 | 1) << QStringList{"Yes", "Ok"} << 1 << 1;
    QTest::newRow("Ignore") << (32 | 16) << QStringList{"Ignore", "Abort"} << 0 << 5;
    QTest::newRow("Abort") << (32 | 16) << QStringList{"Ignore", "Abort"} << 1 << 3;
    // Captions follow a fixed table order rather than bit value: Close comes first although its
    // bit is 8.
    QTest::newRow("all six, in table order")
        << 63 << QStringList{"Close", "Yes", "No", "Ok", "Ignore", "Abort"} << 5 << 3;
    // With no flags a Close button is still added, so the box can always be dismissed.
    QTest::newRow("no flags: still closable") << 0 << QStringList{"Close"} << 0 << 2;
}

void TstMsgBox::buttons() {
    QFETCH(int, flags);
    QFETCH(QStringList, captions);
    QFETCH(int, press);

    MessageBox box;
    box.SetAskUser(&m_answers);
    QStringList seen;
    QStringList names;
    QString focused;
    QList<QRect> rects;
    m_answers.Set<MessageBox>([&](MessageBox& b) {
        // Buttons are numbered Button1, Button2 and so on in display order; the loop stops at the
        // first number with no button.
        for (int k = 1;; ++k) {
            auto* button = b.findChild<QPushButton*>(QStringLiteral("Button%1").arg(k));
            if (button == nullptr)
                break;
            seen << button->text();
            names << button->objectName();
            rects << button->geometry();
        }
        if (QWidget* f = b.focusWidget())
            focused = f->objectName();
        // press is zero-based while the object names start at 1; the click itself settles the
        // result, so the function returns -1.
        b.findChild<QPushButton*>(QStringLiteral("Button%1").arg(press + 1))->click();
        return -1;
    });
    const int result = box.ShowMsg(QStringLiteral("Question?"), 3, QString(), flags, false, QString());

    QTEST(result, "result");
    QCOMPARE(seen, captions);
    for (int k = 0; k < names.size(); ++k)
        QCOMPARE(names[k], QStringLiteral("Button%1").arg(k + 1));
    // The first button holds the focus as the box opens.
    QCOMPARE(focused, QStringLiteral("Button1"));
    const MessageBoxLayout& l = box.Layout();
    for (int k = 0; k < rects.size(); ++k)
        QCOMPARE(rects[k], QRect(l.ButtonLefts[k], l.ButtonTop, 75, 25));
    // Once ShowMsg returns, no buttons remain as children and the box is hidden, so every call
    // builds its own set.
    QVERIFY(box.findChildren<QPushButton*>().isEmpty());
    QVERIFY(!box.isVisible());
}

void TstMsgBox::captionsAndIcons_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("labelLeft");

    // kind picks a default title and icon index; an own caption replaces only the title, and kind
    // 4 has no icon (index -1), which moves the label left to 20.
    QTest::newRow("warning") << 0 << QString() << "Warning" << 0 << 68;
    QTest::newRow("error") << 1 << QString() << "Error" << 1 << 68;
    QTest::newRow("error, own caption") << 1 << "ERROR"
                                        << "ERROR" << 1 << 68;
    QTest::newRow("information") << 2 << QString() << "Information" << 2 << 68;
    QTest::newRow("confirmation") << 3 << QString() << "Confirmation" << 3 << 68;
    QTest::newRow("message: no icon") << 4 << QString() << "Message" << -1 << 20;
}

void TstMsgBox::captionsAndIcons() {
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(int, labelLeft);

    MessageBox box;
    box.SetAskUser(&m_answers);
    QString title;
    bool imgVisible = false;
    QRect imgRect;
    QPoint labelPos;
    QSize size;
    QString labelText;
    // No button is clicked: the 2 returned here is taken as ShowMsg's result.
    m_answers.Set<MessageBox>([&](MessageBox& b) {
        title = b.windowTitle();
        auto* img = b.findChild<QLabel*>(QStringLiteral("Img"));
        imgVisible = img->isVisible();
        imgRect = img->geometry();
        auto* label = b.findChild<QLabel*>(QStringLiteral("InfoLabel"));
        labelPos = label->pos();
        labelText = label->text();
        size = b.size();
        return 2;
    });
    box.ShowMsg(QStringLiteral("Line one\r\nLine two"), kind, caption, 8, false, QString());

    QTEST(title, "title");
    QCOMPARE(box.IconIndex(), icon);
    QCOMPARE(imgVisible, icon >= 0);
    // The icon area keeps the same place and size even when it is hidden.
    QCOMPARE(imgRect, QRect(16, 16, 32, 32));
    QCOMPARE(labelPos, QPoint(labelLeft, 8));
    // The CRLF pair turns into a single line break: splitting on '\n' gives exactly two lines with
    // no '\r' left over.
    QCOMPARE(labelText.split(QLatin1Char('\n')), QStringList({"Line one", "Line two"}));
    // The box takes exactly the size its layout computed.
    QCOMPARE(size, QSize(box.Layout().Width, box.Layout().Height));
}

// CheckBut belongs to the box for its whole life, so the pointer found before the first call stays
// usable in every round.
void TstMsgBox::checkBoxStartsCheckedAndOutlivesTheCall() {
    MessageBox box;
    box.SetAskUser(&m_answers);
    const QString text = QStringLiteral("Delete Entry?\r\nABC.TP2");
    const QString check = QStringLiteral("Also delete the data file?");
    QCheckBox* checkBut = box.findChild<QCheckBox*>(QStringLiteral("CheckBut"));

    // Check text to pass, whether the answer unticks the box, whether it should be visible, and
    // the state the caller should read afterwards.
    struct Case {
        QString checkText;
        bool untick;
        bool visible;
        bool after;
    };
    const Case cases[] = {
        {check, true, true, false},      // user clears it: the caller sees it cleared
        {check, false, true, true},      // checked again at the next call
        {QString(), false, false, true}, // no check text: hidden
        {check, true, true, false},
    };
    for (const Case& c : cases) {
        bool shownChecked = false;
        bool shownVisible = false;
        QRect rect;
        m_answers.Set<MessageBox>([&](MessageBox& b) {
            shownChecked = checkBut->isChecked();
            shownVisible = checkBut->isVisible();
            rect = checkBut->geometry();
            if (c.untick)
                QTest::mouseClick(checkBut, Qt::LeftButton, {}, QPoint(5, 8));
            b.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            return -1;
        });
        // Flags 3 give Yes and No, so clicking Button1 returns Yes's 6 every round.
        QCOMPARE(box.ShowMsg(text, 3, QStringLiteral("DELETE"), 3, false, c.checkText), 6);
        // Every call starts with the box ticked, even after a round in which it was cleared.
        QVERIFY(shownChecked);
        QCOMPARE(shownVisible, c.visible);
        // The check box keeps one geometry whether shown or hidden.
        QCOMPARE(rect, QRect(70, 42, 219, 17));
        // CheckButChecked reads the state left after the call, so the caller sees the user's
        // choice; when hidden, the box keeps the ticked state it started with.
        QCOMPARE(box.CheckButChecked(), c.after);
    }
    // The check box keeps the last text passed to ShowMsg.
    QCOMPARE(checkBut->text(), check);
}

void TstMsgBox::onlyAButtonCloses() {
    MessageBox box;
    box.SetAskUser(&m_answers);
    bool stillOpen = false;
    m_answers.Set<MessageBox>([&](MessageBox& b) {
        // Escape and close() are tried first; neither may end the call, so the box is still
        // visible, and only Space on Button2 (No) ends it with 7.
        QTest::keyClick(&b, Qt::Key_Escape);
        b.close();
        stillOpen = b.isVisible();
        QTest::keyClick(b.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::Key_Space);
        return -1;
    });
    QCOMPARE(box.ShowMsg(QStringLiteral("Sure?"), 3, QString(), 3, false, QString()), 7);
    QVERIFY(stillOpen);
    // The title bar offers neither a close button nor a system menu.
    const Qt::WindowFlags flags = box.windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
}

void TstMsgBox::modalLoopAndCentring() {
    QWidget main;
    main.setGeometry(300, 200, 600, 400);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    MessageBox box;
    box.SetMainWindow(&main);

    // Two calls through the real modal loop: the box is centred over the main window every time.
    for (int round = 0; round < 2; ++round) {
        QPoint pos;
        bool visible = false;
        bool but1Focused = false;
        // The zero-delay timer fires inside ShowMsg's modal loop once the box is up, records its
        // state and presses Return on Button1.
        QTimer::singleShot(0, &box, [&] {
            visible = box.isVisible();
            pos = box.pos();
            auto* but1 = box.findChild<QPushButton*>(QStringLiteral("Button1"));
            but1Focused = box.focusWidget() == but1;
            QTest::keyClick(but1, Qt::Key_Return);
        });
        // Moving the box to 0, 0 first shows that each call centres it again.
        box.move(0, 0);
        // Flags 4 | 8 show Close then Ok in table order, so Return on Button1 gives Close's 2.
        QCOMPARE(box.ShowMsg(QStringLiteral("Done"), 2, QString(), 4 | 8, false, QString()), 2);
        QVERIFY(visible);
        QVERIFY(but1Focused);
        QCOMPARE(pos, CentredOver(main.frameGeometry(), box.size()));
    }

    // Over a main window near the screen's corner the position is raised to 0.
    const MessageBoxLayout small = ComputeMsgBoxLayout(0, 0, true, 8);
    // A box of 280 × 120 centred over a 100 × 50 window at x −50, y 10 would land at −140, −25;
    // both coordinates are raised to 0.
    QCOMPARE(CentredOver(QRect(-50, 10, 100, 50), QSize(small.Width, small.Height)), QPoint(0, 0));
    // 100 + (400 − 281) / 2 = 159.5 and 100 + (300 − 121) / 2 = 189.5, expected rounded down to
    // 159 and 189.
    QCOMPARE(CentredOver(QRect(100, 100, 400, 300), QSize(281, 121)), QPoint(159, 189));
}

void TstMsgBox::reportError() {
    MessageBox box;
    box.SetAskUser(&m_answers);
    QString title;
    QString text;
    QStringList captions;
    m_answers.Set<MessageBox>([&](MessageBox& b) {
        title = b.windowTitle();
        text = b.findChild<QLabel*>(QStringLiteral("InfoLabel"))->text();
        for (auto* button : b.findChildren<QPushButton*>())
            captions << button->text();
        return -1; // nothing pressed
    });
    // The header's CRLF reaches the label as a single '\n', joined straight onto the message.
    ReportError(box, QStringLiteral("File Error:\r\n"), QStringLiteral("Unable to open File!"));
    QCOMPARE(title, QStringLiteral("ERROR"));
    QCOMPARE(text, QStringLiteral("File Error:\nUnable to open File!"));
    // The report has one Close button, the error icon 1 and the title ERROR, whatever the answer
    // returns.
    QCOMPARE(captions, QStringList{"Close"});
    QCOMPARE(box.IconIndex(), 1);
}

// The answer function sees two boxes: ShowMsg called on the open box shows the nested report on
// another MessageBox, told apart by its address, while the question keeps its title, buttons and
// check box state.
void TstMsgBox::callWhileShowingKeepsTheFirstBox() {
    MessageBox box;
    box.SetAskUser(&m_answers);
    int nestedResult = 0;
    QString nestedTitle;
    QStringList outerButtons;
    m_answers.Set<MessageBox>([&](MessageBox& b) {
        if (&b != &box) { // the error report raised while the question is open
            nestedTitle = b.windowTitle();
            return 2;
        }
        // The nested call is answered by the branch above, which returns 2 without a click.
        nestedResult = box.ShowMsg(QStringLiteral("Com Error:\r\nport gone"), 1, QStringLiteral("ERROR"), 8,
                                   false, QString());
        for (auto* button : b.findChildren<QPushButton*>())
            outerButtons << button->objectName() + QLatin1Char('=') + button->text();
        QTest::mouseClick(b.findChild<QCheckBox*>(QStringLiteral("CheckBut")), Qt::LeftButton, {},
                          QPoint(5, 8));
        b.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
        return -1;
    });
    QCOMPARE(box.ShowMsg(QStringLiteral("Delete Entry?\r\nA.TP2"), 3, QStringLiteral("DELETE"), 3, false,
                         QStringLiteral("Also delete the data file?")),
             7);
    QCOMPARE(nestedResult, 2);
    QCOMPARE(nestedTitle, QStringLiteral("ERROR"));
    // Sorted because findChildren gives no fixed order; only Yes and No remain after the nested
    // box has gone.
    outerButtons.sort();
    QCOMPARE(outerButtons, QStringList({"Button1=Yes", "Button2=No"}));
    // The click unticked the box, and Button2 (No) ends the question with 7.
    QVERIFY(!box.CheckButChecked());
    QCOMPARE(box.windowTitle(), QStringLiteral("DELETE"));
}

void TstMsgBox::iconColours() {
    // Dominant hue of the opaque pixels: blue for the balloon icons, red for the error disc.
    for (int index = 0; index < 4; ++index) {
        const QImage image = MsgIconImage(index);
        QCOMPARE(image.size(), QSize(32, 32));
        qint64 red = 0;
        qint64 blue = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() < 128)
                    continue;
                // A pixel counts as red or blue only when that channel beats the other by more
                // than 60, so greys and mixed colours count for neither, and pixels with alpha
                // below 128 are skipped.
                red += c.red() > c.blue() + 60 ? 1 : 0;
                blue += c.blue() > c.red() + 60 ? 1 : 0;
            }
        // Index 1 is the error icon, the same index the error box reports above.
        if (index == 1)
            QVERIFY2(red > 300 && blue == 0, qPrintable(QString::number(index)));
        else
            QVERIFY2(blue > 20 && red == 0, qPrintable(QString::number(index)));
    }
    // Icons 0, 2 and 3 share the blue hue, so comparing the images shows they still differ.
    QVERIFY(MsgIconImage(0) != MsgIconImage(2));
    QVERIFY(MsgIconImage(2) != MsgIconImage(3));
}

QTEST_MAIN(TstMsgBox)
#include "tst_MessageBox.moc"
