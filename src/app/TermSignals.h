#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal on the GUI thread (self-pipe), so that a logout or Ctrl+C
// closes the program the way its close box does.
class TermSignals : public QObject {
    Q_OBJECT
public:
    explicit TermSignals(QObject* parent = nullptr);
    ~TermSignals() override;

signals:
    void Received(int signalNumber);

private:
    void Drain();
    QSocketNotifier* m_notifier = nullptr;
};
