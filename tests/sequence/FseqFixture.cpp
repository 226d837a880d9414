/*
 * Builds FSEQ bytes from a FseqFixture field by field, and reads the fields of a written v2 file
 * back, using zlib and zstd for the packed blocks. FseqBytes first packs the frames into blocks.
 * It then writes the fixed header, the block index, the sparse ranges, the "mf" variable header
 * and the data, so the offsets in the header come from sizes already known. ReadFseqBack handles
 * only version 2 with no compression or zstd. It reports Ok only when the unpacked data is exactly
 * channels times frames bytes long.
 */
#include "FseqFixture.h"

#include <zlib.h>
#include <zstd.h>

namespace {

// Appends the low `bytes` bytes of v, least significant first: Le(b, 0x0102, 2) appends 02 01. Any
// higher bytes of v are dropped.
void Le(QByteArray& b, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}
// Reads little-endian by walking from the top byte down, so bytes 02 01 at `at` give 0x0102; at +
// bytes must lie inside b.
std::uint32_t Get(const QByteArray& b, int at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | std::uint8_t(b[at + i]);
    return v;
}

// Compression 1 is zstd, with a frame checksum when asked; any other value falls through to zlib.
// The buffer starts at the library's worst-case bound and is shrunk to the size actually written.
QByteArray Pack(int compression, const QByteArray& raw, bool checksum) {
    if (compression == 1) {
        QByteArray out(qsizetype(ZSTD_compressBound(std::size_t(raw.size()))), '\0');
        ZSTD_CCtx* context = ZSTD_createCCtx();
        ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, checksum ? 1 : 0);
        out.resize(qsizetype(ZSTD_compress2(context, out.data(), std::size_t(out.size()), raw.constData(),
                                            std::size_t(raw.size()))));
        ZSTD_freeCCtx(context);
        return out;
    }
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    out.resize(qsizetype(size));
    return out;
}

} // namespace

QByteArray FseqBytes(const FseqFixture& f) {
    // The channel count is taken from the first frame, so every frame must be as long as it; with
    // no frames it is 0.
    const std::uint32_t channels = f.Frames.empty() ? 0 : std::uint32_t(f.Frames[0].size());
    QByteArray variable;
    if (!f.Media.isEmpty()) {
        const QByteArray name = f.Media.toUtf8();
        // The variable header's length counts itself: 2 length bytes, the 2-byte "mf" code, the
        // name and its NUL, so "a.mp3" gives 5 + 5 = 10.
        Le(variable, std::uint64_t(name.size() + 5), 2);
        variable += "mf" + name + '\0';
    }
    std::vector<QByteArray> blocks;
    // Uncompressed files keep no blocks. Each block runs from its start frame up to the next
    // start, and the last one to the end: BlockStarts {0, 2} over 3 frames gives frames 0-1 and
    // then frame 2.
    if (f.Compression != 0)
        for (std::size_t b = 0; b < f.BlockStarts.size(); ++b) {
            const std::size_t end = b + 1 < f.BlockStarts.size() ? f.BlockStarts[b + 1] : f.Frames.size();
            QByteArray raw;
            for (std::size_t k = f.BlockStarts[b]; k < end; ++k)
                raw += f.Frames[k];
            blocks.push_back(Pack(f.Compression, raw, f.ZstdChecksum));
        }
    const int fixed = f.Major == 1 ? 28 : 32;
    // Version 2 places 8 index bytes per block and 6 per sparse range after the 32-byte fixed
    // header. For example, two blocks and no ranges put the variable headers, and without media
    // the data, at 32 + 16 = 48.
    const int index = f.Major == 1 ? 0 : int(blocks.size()) * 8 + int(f.Ranges.size()) * 6;
    QByteArray h("PSEQ");
    Le(h, std::uint64_t(fixed + index + variable.size()), 2); // 4-5 channel data offset
    h += char(0);                                             // 6 minor
    h += char(f.Major);                                       // 7 major
    Le(h, std::uint64_t(fixed + index), 2);                   // 8-9 first variable header
    Le(h, channels, 4);                                       // 10-13 channels per frame
    Le(h, f.Frames.size(), 4);                                // 14-17 frames
    h += char(f.StepMs);                                      // 18 step time
    h += char(0);                                             // 19 flags
    if (f.Major == 1) {
        Le(h, 0, 2);  // 20-21 universe count
        Le(h, 0, 2);  // 22-23 universe size
        h += char(1); // 24 gamma
        h += char(2); // 25 colour encoding
        Le(h, 0, 2);  // 26-27 reserved
    } else {
        h += char(f.Compression);   // 20 compression
        h += char(blocks.size());   // 21 blocks
        h += char(f.Ranges.size()); // 22 sparse ranges
        h += char(0);               // 23 flags
        Le(h, 0x1234567890ULL, 8);  // 24-31 id
        // Each index entry holds the block's first frame and its packed length; the reader uses
        // the length to step from one block to the next.
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            Le(h, f.BlockStarts[b], 4);
            Le(h, std::uint64_t(blocks[b].size()), 4);
        }
        for (const auto& [start, count] : f.Ranges) {
            Le(h, start, 3);
            Le(h, count, 3);
        }
    }
    h += variable;
    if (f.Compression == 0)
        for (const QByteArray& frame : f.Frames)
            h += frame;
    for (const QByteArray& block : blocks)
        h += block;
    return h;
}

FseqRead ReadFseqBack(const QByteArray& file) {
    FseqRead r;
    // Anything that is not a version 2 file at least as long as the 32-byte header leaves Ok
    // false.
    if (file.size() < 32 || !file.startsWith("PSEQ") || file[7] != 2)
        return r;
    const int offset = int(Get(file, 4, 2));
    r.Channels = Get(file, 10, 4);
    r.FrameCount = Get(file, 14, 4);
    r.StepMs = std::uint8_t(file[18]);
    r.Compression = std::uint8_t(file[20]);
    const int blocks = std::uint8_t(file[21]);
    if (r.Compression == 0) {
        r.Data = file.mid(offset);
    } else if (r.Compression == 1) {
        qsizetype at = offset;
        for (int b = 0; b < blocks; ++b) {
            // Block b's index entry begins at 32 + 8 * b; its length sits in the entry's last four
            // bytes.
            const std::uint32_t length = Get(file, 32 + 8 * b + 4, 4);
            const QByteArray packed = file.mid(at, length);
            at += length;
            const auto size = ZSTD_getFrameContentSize(packed.constData(), std::size_t(packed.size()));
            // Gives up, with Ok false, when the zstd frame does not record its size or claims more
            // than 1 GiB.
            if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN || size > (1u << 30))
                return r;
            QByteArray raw(qsizetype(size), '\0');
            if (ZSTD_decompress(raw.data(), std::size_t(size), packed.constData(),
                                std::size_t(packed.size())) != size)
                return r;
            r.Data += raw;
        }
    }
    // Ok holds only when the data length matches the header; compression 2 leaves Data empty, so
    // it is never Ok unless the header counts zero bytes.
    r.Ok = r.Data.size() == qsizetype(r.Channels) * r.FrameCount;
    return r;
}
