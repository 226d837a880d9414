/*
 * Sends live frames over E1.31, Art-Net or DDP. The player hands Send a TPM2 data frame, whose LED
 * bytes are cut out and split into protocol packets by the NetProtocols builders, then written one
 * datagram at a time. Resolve comes before Open: Open accepts only a literal address or
 * "multicast", and Resolve turns a host name into an address asynchronously. Every failure goes
 * through Fail, which closes the socket before throwing, so a sink that threw is never left open.
 * One sequence counter, reset by each Open, advances once per frame.
 */
#include "output/ProtocolSink.h"

#include "model/Errors.h"

#include <QHostInfo>
#include <QUdpSocket>

#include <utility>

namespace {

QString UnusableTarget(const QString& target, const QString& problem) {
    return QStringLiteral("Unable to use network target \"%1\": %2").arg(target.trimmed(), problem);
}

} // namespace

ProtocolSink::ProtocolSink() = default;

ProtocolSink::~ProtocolSink() {
    EndWorker();
    Close();
}

// Closing before the throw leaves IsOpen false and frees the socket.
void ProtocolSink::Fail(const QString& message) {
    Close();
    throw KelvornError(message);
}

void ProtocolSink::Resolve(const QString& target, QObject* context, ResolvedFn done) {
    QString problem;
    const std::optional<LiveTarget> parsed = ParseLiveTarget(target, &problem);
    if (!parsed) {
        done(QString(), UnusableTarget(target, problem));
        return;
    }
    // A literal address or multicast is handed back unchanged, and done runs before Resolve
    // returns.
    if (parsed->Multicast() || !QHostAddress(parsed->Host).isNull()) {
        done(target, QString());
        return;
    }
    const LiveTarget named = *parsed;
    QHostInfo::lookupHost(named.Host, context, [named, done = std::move(done)](const QHostInfo& info) {
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            done(QString(), QStringLiteral("Unable to find network target \"%1\" (%2)")
                                .arg(named.Host, info.errorString()));
            return;
        }
        // The first IPv4 address wins; only a name without one falls back to the first address of
        // any kind.
        QHostAddress address = info.addresses().constFirst();
        for (const QHostAddress& candidate : info.addresses())
            if (candidate.protocol() == QHostAddress::IPv4Protocol) {
                address = candidate;
                break;
            }
        LiveTarget resolved = named;
        resolved.Host = address.toString();
        done(LiveTargetText(resolved), QString());
    });
}

void ProtocolSink::Open(const QString& target) {
    Close();
    QString problem;
    const std::optional<LiveTarget> parsed = ParseLiveTarget(target, &problem);
    if (!parsed)
        Fail(UnusableTarget(target, problem));
    if (parsed->Protocol == NetProtocol::Tpm2Net)
        Fail(UnusableTarget(target, QStringLiteral("TPM2.net goes through its own sink")));
    // For multicast, the sink's address is the group of the first universe.
    const QHostAddress address = parsed->Multicast() ? QHostAddress(E131MulticastGroup(parsed->Dmx.Universe))
                                                     : QHostAddress(parsed->Host);
    if (address.isNull())
        Fail(UnusableTarget(target, QStringLiteral("look the host name up first")));
    m_socket = std::make_unique<QUdpSocket>();
    // The socket binds to the wildcard address of the target's family on port 0, so the system
    // picks the local port.
    const QHostAddress any = address.protocol() == QHostAddress::IPv6Protocol
                                 ? QHostAddress(QHostAddress::AnyIPv6)
                                 : QHostAddress(QHostAddress::AnyIPv4);
    if (!m_socket->bind(any, 0))
        Fail(QStringLiteral("Unable to open a network socket (%1)").arg(m_socket->errorString()));
    m_live = *parsed;
    m_address = address;
    m_sequence = 0;
    m_open = true;
}

void ProtocolSink::SendPacket(const QByteArray& packet, const QHostAddress& address) {
    const qint64 sent = m_socket->writeDatagram(packet, address, m_live.Port);
    // A send that wrote fewer bytes than the packet holds fails, unless the error is a refused
    // connection.
    if (sent == packet.size() || m_socket->error() == QAbstractSocket::ConnectionRefusedError)
        return; // a receiver that is not (yet) listening is no failure of the line
    Fail(QStringLiteral("Unable to send %1 to %2 (%3)")
             .arg(ProtocolName(m_live.Protocol), address.toString(), m_socket->errorString()));
}

void ProtocolSink::Send(const std::uint8_t* frame, int count) {
    if (!m_socket || !m_open)
        Fail(QStringLiteral("Unable to send: the network target is not open"));
    if (count <= 0)
        return;
    // A TPM2 data frame: C9 DA size-high size-low, LED bytes, 36.
    if (count < 5 || frame[0] != 0xC9 || frame[1] != 0xDA || frame[2] * 256 + frame[3] + 5 != count ||
        frame[count - 1] != 0x36)
        Fail(QStringLiteral("Unable to send: no TPM2 data frame"));
    // The LED bytes lie between the four header bytes and the end byte: a count of 305 gives 300
    // LED bytes.
    const QByteArray leds(reinterpret_cast<const char*>(frame + 4), count - 5);
    switch (m_live.Protocol) {
    case NetProtocol::E131: {
        E131Source source = m_source;
        source.Priority = m_live.Priority;
        // Every universe packet of one frame carries the same sequence number, which advances only
        // after sending, so the first frame after Open uses 0.
        const QList<QByteArray> packets = E131Packets(leds, m_live.Dmx, source, m_sequence);
        for (qsizetype i = 0; i < packets.size(); ++i)
            SendPacket(packets[i], m_live.Multicast()
                                       ? QHostAddress(E131MulticastGroup(m_live.Dmx.Universe + int(i)))
                                       : m_address);
        // The uint8 cast wraps 255 to 0.
        m_sequence = std::uint8_t(m_sequence + 1);
        break;
    }
    case NetProtocol::ArtNet:
        // The sequence advances before sending and skips 0: from 0 it becomes 1, and from 255, 255
        // % 255 + 1 = 1.
        m_sequence = std::uint8_t(m_sequence % 255 + 1);
        for (const QByteArray& packet : ArtDmxPackets(leds, m_live.Dmx, m_sequence))
            SendPacket(packet, m_address);
        break;
    case NetProtocol::Ddp:
        // Likewise 1 .. 15: from 15, 15 % 15 + 1 = 1.
        m_sequence = std::uint8_t(m_sequence % 15 + 1);
        for (const QByteArray& packet : DdpPackets(leds, m_sequence))
            SendPacket(packet, m_address);
        break;
    // Open refuses TPM2.net, so an open sink never reaches this case with a frame.
    case NetProtocol::Tpm2Net:
        break;
    }
}

void ProtocolSink::Close() {
    m_open = false;
    m_socket.reset();
}

// Figures read the target set by SetTarget, not the one last opened; a target that does not parse
// gives default figures.
LineFigures ProtocolSink::Figures(int leds) const {
    LineFigures figures;
    const std::optional<LiveTarget> parsed = ParseLiveTarget(m_target);
    if (!parsed)
        return figures;
    const PacketFigures packets = FramePacketFigures(*parsed, leds);
    figures.FrameBytes = packets.Bytes;
    figures.Packets = packets.Packets;
    figures.Protocol = ProtocolName(parsed->Protocol);
    return figures;
}
