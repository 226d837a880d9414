#pragma once

#include <QApplication>

#include <functional>

// The application object: reports an error that escapes an event handler in the standard error
// dialog and keeps the program running.
class KelvornApplication : public QApplication {
    Q_OBJECT
public:
    KelvornApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows `message` in the standard error dialog (modal, over the active window).
void ShowStandardError(const QString& message);

// Tests: called instead of the modal dialog while set; an empty function restores the dialog.
void SetStandardErrorHandler(std::function<void(const QString&)> handler);
