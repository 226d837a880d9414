/*
 * Rebuilds whole LED frames from received E1.31, Art-Net or DDP datagrams and hands each one on.
 * ProtocolReceiver owns a UDP socket, and ReadPending passes every datagram to its FrameAssembler.
 * Take either reports a finished frame, reports a malformed datagram, or just keeps partial state.
 * The assembler keeps one LED buffer across frames: DDP overwrites it in place, while the DMX
 * protocols refill one universe span at a time. Listen has to succeed before anything arrives, and
 * Close drops the socket but keeps the assembler's partial state and the counters.
 */
#include "output/ProtocolReceiver.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>
#include <cstring>

// The frame starts as all-zero bytes, three per LED, with one arrival flag per universe span.
FrameAssembler::FrameAssembler(NetProtocol protocol, const DmxLayout& layout, int leds)
    : m_protocol(protocol), m_spans(UniverseSpans(layout, leds)), m_frame(3 * leds, '\0'),
      m_have(m_spans.size(), false) {}

// A drop is counted only when at least one universe of the frame in hand had arrived. Resetting
// the sequence to -1 lets the next packet start a frame with any sequence number.
void FrameAssembler::DropPending() {
    if (m_haveCount > 0)
        ++m_dropped;
    std::fill(m_have.begin(), m_have.end(), false);
    m_haveCount = 0;
    m_sequence = -1;
}

FrameAssembler::Outcome FrameAssembler::Take(const QByteArray& datagram, QByteArray* frame) {
    if (m_protocol == NetProtocol::Ddp) {
        const std::optional<DdpPacket> packet = ParseDdp(datagram);
        if (!packet)
            return Outcome::Malformed;
        // Only the part that fits the buffer is copied: with 100 LEDs (300 bytes), offset 280 and
        // 60 data bytes, clamp(20, 0, 60) copies 20 bytes. An offset past the end copies nothing.
        const int count = std::clamp(int(m_frame.size()) - packet->Offset, 0, int(packet->Data.size()));
        if (count > 0)
            std::memcpy(m_frame.data() + packet->Offset, packet->Data.constData(), std::size_t(count));
        // Without push, the data just waits in the buffer for later packets.
        if (!packet->Push)
            return Outcome::Nothing;
        *frame = m_frame;
        return Outcome::Frame;
    }
    const std::optional<DmxPacket> packet =
        m_protocol == NetProtocol::E131 ? ParseE131(datagram) : ParseArtDmx(datagram);
    if (!packet)
        return Outcome::Malformed;
    if (packet->Terminated)
        return Outcome::Nothing;
    const auto span = std::find_if(m_spans.cbegin(), m_spans.cend(),
                                   [&](const UniverseSpan& s) { return s.Universe == packet->Universe; });
    if (span == m_spans.cend())
        return Outcome::Nothing;
    const qsizetype index = span - m_spans.cbegin();
    // A different sequence number or a repeated universe starts a new frame, and any incomplete
    // one in hand is discarded first.
    if (m_haveCount > 0 && (packet->Sequence != m_sequence || m_have[index]))
        DropPending();
    m_sequence = packet->Sequence;
    // Channels the sender left out read as zero.
    const int from = span->FirstChannel - 1;
    const int count = std::clamp(int(packet->Channels.size()) - from, 0, 3 * span->Leds);
    char* target = m_frame.data() + 3 * span->FirstLed;
    std::memset(target, 0, std::size_t(3 * span->Leds));
    if (count > 0)
        std::memcpy(target, packet->Channels.constData() + from, std::size_t(count));
    m_have[index] = true;
    // The frame is complete once every span of the layout has arrived for this sequence.
    if (++m_haveCount < m_spans.size())
        return Outcome::Nothing;
    // A completed frame resets the state without counting a drop.
    std::fill(m_have.begin(), m_have.end(), false);
    m_haveCount = 0;
    m_sequence = -1;
    *frame = m_frame;
    return Outcome::Frame;
}

ProtocolReceiver::ProtocolReceiver(NetProtocol protocol, const DmxLayout& layout, int leds, QObject* parent)
    : QObject(parent), m_assembler(protocol, layout, leds) {}

ProtocolReceiver::~ProtocolReceiver() = default;

// Any earlier socket is closed first, and a failed bind leaves no socket, so IsListening reports
// false.
bool ProtocolReceiver::Listen(const QHostAddress& address, std::uint16_t port, QString* error) {
    Close();
    m_socket = std::make_unique<QUdpSocket>();
    if (!m_socket->bind(address, port)) {
        if (error)
            *error =
                QStringLiteral("Unable to listen on port %1 (%2)").arg(port).arg(m_socket->errorString());
        m_socket.reset();
        return false;
    }
    connect(m_socket.get(), &QUdpSocket::readyRead, this, &ProtocolReceiver::ReadPending);
    return true;
}

void ProtocolReceiver::Close() {
    m_socket.reset();
}

bool ProtocolReceiver::IsListening() const {
    return m_socket != nullptr;
}

std::uint16_t ProtocolReceiver::BoundPort() const {
    return m_socket ? m_socket->localPort() : 0;
}

void ProtocolReceiver::ReadPending() {
    // m_socket is tested on every pass, so a Close made while frameReceived is emitted ends the
    // loop.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QByteArray datagram = m_socket->receiveDatagram().data();
        QByteArray frame;
        switch (m_assembler.Take(datagram, &frame)) {
        case FrameAssembler::Outcome::Frame:
            ++m_frames;
            emit frameReceived(frame);
            break;
        case FrameAssembler::Outcome::Malformed:
            ++m_malformed;
            break;
        case FrameAssembler::Outcome::Nothing:
            break;
        }
    }
}
