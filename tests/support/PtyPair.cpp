/*
 * Opens a raw, non-blocking pseudo-terminal pair and collects what reaches the master side into
 * one buffer. The buffer is filled by a socket notifier from the event loop, or directly by Bytes
 * and CloseMaster. A read that fails with EIO disables the notifier until Bytes enables it again.
 */
#include "PtyPair.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

void EnsureApp() {
    static int argc = 1;
    static char name[] = "kelvorn_tests";
    static char* argv[] = {name, nullptr};
    // QCoreApplication keeps references to argc and argv, so both are static and outlive this
    // call.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

PtyPair::PtyPair() {
    EnsureApp();
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        qWarning("openpty failed: errno %d", errno); // SlavePath() stays empty
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // Raw mode keeps the line discipline from translating or echoing the bytes the code under test
    // writes.
    termios raw{};
    ::tcgetattr(m_master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(m_master, TCSANOW, &raw);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { Drain(); });
}

PtyPair::~PtyPair() {
    CloseMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

void PtyPair::CloseMaster() {
    m_notifier.reset();
    if (m_master >= 0) {
        // Reads what is still pending before the close, so bytes written before the player went
        // away remain in Bytes().
        Drain();
        ::close(m_master);
        m_master = -1;
    }
}

void PtyPair::Hold() {
    if (m_slave >= 0)
        ::tcflow(m_slave, TCOOFF);
}

void PtyPair::Resume() {
    if (m_slave >= 0)
        ::tcflow(m_slave, TCOON);
}

void PtyPair::Drain() {
    if (m_master < 0)
        return;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n > 0) {
            m_received.append(chunk, qsizetype(n));
            continue;
        }
        // EAGAIN: nothing pending. EIO: no slave open right now; the notifier would fire endlessly.
        if (n < 0 && errno == EIO && m_notifier)
            m_notifier->setEnabled(false);
        return;
    }
}

QByteArray PtyPair::Bytes() {
    if (m_notifier)
        m_notifier->setEnabled(true);
    Drain();
    return m_received;
}
