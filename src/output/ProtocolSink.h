#pragma once

#include "output/FrameSink.h"
#include "output/NetProtocols.h"

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class QUdpSocket;

// Live output over E1.31, Art-Net or DDP to the target of a LiveTarget text (NetProtocols.h). Every
// frame's packets leave one after the other in one Send; E1.31 to "multicast" sends each universe to
// its group. Sequence numbers: E1.31 0 .. 255, Art-Net 1 .. 255, DDP 1 .. 15, each wrapping, one per
// frame.
class ProtocolSink : public FrameSink {
public:
    ProtocolSink();
    ~ProtocolSink() override;

    void SetTarget(const QString& text) { m_target = text; }
    QString Target() const override { return m_target; }
    // The E1.31 source (CID, name, the priority a target without one uses); set before Open.
    void SetSource(const E131Source& source) { m_source = source; }

    // Hands on a target whose host is an address (or "multicast") at once; a host name is looked up
    // first (IPv4 preferred) and handed on with the address in its place.
    void Resolve(const QString& target, QObject* context, ResolvedFn done) override;
    void Open(const QString& target) override;
    void Send(const std::uint8_t* frame, int count) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    LineFigures Figures(int leds) const override;

private:
    [[noreturn]] void Fail(const QString& message);
    void SendPacket(const QByteArray& packet, const QHostAddress& address);

    QString m_target;
    E131Source m_source;
    LiveTarget m_live;
    std::unique_ptr<QUdpSocket> m_socket;
    QHostAddress m_address;
    std::uint8_t m_sequence = 0;
    std::atomic<bool> m_open{false};
};
