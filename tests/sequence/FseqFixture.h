#pragma once

// FSEQ files built by hand from the published layout, independent of the program's writer, and a small
// reader of its own for what the program writes.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

struct FseqFixture {
    int Major = 2;
    int Compression = 0; // 0 none, 1 zstd, 2 zlib
    int StepMs = 40;
    std::vector<QByteArray> Frames; // the stored channels of each frame (all of one size)
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Ranges; // sparse: start, count
    std::vector<std::uint32_t> BlockStarts{0};                   // first frame of each compressed block
    QString Media;                                               // "mf" variable header when not empty
    bool ZstdChecksum = false;                                   // zstd frames end with a checksum
};

QByteArray FseqBytes(const FseqFixture& fixture);

// What a written FSEQ v2 file holds, read by the test itself.
struct FseqRead {
    bool Ok = false;
    int Compression = -1;
    int StepMs = 0;
    std::uint32_t Channels = 0;
    std::uint32_t FrameCount = 0;
    QByteArray Data; // every frame's channels, frame after frame
};
FseqRead ReadFseqBack(const QByteArray& file);
