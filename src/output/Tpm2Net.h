#pragma once

#include "model/FrameBuffer.h"
#include "output/FrameSink.h"
#include "output/ProtocolReceiver.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QUdpSocket;
class FrameStore;

// TPM2.net: TPM2 frames over UDP (see docs/formats.md). A packet is
//   9C DA <size hi> <size lo> <packet number> <number of packets> <LED bytes> 36
// with packet numbers counted from 1 (some senders count from 0; the receiver takes both). Up to 256 LEDs
// fit into one packet ("1 of 1", 775 bytes).
constexpr std::uint16_t Tpm2NetPort = 65506;
constexpr int Tpm2NetPacketMax = FrameBufferSize + 2;

// A network target as the user writes it: "host", "host:port", an IPv6 address, or "[IPv6]:port".
struct NetworkTarget {
    QString Host;
    std::uint16_t Port = Tpm2NetPort;
    friend bool operator==(const NetworkTarget&, const NetworkTarget&) = default;
};

// Parses `text`; nullopt (with `error` set to what to change) when it is no usable target.
std::optional<NetworkTarget> ParseNetTarget(const QString& text, QString* error = nullptr);
// The canonical text of a target: the port is left out when it is the default one.
QString NetTargetText(const NetworkTarget& target);

// Turns one TPM2 data frame (C9 DA size, LED bytes, 36) into the TPM2.net packet "1 of 1" carrying the
// same LED bytes. Returns the packet length, 0 when `frame` is no data frame or does not fit `packet`.
int Tpm2NetPacketOf(const std::uint8_t* frame, int count, std::uint8_t* packet, int capacity);

// Bytes of the packet for `leds` LEDs; a network line sets no limit worth counting.
LineFigures Tpm2NetLineFigures(int leds);

// Live output to one network receiver. Resolve looks a host name up in the background (a slow name
// service never holds up a window or the line), Open creates the socket for an address and Send sends
// one packet per frame.
class Tpm2NetSink : public FrameSink {
public:
    Tpm2NetSink();
    ~Tpm2NetSink() override;

    // The target text a playback starts with.
    void SetTarget(const QString& text) { m_target = text; }
    QString Target() const override { return m_target; }
    // Hands on a target with an address at once; a host name is looked up first (an IPv4 address
    // preferred) and handed on as "address:port".
    void Resolve(const QString& target, QObject* context, ResolvedFn done) override;
    // Opens for a target whose host is an address; a host name fails (Resolve turns it into one).
    void Open(const QString& target) override;
    void Send(const std::uint8_t* frame, int count) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    LineFigures Figures(int leds) const override { return Tpm2NetLineFigures(leds); }

private:
    [[noreturn]] void Fail(const QString& message);

    QString m_target;
    std::unique_ptr<QUdpSocket> m_socket;
    QHostAddress m_address;
    std::uint16_t m_port = Tpm2NetPort;
    std::atomic<bool> m_open{false};
};

// One received UDP datagram, as far as recording is concerned.
struct Tpm2Datagram {
    enum class Kind {
        Frame,    // a whole frame: plain TPM2, or TPM2.net "1 of 1"
        Part,     // TPM2.net packet Packet of Packets (Packets > 1; Packet 0 .. Packets)
        Malformed // anything else: wrong header, sizes that disagree, wrong end byte
    };
    Kind What = Kind::Malformed;
    QByteArray Data; // the LED bytes
    int Packet = 1;
    int Packets = 1;
};

Tpm2Datagram ParseTpm2Datagram(const QByteArray& datagram);

// Listens for TPM2.net (and plain TPM2) datagrams and hands on every complete frame's LED bytes.
// A frame split over several packets is put together when its packets arrive in order, numbered
// 1 .. n or 0 .. n-1 (all packets of one frame alike); anything else is counted as malformed and dropped.
// Reading happens in the event loop of the receiver's thread.
class Tpm2NetReceiver : public QObject {
    Q_OBJECT
public:
    explicit Tpm2NetReceiver(QObject* parent = nullptr);
    ~Tpm2NetReceiver() override;

    // Starts listening on `port` of all interfaces, or of the loopback interface only (IPv4 and IPv6
    // where the system has it). Returns false with `error` set when the port cannot be bound.
    bool Listen(std::uint16_t port, bool loopbackOnly, QString* error);
    // Listens on one address (tools: "record --tpm2net HOST:PORT").
    bool Listen(const QHostAddress& address, std::uint16_t port, QString* error);
    void Close();
    bool IsListening() const;

    int Frames() const { return m_frames; }
    int Malformed() const { return m_malformed; }
    // The port actually bound (when 0 was asked for, the one the system chose).
    std::uint16_t BoundPort() const;

signals:
    void frameReceived(const QByteArray& ledBytes);
    void malformedReceived();

private:
    void ReadPending(QUdpSocket* socket);
    void Take(const QByteArray& datagram);
    bool Bind(QUdpSocket& socket, const QHostAddress& address, std::uint16_t port, QString* error);

    std::unique_ptr<QUdpSocket> m_socket;
    std::unique_ptr<QUdpSocket> m_socket6;
    QByteArray m_partial;
    int m_nextPart = 0; // the packet number expected next of a split frame; 0 when none is pending
    int m_lastPart = 0; // the number of the split frame's last packet (n - 1 or n)
    int m_parts = 0;
    int m_frames = 0;
    int m_malformed = 0;
};

// Appends one frame made of `ledBytes` (LED 0 first, in colour order `colorOrder`) to `store`, as a file's
// frame is read: bytes become the nearest level at or below them, LEDs beyond the store are dropped,
// LEDs the frame lacks are black.
void AppendLedBytes(FrameStore& store, const QByteArray& ledBytes, int colorOrder);

// Records what another tool sends: frames received by a Tpm2NetReceiver are appended to a store at
// the store's frame rate. On each tick of that rate the newest frame received since the previous
// tick is appended; a faster sender is thinned out to the rate, a pause of the sender adds nothing.
class FrameRecorder : public QObject {
    Q_OBJECT
public:
    // Receives every recorded frame's LED bytes (LED 0 first, in colour order `colorOrder`).
    using AppendLeds = std::function<void(const QByteArray& ledBytes, int colorOrder)>;
    // Records into `store` (AppendLedBytes), or hands every frame to `append`.
    FrameRecorder(FrameStore& store, QObject* parent = nullptr);
    FrameRecorder(AppendLeds append, QObject* parent = nullptr);

    // What Start listens for: TPM2.net (the default), or E1.31, Art-Net or DDP with frames of `leds`
    // LEDs on the universes of `layout` (ProtocolReceiver). Takes effect at the next Start.
    void SetProtocol(NetProtocol protocol, const DmxLayout& layout, int leds);
    // Starts listening and appending; false with `error` set when the port cannot be bound.
    // `loopbackOnly`: on the loopback interface only (other machines cannot send).
    bool Start(std::uint16_t port, bool loopbackOnly, int colorOrder, int framesPerSec, QString* error);
    void Stop();
    bool IsRecording() const { return m_receiver.IsListening() || (m_other && m_other->IsListening()); }

    int Appended() const { return m_appended; }
    int Malformed() const { return m_receiver.Malformed() + (m_other ? m_other->Malformed() : 0); }
    // Frames of E1.31 or Art-Net that lacked a universe.
    int Dropped() const { return m_other ? m_other->Dropped() : 0; }
    const Tpm2NetReceiver& Receiver() const { return m_receiver; }

signals:
    // Frames were appended, or the figures changed.
    void changed();

private:
    void Tick();

    AppendLeds m_append;
    Tpm2NetReceiver m_receiver;
    NetProtocol m_protocol = NetProtocol::Tpm2Net;
    DmxLayout m_layout;
    int m_leds = 0;
    std::unique_ptr<ProtocolReceiver> m_other;
    QTimer m_timer;
    QByteArray m_latest;
    bool m_fresh = false;
    int m_colorOrder = 0;
    int m_appended = 0;
};
