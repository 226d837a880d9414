// Parses arbitrary bytes as an E1.31 data packet. What is accepted must hold its fields in range, build
// back into a packet that reads back the same, and pass through a frame assembler without harm.
#include "output/NetProtocols.h"
#include "output/ProtocolReceiver.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_e131: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    FrameAssembler assembler(NetProtocol::E131, {1, 1, DmxLedsMax}, NetLedsMax);
    QByteArray frame;
    const FrameAssembler::Outcome outcome = assembler.Take(datagram, &frame);
    Check(outcome != FrameAssembler::Outcome::Frame || frame.size() == 3 * NetLedsMax, "frame size");

    const auto packet = ParseE131(datagram);
    Check((outcome == FrameAssembler::Outcome::Malformed) == !packet, "assembler and parser disagree");
    if (!packet)
        return 0;
    Check(size >= std::size_t(E131HeaderSize) && size <= std::size_t(E131HeaderSize + DmxSlots), "length");
    Check(packet->Channels.size() == qsizetype(size) - E131HeaderSize, "channel count");
    Check(packet->Universe >= 1 && packet->Universe <= E131UniverseMax && packet->Priority <= 200, "range");

    // Whole LEDs from channel 1 build back into one packet of the same universe, sequence and channels.
    const QByteArray leds = packet->Channels.left(packet->Channels.size() / 3 * 3);
    if (leds.isEmpty())
        return 0;
    E131Source source;
    source.Priority = packet->Priority;
    const QList<QByteArray> built =
        E131Packets(leds, {packet->Universe, 1, DmxLedsMax}, source, packet->Sequence);
    Check(built.size() == 1, "one universe");
    const auto back = ParseE131(built[0]);
    Check(back && back->Universe == packet->Universe && back->Sequence == packet->Sequence &&
              back->Priority == packet->Priority && back->Channels == leds,
          "built packet does not read back");
    return 0;
}
