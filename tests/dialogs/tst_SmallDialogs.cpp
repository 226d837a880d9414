/*
 * Exercises three small windows (a frame-count dialog, a one-value question dialog and a save
 * progress window) and the bundled icon set, checking fixed sizes, titles, limits, placement and
 * results. Dialogs given m_answers through SetAskUser hand themselves to the handler set for their
 * type when run. The handler clicks or types like a user, and the test then compares what the
 * dialog returns and keeps. Because a handler stays set until replaced, cleanup resets m_answers
 * after every test function.
 */
#include "dialogs/ValueDialog.h"
#include "dialogs/ThemeIcon.h"
#include "dialogs/FrameCountDialog.h"
#include "dialogs/ProgressWindow.h"
#include "TestAnswers.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

class TstSmallDialogs : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs cleanup after each test function, so a handler set in one test can never answer
    // a dialog opened by the next.
    void cleanup() { m_answers = TestAnswers(); }
    void framesNumKeepsTheLastCount();
    void framesNumPlacedOverAWindow();
    void askValueNumberInItsRangeOrText();
    void saveBar();
    void bundledIconsDrawWithoutATheme();

private:
    // Shared answer source; Set<T> replaces the handler for dialog type T, and the handler
    // receives the dialog itself.
    TestAnswers m_answers;
};

void TstSmallDialogs::framesNumKeepsTheLastCount() {
    FrameCountDialog dialog;
    dialog.SetAskUser(&m_answers);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("FRAMES"));
    // The 193x87 size is also the one the placement test centres.
    QCOMPARE(dialog.size(), QSize(193, 87));
    QCOMPARE(dialog.CountSpin->minimum(), 1);
    QCOMPARE(dialog.CountSpin->maximum(), 9999);

    // offered is the spin value the handler sees on opening, result is what exec returns, and
    // after is Count() once the dialog has closed.
    struct Case {
        QString typed; // empty: leave the field as offered
        bool ok;
        int offered;
        int result;
        int after;
    };
    // Each case opens with the previous case's count: 10 is replaced by 37; an empty entry keeps
    // 37; "12345" stops at 1234 because the maximum is 9999; Abort returns 3 yet Count() still
    // gives 5.
    const Case cases[] = {
        {QStringLiteral("37"), true, 10, 1, 37},
        {QString(), true, 37, 1, 37},
        {QStringLiteral("12345"), true, 37, 1, 1234}, // a fifth digit does not fit the range
        {QStringLiteral("5"), false, 1234, 3, 5},     // Abort keeps what was entered
    };
    for (const Case& c : cases) {
        // Starting at -1 makes the comparison fail if the handler was never called.
        int offered = -1;
        m_answers.Set<FrameCountDialog>([&](FrameCountDialog& d) {
            offered = d.CountSpin->value();
            if (!c.typed.isEmpty()) {
                // Selecting first makes the typed digits replace the offered count rather than add
                // to it.
                d.CountSpin->selectAll();
                QTest::keyClicks(d.CountSpin, c.typed);
            }
            (c.ok ? d.OkButton : d.AbortButton)->click();
            // Returning -1 leaves the result to the button the handler clicked: 1 for OK, 3 for
            // Abort in the cases above.
            return -1;
        });
        dialog.SetInfo(QStringLiteral("Append frames at end"));
        QCOMPARE(dialog.exec(), c.result);
        QCOMPARE(offered, c.offered);
        QCOMPARE(dialog.Count(), c.after);
    }
    // The info text set before the last run is still shown after the dialog closes.
    QCOMPARE(dialog.InfoLabel->text(), QStringLiteral("Append frames at end"));
}

void TstSmallDialogs::framesNumPlacedOverAWindow() {
    QWidget editor;
    editor.setGeometry(100, 50, 401, 301);
    FrameCountDialog dialog;
    dialog.PlaceOver(&editor);
    const QRect outer = editor.frameGeometry();
    // The dialog is centred on the editor's frame, each half rounded down; with a frame equal to
    // the set 401x301 geometry that gives 100+200-96 = 204 and 50+150-43 = 157.
    QCOMPARE(dialog.pos(),
             QPoint(outer.left() + outer.width() / 2 - 193 / 2, outer.top() + outer.height() / 2 - 87 / 2));
}

// The one-value question: a number typed into the field counts even before it is left, the field takes
// nothing outside the range, Abort and Escape give nothing; a text comes back as typed.
void TstSmallDialogs::askValueNumberInItsRangeOrText() {
    ValueDialog dialog;
    dialog.SetAskUser(&m_answers);
    // Min, Max and Offered go to AskNumber; Result is the optional the call must return, empty
    // when the question is aborted.
    struct Case {
        int Min, Max, Offered;
        QString Typed;
        int Key; // Qt::Key_Return presses OK (the default button), Qt::Key_Escape aborts
        std::optional<int> Result;
    };
    // In the third case "500" fits 0..1000 but a following 0 would make 5000, so that key is
    // refused and OK returns 500; in the last case Escape discards "70" and returns no value.
    const Case cases[] = {
        {0, 1000, 50, QStringLiteral("30"), Qt::Key_Return, 30},
        {-256, 256, 1, QStringLiteral("-4"), Qt::Key_Return, -4},
        {0, 1000, 50, QStringLiteral("5000"), Qt::Key_Return, 500}, // a fourth digit would leave the range
        {0, 1000, 50, QStringLiteral("70"), Qt::Key_Escape, std::nullopt},
    };
    for (const Case& c : cases) {
        int offered = -1;
        QString question;
        m_answers.Set<ValueDialog>([&](ValueDialog& d) {
            // Reading the spin box and label inside the handler proves AskNumber filled them
            // before the dialog ran.
            offered = d.NumberSpin->value();
            question = d.QuestionLabel->text();
            QTest::keyClicks(d.NumberSpin, c.Typed); // the offered value is selected: typing replaces it
            QTest::keyClick(d.NumberSpin, Qt::Key(c.Key));
            return -1;
        });
        const std::optional<int> result = dialog.AskNumber(
            QStringLiteral("Frame Tools"), QStringLiteral("Percent:"), c.Offered, c.Min, c.Max);
        QCOMPARE(result, c.Result);
        QCOMPARE(offered, c.Offered);
        QCOMPARE(question, QStringLiteral("Percent:"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Frame Tools"));
        // After every AskNumber the dialog must still report number mode, which the text question
        // below must switch off.
        QVERIFY(dialog.AsksNumber());
    }

    // The handler answers 3 without typing unless the dialog is in text mode with a visible field
    // holding the offered "000", so a wrong setup cannot give back "F80".
    m_answers.Set<ValueDialog>([](ValueDialog& d) {
        if (d.AsksNumber() || !d.TextEdit->isVisibleTo(&d) || d.TextEdit->text() != QLatin1String("000"))
            return 3;
        QTest::keyClicks(d.TextEdit, QStringLiteral("F80"));
        d.OkButton->click();
        return -1;
    });
    QCOMPARE(dialog.AskText(QStringLiteral("Frame Tools"), QStringLiteral("Color:"), QStringLiteral("000")),
             std::optional<QString>(QStringLiteral("F80")));
    // With an empty handler nothing is typed or clicked, and AskText must return no text.
    m_answers.Set<ValueDialog>({});
    QCOMPARE(dialog.AskText(QStringLiteral("Frame Tools"), QStringLiteral("Color:"), QStringLiteral("000")),
             std::nullopt);
}

void TstSmallDialogs::saveBar() {
    QWidget main;
    main.setGeometry(200, 100, 600, 400);
    ProgressWindow bar;
    bar.SetMainWindow(&main);
    QCOMPARE(bar.windowTitle(), QStringLiteral("SAVE ALL DATA"));
    QCOMPARE(bar.size(), QSize(278, 48));
    // The bar shows no percentage text, and its 249-pixel width inside the 278-pixel window is
    // fixed.
    QVERIFY(!bar.Progress->isTextVisible());
    QCOMPARE(bar.Progress->width(), 249);
    QVERIFY(bar.InfoLabel->font().bold());

    // Start sets the title, a 0..4 range and the bar colour together; SetPosition(1) then fills a
    // quarter of the bar.
    bar.Start(QStringLiteral("SAVE DATA"), 4, QColor(255, 0, 0));
    bar.ShowCentred();
    bar.SetInfo(QStringLiteral("Workspace"));
    bar.SetPosition(1);
    QVERIFY(bar.isVisible());
    QCOMPARE(bar.windowTitle(), QStringLiteral("SAVE DATA"));
    QCOMPARE(bar.Progress->minimum(), 0);
    QCOMPARE(bar.Progress->maximum(), 4);
    QCOMPARE(bar.Progress->value(), 1);
    QCOMPARE(bar.BarColor(), QColor(255, 0, 0));
    QCOMPARE(bar.InfoLabel->text(), QStringLiteral("Workspace"));
    const QRect outer = main.frameGeometry();
    // Centred on the main window's frame: with a frame equal to the set geometry that is
    // 200+(600-278)/2 = 361 and 100+(400-48)/2 = 276.
    QCOMPARE(bar.pos(),
             QPoint(outer.left() + (outer.width() - 278) / 2, outer.top() + (outer.height() - 48) / 2));

    // The bar is really drawn in the chosen colour.
    const QImage image = bar.Progress->grab().toImage();
    // With 1 of 4 done the filled part covers the left quarter, so a pixel an eighth of the way
    // across must lie inside it and be red.
    const QColor mid = image.pixelColor(image.width() / 8, image.height() / 2);
    QCOMPARE(mid.red(), 255);
    QCOMPARE(mid.green(), 0);
    // Hidden before the test returns so the shown window does not outlive the check.
    bar.hide();
}

// Every icon name the windows use has a bundled icon, and it draws (Qt's SVG icon engine is there) when
// the desktop has no icon theme.
void TstSmallDialogs::bundledIconsDrawWithoutATheme() {
    // Clearing every theme and fallback search path leaves ThemeIcon nothing but its bundled icons
    // to draw from.
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QString());
    QIcon::setFallbackSearchPaths({});
    const QStringList used = {"document-open",
                              "document-save",
                              "document-new",
                              "document-edit",
                              "edit-copy",
                              "edit-cut",
                              "edit-paste",
                              "edit-delete",
                              "edit-clear",
                              "edit-undo",
                              "edit-redo",
                              "edit-select-all",
                              "go-up",
                              "go-down",
                              "zoom-in",
                              "zoom-out",
                              "zoom-fit-best",
                              "zoom-original",
                              "media-playback-start",
                              "media-playback-pause",
                              "media-playback-stop",
                              "media-record",
                              "media-seek-forward",
                              "media-seek-backward",
                              "system-shutdown",
                              "document-import",
                              "document-export",
                              "network-wired",
                              "help-contents",
                              "help-about",
                              "application-exit",
                              "dialog-warning",
                              "dialog-error",
                              "dialog-information",
                              "folder-open",
                              "view-refresh",
                              "color-picker",
                              "draw-brush",
                              "edit-select",
                              "tools-check-spelling",
                              "media-flash",
                              "battery",
                              "object-flip-horizontal",
                              "object-flip-vertical",
                              "object-rotate-right",
                              "object-rotate-left"};
    // First direction: each name the windows ask for must be among BundledIconNames().
    for (const QString& name : used)
        QVERIFY2(BundledIconNames().contains(name), qPrintable(name + QStringLiteral(" is not bundled")));
    // Second direction: each bundled icon, drawn at 24x24, must give a non-null image.
    for (const QString& name : BundledIconNames()) {
        const QImage image = ThemeIcon(name).pixmap(24, 24).toImage();
        QVERIFY2(!image.isNull(), qPrintable(name + QStringLiteral(" draws nothing")));
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 128;
        // At least 20 of the 576 pixels must be more than half opaque, which catches an icon that
        // loads but draws almost nothing.
        QVERIFY2(drawn >= 20, qPrintable(name + QStringLiteral(" is (nearly) empty")));
    }
}

QTEST_MAIN(TstSmallDialogs)
#include "tst_SmallDialogs.moc"
