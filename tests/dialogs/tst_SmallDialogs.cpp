#include "dialogs/uFramesNum.h"
#include "dialogs/uSaveBar.h"
#include "TestAnswers.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

class TstSmallDialogs : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { m_answers = TTestAnswers(); }
    void framesNumKeepsTheLastCount();
    void framesNumPlacedOverAWindow();
    void saveBar();

private:
    TTestAnswers m_answers;
};

void TstSmallDialogs::framesNumKeepsTheLastCount() {
    TFramesNum dialog;
    dialog.SetAskUser(&m_answers);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("FRAMES"));
    QCOMPARE(dialog.size(), QSize(193, 87));
    QCOMPARE(dialog.edCount->minimum(), 1);
    QCOMPARE(dialog.edCount->maximum(), 9999);

    struct Case {
        QString typed; // empty: leave the field as offered
        bool ok;
        int offered;
        int result;
        int after;
    };
    const Case cases[] = {
        {QStringLiteral("37"), true, 10, 1, 37},
        {QString(), true, 37, 1, 37},
        {QStringLiteral("12345"), true, 37, 1, 1234}, // a fifth digit does not fit the range
        {QStringLiteral("5"), false, 1234, 3, 5},     // Abort keeps what was entered
    };
    for (const Case& c : cases) {
        int offered = -1;
        m_answers.Set<TFramesNum>([&](TFramesNum& d) {
            offered = d.edCount->value();
            if (!c.typed.isEmpty()) {
                d.edCount->selectAll();
                QTest::keyClicks(d.edCount, c.typed);
            }
            (c.ok ? d.ButOk : d.ButAbort)->click();
            return -1;
        });
        dialog.SetInfo(QStringLiteral("Append frames at end"));
        QCOMPARE(dialog.exec(), c.result);
        QCOMPARE(offered, c.offered);
        QCOMPARE(dialog.Count(), c.after);
    }
    QCOMPARE(dialog.LabInfo->text(), QStringLiteral("Append frames at end"));
}

void TstSmallDialogs::framesNumPlacedOverAWindow() {
    QWidget editor;
    editor.setGeometry(100, 50, 401, 301);
    TFramesNum dialog;
    dialog.PlaceOver(&editor);
    const QRect outer = editor.frameGeometry();
    QCOMPARE(dialog.pos(),
             QPoint(outer.left() + outer.width() / 2 - 193 / 2, outer.top() + outer.height() / 2 - 87 / 2));
}

void TstSmallDialogs::saveBar() {
    QWidget main;
    main.setGeometry(200, 100, 600, 400);
    TSaveBar bar;
    bar.SetMainWindow(&main);
    QCOMPARE(bar.windowTitle(), QStringLiteral("SAVE ALL DATA"));
    QCOMPARE(bar.size(), QSize(278, 48));
    QVERIFY(!bar.Progress->isTextVisible());
    QCOMPARE(bar.Progress->width(), 249);
    QVERIFY(bar.LabInfo->font().bold());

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
    QCOMPARE(bar.LabInfo->text(), QStringLiteral("Workspace"));
    const QRect outer = main.frameGeometry();
    QCOMPARE(bar.pos(),
             QPoint(outer.left() + (outer.width() - 278) / 2, outer.top() + (outer.height() - 48) / 2));

    // The bar is really drawn in the chosen colour.
    const QImage image = bar.Progress->grab().toImage();
    const QColor mid = image.pixelColor(image.width() / 8, image.height() / 2);
    QCOMPARE(mid.red(), 255);
    QCOMPARE(mid.green(), 0);
    bar.hide();
}

QTEST_MAIN(TstSmallDialogs)
#include "tst_SmallDialogs.moc"
