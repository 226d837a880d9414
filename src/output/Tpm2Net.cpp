/*
 * Carries TPM2 frames over UDP. It parses and writes host[:port] targets and turns a serial TPM2
 * data frame into a single TPM2.net packet. Tpm2NetSink sends those packets after the same
 * Resolve-then-Open sequence ProtocolSink uses. Tpm2NetReceiver parses incoming datagrams,
 * reassembling frames split over several packets. FrameRecorder listens through that receiver, or
 * through a ProtocolReceiver for the other protocols, and keeps only the newest frame. On each
 * timer tick it appends that frame to a FrameStore, so at most one frame is recorded per tick.
 */
#include "output/Tpm2Net.h"

#include "model/Errors.h"
#include "model/FrameStore.h"
#include "model/Levels.h"
#include "output/PlaySequencer.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::uint8_t FrameStart = 0xC9;
constexpr std::uint8_t NetStart = 0x9C;
constexpr std::uint8_t DataFrame = 0xDA;
constexpr std::uint8_t BlockEnd = 0x36;

// A frame is never split further than this many packets; more is taken as garbage.
constexpr int MaxParts = 64;
// The size field is two bytes, so this is the most data one frame or packet can hold; it bounds
// both the datagram read and the reassembled frame.
constexpr int MaxFrameData = 65535;

} // namespace

// Four forms are accepted: "[IPv6]:port", a bare IPv6 address (more than one colon), "host:port"
// and a bare host. Without a port, Port keeps its default.
std::optional<NetworkTarget> ParseNetTarget(const QString& text, QString* error) {
    auto fail = [error](const QString& message) -> std::optional<NetworkTarget> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return fail(QStringLiteral("Enter a host name or address, e.g. 192.168.1.50 or led-strip.local"));
    NetworkTarget target;
    QString portText;
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close < 0)
            return fail(QStringLiteral("An IPv6 address in brackets needs its closing \"]\""));
        target.Host = trimmed.mid(1, close - 1);
        const QString rest = trimmed.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return fail(QStringLiteral("Write the port after the address as [address]:port"));
            portText = rest.mid(1);
        }
    } else if (trimmed.count(QLatin1Char(':')) > 1) {
        // Unbracketed, several colons cannot carry a port: "fe80::1" is taken whole as the host.
        target.Host = trimmed; // an IPv6 address without a port
    } else if (const qsizetype colon = trimmed.indexOf(QLatin1Char(':')); colon >= 0) {
        target.Host = trimmed.left(colon);
        portText = trimmed.mid(colon + 1);
    } else {
        target.Host = trimmed;
    }
    if (target.Host.isEmpty())
        return fail(QStringLiteral("Enter a host name or address before the port"));
    for (const QChar c : target.Host) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
              c == QLatin1Char(':') || c == QLatin1Char('_') || c == QLatin1Char('%')))
            return fail(QStringLiteral("\"%1\" is no host name or address").arg(target.Host));
    }
    // A host containing a colon must parse as IPv6, so "1:2:3" fails here.
    if (target.Host.contains(QLatin1Char(':')) &&
        QHostAddress(target.Host).protocol() != QHostAddress::IPv6Protocol)
        return fail(QStringLiteral("\"%1\" is no IPv6 address").arg(target.Host));
    // Only a port that was written is checked: "host:0" and "host:65536" both fail.
    if (!portText.isNull()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return fail(
                QStringLiteral("The port must be a number from 1 to 65535, not \"%1\"").arg(portText));
        target.Port = std::uint16_t(port);
    }
    return target;
}

QString NetTargetText(const NetworkTarget& target) {
    const bool v6 = target.Host.contains(QLatin1Char(':'));
    // The default port is left out. An IPv6 host then comes out bare, which ParseNetTarget reads
    // back as a bare IPv6 address.
    if (target.Port == Tpm2NetPort)
        return target.Host;
    return (v6 ? QLatin1Char('[') + target.Host + QLatin1Char(']') : target.Host) +
           QStringLiteral(":%1").arg(target.Port);
}

// Returns 0 for anything that is not a well-formed data frame or does not fit in capacity;
// otherwise the packet is size + 7 bytes. With 10 LEDs, size is 30, count is 35 and the packet is
// 37 bytes.
int Tpm2NetPacketOf(const std::uint8_t* frame, int count, std::uint8_t* packet, int capacity) {
    if (count < 5 || frame[0] != FrameStart || frame[1] != DataFrame)
        return 0;
    const int size = frame[2] * 256 + frame[3];
    if (size + 5 != count || frame[count - 1] != BlockEnd || size + 7 > capacity)
        return 0;
    packet[0] = NetStart;
    packet[1] = DataFrame;
    packet[2] = frame[2];
    packet[3] = frame[3];
    // The whole frame always goes as packet 1 of 1.
    packet[4] = 1; // packet number, counted from 1
    packet[5] = 1; // number of packets
    std::memcpy(packet + 6, frame + 4, std::size_t(size));
    packet[size + 6] = BlockEnd;
    return size + 7;
}

LineFigures Tpm2NetLineFigures(int leds) {
    LineFigures figures;
    // This matches the single packet Tpm2NetPacketOf builds: six header bytes, the LED data and
    // the end byte.
    figures.FrameBytes = 3 * leds + 7;
    return figures;
}

// ---- Sender -------------------------------------------------------------------------------------------

Tpm2NetSink::Tpm2NetSink() = default;

Tpm2NetSink::~Tpm2NetSink() {
    EndWorker();
    Close();
}

void Tpm2NetSink::Fail(const QString& message) {
    Close();
    throw KelvornError(message);
}

namespace {

QString UnusableTarget(const QString& target, const QString& problem) {
    return QStringLiteral("Unable to use network target \"%1\": %2").arg(target.trimmed(), problem);
}

} // namespace

void Tpm2NetSink::Resolve(const QString& target, QObject* context, ResolvedFn done) {
    QString problem;
    const std::optional<NetworkTarget> parsed = ParseNetTarget(target, &problem);
    if (!parsed) {
        done(QString(), UnusableTarget(target, problem));
        return;
    }
    // A literal address is handed back unchanged. A name is looked up, and the answer is written
    // back through NetTargetText with the port kept.
    if (!QHostAddress(parsed->Host).isNull()) {
        done(target, QString());
        return;
    }
    const NetworkTarget named = *parsed;
    QHostInfo::lookupHost(named.Host, context, [named, done = std::move(done)](const QHostInfo& info) {
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            done(QString(), QStringLiteral("Unable to find network target \"%1\" (%2)")
                                .arg(named.Host, info.errorString()));
            return;
        }
        // A name with both kinds of address: IPv4 first, as most receivers listen there.
        QHostAddress address = info.addresses().constFirst();
        for (const QHostAddress& candidate : info.addresses())
            if (candidate.protocol() == QHostAddress::IPv4Protocol) {
                address = candidate;
                break;
            }
        done(NetTargetText({address.toString(), named.Port}), QString());
    });
}

void Tpm2NetSink::Open(const QString& target) {
    Close();
    QString problem;
    const std::optional<NetworkTarget> parsed = ParseNetTarget(target, &problem);
    if (!parsed)
        Fail(UnusableTarget(target, problem));
    // Open needs a literal address; a host name fails with a request to look it up first.
    const QHostAddress address(parsed->Host);
    if (address.isNull())
        Fail(UnusableTarget(target, QStringLiteral("look the host name up first")));
    m_socket = std::make_unique<QUdpSocket>();
    const QHostAddress any = address.protocol() == QHostAddress::IPv6Protocol
                                 ? QHostAddress(QHostAddress::AnyIPv6)
                                 : QHostAddress(QHostAddress::AnyIPv4);
    if (!m_socket->bind(any, 0))
        Fail(QStringLiteral("Unable to open a network socket (%1)").arg(m_socket->errorString()));
    m_address = address;
    m_port = parsed->Port;
    m_open = true;
}

void Tpm2NetSink::Send(const std::uint8_t* frame, int count) {
    if (!m_socket || !m_open)
        Fail(QStringLiteral("Unable to send: the network target is not open"));
    if (count <= 0)
        return;
    // A frame larger than Tpm2NetPacketMax can hold makes Tpm2NetPacketOf return 0 and fails like
    // a malformed frame.
    std::uint8_t packet[Tpm2NetPacketMax];
    const int length = Tpm2NetPacketOf(frame, count, packet, Tpm2NetPacketMax);
    if (length == 0)
        Fail(QStringLiteral("Unable to send: no TPM2 data frame"));
    const qint64 sent =
        m_socket->writeDatagram(reinterpret_cast<const char*>(packet), length, m_address, m_port);
    if (sent != length) {
        // A receiver that is not (yet) listening is no failure of the line: UDP has no one to tell.
        if (m_socket->error() == QAbstractSocket::ConnectionRefusedError)
            return;
        Fail(QStringLiteral("Unable to send to %1 (%2)")
                 .arg(NetTargetText({m_address.toString(), m_port}), m_socket->errorString()));
    }
}

void Tpm2NetSink::Close() {
    m_open = false;
    m_socket.reset();
}

// ---- Receiver ------------------------------------------------------------------------------------------

Tpm2Datagram ParseTpm2Datagram(const QByteArray& datagram) {
    // Each early return hands back result with its default kind and no data.
    Tpm2Datagram result;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(datagram.constData());
    const qsizetype length = datagram.size();
    if (length < 5 || bytes[1] != DataFrame || bytes[length - 1] != BlockEnd)
        return result;
    const int size = bytes[2] * 256 + bytes[3];
    // A serial-style frame (FrameStart) is taken whole when its length is the size plus its five
    // framing bytes.
    if (bytes[0] == FrameStart) {
        if (length != size + 5)
            return result;
        result.What = Tpm2Datagram::Kind::Frame;
        result.Data = datagram.mid(4, size);
        return result;
    }
    // A network packet adds the packet number and count, so its length is size + 7.
    if (bytes[0] != NetStart || length != size + 7)
        return result;
    result.Packet = bytes[4];
    result.Packets = bytes[5];
    // Packet numbers count from 1 or, with some senders, from 0: 0 .. Packets are all possible.
    if (result.Packets < 1 || result.Packet > result.Packets || result.Packets > MaxParts)
        return result;
    result.Data = datagram.mid(6, size);
    // A packet of 1 counts as a complete frame whatever its number.
    result.What = result.Packets == 1 ? Tpm2Datagram::Kind::Frame : Tpm2Datagram::Kind::Part;
    return result;
}

Tpm2NetReceiver::Tpm2NetReceiver(QObject* parent) : QObject(parent) {}

Tpm2NetReceiver::~Tpm2NetReceiver() = default;

bool Tpm2NetReceiver::Bind(QUdpSocket& socket, const QHostAddress& address, std::uint16_t port,
                           QString* error) {
    if (socket.bind(address, port)) {
        // The lambda passes its own socket, so the IPv4 and IPv6 sockets share ReadPending and the
        // reassembly state.
        connect(&socket, &QUdpSocket::readyRead, this, [this, s = &socket] { ReadPending(s); });
        return true;
    }
    if (error)
        *error = QStringLiteral("Unable to listen on port %1 (%2)").arg(port).arg(socket.errorString());
    return false;
}

bool Tpm2NetReceiver::Listen(std::uint16_t port, bool loopbackOnly, QString* error) {
    Close();
    m_socket = std::make_unique<QUdpSocket>();
    const QHostAddress v4 =
        loopbackOnly ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::Any);
    // Close on failure also clears any partial frame.
    if (!Bind(*m_socket, v4, port, error)) {
        Close();
        return false;
    }
    if (loopbackOnly) {
        // The IPv6 loopback too, where the system has one; without it IPv4 alone serves.
        auto socket6 = std::make_unique<QUdpSocket>();
        // BoundPort reads the IPv4 socket, so with port 0 the IPv6 loopback takes the port the
        // system chose. A failure here is ignored.
        if (Bind(*socket6, QHostAddress(QHostAddress::LocalHostIPv6), BoundPort(), nullptr))
            m_socket6 = std::move(socket6);
    }
    return true;
}

bool Tpm2NetReceiver::Listen(const QHostAddress& address, std::uint16_t port, QString* error) {
    Close();
    m_socket = std::make_unique<QUdpSocket>();
    if (!Bind(*m_socket, address, port, error)) {
        Close();
        return false;
    }
    return true;
}

void Tpm2NetReceiver::Close() {
    m_socket.reset();
    m_socket6.reset();
    m_partial.clear();
    m_nextPart = 0;
}

bool Tpm2NetReceiver::IsListening() const {
    return m_socket != nullptr;
}

std::uint16_t Tpm2NetReceiver::BoundPort() const {
    return m_socket ? m_socket->localPort() : 0;
}

void Tpm2NetReceiver::ReadPending(QUdpSocket* socket) {
    while (socket->hasPendingDatagrams()) {
        // At most the largest possible TPM2.net packet is read per datagram.
        const QNetworkDatagram datagram = socket->receiveDatagram(MaxFrameData + 7);
        if (!datagram.isValid())
            break;
        Take(datagram.data());
    }
}

void Tpm2NetReceiver::Take(const QByteArray& datagram) {
    const Tpm2Datagram parsed = ParseTpm2Datagram(datagram);
    switch (parsed.What) {
    case Tpm2Datagram::Kind::Frame:
        // A complete frame abandons any frame half reassembled.
        m_nextPart = 0;
        m_partial.clear();
        ++m_frames;
        emit frameReceived(parsed.Data);
        return;
    case Tpm2Datagram::Kind::Part: {
        // A part continues the frame in hand only if one is in progress, it has the expected
        // number and the same packet count.
        const bool continues = m_nextPart > 0 && parsed.Packet == m_nextPart && parsed.Packets == m_parts;
        // A packet numbered 0 or 1 that does not continue starts a frame. With Packets 3, counting
        // from 0 gives m_lastPart 2 and m_nextPart 1; counting from 1 gives m_lastPart 3 and
        // m_nextPart 2.
        if (!continues && parsed.Packet <= 1) {
            // The first packet of a frame; its number tells how the sender counts: 0 .. n-1 or 1 .. n.
            m_partial = parsed.Data;
            m_parts = parsed.Packets;
            m_lastPart = parsed.Packets - 1 + parsed.Packet;
            m_nextPart = parsed.Packet + 1;
            return;
        }
        if (continues) {
            m_partial += parsed.Data;
            // A reassembly past the largest frame is discarded as malformed.
            if (m_partial.size() > MaxFrameData)
                break;
            // Parts before the last just advance the expected number; the last one emits the
            // joined frame.
            if (parsed.Packet < m_lastPart) {
                ++m_nextPart;
                return;
            }
            m_nextPart = 0;
            ++m_frames;
            // std::exchange leaves m_partial empty for the next frame.
            const QByteArray frame = std::exchange(m_partial, QByteArray());
            emit frameReceived(frame);
            return;
        }
        // A part out of order, or a part with no frame in progress, discards the partial frame.
        break;
    }
    case Tpm2Datagram::Kind::Malformed:
        break;
    }
    // Every malformed path clears the reassembly, counts it and signals it.
    m_nextPart = 0;
    m_partial.clear();
    ++m_malformed;
    emit malformedReceived();
}

// ---- Recording -----------------------------------------------------------------------------------------

void AppendLedBytes(FrameStore& store, const QByteArray& ledBytes, int colorOrder) {
    // One frame is appended at the end and filled through the color order's channel offsets. With
    // 100 LEDs and 200 bytes, present is 66, LEDs 66 .. 99 are black, and the two trailing bytes
    // are ignored.
    const int frame = store.FrameCount();
    store.InsertFrames(frame, 1);
    const ColorChannels off = ChannelOffsets(colorOrder);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(ledBytes.constData());
    const int present = int(std::min<qsizetype>(ledBytes.size() / 3, store.LedCount()));
    for (int led = 0; led < store.LedCount(); ++led) {
        if (led >= present) {
            store.Set(frame, led, FrameStore::BlackCell());
            continue;
        }
        const std::uint8_t* triple = bytes + 3 * led;
        store.Set(frame, led,
                  FrameStore::MakeCell(ByteToLevel(triple[off.Red]), ByteToLevel(triple[off.Green]),
                                       ByteToLevel(triple[off.Blue])));
    }
}

// The lambda holds a reference to store, which must outlive the recorder.
FrameRecorder::FrameRecorder(FrameStore& store, QObject* parent)
    : FrameRecorder(
          [&store](const QByteArray& bytes, int colorOrder) { AppendLedBytes(store, bytes, colorOrder); },
          parent) {}

FrameRecorder::FrameRecorder(AppendLeds append, QObject* parent)
    : QObject(parent), m_append(std::move(append)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FrameRecorder::Tick);
    // A frame only replaces m_latest, so of several frames between two ticks just the last is
    // recorded.
    connect(&m_receiver, &Tpm2NetReceiver::frameReceived, this, [this](const QByteArray& bytes) {
        m_latest = bytes;
        m_fresh = true;
    });
    connect(&m_receiver, &Tpm2NetReceiver::malformedReceived, this, &FrameRecorder::changed);
}

// The settings take effect at the next Start.
void FrameRecorder::SetProtocol(NetProtocol protocol, const DmxLayout& layout, int leds) {
    m_protocol = protocol;
    m_layout = layout;
    m_leds = leds;
}

bool FrameRecorder::Start(std::uint16_t port, bool loopbackOnly, int colorOrder, int framesPerSec,
                          QString* error) {
    Stop();
    // TPM2.net goes through the long-lived m_receiver; the other protocols get a new
    // ProtocolReceiver on each Start.
    if (m_protocol == NetProtocol::Tpm2Net) {
        m_other.reset();
        if (!m_receiver.Listen(port, loopbackOnly, error))
            return false;
    } else {
        m_other = std::make_unique<ProtocolReceiver>(m_protocol, m_layout, m_leds);
        connect(m_other.get(), &ProtocolReceiver::frameReceived, this, [this](const QByteArray& bytes) {
            m_latest = bytes;
            m_fresh = true;
        });
        // For the other protocols, loopbackOnly listens on the IPv4 loopback alone.
        const QHostAddress address(loopbackOnly ? QHostAddress::LocalHost : QHostAddress::Any);
        if (!m_other->Listen(address, port, error)) {
            m_other.reset();
            return false;
        }
    }
    // The counters and color order change only once listening has succeeded.
    m_colorOrder = colorOrder;
    m_appended = 0;
    m_fresh = false;
    m_timer.start(PlayInterval(framesPerSec));
    emit changed();
    return true;
}

void FrameRecorder::Stop() {
    if (!IsRecording())
        return;
    m_timer.stop();
    // A frame that arrived after the last tick is kept.
    Tick();
    // Both receivers are closed; only one was listening.
    m_receiver.Close();
    if (m_other)
        m_other->Close(); // kept for its figures until the next Start
    emit changed();
}

void FrameRecorder::Tick() {
    // Without a new frame nothing is appended, so a tick never repeats the previous frame.
    if (!m_fresh)
        return;
    m_fresh = false;
    m_append(m_latest, m_colorOrder);
    ++m_appended;
    emit changed();
}
