// E1.31, Art-Net and DDP as they leave the sink, compared with packets built here field by field from
// the published layouts, and the parsers' refusal of every field that is not exactly right.
#include "PtyPair.h"

#include "output/NetProtocols.h"
#include "output/ProtocolReceiver.h"
#include "output/ProtocolSink.h"

#include "model/Errors.h"

#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace {

// Each int is narrowed to char, so only its low eight bits go into the array.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Big-endian, high byte first: Be16(0x7000 | 119) gives 0x70, 0x77.
QByteArray Be16(int v) {
    return Bytes({(v >> 8) & 0xFF, v & 0xFF});
}
// A 32-bit big-endian value made of two Be16 halves: Be32(4) gives 00 00 00 04.
QByteArray Be32(unsigned v) {
    return Be16(int(v >> 16)) + Be16(int(v & 0xFFFF));
}

// The LED bytes of a frame of `leds` LEDs: byte i is i * 7 + 1 (mod 256), so every byte differs from
// its neighbours and from zero padding.
QByteArray LedBytes(int leds) {
    // Three bytes per LED; the pattern wraps, so byte 37 is 37 * 7 + 1 = 260, masked to 4.
    QByteArray out;
    for (int i = 0; i < 3 * leds; ++i)
        out.append(char((i * 7 + 1) & 0xFF));
    return out;
}

// The TPM2 data frame a playback hands to a sink.
QByteArray Tpm2Frame(const QByteArray& leds) {
    // Two fixed header bytes, the LED byte count in big-endian, the LED bytes, then one end byte;
    // ProtocolSink refuses a frame whose end byte differs.
    return Bytes({0xC9, 0xDA}) + Be16(int(leds.size())) + leds + Bytes({0x36});
}

const E131Cid TestCid = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                         0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

// ANSI E1.31 data packet: root layer, framing layer, DMP layer, start code 0, then `dmx`.
QByteArray E131Expected(int universe, int sequence, const QByteArray& dmx, int priority = 100,
                        const QByteArray& name = "Kelvorn") {
    // 126 bytes cover everything up to and including the start code, so two LEDs (6 channels) give
    // 132 bytes. Each flags-and-length field counts from the start of its own layer: byte 16, 38
    // or 115.
    const int length = 126 + int(dmx.size());
    QByteArray p = Be16(0x0010) + Be16(0x0000) + QByteArray("ASC-E1.17\0\0\0", 12);
    p += Be16(0x7000 | (length - 16)) + Be32(4);
    for (std::uint8_t b : TestCid)
        p.append(char(b));
    p += Be16(0x7000 | (length - 38)) + Be32(2);
    // The source name is padded with zeros to 64 bytes, which puts priority at byte 108.
    p += name + QByteArray(64 - name.size(), '\0');
    // After the priority come a zero synchronization address, the sequence at byte 111, zero
    // options and the universe at bytes 113 and 114.
    p += Bytes({priority}) + Be16(0) + Bytes({sequence, 0}) + Be16(universe);
    // The DMP layer has vector 0x02, address type 0xA1, first address 0, increment 1, and a value
    // count that includes the start code.
    p += Be16(0x7000 | (length - 115)) + Bytes({0x02, 0xA1}) + Be16(0) + Be16(1) + Be16(int(dmx.size()) + 1);
    p += Bytes({0x00}) + dmx;
    // Checks that the fields built above add up to the length the layer fields were computed from.
    EXPECT_EQ(p.size(), length);
    return p;
}

// ArtDmx: "Art-Net", OpCode 0x5000 little-endian, version 14, sequence, physical, SubUni, Net, length.
QByteArray ArtDmxExpected(int portAddress, int sequence, QByteArray data) {
    // The ArtDmx length must be even, so an odd payload gets one zero byte: 171 LEDs leave 3 bytes
    // for the second universe, which go out as 4.
    if (data.size() % 2)
        data.append('\0');
    // The header is 18 bytes. The opcode is little-endian, the low byte of the port-address is
    // SubUni at byte 14 and its high byte is Net at byte 15, and the length at bytes 16 and 17 is
    // big-endian.
    return QByteArray("Art-Net\0", 8) +
           Bytes({0x00, 0x50, 0, 14, sequence, 0, portAddress & 0xFF, portAddress >> 8}) +
           Be16(int(data.size())) + data;
}

// DDP: flags (version 1 = 0x40, push = 0x01), sequence, type RGB 8 bit (0x0B), id 1, offset, length.
QByteArray DdpExpected(bool push, int sequence, int offset, const QByteArray& data) {
    // The 10-byte header ends with a 32-bit offset and a 16-bit data length, both big-endian.
    return Bytes({push ? 0x41 : 0x40, sequence, 0x0B, 0x01}) + Be32(unsigned(offset)) +
           Be16(int(data.size())) + data;
}

struct UdpReceiver {
    QUdpSocket Socket;
    UdpReceiver() {
        EnsureApp();
        // Binding to port 0 lets the system pick a free loopback port, which Port reports so the
        // target can name it.
        Socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
    }
    quint16 Port() const { return Socket.localPort(); }
    // Waits up to five seconds. On time-out it returns an empty array, so a missing packet shows
    // up as a mismatch in the comparison instead of blocking.
    QByteArray Next() {
        if (!Socket.hasPendingDatagrams() &&
            !QTest::qWaitFor([&] { return Socket.hasPendingDatagrams(); }, 5000))
            return {};
        return Socket.receiveDatagram().data();
    }
};

// Sends `frames` frames of `leds` LEDs through a sink on `target` (with %1 for the port) and returns
// every datagram that arrived.
std::vector<QByteArray> SendAndReceive(const QString& target, int leds, int frames, int expectedPackets) {
    UdpReceiver receiver;
    ProtocolSink sink;
    // The same CID, name and priority as E131Expected's defaults, so E1.31 packets can be compared
    // byte for byte.
    sink.SetSource({TestCid, QStringLiteral("Kelvorn"), 100});
    sink.Open(target.arg(receiver.Port()));
    const QByteArray frame = Tpm2Frame(LedBytes(leds));
    // Each frame goes to the sink as one TPM2 buffer, and the sink splits it into packets.
    for (int i = 0; i < frames; ++i)
        sink.Send(reinterpret_cast<const std::uint8_t*>(frame.constData()), int(frame.size()));
    std::vector<QByteArray> got;
    // Only the expected number of datagrams is read; any extra ones stay unread and are not
    // checked.
    for (int i = 0; i < expectedPackets; ++i)
        got.push_back(receiver.Next());
    return got;
}

} // namespace

// 1, 170, 171 and 256 LEDs: one universe, a full one, one LED over, the largest strip.
TEST(ProtocolSink, E131PacketsSplitTheFrameOverUniverses) {
    for (const int leds : {1, 170, 171, 256}) {
        SCOPED_TRACE(leds);
        const QByteArray bytes = LedBytes(leds);
        // 170 LEDs fill the 510 channels of one universe. 171 LEDs need a second universe for the
        // last 3 bytes, and 256 LEDs split their 768 bytes as 510 plus 258.
        const int universes = leds > 170 ? 2 : 1;
        const auto got =
            SendAndReceive(QStringLiteral("e131://127.0.0.1:%1?universe=7"), leds, 2, 2 * universes);
        std::vector<QByteArray> expected;
        for (int seq = 0; seq < 2; ++seq) {
            // E1.31 sequence numbers start at 0 here, and both universes of a frame carry the same
            // number; the universes are numbered 7 and 8.
            expected.push_back(E131Expected(7, seq, bytes.left(510)));
            if (universes == 2)
                expected.push_back(E131Expected(8, seq, bytes.mid(510)));
        }
        EXPECT_EQ(got, expected);
    }
}

TEST(ProtocolSink, ArtDmxPacketsCarryPortAddressSequenceAndEvenLength) {
    for (const int leds : {1, 170, 171, 256}) {
        SCOPED_TRACE(leds);
        const QByteArray bytes = LedBytes(leds);
        const int universes = leds > 170 ? 2 : 1;
        // Port-address 0x1FF: net 1, sub-net 15, universe 15; the next universe crosses into sub-net 0 of
        // net 2.
        const auto got =
            SendAndReceive(QStringLiteral("artnet://127.0.0.1:%1?universe=511"), leds, 2, 2 * universes);
        std::vector<QByteArray> expected;
        // Art-Net sequence numbers start at 1, not 0, which the wrap test also shows.
        for (int seq = 1; seq <= 2; ++seq) {
            expected.push_back(ArtDmxExpected(0x1FF, seq, bytes.left(510)));
            if (universes == 2)
                expected.push_back(ArtDmxExpected(0x200, seq, bytes.mid(510)));
        }
        EXPECT_EQ(got, expected);
    }
}

TEST(ProtocolSink, DdpSendsOnePushedPacketPerFrame) {
    for (const int leds : {1, 170, 171, 256}) {
        SCOPED_TRACE(leds);
        const auto got = SendAndReceive(QStringLiteral("ddp://127.0.0.1:%1"), leds, 2, 2);
        // Whatever the LED count, DDP sends the whole frame in one packet at offset 0 with push
        // set, with sequence 1 and then 2.
        EXPECT_EQ(got, (std::vector<QByteArray>{DdpExpected(true, 1, 0, LedBytes(leds)),
                                                DdpExpected(true, 2, 0, LedBytes(leds))}));
    }
}

TEST(ProtocolSink, StartChannelPriorityAndLedsPerUniverse) {
    const QByteArray bytes = LedBytes(5);
    // Start channel 4: channels 1-3 are zero; 2 LEDs per universe: three universes.
    const auto e131 =
        SendAndReceive(QStringLiteral("e131://127.0.0.1:%1?universe=1&start=4&per=2&priority=150"), 5, 1, 3);
    // 5 LEDs are 15 bytes: 6 follow the three zero channels in universe 1, 6 go to universe 2 and
    // the last 3 to universe 3, all at priority 150.
    EXPECT_EQ(e131, (std::vector<QByteArray>{E131Expected(1, 0, QByteArray(3, '\0') + bytes.left(6), 150),
                                             E131Expected(2, 0, bytes.mid(6, 6), 150),
                                             E131Expected(3, 0, bytes.mid(12), 150)}));
    // Start channel 510 leaves room for one LED in the first universe.
    const auto art = SendAndReceive(QStringLiteral("artnet://127.0.0.1:%1?start=510"), 2, 1, 2);
    // Without a universe option Art-Net starts at universe 0. 509 zeros plus 3 LED bytes make 512
    // channels, an even count, so only the second universe's 3 bytes are padded.
    EXPECT_EQ(art, (std::vector<QByteArray>{ArtDmxExpected(0, 1, QByteArray(509, '\0') + bytes.left(3)),
                                            ArtDmxExpected(1, 1, bytes.mid(3, 3))}));
}

TEST(ProtocolSink, ArtNetSequenceWrapsFrom255To1AndDdpFrom15To1) {
    UdpReceiver receiver;
    ProtocolSink art;
    art.Open(QStringLiteral("artnet://127.0.0.1:%1").arg(receiver.Port()));
    ProtocolSink ddp;
    ddp.Open(QStringLiteral("ddp://127.0.0.1:%1").arg(receiver.Port()));
    const QByteArray frame = Tpm2Frame(LedBytes(1));
    const auto* data = reinterpret_cast<const std::uint8_t*>(frame.constData());
    std::vector<int> artSequence;
    std::vector<int> ddpSequence;
    // Both sinks send to the same receiver, but Art-Net finishes before DDP starts, so each read
    // belongs to the sink that just sent.
    for (int i = 0; i < 256; ++i) {
        art.Send(data, int(frame.size()));
        // Byte 12 holds the ArtDmx sequence number, and byte 1 holds DDP's.
        artSequence.push_back(std::uint8_t(receiver.Next()[12]));
    }
    for (int i = 0; i < 16; ++i) {
        ddp.Send(data, int(frame.size()));
        ddpSequence.push_back(std::uint8_t(receiver.Next()[1]));
    }
    // Art-Net skips 0 when it wraps: index 254 reads 255 and index 255 reads 1. DDP counts 1 to 15
    // and then goes back to 1.
    EXPECT_EQ(artSequence[0], 1);
    EXPECT_EQ(artSequence[254], 255);
    EXPECT_EQ(artSequence[255], 1);
    EXPECT_EQ(ddpSequence[14], 15);
    EXPECT_EQ(ddpSequence[15], 1);
}

TEST(ProtocolSink, FiguresCountPacketsAndBytesOfEachProtocol) {
    struct Case {
        const char* Target;
        int Leds;
        int Packets;
        int Bytes;
    };
    // Each packet adds its header to its payload: 126 bytes for E1.31, 18 for Art-Net with the
    // payload padded to even, 10 for DDP. With start=4 the first universe carries 3 zero channels
    // and 169 LEDs (507 bytes), leaving one LED for the second.
    for (const Case& c : {Case{"e131://h", 256, 2, 126 + 510 + 126 + 258}, Case{"e131://h", 1, 1, 129},
                          Case{"artnet://h", 171, 2, 18 + 510 + 18 + 4}, Case{"ddp://h", 256, 1, 10 + 768},
                          Case{"e131://h?start=4", 170, 2, 126 + 3 + 507 + 126 + 3}}) {
        SCOPED_TRACE(c.Target);
        ProtocolSink sink;
        // Figures works from the target alone, so a host name that Open would refuse is enough
        // here.
        sink.SetTarget(QString::fromLatin1(c.Target));
        const LineFigures figures = sink.Figures(c.Leds);
        EXPECT_EQ(figures.Packets, c.Packets);
        EXPECT_EQ(figures.FrameBytes, c.Bytes);
    }
}

TEST(NetProtocols, ParsersReadBackWhatIsSent) {
    const QByteArray dmx = LedBytes(3);
    // Parsing an E131Expected packet returns the universe, sequence and priority written into it,
    // and Channels leaves out the start code.
    const auto e131 = ParseE131(E131Expected(300, 9, dmx, 42));
    ASSERT_TRUE(e131);
    EXPECT_EQ(e131->Universe, 300);
    EXPECT_EQ(e131->Sequence, 9);
    EXPECT_EQ(e131->Priority, 42);
    EXPECT_EQ(e131->Channels, dmx);

    const auto art = ParseArtDmx(ArtDmxExpected(0x7FFF, 200, dmx));
    ASSERT_TRUE(art);
    EXPECT_EQ(art->Universe, 0x7FFF);
    EXPECT_EQ(art->Sequence, 200);
    // The nine channel bytes were sent padded to ten, and the parser keeps the padding byte.
    EXPECT_EQ(art->Channels, dmx + QByteArray(1, '\0'));

    const auto ddp = ParseDdp(DdpExpected(false, 3, 9, dmx));
    ASSERT_TRUE(ddp);
    EXPECT_FALSE(ddp->Push);
    EXPECT_EQ(ddp->Sequence, 3);
    EXPECT_EQ(ddp->Offset, 9);
    EXPECT_EQ(ddp->Data, dmx);
    // A time code makes the header 14 bytes.
    QByteArray timed = DdpExpected(true, 1, 0, dmx);
    // 0x51 is the pushed 0x41 plus 0x10. With four bytes inserted after the length field, the
    // parser skips them and returns the same data.
    timed[0] = char(0x51);
    timed.insert(10, Bytes({0, 0, 0, 1}));
    ASSERT_TRUE(ParseDdp(timed));
    EXPECT_EQ(ParseDdp(timed)->Data, dmx);
}

// Each case spoils one field of a valid packet.
TEST(NetProtocols, ParsersRefuseEveryWrongField) {
    using Spoil = std::function<void(QByteArray&)>;
    // Each index follows E131Expected's layout: root length 17, root vector 21, framing length 39
    // and vector 43, priority 108, universe 113 and 114 (0xFA00 is 64000), DMP length 116 through
    // start code 125; too long grows 6 channels to 513.
    auto set = [](int at, int value) { return Spoil([=](QByteArray& p) { p[at] = char(value); }); };
    const QByteArray e131 = E131Expected(1, 0, LedBytes(2));
    const std::vector<std::pair<const char*, Spoil>> e131Cases = {
        {"preamble", set(1, 0x11)},
        {"identifier", set(4, 'B')},
        {"root length", set(17, 0x00)},
        {"root vector", set(21, 0x03)},
        {"framing length", set(39, 0x00)},
        {"framing vector", set(43, 0x01)},
        {"priority above 200", set(108, 201)},
        {"universe 0", [](QByteArray& p) { p[113] = 0, p[114] = 0; }},
        {"universe 64000", [](QByteArray& p) { p[113] = char(0xFA), p[114] = 0; }},
        {"dmp length", set(116, 0x00)},
        {"dmp vector", set(117, 0x01)},
        {"address type", set(118, 0xA2)},
        {"first address", set(120, 1)},
        {"increment", set(122, 2)},
        {"value count", set(124, 5)},
        {"start code", set(125, 0xCC)},
        {"truncated", [](QByteArray& p) { p.chop(1); }},
        {"too long", [](QByteArray& p) { p += QByteArray(513 - 6, '\0'); }},
    };
    // The unspoiled packet must pass first, so each failure below comes from the one field that
    // was changed.
    ASSERT_TRUE(ParseE131(e131));
    for (const auto& [what, spoil] : e131Cases) {
        QByteArray p = e131;
        spoil(p);
        EXPECT_FALSE(ParseE131(p)) << what;
    }
    const QByteArray art = ArtDmxExpected(0, 1, LedBytes(2));
    // Opcode at bytes 8 and 9, version at 11, Net at 15, low length byte at 17. The payload is 6
    // bytes, so a length of 5 is odd and a length of 8 runs past the datagram.
    const std::vector<std::pair<const char*, Spoil>> artCases = {
        {"identifier", set(0, 'a')},
        {"opcode", set(9, 0x51)},
        {"opcode byte order", [](QByteArray& p) { p[8] = 0x50, p[9] = 0; }},
        {"version 13", set(11, 13)},
        {"net bit 7", set(15, 0x80)},
        {"odd length", set(17, 5)},
        {"length beyond datagram", set(17, 8)},
        {"truncated", [](QByteArray& p) { p.chop(2); }},
        {"length 0", [](QByteArray& p) { p[17] = 0, p.truncate(18); }},
    };
    ASSERT_TRUE(ParseArtDmx(art));
    for (const auto& [what, spoil] : artCases) {
        QByteArray p = art;
        spoil(p);
        EXPECT_FALSE(ParseArtDmx(p)) << what;
    }
    const QByteArray ddp = DdpExpected(true, 1, 0, LedBytes(2));
    // Byte 0 holds the version and flag bits, 2 the data type, 3 the destination and 9 the low
    // length byte. Offset bytes 6 and 7 set to 0x0300 (768) start the data past 256 LEDs, and 9
    // bytes are less than the header.
    const std::vector<std::pair<const char*, Spoil>> ddpCases = {
        {"version 2", set(0, 0x81)},
        {"query", set(0, 0x43)},
        {"reply", set(0, 0x45)},
        {"storage", set(0, 0x49)},
        {"data type", set(2, 0x1B)},
        {"destination", set(3, 0xFB)},
        {"length", set(9, 7)},
        {"beyond 256 LEDs", [](QByteArray& p) { p[6] = 0x03, p[7] = 0x00; }},
        {"header only", [](QByteArray& p) { p.truncate(9); }},
    };
    ASSERT_TRUE(ParseDdp(ddp));
    for (const auto& [what, spoil] : ddpCases) {
        QByteArray p = ddp;
        spoil(p);
        EXPECT_FALSE(ParseDdp(p)) << what;
    }
}

TEST(LiveTarget, ParsesEveryProtocolAndKeepsPlainHostsTpm2Net) {
    struct Case {
        const char* Text;
        NetProtocol Protocol;
        const char* Host;
        int Port;
        int Universe;
        const char* Canonical;
    };
    for (const Case& c : {
             // With no scheme the target is TPM2.net on port 65506, or on the given port. E1.31
             // defaults to port 5568 and universe 1, and its canonical text spells out the
             // universe. Schemes are matched without case. DDP defaults to port 4048 and drops the
             // IPv6 brackets unless a port follows.
             Case{"192.168.1.5", NetProtocol::Tpm2Net, "192.168.1.5", 65506, 1, "192.168.1.5"},
             Case{"strip:7000", NetProtocol::Tpm2Net, "strip", 7000, 1, "strip:7000"},
             Case{"e131://strip", NetProtocol::E131, "strip", 5568, 1, "e131://strip?universe=1"},
             Case{"E131://multicast?universe=3", NetProtocol::E131, "multicast", 5568, 3,
                  "e131://multicast?universe=3"},
             Case{"artnet://10.0.0.2:6455?universe=0", NetProtocol::ArtNet, "10.0.0.2", 6455, 0,
                  "artnet://10.0.0.2:6455?universe=0"},
             Case{"ddp://[::1]", NetProtocol::Ddp, "::1", 4048, 1, "ddp://::1"},
             Case{"ddp://[::1]:4000", NetProtocol::Ddp, "::1", 4000, 1, "ddp://[::1]:4000"},
         }) {
        SCOPED_TRACE(c.Text);
        QString error;
        const auto target = ParseLiveTarget(QString::fromLatin1(c.Text), &error);
        ASSERT_TRUE(target) << error.toStdString();
        EXPECT_EQ(target->Protocol, c.Protocol);
        EXPECT_EQ(target->Host, QString::fromLatin1(c.Host));
        EXPECT_EQ(target->Port, c.Port);
        // Only E1.31 and Art-Net carry a universe, so it is compared only for them.
        if (c.Protocol != NetProtocol::Tpm2Net && c.Protocol != NetProtocol::Ddp) {
            EXPECT_EQ(target->Dmx.Universe, c.Universe);
        }
        EXPECT_EQ(LiveTargetText(*target), QString::fromLatin1(c.Canonical));
        // The canonical text must parse back to an equal target, so formatting and parsing stay in
        // step.
        EXPECT_EQ(ParseLiveTarget(LiveTargetText(*target)), target);
    }
    // Each text must be refused with a non-empty error: an unknown scheme, a universe, start, per
    // or priority out of range, an option the protocol does not take, multicast on Art-Net, an
    // empty host or an unknown option.
    for (const char* bad : {"udp://host", "e131://host?universe=0", "e131://host?universe=63999",
                            "artnet://host?universe=32768", "e131://host?start=511", "e131://host?per=171",
                            "e131://host?priority=201", "artnet://host?priority=5", "ddp://host?universe=1",
                            "host?universe=1", "artnet://multicast", "e131://", "e131://host?colour=2"}) {
        QString error;
        EXPECT_FALSE(ParseLiveTarget(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    // The multicast group is 239.255 followed by the universe's high and low bytes: 0x1234 gives
    // 0x12 = 18 and 0x34 = 52.
    EXPECT_EQ(E131MulticastGroup(1), QStringLiteral("239.255.0.1"));
    EXPECT_EQ(E131MulticastGroup(0x1234), QStringLiteral("239.255.18.52"));
}

TEST(ProtocolSink, RefusesHostNamesAtOpenAndFramesThatAreNoTpm2) {
    EnsureApp();
    ProtocolSink sink;
    // A host name rather than an address is refused at Open, and the sink stays closed.
    EXPECT_THROW(sink.Open(QStringLiteral("e131://some-name")), KelvornError);
    EXPECT_FALSE(sink.IsOpen());
    sink.Open(QStringLiteral("ddp://127.0.0.1:9"));
    // Laid out like Tpm2Frame but with a different end byte, so Send throws.
    const QByteArray bad = Bytes({0xC9, 0xDA, 0, 3, 1, 2, 3, 0x37});
    EXPECT_THROW(sink.Send(reinterpret_cast<const std::uint8_t*>(bad.constData()), int(bad.size())),
                 KelvornError);
}

// What a sink sends, a receiver on loopback gives back frame by frame: 256 LEDs over two universes,
// for each protocol.
TEST(ProtocolReceiver, RecordsTheFramesEachProtocolSends) {
    EnsureApp();
    for (const char* scheme : {"e131", "artnet", "ddp"}) {
        SCOPED_TRACE(scheme);
        const QString query =
            QString::fromLatin1(scheme) == QLatin1String("ddp") ? QString() : QStringLiteral("?universe=9");
        const auto target =
            ParseLiveTarget(QStringLiteral("%1://127.0.0.1%2").arg(QLatin1String(scheme), query));
        ASSERT_TRUE(target);
        // 256 LEDs need two universes for E1.31 and Art-Net, so the receiver has to join packets
        // into whole frames.
        ProtocolReceiver receiver(target->Protocol, target->Dmx, 256);
        QString error;
        ASSERT_TRUE(receiver.Listen(QHostAddress(QHostAddress::LocalHost), 0, &error)) << error.toStdString();
        QList<QByteArray> frames;
        QObject::connect(&receiver, &ProtocolReceiver::frameReceived,
                         [&](const QByteArray& f) { frames << f; });
        ProtocolSink sink;
        LiveTarget to = *target;
        // The receiver picked its own port, so the target text the sink opens is rewritten with
        // that port.
        to.Port = receiver.BoundPort();
        sink.Open(LiveTargetText(to));
        QList<QByteArray> sent;
        for (int f = 0; f < 3; ++f) {
            QByteArray leds = LedBytes(256);
            // Changing byte f makes each of the three frames differ, so a repeated or reordered
            // frame would fail the comparison.
            leds[f] = char(0xEE); // each frame differs
            sent << leds;
            const QByteArray frame = Tpm2Frame(leds);
            sink.Send(reinterpret_cast<const std::uint8_t*>(frame.constData()), int(frame.size()));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() == 3; }, 5000)) << frames.size();
        // Every frame must come back whole and in order, with nothing malformed or dropped.
        EXPECT_EQ(frames, sent);
        EXPECT_EQ(receiver.Malformed(), 0);
        EXPECT_EQ(receiver.Dropped(), 0);
    }
}

// A frame whose second universe never came is dropped and counted; the next whole frame is taken.
TEST(FrameAssembler, DropsAFrameMissingAUniverseAndCountsMalformedPackets) {
    const QByteArray a = LedBytes(171);
    QByteArray b = a;
    b[0] = char(0x55);
    const QByteArray c = QByteArray(3 * 171, char(0x33));
    struct Case {
        NetProtocol Protocol;
        std::function<QByteArray(int universe, int sequence, const QByteArray& data)> Packet;
        int FirstUniverse;
    };
    // E1.31 starts at universe 1 because its parser refuses universe 0, while Art-Net may start at
    // 0.
    for (const Case& k :
         {Case{NetProtocol::E131, [](int u, int s, const QByteArray&d) { return E131Expected(u, s, d); }, 1},
          Case{NetProtocol::ArtNet, [](int u, int s, const QByteArray&d) { return ArtDmxExpected(u, s, d); },
               0}}) {
        // 171 LEDs split as 510 bytes in the first universe and 3 in the next, matching how the
        // packets below are cut.
        FrameAssembler assembler(k.Protocol, {k.FirstUniverse, 1, 170}, 171);
        QList<QByteArray> frames;
        int malformed = 0;
        auto take = [&](const QByteArray& datagram) {
            QByteArray frame;
            const auto outcome = assembler.Take(datagram, &frame);
            if (outcome == FrameAssembler::Outcome::Frame)
                frames << frame;
            malformed += outcome == FrameAssembler::Outcome::Malformed;
        };
        // Sequence 1 completes a. Sequence 2 never gets its second universe, and a packet for u +
        // 7 belongs to no frame here. Sequence 3 completes c around a garbage datagram. Sequence 4
        // sends its second universe twice before the first, which completes b. The test expects
        // frames a, c and b, two dropped and one malformed.
        const int u = k.FirstUniverse;
        take(k.Packet(u, 1, a.left(510)));
        take(k.Packet(u + 1, 1, a.mid(510)));
        take(k.Packet(u, 2, b.left(510)));     // its second universe is lost
        take(k.Packet(u + 7, 3, c.left(510))); // a universe of someone else
        take(k.Packet(u, 3, c.left(510)));
        take(QByteArray("garbage"));
        take(k.Packet(u + 1, 3, c.mid(510)));
        // The second universe first, then a first universe of the same frame arriving twice.
        take(k.Packet(u + 1, 4, b.mid(510)));
        take(k.Packet(u + 1, 4, b.mid(510)));
        take(k.Packet(u, 4, b.left(510)));
        EXPECT_EQ(frames, (QList<QByteArray>{a, c, b}));
        EXPECT_EQ(assembler.Dropped(), 2);
        EXPECT_EQ(malformed, 1);
    }
    // DDP: a frame over two packets is handed on at the push; LEDs no packet wrote keep their bytes.
    FrameAssembler ddp(NetProtocol::Ddp, {}, 4);
    QByteArray frame;
    EXPECT_EQ(ddp.Take(DdpExpected(false, 1, 0, LedBytes(2)), &frame), FrameAssembler::Outcome::Nothing);
    EXPECT_EQ(ddp.Take(DdpExpected(true, 1, 6, LedBytes(2)), &frame), FrameAssembler::Outcome::Frame);
    EXPECT_EQ(frame, LedBytes(2) + LedBytes(2));
    // The pushed 3 bytes at offset 3 replace LED 1 only. LEDs 0, 2 and 3 keep the previous frame's
    // bytes, so the frame reads LedBytes(1), then xxx, then LedBytes(2).
    EXPECT_EQ(ddp.Take(DdpExpected(true, 2, 3, QByteArray(3, 'x')), &frame), FrameAssembler::Outcome::Frame);
    EXPECT_EQ(frame, LedBytes(1) + QByteArray(3, 'x') + LedBytes(2));
    // Cut to 12 bytes, the packet holds 2 of the 3 data bytes its length field names, so it is
    // reported as malformed.
    EXPECT_EQ(ddp.Take(DdpExpected(true, 2, 0, QByteArray(3, 'x')).left(12), &frame),
              FrameAssembler::Outcome::Malformed);
}
