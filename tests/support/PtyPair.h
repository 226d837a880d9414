#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSocketNotifier;

// A QCoreApplication for tests without one that wait on signals; created on first use.
void EnsureApp();

// A pseudo-terminal pair standing in for the LED player: the code under test opens SlavePath(), the
// test reads what arrives at the master side. Reading runs from the event loop, so bytes are collected
// while a test waits on a signal. SlavePath() is empty when no pair could be opened.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    QString SlavePath() const { return m_slavePath; }
    // The test's own descriptor of the device, kept open for the pair's lifetime.
    int SlaveFd() const { return m_slave; }
    // The player goes away: the master side is closed.
    void CloseMaster();
    // The line stops taking bytes (as a port whose output was stopped by flow control): a write waits
    // for it until Resume, or until the writer's time-out.
    void Hold();
    void Resume();

    // Everything received so far (reads what is pending first).
    QByteArray Bytes();

private:
    void Drain();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QByteArray m_received;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
