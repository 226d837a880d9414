/*
 * Exercises the network side of output: Tpm2NetSink sending frames as UDP packets to a loopback
 * receiver, the parsing of host and port targets, and FrameRecorder turning received packets back
 * into frames of a FrameStore. ExpectedPacket writes the expected header, LED bytes and end byte
 * straight from the packet layout and LevelToByte, not through BuildFrame, so a mistake shared
 * with the serial frame cannot hide. Each playback sends a single column, and every wait uses
 * QTest::qWaitFor so the event loop keeps serving socket reads and name lookups.
 */
#include "PtyPair.h"

#include "model/FrameStore.h"
#include "model/Levels.h"
#include "model/Tp2File.h"
#include "output/PlaySequencer.h"
#include "output/Tpm2Net.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Taking ints lets header fields be written as plain numbers. Each value is appended as one byte.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A receiver in the test, on an IPv4 or IPv6 loopback port the system picks.
struct UdpReceiver {
    QUdpSocket Socket;
    explicit UdpReceiver(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost)) {
        EnsureApp();
        // Port 0 lets the system choose a free port. If the bind fails, Valid returns false; the
        // IPv6 test uses this to skip sending when ::1 cannot be bound.
        Socket.bind(address, 0);
    }
    bool Valid() const { return Socket.state() == QAbstractSocket::BoundState; }
    quint16 Port() const { return Socket.localPort(); }
    // Returns an empty array after 5 s without a datagram, so a missing packet fails the
    // comparison instead of blocking.
    QByteArray Next() {
        if (!Socket.hasPendingDatagrams() &&
            !QTest::qWaitFor([&] { return Socket.hasPendingDatagrams(); }, 5000))
            return {};
        return Socket.receiveDatagram().data();
    }
};

// LED i: red level i % 16, green 15 - i % 16, blue (3 * i) % 16.
FrameStore Pattern(int leds) {
    // The store has one column. Levels repeat every 16 LEDs, so 256 LEDs use the same pattern
    // sixteen times.
    FrameStore store(leds, 1);
    for (int led = 0; led < leds; ++led)
        store.Set(0, led, FrameStore::MakeCell(led % 16, 15 - led % 16, (3 * led) % 16));
    return store;
}

// The packet for Pattern(leds), built here from the format rather than from the serial frame.
QByteArray ExpectedPacket(int leds, int order, int brightness) {
    const int size = 3 * leds;
    // The size is sent as two bytes, high byte first. For 256 LEDs that is 768 = 0x03, 0x00, as
    // the Send OFF packet below shows. The 1, 1 marks packet 1 of 1.
    QByteArray packet = Bytes({0x9C, 0xDA, size >> 8, size & 0xFF, 1, 1});
    for (int led = 0; led < leds; ++led) {
        const std::uint8_t r = LevelToByte(led % 16, brightness);
        const std::uint8_t g = LevelToByte(15 - led % 16, brightness);
        const std::uint8_t b = LevelToByte((3 * led) % 16, brightness);
        // Order 1 writes red, green, blue; any other order writes green first. The whole packet is
        // 6 + 3 × leds + 1 bytes, matching the 3 × leds + 7 checked below.
        packet += order == 1 ? Bytes({r, g, b}) : Bytes({g, r, b});
    }
    return packet + Bytes({0x36});
}

// The playback builds its frames from `store` (colour order 1) and its reports go to `reports`.
void FeedAndListen(LivePlayback& playback, const FrameStore& store, QStringList& reports) {
    // The store is captured by reference and read for each frame, so it must outlive the
    // playback's sending.
    playback.SetFrameBuilder([&store](int column, int brightness, std::uint8_t* buffer) {
        return BuildFrame(store, column, brightness, 1, buffer);
    });
    playback.SetReporter([&reports](const QString& text) { reports << text; });
}

} // namespace

TEST(Tpm2NetSink, PacketsCarryTheSerialFramesLedBytes) {
    UdpReceiver receiver;
    ASSERT_TRUE(receiver.Valid());
    Tpm2NetSink sink;
    sink.SetTarget(QStringLiteral("127.0.0.1:%1").arg(receiver.Port()));
    LivePlayback playback(sink);
    QSignalSpy finished(&playback, &LivePlayback::finished);
    FrameStore store;
    int order = 0;
    // The builder and the brightness source read store, order and brightness at send time, so the
    // loop below can change them between starts.
    playback.SetFrameBuilder([&](int column, int brightness, std::uint8_t* buffer) {
        return BuildFrame(store, column, brightness, order, buffer);
    });
    int brightness = 100;
    playback.SetBrightnessSource([&] { return brightness; });

    for (int leds : {1, 170, 256})
        for (int colorOrder : {0, 1})
            for (int level : {100, 37}) {
                SCOPED_TRACE(testing::Message()
                             << leds << " LEDs, order " << colorOrder << ", " << level << "%");
                store = Pattern(leds);
                order = colorOrder;
                brightness = level;
                // First and last column 0, with no loops, sends column 0 exactly once.
                playback.StartSending(0, 0, false, false, 1, 50);
                const QByteArray packet = receiver.Next();
                EXPECT_EQ(packet.size(), 3 * leds + 7);
                EXPECT_EQ(packet.toHex(' '), ExpectedPacket(leds, colorOrder, level).toHex(' '));
                // Each send must finish and close the sink before the next combination starts, so
                // the receiver sees exactly one packet per combination.
                ASSERT_TRUE(QTest::qWaitFor([&] { return !playback.IsPlaying(); }, 5000));
            }
    // Loopback delivers at once: a second packet of a frame would be waiting by now.
    EXPECT_FALSE(receiver.Socket.hasPendingDatagrams()) << "one packet per frame";

    // Send OFF: one packet, every LED byte 0.
    store = Pattern(256);
    const int before = int(finished.count());
    playback.StartSending(1, 0, true, false, 0, 50);
    // With 256 LEDs the size field is 0x0300, followed by 768 zero LED bytes.
    EXPECT_EQ(receiver.Next(), Bytes({0x9C, 0xDA, 0x03, 0x00, 1, 1}) + QByteArray(768, '\0') + Bytes({0x36}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == before + 1; }, 5000));
    EXPECT_FALSE(sink.IsOpen());
}

TEST(Tpm2NetSink, ReachesIpv6LoopbackAndReportsBadTargets) {
    UdpReceiver receiver(QHostAddress(QHostAddress::LocalHostIPv6));
    Tpm2NetSink sink;
    LivePlayback playback(sink);
    const FrameStore store = Pattern(2);
    QStringList reports;
    FeedAndListen(playback, store, reports);
    // Without an IPv6 loopback this block is skipped, but the bad-target cases still run.
    if (receiver.Valid()) {
        sink.SetTarget(QStringLiteral("[::1]:%1").arg(receiver.Port()));
        playback.StartSending(0, 0, false, false, 1, 50);
        EXPECT_EQ(receiver.Next(), ExpectedPacket(2, 1, 100));
        EXPECT_TRUE(reports.isEmpty());
    }

    // The targets are: no text, a port above 65535, an unclosed bracket, a space in the host, and
    // a port that is not a number. Each one produces a single report and no packet.
    for (const char* target : {"", "host:99999", "[::1", "bad host", "127.0.0.1:x"}) {
        SCOPED_TRACE(target);
        reports.clear();
        sink.SetTarget(QString::fromLatin1(target));
        playback.StartSending(0, 0, false, false, 1, 50);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.isEmpty(); }, 5000));
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Com Error:\r\nUnable to use network target")))
            << reports[0].toStdString();
        EXPECT_FALSE(playback.IsPlaying());
        EXPECT_FALSE(sink.IsOpen());
    }
}

TEST(Tpm2NetSink, LooksHostNamesUpWithoutWaiting) {
    UdpReceiver receiver; // IPv4 loopback: of the addresses of "localhost", the IPv4 one is used
    ASSERT_TRUE(receiver.Valid());
    Tpm2NetSink sink;
    LivePlayback playback(sink);
    const FrameStore store = Pattern(2);
    QStringList reports;
    FeedAndListen(playback, store, reports);
    QSignalSpy sent(&playback, &LivePlayback::frameSent);
    QSignalSpy finished(&playback, &LivePlayback::finished);

    sink.SetTarget(QStringLiteral("localhost:%1").arg(receiver.Port()));
    playback.StartSending(0, 0, false, false, 1, 50);
    // StartSending returns before the name lookup, so no frame has been sent yet, although
    // playback already counts as running.
    EXPECT_EQ(sent.count(), 0) << "the start returns before the name is looked up";
    EXPECT_TRUE(playback.IsPlaying());
    EXPECT_EQ(receiver.Next(), ExpectedPacket(2, 1, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));

    // A name nobody knows: reported from the event loop, the sink closed.
    sink.SetTarget(QStringLiteral("no-such-host.invalid"));
    playback.StartSending(0, 0, false, false, 1, 50);
    // The failure is not reported inside StartSending; it arrives later from the event loop. The
    // 30 s wait leaves time for a slow resolver.
    EXPECT_TRUE(reports.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.isEmpty(); }, 30000));
    EXPECT_TRUE(reports[0].startsWith(
        QStringLiteral("Com Error:\r\nUnable to find network target \"no-such-host.invalid\"")))
        << reports[0].toStdString();
    EXPECT_FALSE(playback.IsPlaying());
    EXPECT_FALSE(sink.IsOpen());
}

TEST(NetTarget, ParsesHostsAddressesAndPorts) {
    struct Case {
        const char* text;
        const char* host; // nullptr: rejected
        int port;
    };
    // A target without a port gets 65506. Surrounding spaces are dropped, and an IPv6 zone inside
    // brackets is kept. Port 0, an empty host, a semicolon or space in the host, and a non-numeric
    // last part are all rejected.
    for (const Case& c : std::initializer_list<Case>{{"192.168.1.50", "192.168.1.50", 65506},
                                                     {" strip.local:7000 ", "strip.local", 7000},
                                                     {"::1", "::1", 65506},
                                                     {"[fe80::1%eth0]:65000", "fe80::1%eth0", 65000},
                                                     {"[::1]", "::1", 65506},
                                                     {"host:0", nullptr, 0},
                                                     {":65506", nullptr, 0},
                                                     {"a;rm -rf", nullptr, 0},
                                                     {"1:2:zz", nullptr, 0}}) {
        SCOPED_TRACE(c.text);
        const auto target = ParseNetTarget(QString::fromLatin1(c.text));
        ASSERT_EQ(target.has_value(), c.host != nullptr);
        if (target) {
            EXPECT_EQ(target->Host, QString::fromLatin1(c.host));
            EXPECT_EQ(target->Port, c.port);
            // Formatting a parsed target and parsing the text again must give the same host and
            // port, including for IPv6 hosts.
            EXPECT_EQ(ParseNetTarget(NetTargetText(*target)), target) << "the text reads back";
        }
    }
}

TEST(FrameRecorder, AppendsValidFramesAndCountsMalformedPackets) {
    EnsureApp();
    // The store starts with four LEDs and one frame. Each valid packet appends a frame after that
    // one.
    FrameStore store(4, 1);
    FrameRecorder recorder(store);
    QString error;
    ASSERT_TRUE(recorder.Start(0, true, 0, 50, &error)) << error.toStdString();
    const quint16 port = recorder.Receiver().BoundPort();
    // A non-zero port shows the recorder's receiver bound a port.
    ASSERT_NE(port, 0);
    QUdpSocket sender;

    // 9C DA size-high size-low packet-number packet-count, LED bytes, 36.
    auto net = [](const QByteArray& data, int packet = 1, int packets = 1) {
        const int size = int(data.size());
        // The size field counts only the LED bytes, not the header or the end byte.
        return Bytes({0x9C, 0xDA, size >> 8, size & 0xFF, packet, packets}) + data + Bytes({0x36});
    };
    // LED bytes under GRB: green 0xFF is level 15, red 0x10 and blue 0x60 their nearest levels below.
    const QByteArray led = Bytes({0xFF, 0x10, 0x60});
    // 1800 bytes are 600 LEDs with only the first one lit. Cutting the frame to four LEDs leaves
    // one LED lit.
    const QByteArray six = QByteArray(1800, '\0').replace(0, 3, led);
    struct Case {
        const char* name;
        QList<QByteArray> datagrams;
        int lit; // LEDs lit in the appended frame; 0: nothing appended, one malformed packet
    };
    // Frames split across packets are joined whether packets are numbered from 1 or from 0. The
    // plain TPM2 layout (C9 DA, size, LED bytes, 36) is accepted too. An oversized packet has
    // bytes after its end byte, beyond the declared size.
    const QList<Case> cases = {
        {"valid, 2 LEDs (padded with black)", {net(led + led)}, 2},
        {"plain TPM2 frame", {Bytes({0xC9, 0xDA, 0, 3}) + led + Bytes({0x36})}, 1},
        {"frame in two packets", {net(led, 1, 2), net(led, 2, 2)}, 2},
        {"600 LEDs (cut to 4)", {net(six)}, 1},
        {"packet 0 of 1", {net(led + led, 0, 1)}, 2},
        {"frame in two packets numbered from 0", {net(led, 0, 2), net(led, 1, 2)}, 2},
        {"frame in three packets numbered from 0", {net(led, 0, 3), net(led, 1, 3), net(led, 2, 3)}, 3},
        {"wrong header", {Bytes({0x9C, 0xAA, 0, 3, 1, 1}) + led + Bytes({0x36})}, 0},
        {"short", {Bytes({0x9C, 0xDA, 0})}, 0},
        {"oversized", {net(led) + QByteArray(40, '\x01')}, 0},
        {"wrong end byte", {net(led).chopped(1) + Bytes({0x37})}, 0},
        {"second part alone", {net(led, 2, 2)}, 0},
        {"numbering changes within a frame", {net(led, 0, 2), net(led, 2, 2)}, 0},
        {"packet number beyond the count", {net(led, 3, 2)}, 0},
    };
    int appended = 0;
    int malformed = 0;
    std::vector<int> litOfFrame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QByteArray& datagram : c.datagrams)
            ASSERT_EQ(sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), port),
                      datagram.size());
        if (c.lit > 0)
            litOfFrame.push_back(c.lit);
        appended += c.lit > 0 ? 1 : 0;
        malformed += c.lit > 0 ? 0 : 1;
        // Both counters must reach their expected values before the next case is sent, so packets
        // from different cases cannot merge into one frame.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return recorder.Appended() == appended && recorder.Malformed() == malformed; }, 5000));
    }
    recorder.Stop();
    EXPECT_FALSE(recorder.IsRecording());

    // One frame is appended per valid case, after the store's original frame, so appended frames
    // start at index 1.
    ASSERT_EQ(store.FrameCount(), 1 + int(litOfFrame.size()));
    // Under GRB the first byte 0xFF is green level 15. Red and blue come from ByteToLevel. LEDs a
    // packet did not fill stay black: in "valid, 2 LEDs", LEDs 2 and 3 are BlackCell.
    const FrameStore::Cell lit = FrameStore::MakeCell(ByteToLevel(0x10), 15, ByteToLevel(0x60));
    for (int frame = 0; frame < int(litOfFrame.size()); ++frame)
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(store.At(frame + 1, l),
                      l < litOfFrame[std::size_t(frame)] ? lit : FrameStore::BlackCell())
                << "frame " << frame << " LED " << l;
}
