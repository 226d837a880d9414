#pragma once

#include "output/FrameSink.h"

#include <QMutex>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// The program's one serial port: closed while nothing plays, opened by a playback when it starts and
// written one frame at a time. Nothing is ever read from it and no line event is handled.
//
// Line settings: 115200 baud, 8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS inactive,
// exclusive access. Every failure throws KelvornError whose message names the failing step, followed by
// " (Error: <errno>: <system text>)" when the system gives an error number, e.g.
// "Unable to open com port (Error: 13: Permission denied)".
// The port object is created by the thread that opens it and used only by that thread until closed: a
// playback's worker thread (see FrameSink), or the one thread of a test or tool.
class SerialLink : public QObject, public FrameSink {
    Q_OBJECT

public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    // Where OpenPort reads the port name (the port list of the main window): a device name such as
    // "ttyUSB0" (looked up in /dev) or an absolute device path.
    void SetPortNameSource(std::function<QString()> source);

    // Closes the port if open, then opens it afresh with the current port name. On failure the port
    // stays closed. An empty port name fails like an absent device.
    void OpenPort();
    // Closes the port if it is open; never fails.
    void ClosePort();
    bool IsOpen() const override;

    // Discards what is queued in both directions, writes `count` bytes and returns once they have left
    // the driver's output queue or the write time-out (100 ms per byte + 1000 ms) has run out; a write
    // cut short by the time-out counts as done. Once the port is abandoned it returns as soon as the
    // driver took what it could at once. Fails with the discard step when the port is not open.
    void SendBuffer(const std::uint8_t* buffer, int count);

    // The name the port was last opened with (for diagnostics).
    QString PortName() const;

    // --- FrameSink: the port name from the source, opened and written as above.
    QString Target() const override;
    void Open(const QString& target) override;
    void Send(const std::uint8_t* frame, int count) override { SendBuffer(frame, count); }
    void Close() override { ClosePort(); }
    void Abandon() override { m_abandoned = true; }
    LineFigures Figures(int leds) const override { return SerialLineFigures(leds); }

    static constexpr qint32 BaudRate = 115200;

private:
    void OpenPortNamed(const QString& name);
    [[noreturn]] void Fail(const char* step, int error, bool closeFirst);

    std::unique_ptr<QSerialPort> m_port;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_abandoned{false};
    mutable QMutex m_nameLock;
    QString m_portName;
    std::function<QString()> m_portNameSource;
};
