// Parses arbitrary bytes as a DDP packet. What is accepted must lie within the largest frame, build back
// into a packet that reads back the same, and pass through a frame assembler without harm.
#include "output/NetProtocols.h"
#include "output/ProtocolReceiver.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_ddp: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    // A small strip: data beyond its LEDs is cut, never written past the frame.
    FrameAssembler assembler(NetProtocol::Ddp, {}, 5);
    QByteArray frame;
    const FrameAssembler::Outcome outcome = assembler.Take(datagram, &frame);
    Check(outcome != FrameAssembler::Outcome::Frame || frame.size() == 15, "frame size");

    const auto packet = ParseDdp(datagram);
    Check((outcome == FrameAssembler::Outcome::Malformed) == !packet, "assembler and parser disagree");
    if (!packet)
        return 0;
    Check(packet->Offset >= 0 && packet->Offset + packet->Data.size() <= 3 * NetLedsMax, "beyond the frame");
    Check(packet->Sequence <= 15, "sequence");
    Check((outcome == FrameAssembler::Outcome::Frame) == packet->Push, "push and frame disagree");

    if (packet->Offset != 0 || packet->Data.isEmpty())
        return 0;
    const QList<QByteArray> built = DdpPackets(packet->Data, packet->Sequence);
    Check(built.size() == 1, "one packet");
    const auto back = ParseDdp(built[0]);
    Check(back && back->Push && back->Sequence == packet->Sequence && back->Offset == 0 &&
              back->Data == packet->Data,
          "built packet does not read back");
    return 0;
}
