// Parses arbitrary bytes as an ArtDmx packet. What is accepted must hold its fields in range, build back
// into a packet that reads back the same, and pass through a frame assembler without harm.
#include "output/NetProtocols.h"
#include "output/ProtocolReceiver.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Any failed property aborts, which the fuzzer records as a crash together with the input that
// caused it.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_artnet: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    // The frame spans the full network strip, so a completed frame is always three bytes per LED,
    // whatever the packet carried.
    FrameAssembler assembler(NetProtocol::ArtNet, {0, 1, DmxLedsMax}, NetLedsMax);
    QByteArray frame;
    const FrameAssembler::Outcome outcome = assembler.Take(datagram, &frame);
    Check(outcome != FrameAssembler::Outcome::Frame || frame.size() == 3 * NetLedsMax, "frame size");

    const auto packet = ParseArtDmx(datagram);
    // The assembler must call Malformed exactly the datagrams the parser refuses; either side
    // accepting what the other rejects aborts.
    Check((outcome == FrameAssembler::Outcome::Malformed) == !packet, "assembler and parser disagree");
    if (!packet)
        return 0;
    const qsizetype channels = packet->Channels.size();
    Check(channels >= 2 && channels <= DmxSlots && channels % 2 == 0, "channel count");
    Check(channels == qsizetype(size) - ArtDmxHeaderSize, "length");
    Check(packet->Universe >= 0 && packet->Universe <= ArtNetUniverseMax, "port-address");

    // Only whole LEDs are rebuilt: 512 channels give 170 LEDs and 510 bytes, while 2 channels give
    // none and end the run.
    const QByteArray leds = packet->Channels.left(channels / 3 * 3);
    if (leds.isEmpty())
        return 0;
    const QList<QByteArray> built = ArtDmxPackets(leds, {packet->Universe, 1, DmxLedsMax}, packet->Sequence);
    Check(built.size() == 1, "one universe");
    const auto back = ParseArtDmx(built[0]);
    // The rebuilt packet may hold at most one channel beyond the LED bytes, so only its first
    // leds.size() channels are compared.
    Check(back && back->Universe == packet->Universe && back->Sequence == packet->Sequence &&
              back->Channels.left(leds.size()) == leds && back->Channels.size() - leds.size() <= 1,
          "built packet does not read back");
    return 0;
}
