#include "app/KelvornApplication.h"

#include "dialogs/MessageBox.h"
#include "model/Errors.h"

#include <QMessageBox>

#include <cstdio>

namespace {
std::function<void(const QString&)> g_errorHandler;
}

KelvornApplication::KelvornApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Numbers are shown in the user's locale (digit grouping of counts); where a decimal point must be
    // ".", the text is made with the C locale explicitly.
}

bool KelvornApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const KelvornError& error) {
        ShowStandardError(error.Message());
    } catch (const std::exception& error) {
        ShowStandardError(QString::fromUtf8(error.what()));
    }
    return false;
}

void ShowStandardError(const QString& message) {
    if (g_errorHandler) {
        g_errorHandler(message);
        return;
    }
    if (ClosingDown()) { // ending on a signal: nobody is there to close a dialog
        std::fprintf(stderr, "kelvorn: %s\n", qPrintable(message));
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
}

void SetStandardErrorHandler(std::function<void(const QString&)> handler) {
    g_errorHandler = std::move(handler);
}
