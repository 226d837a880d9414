#include "app/KelvornApplication.h"

#include "model/Errors.h"

#include <QMessageBox>

namespace {
std::function<void(const QString&)> g_errorHandler;
}

TKelvornApplication::TKelvornApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKelvornApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const TKelvornError& error) {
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
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
}

void SetStandardErrorHandler(std::function<void(const QString&)> handler) {
    g_errorHandler = std::move(handler);
}
