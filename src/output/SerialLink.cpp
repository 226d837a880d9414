#include "output/SerialLink.h"

#include "model/Errors.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <sys/ioctl.h>
#include <termios.h>

namespace {

// Step names of the operations; each failure message starts with one of them and says what failed in
// terms of the port, followed by the system's error number and text where there is one.
constexpr const char* OpenStep = "Unable to open com port";
constexpr const char* SettingsStep = "Unable to set up the com port";
constexpr const char* ClosedStep = "The com port is not open (it was closed by another window)";
constexpr const char* DiscardStep = "Unable to discard the com port's buffers";
constexpr const char* WriteStep = "Unable to write to the com port";

// The longest a write waits for the line before it looks whether the port was abandoned.
constexpr int WaitSliceMs = 50;

QString StepMessage(const char* step, int error) {
    QString text = QString::fromLatin1(step);
    if (error != 0)
        text +=
            QStringLiteral(" (Error: %1: %2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    return text;
}

// QSerialPort keeps no error number; `saved` is errno read right after the failing call. Where the
// port's own error kind says more than a stale errno, it wins.
int OpenErrorNumber(int saved, QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return saved == ENOENT || saved == ENXIO || saved == ENODEV ? saved : ENOENT;
    case QSerialPort::PermissionError:
        // Without an access error from the system, the port's lock file is held by another user of it.
        return saved == EACCES || saved == EPERM || saved == EBUSY ? saved : EBUSY;
    case QSerialPort::OpenError:
        return EBUSY;
    default:
        return saved;
    }
}

int IoErrorNumber(int saved, QSerialPort::SerialPortError error) {
    if (saved != 0)
        return saved;
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::WriteError:
        return EIO;
    case QSerialPort::PermissionError:
        return EACCES;
    case QSerialPort::DeviceNotFoundError:
        return ENODEV;
    default:
        return 0;
    }
}

// A device without modem control lines (a pseudo-terminal, some USB bridges) has no DTR or RTS that
// could be asserted, so refusing to set them is not a failure.
bool LacksModemLines(int error) {
    return error == ENOTTY || error == EINVAL || error == ENOTSUP;
}

} // namespace

SerialLink::SerialLink(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("SerialLink"));
}

SerialLink::~SerialLink() {
    EndWorker();
    ClosePort();
}

void SerialLink::SetPortNameSource(std::function<QString()> source) {
    m_portNameSource = std::move(source);
}

QString SerialLink::Target() const {
    return m_portNameSource ? m_portNameSource().trimmed() : QString();
}

void SerialLink::Open(const QString& target) {
    OpenPortNamed(target.trimmed());
}

void SerialLink::OpenPort() {
    OpenPortNamed(Target());
}

QString SerialLink::PortName() const {
    QMutexLocker lock(&m_nameLock);
    return m_portName;
}

void SerialLink::OpenPortNamed(const QString& name) {
    ClosePort();
    if (name.isEmpty())
        Fail(OpenStep, ENOENT, false);

    {
        QMutexLocker lock(&m_nameLock);
        m_portName = name;
    }
    m_port = std::make_unique<QSerialPort>();
    QSerialPort& port = *m_port;
    port.setPortName(name);
    port.setBaudRate(BaudRate);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    // Nothing is read, so the port is opened for writing only and never buffers incoming data.
    errno = 0;
    if (!port.open(QIODevice::WriteOnly)) {
        const int saved = errno;
        Fail(OpenStep, OpenErrorNumber(saved, port.error()), true);
    }
    m_open = true;

    // The player must not see DTR or RTS asserted (either can reset a microcontroller board).
    for (int line = 0; line < 2; ++line) {
        errno = 0;
        const bool done = line == 0 ? port.setDataTerminalReady(false) : port.setRequestToSend(false);
        const int saved = errno;
        if (!done && !LacksModemLines(saved))
            Fail(SettingsStep, IoErrorNumber(saved, port.error()), true);
    }
    port.clearError();
}

void SerialLink::ClosePort() {
    m_open = false;
    if (m_port) {
        if (m_port->isOpen())
            m_port->close();
        m_port.reset();
    }
}

bool SerialLink::IsOpen() const {
    return m_open;
}

void SerialLink::SendBuffer(const std::uint8_t* buffer, int count) {
    if (!m_port || !m_port->isOpen())
        Fail(ClosedStep, 0, false);
    QSerialPort& port = *m_port;
    errno = 0;
    if (!port.clear(QSerialPort::AllDirections)) {
        const int saved = errno;
        Fail(DiscardStep, IoErrorNumber(saved, port.error()), false);
    }
    if (count <= 0)
        return;

    const QDeadlineTimer deadline(qint64(count) * 100 + 1000);
    errno = 0;
    if (port.write(reinterpret_cast<const char*>(buffer), count) < 0) {
        const int saved = errno;
        Fail(WriteStep, IoErrorNumber(saved, port.error()), false);
    }
    // The wait goes in short slices so that abandoning the port (the program ends) cuts it short.
    while (port.bytesToWrite() > 0) {
        const int slice = m_abandoned ? 0 : int(qMin<qint64>(deadline.remainingTime(), WaitSliceMs));
        errno = 0;
        if (port.waitForBytesWritten(slice))
            continue;
        const int saved = errno;
        if (port.error() == QSerialPort::TimeoutError) {
            port.clearError();
            if (m_abandoned || deadline.hasExpired())
                return;
            continue;
        }
        Fail(WriteStep, IoErrorNumber(saved, port.error()), false);
    }

    // The write returns once the kernel holds the bytes; the next frame's discard would cut off what is
    // still on the wire, so wait until the output queue has drained (bounded by the same time-out).
    const int fd = int(port.handle());
    int queued = 0;
    while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && !deadline.hasExpired() && !m_abandoned) {
        // Line time of the queued bytes at 10 bit times each, at least 1 ms per poll.
        const qint64 waitUs = qMax<qint64>(1000, qint64(queued) * 10 * 1000000 / BaudRate);
        QThread::usleep(std::uint64_t(qMin<qint64>(waitUs, deadline.remainingTime() * 1000 + 1)));
    }
}

void SerialLink::Fail(const char* step, int error, bool closeFirst) {
    if (closeFirst)
        ClosePort();
    throw KelvornError(StepMessage(step, error));
}
