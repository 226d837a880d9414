#include "app/KelvornApplication.h"
#include "app/SingleInstance.h"
#include "app/TermSignals.h"
#include "app/uMain.h"

#include <QLocale>

int main(int argc, char** argv) {
    TKelvornApplication app(argc, argv);
    QLocale::setDefault(QLocale::c()); // "." as the decimal separator everywhere

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    // A later start only brings the running instance to the front; it never touches the settings file.
    TSingleInstance instance(QCoreApplication::applicationFilePath());
    if (!instance.Acquire(arguments))
        return 0;

    TMain::TOptions options;
    options.Arguments = arguments;
    TMain mainWindow(options);
    QObject::connect(&instance, &TSingleInstance::ActivationRequested, &mainWindow, &TMain::BringToFront);

    // SIGTERM and SIGINT close the program the way the close box does.
    TTermSignals signals_;
    QObject::connect(&signals_, &TTermSignals::Received, &mainWindow, &QWidget::close);
    QObject::connect(&mainWindow, &TMain::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    mainWindow.show();
    app.exec();
    return 0;
}
