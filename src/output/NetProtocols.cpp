/*
 * Builds and parses the UDP payloads of the network LED protocols and converts live targets to and
 * from text. The builders take the LED bytes of one frame, 3 per LED. E1.31 and Art-Net split
 * these bytes into DMX universes through UniverseSpans, while DDP cuts them into chunks marked
 * with their offsets. The Parse functions check a received datagram field by field and return
 * nullopt on any mismatch. ParseLiveTarget and LiveTargetText convert a LiveTarget to and from its
 * URL-like text. FramePacketFigures counts the packets and bytes one frame takes.
 */
#include "output/NetProtocols.h"

#include "output/Tpm2Net.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cstring>

namespace {

// The root layer's packet identifier, 12 bytes padded with zeros. E131Packets writes it at offset
// 4, and ParseE131 compares it there.
constexpr char AcnIdentifier[12] = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
constexpr std::uint32_t RootVectorData = 0x00000004;
constexpr std::uint32_t FramingVectorData = 0x00000002;
constexpr std::uint8_t DmpVectorSetProperty = 0x02;
constexpr std::uint8_t DmpAddressAndDataType = 0xA1;
constexpr std::uint8_t E131OptionPreview = 0x80;
constexpr std::uint8_t E131OptionTerminated = 0x40;
constexpr int E131SourceNameSize = 64;
constexpr int E131PriorityMax = 200;

constexpr char ArtNetIdentifier[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
constexpr std::uint16_t OpDmx = 0x5000;
constexpr int ArtNetVersion = 14;

constexpr std::uint8_t DdpVersion1 = 0x40;
constexpr std::uint8_t DdpVersionMask = 0xC0;
constexpr std::uint8_t DdpTimecode = 0x10;
constexpr std::uint8_t DdpStorage = 0x08;
constexpr std::uint8_t DdpReply = 0x04;
constexpr std::uint8_t DdpQuery = 0x02;
constexpr std::uint8_t DdpPush = 0x01;
constexpr std::uint8_t DdpTypeRgb8 = 0x0B; // standard type, RGB, 8 bits per element
constexpr std::uint8_t DdpTypeUndefined = 0x00;
constexpr std::uint8_t DdpDefaultDisplay = 1;
constexpr int DdpFrameBytesMax = 3 * NetLedsMax;

// Writes big-endian (network order) values. The array must already be large enough, and every
// packet is sized before it is filled.
void Put16(QByteArray& b, int at, int value) {
    b[at] = char((value >> 8) & 0xFF);
    b[at + 1] = char(value & 0xFF);
}

// Writes the most significant byte first: shifts of 24, 16, 8 and 0.
void Put32(QByteArray& b, int at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

int Get16(const std::uint8_t* p) {
    return p[0] << 8 | p[1];
}

std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The channels of one universe: zeros before the first LED, then its LEDs' bytes.
QByteArray UniverseChannels(const QByteArray& ledBytes, const UniverseSpan& span) {
    // The channel count is the zero channels before FirstChannel plus 3 per LED. Example:
    // FirstChannel 4 and 10 LEDs give 3 + 30 = 33 channels, and the LED bytes start at index 3.
    QByteArray channels(span.FirstChannel - 1 + 3 * span.Leds, '\0');
    const int from = 3 * span.FirstLed;
    // The clamp means a frame with fewer LED bytes than the span expects leaves the remaining
    // channels at zero instead of reading past ledBytes.
    const int count = std::clamp(int(ledBytes.size()) - from, 0, 3 * span.Leds);
    if (count > 0)
        std::memcpy(channels.data() + span.FirstChannel - 1, ledBytes.constData() + from, std::size_t(count));
    return channels;
}

} // namespace

// Cuts `leds` LEDs into consecutive universes. The first universe starts at StartChannel and each
// later one at channel 1. Each universe holds at most LedsPerUniverse LEDs, and only whole LEDs (3
// channels each) that fit in its remaining slots. Example: with per 2, start 1 and 5 LEDs, the
// spans hold 2, 2 and 1 LEDs in universes u, u+1 and u+2. An invalid layout gives no spans, and so
// do 0 LEDs.
QList<UniverseSpan> UniverseSpans(const DmxLayout& layout, int leds) {
    QList<UniverseSpan> spans;
    if (layout.StartChannel < 1 || layout.StartChannel > DmxSlots - 2 || layout.LedsPerUniverse < 1 ||
        layout.LedsPerUniverse > DmxLedsMax)
        return spans;
    int led = 0;
    int universe = layout.Universe;
    int channel = layout.StartChannel;
    while (led < leds) {
        // Because StartChannel <= DmxSlots - 2, room is at least (3) / 3 = 1. Every pass therefore
        // places at least one LED, and the loop ends.
        const int room = std::min(layout.LedsPerUniverse, (DmxSlots - channel + 1) / 3);
        const int here = std::min(room, leds - led);
        spans.append({universe, led, here, channel});
        led += here;
        ++universe;
        channel = 1;
    }
    return spans;
}

QList<QByteArray> E131Packets(const QByteArray& ledBytes, const DmxLayout& layout, const E131Source& source,
                              std::uint8_t sequence) {
    QList<QByteArray> packets;
    // The name is cut to one byte less than its 64-byte field, so the zero-filled packet always
    // keeps a terminating zero after it.
    const QByteArray name = source.Name.toUtf8().left(E131SourceNameSize - 1);
    // Uses ledBytes.size() / 3 LEDs, so a trailing partial LED is dropped. Builds one packet per
    // universe span.
    for (const UniverseSpan& span : UniverseSpans(layout, int(ledBytes.size() / 3))) {
        const QByteArray channels = UniverseChannels(ledBytes, span);
        // The packet is a fixed header followed by the universe's channels. Each of the three
        // length fields below counts from its own layer's start to the end of the packet.
        const int size = E131HeaderSize + int(channels.size());
        QByteArray p(size, '\0');
        // Root layer
        Put16(p, 0, 0x0010);
        Put16(p, 2, 0x0000);
        std::memcpy(p.data() + 4, AcnIdentifier, sizeof AcnIdentifier);
        // The top nibble holds the flags 0x7 and the low 12 bits hold the PDU length, here the
        // bytes from offset 16 to the end.
        Put16(p, 16, 0x7000 | (size - 16));
        Put32(p, 18, RootVectorData);
        // The sender's CID fills the bytes between the root vector and the framing layer at offset
        // 38.
        std::memcpy(p.data() + 22, source.Cid.data(), source.Cid.size());
        // Framing layer
        Put16(p, 38, 0x7000 | (size - 38));
        Put32(p, 40, FramingVectorData);
        std::memcpy(p.data() + 44, name.constData(), std::size_t(name.size()));
        // The priority is clamped to 0..E131PriorityMax, the same range ParseE131 accepts.
        p[108] = char(std::clamp(source.Priority, 0, E131PriorityMax));
        Put16(p, 109, 0); // no synchronization universe
        // All packets of one frame share the same sequence number.
        p[111] = char(sequence);
        p[112] = 0; // options
        Put16(p, 113, span.Universe);
        // DMP layer
        Put16(p, 115, 0x7000 | (size - 115));
        p[117] = char(DmpVectorSetProperty);
        p[118] = char(DmpAddressAndDataType);
        Put16(p, 119, 0x0000);
        Put16(p, 121, 0x0001);
        // The property count is the channels plus 1 for the start code at offset 125.
        Put16(p, 123, 1 + int(channels.size()));
        p[125] = 0; // start code
        std::memcpy(p.data() + E131HeaderSize, channels.constData(), std::size_t(channels.size()));
        packets.append(p);
    }
    return packets;
}

// An odd channel count gets one zero channel appended. Example: 3 LEDs from channel 1 give 9
// channels, padded to 10.
QList<QByteArray> ArtDmxPackets(const QByteArray& ledBytes, const DmxLayout& layout, std::uint8_t sequence) {
    QList<QByteArray> packets;
    for (const UniverseSpan& span : UniverseSpans(layout, int(ledBytes.size() / 3))) {
        QByteArray channels = UniverseChannels(ledBytes, span);
        if (channels.size() % 2)
            channels.append('\0');
        QByteArray p(ArtDmxHeaderSize, '\0');
        std::memcpy(p.data(), ArtNetIdentifier, sizeof ArtNetIdentifier);
        p[8] = char(OpDmx & 0xFF); // little-endian
        p[9] = char(OpDmx >> 8);
        p[10] = 0;
        p[11] = char(ArtNetVersion);
        p[12] = char(sequence);
        p[13] = 0;                                 // physical port
        p[14] = char(span.Universe & 0xFF);        // sub-net and universe
        p[15] = char((span.Universe >> 8) & 0x7F); // net
        // The length is big-endian, unlike the opcode above.
        Put16(p, 16, int(channels.size()));
        packets.append(p + channels);
    }
    return packets;
}

// Cuts the LED bytes into chunks of at most DdpDataMax bytes, each carrying its byte offset. Only
// the last chunk carries the push flag. Because the loop is a do-while, an empty frame still
// produces one header-only packet with push set.
QList<QByteArray> DdpPackets(const QByteArray& ledBytes, std::uint8_t sequence) {
    QList<QByteArray> packets;
    int offset = 0;
    do {
        const int length = std::min(DdpDataMax, int(ledBytes.size()) - offset);
        // `last` is true once this chunk reaches the end of the data. Example: DdpDataMax + 1
        // bytes give a full chunk, then a 1-byte chunk with push.
        const bool last = offset + length >= ledBytes.size();
        QByteArray p(DdpHeaderSize, '\0');
        p[0] = char(DdpVersion1 | (last ? DdpPush : 0));
        // The DDP sequence field keeps only the low 4 bits of `sequence`.
        p[1] = char(sequence & 0x0F);
        p[2] = char(DdpTypeRgb8);
        p[3] = char(DdpDefaultDisplay);
        Put32(p, 4, std::uint32_t(offset));
        Put16(p, 8, length);
        // mid() copies `length` bytes starting at offset, and the offset then advances by the same
        // amount.
        packets.append(p + ledBytes.mid(offset, length));
        offset += length;
    } while (offset < ledBytes.size());
    return packets;
}

// Accepts only the layout that E131Packets builds: a full header with at most DmxSlots channels
// after it, length fields consistent with the datagram size at every layer, the fixed vectors,
// priority and universe in range, and start code 0. The preview and terminated options are
// reported, not refused.
std::optional<DmxPacket> ParseE131(const QByteArray& datagram) {
    const int size = int(datagram.size());
    if (size < E131HeaderSize || size > E131HeaderSize + DmxSlots)
        return std::nullopt;
    // This cast comes after the size check, so every fixed offset read below lies inside the
    // datagram.
    const auto* p = reinterpret_cast<const std::uint8_t*>(datagram.constData());
    if (Get16(p) != 0x0010 || Get16(p + 2) != 0 || std::memcmp(p + 4, AcnIdentifier, sizeof AcnIdentifier) ||
        Get16(p + 16) != (0x7000 | (size - 16)) || Get32(p + 18) != RootVectorData)
        return std::nullopt;
    if (Get16(p + 38) != (0x7000 | (size - 38)) || Get32(p + 40) != FramingVectorData)
        return std::nullopt;
    DmxPacket packet;
    packet.Priority = p[108];
    packet.Sequence = p[111];
    packet.Preview = p[112] & E131OptionPreview;
    packet.Terminated = p[112] & E131OptionTerminated;
    packet.Universe = Get16(p + 113);
    // Refuses universe 0. E1.31 universes run from 1 to E131UniverseMax, the same range
    // ParseLiveTarget allows.
    if (packet.Priority > E131PriorityMax || packet.Universe < 1 || packet.Universe > E131UniverseMax)
        return std::nullopt;
    // The DMP layer must match what the builder writes: set-property, address-and-data type 0xA1,
    // first address 0, increment 1, a count equal to the channels plus 1, and start code 0.
    if (Get16(p + 115) != (0x7000 | (size - 115)) || p[117] != DmpVectorSetProperty ||
        p[118] != DmpAddressAndDataType || Get16(p + 119) != 0 || Get16(p + 121) != 1 ||
        Get16(p + 123) != size - E131HeaderSize + 1 || p[125] != 0)
        return std::nullopt;
    // The channels are everything after the header, from 0 to DmxSlots bytes.
    packet.Channels = datagram.mid(E131HeaderSize);
    return packet;
}

// Accepts an ArtDmx packet with the Art-Net identifier, the OpDmx opcode (little-endian), a
// protocol version of at least ArtNetVersion and the net's top bit clear. The length must be even,
// from 2 to DmxSlots, and must match the datagram exactly.
std::optional<DmxPacket> ParseArtDmx(const QByteArray& datagram) {
    const int size = int(datagram.size());
    if (size < ArtDmxHeaderSize + 2)
        return std::nullopt;
    const auto* p = reinterpret_cast<const std::uint8_t*>(datagram.constData());
    // The size check above already covers the header, so the length field at offsets 16 and 17 can
    // be read before the other checks.
    const int length = Get16(p + 16);
    if (std::memcmp(p, ArtNetIdentifier, sizeof ArtNetIdentifier) || (p[8] | p[9] << 8) != OpDmx ||
        Get16(p + 10) < ArtNetVersion || (p[15] & 0x80) || length < 2 || length > DmxSlots || length % 2 ||
        size != ArtDmxHeaderSize + length)
        return std::nullopt;
    DmxPacket packet;
    packet.Sequence = p[12];
    // Reverses the builder's split: the 7-bit net becomes the high byte and the sub-net and
    // universe the low byte.
    packet.Universe = p[15] << 8 | p[14];
    packet.Channels = datagram.mid(ArtDmxHeaderSize);
    return packet;
}

// Checks only the fixed part of the header first; whether a timecode is present decides where the
// data starts.
std::optional<DdpPacket> ParseDdp(const QByteArray& datagram) {
    const int size = int(datagram.size());
    if (size < DdpHeaderSize)
        return std::nullopt;
    const auto* p = reinterpret_cast<const std::uint8_t*>(datagram.constData());
    // A set timecode flag inserts 4 more header bytes before the data.
    const int header = (p[0] & DdpTimecode) ? DdpHeaderSize + 4 : DdpHeaderSize;
    // Refuses storage, reply and query packets, data types other than RGB8 and undefined, and any
    // display but the default one.
    if ((p[0] & DdpVersionMask) != DdpVersion1 || (p[0] & (DdpStorage | DdpReply | DdpQuery)) ||
        (p[2] != DdpTypeRgb8 && p[2] != DdpTypeUndefined) || p[3] != DdpDefaultDisplay || size < header)
        return std::nullopt;
    const std::uint32_t offset = Get32(p + 4);
    const int length = Get16(p + 8);
    // The offset is checked on its own first, so converting it to int cannot misrepresent it. The
    // whole chunk must then lie within DdpFrameBytesMax, that is 3 * NetLedsMax bytes.
    if (size != header + length || offset > std::uint32_t(DdpFrameBytesMax) ||
        int(offset) + length > DdpFrameBytesMax)
        return std::nullopt;
    DdpPacket packet;
    packet.Sequence = p[1] & 0x0F;
    packet.Push = p[0] & DdpPush;
    packet.Offset = int(offset);
    packet.Data = datagram.mid(header);
    return packet;
}

QString E131MulticastGroup(int universe) {
    return QStringLiteral("239.255.%1.%2").arg((universe >> 8) & 0xFF).arg(universe & 0xFF);
}

// ---- Targets ----------------------------------------------------------------------------------------------

std::uint16_t DefaultPort(NetProtocol protocol) {
    // Tpm2Net breaks out of the switch to the return below, which also covers any value outside
    // the enum. ProtocolName and ProtocolScheme follow the same pattern.
    switch (protocol) {
    case NetProtocol::E131:
        return E131Port;
    case NetProtocol::ArtNet:
        return ArtNetPort;
    case NetProtocol::Ddp:
        return DdpPort;
    case NetProtocol::Tpm2Net:
        break;
    }
    return Tpm2NetPort;
}

QString ProtocolName(NetProtocol protocol) {
    switch (protocol) {
    case NetProtocol::E131:
        return QStringLiteral("E1.31");
    case NetProtocol::ArtNet:
        return QStringLiteral("Art-Net");
    case NetProtocol::Ddp:
        return QStringLiteral("DDP");
    case NetProtocol::Tpm2Net:
        break;
    }
    return QStringLiteral("TPM2.net");
}

QString ProtocolScheme(NetProtocol protocol) {
    switch (protocol) {
    case NetProtocol::E131:
        return QStringLiteral("e131");
    case NetProtocol::ArtNet:
        return QStringLiteral("artnet");
    case NetProtocol::Ddp:
        return QStringLiteral("ddp");
    case NetProtocol::Tpm2Net:
        break;
    }
    return QStringLiteral("tpm2net");
}

std::optional<LiveTarget> ParseLiveTarget(const QString& text, QString* error) {
    auto fail = [error](const QString& message) -> std::optional<LiveTarget> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    LiveTarget target;
    QString rest = text.trimmed();
    if (const qsizetype sep = rest.indexOf(QLatin1String("://")); sep >= 0) {
        const QString scheme = rest.left(sep).toLower();
        rest = rest.mid(sep + 3);
        if (scheme == QLatin1String("e131") || scheme == QLatin1String("sacn"))
            target.Protocol = NetProtocol::E131;
        else if (scheme == QLatin1String("artnet"))
            target.Protocol = NetProtocol::ArtNet;
        else if (scheme == QLatin1String("ddp"))
            target.Protocol = NetProtocol::Ddp;
        else if (scheme == QLatin1String("tpm2net"))
            target.Protocol = NetProtocol::Tpm2Net;
        else
            return fail(
                QStringLiteral("\"%1\" is no protocol; write e131://, artnet://, ddp:// or a plain host "
                               "for TPM2.net")
                    .arg(scheme));
    }
    QString query;
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest = rest.left(q);
    }
    // TPM2.net and DDP carry no DMX layout or priority, so any query is refused for them.
    if (!query.isEmpty() && (target.Protocol == NetProtocol::Tpm2Net || target.Protocol == NetProtocol::Ddp))
        return fail(QStringLiteral("%1 takes no settings after \"?\"").arg(ProtocolName(target.Protocol)));
    QString problem;
    const std::optional<NetworkTarget> host = ParseNetTarget(rest, &problem);
    if (!host)
        return fail(problem);
    target.Host = host->Host;
    const bool portGiven = rest.contains(QLatin1String("]:")) ||
                           (!rest.startsWith(QLatin1Char('[')) && rest.count(QLatin1Char(':')) == 1);
    target.Port = portGiven ? host->Port : DefaultPort(target.Protocol);
    // Art-Net universes start at 0, so the universe is set to 0 here before the query can change
    // it.
    if (target.Protocol == NetProtocol::ArtNet)
        target.Dmx.Universe = 0;
    // The host name "multicast" is accepted in any case for E1.31 only, and is stored in lower
    // case.
    if (target.Host.compare(QLatin1String("multicast"), Qt::CaseInsensitive) == 0) {
        if (target.Protocol != NetProtocol::E131)
            return fail(QStringLiteral("Only E1.31 sends to multicast groups; enter a host"));
        target.Host = QStringLiteral("multicast");
    }
    const QUrlQuery items(query);
    // Items are applied in order, so a repeated key keeps its last value. The first bad item stops
    // parsing with its message.
    for (const auto& item : items.queryItems(QUrl::FullyDecoded)) {
        const QString& key = item.first;
        const QString& value = item.second;
        bool ok = false;
        const int number = value.toInt(&ok);
        // Checks that the value is an integer within low..high. On failure it puts the message in
        // `problem` for fail() to pass on.
        auto inRange = [&](int low, int high) {
            if (!ok || number < low || number > high) {
                problem = QStringLiteral("%1 must be a number from %2 to %3, not \"%4\"")
                              .arg(key)
                              .arg(low)
                              .arg(high)
                              .arg(value);
                return false;
            }
            return true;
        };
        const bool e131 = target.Protocol == NetProtocol::E131;
        if (key == QLatin1String("universe")) {
            // E1.31 universes run from 1 to E131UniverseMax, and Art-Net universes from 0 to
            // ArtNetUniverseMax.
            if (!inRange(e131 ? 1 : 0, e131 ? E131UniverseMax : ArtNetUniverseMax))
                return fail(problem);
            target.Dmx.Universe = number;
        } else if (key == QLatin1String("start")) {
            if (!inRange(1, DmxSlots - 2))
                return fail(problem);
            target.Dmx.StartChannel = number;
        } else if (key == QLatin1String("per")) {
            if (!inRange(1, DmxLedsMax))
                return fail(problem);
            target.Dmx.LedsPerUniverse = number;
        } else if (key == QLatin1String("priority") && e131) {
            if (!inRange(0, E131PriorityMax))
                return fail(problem);
            target.Priority = number;
        } else {
            return fail(QStringLiteral("\"%1\" is no setting of %2; use universe, start, per%3")
                            .arg(key, ProtocolName(target.Protocol),
                                 e131 ? QStringLiteral(" or priority") : QString()));
        }
    }
    // The universes of 256 LEDs must all exist.
    const QList<UniverseSpan> spans = UniverseSpans(target.Dmx, NetLedsMax);
    const int lastUniverse = spans.isEmpty() ? target.Dmx.Universe : spans.constLast().Universe;
    // The limit reported is the highest first universe that still leaves room. Example: if
    // NetLedsMax LEDs span 3 universes from u, then lastUniverse is u + 2 and the message offers
    // E131UniverseMax - 2.
    if (target.Protocol == NetProtocol::E131 && lastUniverse > E131UniverseMax)
        return fail(QStringLiteral("universe must leave room for the universes after it (at most %1)")
                        .arg(E131UniverseMax - (lastUniverse - target.Dmx.Universe)));
    if (target.Protocol == NetProtocol::ArtNet && lastUniverse > ArtNetUniverseMax)
        return fail(QStringLiteral("universe must leave room for the universes after it (at most %1)")
                        .arg(ArtNetUniverseMax - (lastUniverse - target.Dmx.Universe)));
    return target;
}

// Writes the text form that ParseLiveTarget reads. The port appears only when it differs from the
// protocol's default, with an IPv6 host then put in brackets. DMX protocols and DDP always get a
// scheme, while TPM2.net goes through NetTargetText without one. For E1.31 and Art-Net the
// universe is always written; start, per and priority only when they differ from the defaults.
QString LiveTargetText(const LiveTarget& target) {
    if (target.Protocol == NetProtocol::Tpm2Net)
        return NetTargetText({target.Host, target.Port});
    const bool v6 = target.Host.contains(QLatin1Char(':'));
    QString text = target.Host;
    if (target.Port != DefaultPort(target.Protocol))
        text =
            (v6 ? QLatin1Char('[') + text + QLatin1Char(']') : text) + QStringLiteral(":%1").arg(target.Port);
    text = ProtocolScheme(target.Protocol) + QLatin1String("://") + text;
    if (target.Protocol == NetProtocol::Ddp)
        return text;
    QStringList items;
    // These are the values the text leaves out: universe 1 for E1.31 or 0 for Art-Net, start 1,
    // and per DmxLedsMax.
    const DmxLayout defaults{target.Protocol == NetProtocol::E131 ? 1 : 0, 1, DmxLedsMax};
    items << QStringLiteral("universe=%1").arg(target.Dmx.Universe); // always shown: it is what users check
    if (target.Dmx.StartChannel != defaults.StartChannel)
        items << QStringLiteral("start=%1").arg(target.Dmx.StartChannel);
    if (target.Dmx.LedsPerUniverse != defaults.LedsPerUniverse)
        items << QStringLiteral("per=%1").arg(target.Dmx.LedsPerUniverse);
    // The text always ends with "?universe=..." for E1.31 and Art-Net, because the universe item
    // is always present.
    if (target.Protocol == NetProtocol::E131 && target.Priority != 100)
        items << QStringLiteral("priority=%1").arg(target.Priority);
    return text + QLatin1Char('?') + items.join(QLatin1Char('&'));
}

// Counts the packets and bytes one frame takes. TPM2.net uses one packet of 3 * leds + 7 bytes.
// DDP uses one header per chunk. E1.31 and Art-Net use one packet per universe span, each a header
// plus its channels.
PacketFigures FramePacketFigures(const LiveTarget& target, int leds) {
    PacketFigures figures;
    switch (target.Protocol) {
    case NetProtocol::Tpm2Net:
        return {1, 3 * leds + 7};
    case NetProtocol::Ddp:
        // Ceiling of 3 * leds / DdpDataMax, at least 1, because DdpPackets sends a header-only
        // packet for an empty frame.
        figures.Packets = std::max(1, (3 * leds + DdpDataMax - 1) / DdpDataMax);
        figures.Bytes = figures.Packets * DdpHeaderSize + 3 * leds;
        return figures;
    case NetProtocol::E131:
    case NetProtocol::ArtNet:
        break;
    }
    for (const UniverseSpan& span : UniverseSpans(target.Dmx, leds)) {
        int channels = span.FirstChannel - 1 + 3 * span.Leds;
        if (target.Protocol == NetProtocol::ArtNet)
            channels += channels % 2;
        figures.Packets += 1;
        figures.Bytes +=
            channels + (target.Protocol == NetProtocol::E131 ? E131HeaderSize : ArtDmxHeaderSize);
    }
    return figures;
}
