#pragma once

#include "output/NetProtocols.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include <cstdint>
#include <memory>

class QUdpSocket;

// Puts the frames of E1.31, Art-Net or DDP back together from received datagrams (no sockets: the
// rules alone).
//  - E1.31 and Art-Net: a frame of `leds` LEDs lies on the universes of `layout` (UniverseSpans). It
//    is complete when each of its universes arrived with one sequence number. A packet of another
//    sequence, or a universe arriving twice, ends the frame in hand: when it lacks a universe it is
//    dropped and counted (never shown with stale or black LEDs). Universes outside the layout are
//    ignored; E1.31 packets that end a stream carry no frame.
//  - DDP: the data is written into a display buffer at its offset; a packet with the push flag hands
//    the buffer on as a frame. LEDs no packet wrote keep what they had (DDP's own model of a display).
// Malformed datagrams (any field not exactly right) are counted and change nothing.
class FrameAssembler {
public:
    FrameAssembler(NetProtocol protocol, const DmxLayout& layout, int leds);

    enum class Outcome { Nothing, Frame, Malformed };
    // Takes one datagram; on Outcome::Frame `frame` holds 3 * leds LED bytes.
    Outcome Take(const QByteArray& datagram, QByteArray* frame);

    int Dropped() const { return m_dropped; }

private:
    void DropPending();

    NetProtocol m_protocol;
    QList<UniverseSpan> m_spans;
    QByteArray m_frame;
    QList<bool> m_have; // per span: arrived for the frame in hand
    int m_haveCount = 0;
    int m_sequence = -1;
    int m_dropped = 0;
};

// Listens for one protocol on one address and hands on every assembled frame.
class ProtocolReceiver : public QObject {
    Q_OBJECT
public:
    ProtocolReceiver(NetProtocol protocol, const DmxLayout& layout, int leds, QObject* parent = nullptr);
    ~ProtocolReceiver() override;

    // Listens on `address` (the loopback address unless the user chose otherwise) and `port`.
    bool Listen(const QHostAddress& address, std::uint16_t port, QString* error);
    void Close();
    bool IsListening() const;
    std::uint16_t BoundPort() const;

    int Frames() const { return m_frames; }
    int Malformed() const { return m_malformed; }
    int Dropped() const { return m_assembler.Dropped(); }

signals:
    void frameReceived(const QByteArray& ledBytes);

private:
    void ReadPending();

    FrameAssembler m_assembler;
    std::unique_ptr<QUdpSocket> m_socket;
    int m_frames = 0;
    int m_malformed = 0;
};
