#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <functional>

// The program's one serial port: closed while nothing plays, opened by a playback when it starts and
// written one frame at a time. Nothing is ever read from it and no line event is handled.
//
// Line settings: 115200 baud, 8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS inactive,
// exclusive access. Every failure throws TKelvornError whose message names the failing step, followed by
// " (Error: <errno>: <system text>)" when the system gives an error number, e.g.
// "Unable to open com port (Error: 13: Permission denied)".
// Only the GUI thread uses it.
class TComm : public QObject {
    Q_OBJECT

public:
    explicit TComm(QObject* parent = nullptr);
    ~TComm() override;

    // Where OpenPort reads the port name (the port list of the main window): a device name such as
    // "ttyUSB0" (looked up in /dev) or an absolute device path.
    void SetPortNameSource(std::function<QString()> source);

    // Closes the port if open, then opens it afresh with the current port name. On failure the port
    // stays closed. An empty port name fails like an absent device.
    void OpenPort();
    // Closes the port if it is open; never fails.
    void ClosePort();
    bool IsOpen() const;

    // Discards what is queued in both directions, writes `count` bytes and returns once they have left
    // the driver's output queue or the write time-out (100 ms per byte + 1000 ms) has run out; a write
    // cut short by the time-out counts as done. Fails with the discard step when the port is not open.
    void SendBuffer(const std::uint8_t* buffer, int count);

    // The name the port was last opened with (for diagnostics).
    QString PortName() const { return m_port.portName(); }

    static constexpr qint32 BaudRate = 115200;

private:
    [[noreturn]] void Fail(const char* step, int error, bool closeFirst);

    QSerialPort m_port;
    std::function<QString()> m_portNameSource;
};
