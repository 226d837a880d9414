// An error escaping an event handler is shown in the standard error dialog and the program runs on.
#include "app/KelvornApplication.h"
#include "app/MainWindow.h"
#include "model/Errors.h"

#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "en_US.UTF-8");
    KelvornApplication app(argc, argv);
    // Counts read in the user's digit grouping; the version keeps "." whatever the locale.
    if (QLocale().toString(qlonglong(75534)) != QStringLiteral("75,534") ||
        MainWindow::Title() != QStringLiteral("Kelvorn v1.4")) {
        std::fprintf(stderr, "FAIL: numbers %s, title %s\n", qPrintable(QLocale().toString(qlonglong(75534))),
                     qPrintable(MainWindow::Title()));
        return 1;
    }
    QStringList shown;
    SetStandardErrorHandler([&](const QString& message) { shown << message; });
    bool ranOn = false;
    QTimer::singleShot(0, &app,
                       [] { throw KelvornError(QStringLiteral("'abc' is not a valid integer value")); });
    QTimer::singleShot(0, &app, [] { throw std::runtime_error("plain failure"); });
    QTimer::singleShot(10, &app, [&] {
        ranOn = true;
        app.quit();
    });
    app.exec();
    const QStringList expected = {QStringLiteral("'abc' is not a valid integer value"),
                                  QStringLiteral("plain failure")};
    if (!ranOn || shown != expected) {
        std::fprintf(stderr, "FAIL: ranOn=%d shown=%s\n", ranOn, qPrintable(shown.join(QLatin1Char('|'))));
        return 1;
    }
    std::printf("PASS\n");
    return 0;
}
