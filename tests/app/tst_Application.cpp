// An error escaping an event handler is shown in the standard error dialog and the program runs on.
#include "app/KelvornApplication.h"
#include "model/Errors.h"

#include <QTimer>

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TKelvornApplication app(argc, argv);
    QStringList shown;
    SetStandardErrorHandler([&](const QString& message) { shown << message; });
    bool ranOn = false;
    QTimer::singleShot(0, &app,
                       [] { throw TKelvornError(QStringLiteral("'abc' is not a valid integer value")); });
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
