#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The packets of the LED protocols other than TPM2.net (see docs/formats.md): E1.31 (sACN), Art-Net
// (ArtDmx) and DDP. Building takes the LED bytes of one frame (3 per LED, in the order they leave);
// parsing takes one received datagram and returns nothing unless every field is exactly as the
// protocol has it.

enum class NetProtocol { Tpm2Net, E131, ArtNet, Ddp };

constexpr std::uint16_t E131Port = 5568;
constexpr std::uint16_t ArtNetPort = 6454;
constexpr std::uint16_t DdpPort = 4048;

constexpr int NetLedsMax = 256; // the strip's largest LED count
constexpr int DmxSlots = 512;
constexpr int DmxLedsMax = DmxSlots / 3; // 170 LEDs in one universe
constexpr int E131HeaderSize = 126;      // up to and including the start code
constexpr int ArtDmxHeaderSize = 18;
constexpr int DdpHeaderSize = 10;
constexpr int E131UniverseMax = 63999;
constexpr int ArtNetUniverseMax = 32767; // the 15-bit port-address: net, sub-net, universe

using E131Cid = std::array<std::uint8_t, 16>;

// How the LEDs of one frame lie on DMX universes: LED 0 on channel StartChannel (from 1) of Universe,
// the first universe holding at most LedsPerUniverse LEDs (fewer when the start channel leaves less
// room), every further universe holding LedsPerUniverse LEDs from channel 1.
struct DmxLayout {
    int Universe = 1;
    int StartChannel = 1;
    int LedsPerUniverse = DmxLedsMax;
    friend bool operator==(const DmxLayout&, const DmxLayout&) = default;
};

// The LEDs of one universe: the first LED on it and their number.
struct UniverseSpan {
    int Universe = 0;
    int FirstLed = 0;
    int Leds = 0;
    int FirstChannel = 1; // the channel (from 1) of FirstLed
};

// The universes `leds` LEDs cover; empty when the layout is unusable (start channel outside 1..510,
// LEDs per universe outside 1..170).
QList<UniverseSpan> UniverseSpans(const DmxLayout& layout, int leds);

// The source of an E1.31 stream.
struct E131Source {
    E131Cid Cid{};
    QString Name = QStringLiteral("Kelvorn");
    int Priority = 100; // 0 .. 200
};

// The packets of one frame, one per universe, the channels before the start channel zero. The same
// sequence number goes on every universe of a frame, so a receiver finds the universes that belong
// together. Art-Net lengths are padded with a zero to be even.
QList<QByteArray> E131Packets(const QByteArray& ledBytes, const DmxLayout& layout, const E131Source& source,
                              std::uint8_t sequence);
QList<QByteArray> ArtDmxPackets(const QByteArray& ledBytes, const DmxLayout& layout, std::uint8_t sequence);
// DDP: the frame's bytes from offset 0, as many packets as DdpDataMax needs, the push flag on the last.
// `sequence` is 1 .. 15 (0: none).
constexpr int DdpDataMax = 1440;
QList<QByteArray> DdpPackets(const QByteArray& ledBytes, std::uint8_t sequence);

// One universe's channels as received.
struct DmxPacket {
    int Universe = 0;
    std::uint8_t Sequence = 0;
    QByteArray Channels;     // channel 1 first (without the start code)
    int Priority = 0;        // E1.31 only
    bool Terminated = false; // E1.31: the source ends the stream; its channels carry nothing
    bool Preview = false;    // E1.31: meant for visualisers, not for the lights
};

std::optional<DmxPacket> ParseE131(const QByteArray& datagram);
std::optional<DmxPacket> ParseArtDmx(const QByteArray& datagram);

struct DdpPacket {
    std::uint8_t Sequence = 0; // 0 .. 15
    bool Push = false;
    int Offset = 0;
    QByteArray Data;
};

// DDP data for the default display (id 1), RGB of 8 bits or of undefined type, version 1, not a query
// nor a reply, and not beyond the largest frame (256 LEDs).
std::optional<DdpPacket> ParseDdp(const QByteArray& datagram);

// The multicast group of an E1.31 universe: 239.255.<high byte>.<low byte>.
QString E131MulticastGroup(int universe);

// A live output target as the user writes it and the settings keep it:
//   host[:port]                                            TPM2.net (as ever)
//   e131://host[:port][?universe=N&start=C&priority=P&per=L]  host "multicast": the universes' groups
//   artnet://host[:port][?universe=N&start=C&per=L]          universe is the 15-bit port-address
//   ddp://host[:port]
// universe defaults to 1 for E1.31 and 0 for Art-Net, start (channel) to 1, priority to 100, per (LEDs
// per universe) to 170.
struct LiveTarget {
    NetProtocol Protocol = NetProtocol::Tpm2Net;
    QString Host;
    std::uint16_t Port = 0;
    DmxLayout Dmx;
    int Priority = 100;
    bool Multicast() const { return Protocol == NetProtocol::E131 && Host == QLatin1String("multicast"); }
    friend bool operator==(const LiveTarget&, const LiveTarget&) = default;
};

std::uint16_t DefaultPort(NetProtocol protocol);
QString ProtocolName(NetProtocol protocol);
// The scheme of its target texts: "e131", "artnet", "ddp", "tpm2net".
QString ProtocolScheme(NetProtocol protocol);
// nullopt (with `error` saying what to change) when `text` is no usable target.
std::optional<LiveTarget> ParseLiveTarget(const QString& text, QString* error = nullptr);
// The canonical text: defaults left out; a TPM2.net target reads as before.
QString LiveTargetText(const LiveTarget& target);

// What one frame of `leds` LEDs sends: packets and bytes (UDP payloads).
struct PacketFigures {
    int Packets = 0;
    int Bytes = 0;
};
PacketFigures FramePacketFigures(const LiveTarget& target, int leds);
