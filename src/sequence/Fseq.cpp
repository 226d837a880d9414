/*
 * Reads and writes FSEQ sequence files of versions 1 and 2. FseqReader::Open checks the fixed
 * header, the version 2 block index and sparse ranges, and the variable headers once, keeping the
 * result in m_info and a list of compression blocks in m_blocks. ReadChannels then copies a window
 * of channels out of chosen frames, either straight from the file or by unpacking each zstd or
 * zlib block that holds a wanted frame. Every read goes through ReadAt, which checks bounds
 * against the size taken at open. Every failure goes through Fail, which puts the file name before
 * the reason in m_error. WriteFseq writes a version 2.0 file, either uncompressed or in zstd
 * blocks.
 */
#include "sequence/Fseq.h"

#include "model/Plural.h"
#include "model/SafeFile.h"

#include <QFile>

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

// Header fields are little-endian: bytes 0x34 0x12 read as 0x1234.
std::uint32_t U16(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}
std::uint32_t U24(const unsigned char* p) {
    return U16(p) | std::uint32_t(p[2]) << 16;
}
std::uint32_t U32(const unsigned char* p) {
    return U24(p) | std::uint32_t(p[3]) << 24;
}

// Writes into bytes that already exist, so `b` must be at least at + 2 long (at + 4 for Put32).
void Put16(QByteArray& b, int at, std::uint32_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(QByteArray& b, int at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

constexpr int V1HeaderBytes = 28;
constexpr int V2HeaderBytes = 32;

// Only used in messages; any kind other than Zstd is named zlib.
QString CompressionName(FseqCompression c) {
    return c == FseqCompression::Zstd ? QStringLiteral("zstd") : QStringLiteral("zlib");
}

} // namespace

// The end is one past the highest stored channel. Ranges {10, 5} and {100, 20} end at 120; without
// ranges every channel up to ChannelCount is stored.
std::uint64_t FseqInfo::ChannelEnd() const {
    if (Ranges.empty())
        return ChannelCount;
    std::uint64_t end = 0;
    for (const FseqRange& r : Ranges)
        end = std::max<std::uint64_t>(end, std::uint64_t(r.Start) + r.Count);
    return end;
}

FseqReader::FseqReader() = default;
FseqReader::~FseqReader() = default;

// Always returns false, so callers can write return Fail(...).
bool FseqReader::Fail(const QString& reason) {
    m_error = QStringLiteral("%1: %2").arg(m_name, reason);
    return false;
}

// The reader keeps the QFile in m_owned, because m_device points at it for every later read. The
// descriptor is closed by hand only when QFile did not take it over.
bool FseqReader::Open(const QString& path) {
    m_name = path;
    QString error;
    const int fd = OpenRegularForReading(path, error);
    if (fd < 0) {
        m_error = error;
        return false;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(file->errorString());
    }
    m_owned = std::move(file);
    return Open(m_owned.get(), path);
}

// Resets all state, so one reader can be opened again. The device size is taken once here, and
// ReadAt checks against it.
bool FseqReader::Open(QIODevice* device, const QString& name) {
    m_device = device;
    m_name = name;
    m_info = {};
    m_blocks.clear();
    m_error.clear();
    m_size = device->size();
    return ReadHeader();
}

bool FseqReader::ReadAt(qint64 offset, char* data, qint64 size) {
    // offset is checked against m_size first, so m_size - offset cannot go negative and the size
    // test cannot overflow.
    if (offset < 0 || size < 0 || offset > m_size || size > m_size - offset)
        return Fail(QStringLiteral("the file is truncated (it ends at byte %1)").arg(m_size));
    if (!m_device->seek(offset) || m_device->read(data, size) != size)
        return Fail(QStringLiteral("cannot read it: %1").arg(m_device->errorString()));
    return true;
}

bool FseqReader::ReadHeader() {
    if (m_size > FseqLimits::MaxFileBytes)
        return Fail(QStringLiteral("the file is larger than %1 GiB").arg(FseqLimits::MaxFileBytes >> 30));
    if (m_size < V1HeaderBytes)
        return Fail(QStringLiteral("the file is too short for an FSEQ header"));
    // Up to 32 bytes are read even for version 1. A 28 to 31 byte file leaves the rest zero, and
    // the length is checked again once the version is known.
    unsigned char h[V2HeaderBytes] = {};
    if (!ReadAt(0, reinterpret_cast<char*>(h), std::min<qint64>(m_size, V2HeaderBytes)))
        return false;
    if (std::memcmp(h, "PSEQ", 4) != 0 && std::memcmp(h, "FSEQ", 4) != 0)
        return Fail(QStringLiteral("not an FSEQ file (it does not start with \"PSEQ\")"));
    m_info.Minor = h[6];
    m_info.Major = h[7];
    if (m_info.Major != 1 && m_info.Major != 2)
        return Fail(QStringLiteral("FSEQ version %1.%2 is not supported (versions 1 and 2 are)")
                        .arg(m_info.Major)
                        .arg(m_info.Minor));
    const int fixed = m_info.Major == 1 ? V1HeaderBytes : V2HeaderBytes;
    if (m_size < fixed)
        return Fail(QStringLiteral("the file is too short for an FSEQ header"));
    // Fixed header fields: data offset at byte 4, minor and major version at 6 and 7, variable
    // header start at 8, channel count at 10, frame count at 14, step time at 18.
    m_info.DataOffset = U16(h + 4);
    const qint64 variableStart = U16(h + 8);
    m_info.ChannelCount = U32(h + 10);
    m_info.FrameCount = U32(h + 14);
    m_info.StepMs = h[18];
    if (m_info.DataOffset < fixed || m_info.DataOffset > m_size)
        return Fail(
            QStringLiteral("the channel data offset %1 lies outside the file").arg(m_info.DataOffset));
    if (m_info.ChannelCount == 0 || m_info.ChannelCount > FseqLimits::MaxChannels)
        return Fail(QStringLiteral("the channel count %1 is outside 1..%2")
                        .arg(m_info.ChannelCount)
                        .arg(FseqLimits::MaxChannels));
    if (m_info.FrameCount == 0)
        return Fail(QStringLiteral("the sequence holds no frame"));
    if (m_info.FrameCount > FseqLimits::MaxFrames)
        return Fail(
            QStringLiteral("%1 frames are more than %2").arg(m_info.FrameCount).arg(FseqLimits::MaxFrames));
    if (m_info.StepMs == 0)
        return Fail(QStringLiteral("the step time is 0 ms"));

    qint64 indexEnd = fixed;
    std::uint32_t blockCount = 0;
    if (m_info.Major == 2) {
        // The low nibble of byte 20 is the compression type (WriteFseq stores 1 for zstd), and its
        // high nibble gives the top bits of the block count. For example, byte 20 = 0x31 and byte
        // 21 = 0x04 mean type 1 and 0x104 = 260 blocks.
        const int type = h[20] & 0x0F;
        if (type > 2)
            return Fail(QStringLiteral("unknown compression type %1").arg(type));
        m_info.Compression = static_cast<FseqCompression>(type);
        blockCount = h[21] | std::uint32_t(h[20] >> 4) << 8;
        const std::uint32_t rangeCount = h[22];
        // Each index entry is 8 bytes (first frame, packed length), and each sparse range is 6
        // bytes (24-bit start, 24-bit count). All of them must end before the channel data.
        indexEnd = fixed + qint64(blockCount) * 8 + qint64(rangeCount) * 6;
        if (indexEnd > m_info.DataOffset)
            return Fail(QStringLiteral("the block index and sparse ranges overrun the channel data"));
        QByteArray index(indexEnd - fixed, Qt::Uninitialized);
        if (!ReadAt(fixed, index.data(), index.size()))
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(index.constData());
        const unsigned char* ranges = p + blockCount * 8;
        std::uint64_t stored = 0;
        for (std::uint32_t r = 0; r < rangeCount; ++r) {
            const FseqRange range{U24(ranges + 6 * r), U24(ranges + 6 * r + 3)};
            // Ranges of zero channels are dropped, so empty Ranges means every channel
            // 0..ChannelCount-1 is stored.
            if (range.Count == 0)
                continue;
            stored += range.Count;
            m_info.Ranges.push_back(range);
        }
        // A stored frame is ChannelCount bytes, and ReadChannels finds a range's channels by
        // summing the counts before it, so the ranges must add up to exactly that count.
        if (!m_info.Ranges.empty() && stored != m_info.ChannelCount)
            return Fail(QStringLiteral("the sparse ranges hold %1 channels, the header says %2")
                            .arg(stored)
                            .arg(m_info.ChannelCount));
        // Only compressed files get blocks; the index entries of an uncompressed version 2 file
        // are not used.
        if (m_info.Compression != FseqCompression::None) {
            qint64 offset = m_info.DataOffset;
            for (std::uint32_t b = 0; b < blockCount; ++b) {
                const std::uint32_t frame = U32(p + 8 * b);
                const qint64 length = U32(p + 8 * b + 4);
                if (length == 0)
                    continue; // writers leave unused index entries empty
                if (length > FseqLimits::MaxBlockBytes)
                    return Fail(QStringLiteral("compression block %1 is larger than %2 MiB")
                                    .arg(b + 1)
                                    .arg(FseqLimits::MaxBlockBytes >> 20));
                // Block start frames must begin at 0, rise strictly and stay below FrameCount.
                // That lets each block run up to the next block's start.
                const std::uint32_t expectedFrame =
                    m_blocks.empty() ? 0 : m_blocks.back().Frame + 1; // at least past the one before
                if ((m_blocks.empty() && frame != 0) || frame < expectedFrame || frame >= m_info.FrameCount)
                    return Fail(QStringLiteral("compression block %1 starts at frame %2, out of order")
                                    .arg(b + 1)
                                    .arg(frame));
                // Blocks lie back to back from the data offset, so each offset is the sum of the
                // lengths before it. The frame count is filled in below, once the next block's
                // start is known.
                m_blocks.push_back({frame, 0, offset, length});
                offset += length;
            }
            if (m_blocks.empty())
                return Fail(QStringLiteral("the %1 compressed sequence lists no compression block")
                                .arg(CompressionName(m_info.Compression)));
            if (offset > m_size)
                return Fail(QStringLiteral("the file is truncated: its compression blocks end at byte %1, "
                                           "the file at byte %2")
                                .arg(offset)
                                .arg(m_size));
            // With 1000 frames and blocks starting at 0 and 400, the blocks hold 400 and 600
            // frames. Each must unpack to at most MaxBlockBytes.
            for (std::size_t i = 0; i < m_blocks.size(); ++i) {
                const std::uint32_t next =
                    i + 1 < m_blocks.size() ? m_blocks[i + 1].Frame : m_info.FrameCount;
                m_blocks[i].Frames = next - m_blocks[i].Frame;
                if (qint64(m_blocks[i].Frames) * m_info.ChannelCount > FseqLimits::MaxBlockBytes)
                    return Fail(QStringLiteral("compression block %1 unpacks to more than %2 MiB")
                                    .arg(i + 1)
                                    .arg(FseqLimits::MaxBlockBytes >> 20));
            }
        }
    }
    if (m_info.Compression == FseqCompression::None) {
        // Uncompressed data is FrameCount frames of ChannelCount bytes each from the data offset,
        // and all of it must lie inside the file.
        const qint64 need = m_info.DataOffset + qint64(m_info.FrameCount) * m_info.ChannelCount;
        if (need > m_size)
            return Fail(QStringLiteral("the file is truncated: %1 frames of %2 channels need %3 bytes, it "
                                       "holds %4")
                            .arg(m_info.FrameCount)
                            .arg(m_info.ChannelCount)
                            .arg(need)
                            .arg(m_size));
    }

    // Variable headers: length (with these 4 bytes), two-letter code, data. A damaged one ends the
    // list; they carry nothing the frames need.
    qint64 pos = std::max<qint64>(variableStart, indexEnd);
    // Starting no earlier than indexEnd keeps the block index from being read as variable headers.
    while (pos + 4 <= m_info.DataOffset) {
        unsigned char vh[4];
        if (!ReadAt(pos, reinterpret_cast<char*>(vh), 4))
            return false;
        const qint64 length = U16(vh);
        // A damaged length ends the list without failing the open.
        if (length < 4 || pos + length > m_info.DataOffset)
            break;
        // The "mf" header holds the media file name. It is cut at the first NUL, or taken whole
        // when it has none.
        if (vh[2] == 'm' && vh[3] == 'f') {
            QByteArray name(length - 4, Qt::Uninitialized);
            if (!ReadAt(pos + 4, name.data(), name.size()))
                return false;
            const qsizetype end = name.indexOf('\0');
            m_info.MediaFile = QString::fromUtf8(end < 0 ? name : name.left(end));
        }
        pos += length;
    }
    return true;
}

// Reads one block's packed bytes and unpacks them into `frames`. The result must come to exactly
// Frames × ChannelCount bytes; more or fewer is an error.
bool FseqReader::Unpack(const Block& block, QByteArray& frames) {
    QByteArray packed(block.Length, Qt::Uninitialized);
    if (!ReadAt(block.Offset, packed.data(), packed.size()))
        return false;
    const qint64 expected = qint64(block.Frames) * m_info.ChannelCount;
    frames.resize(expected);
    const QString which = QStringLiteral("the %1 block of frame %2")
                              .arg(CompressionName(m_info.Compression))
                              .arg(block.Frame + 1);
    if (m_info.Compression == FseqCompression::Zstd) {
        ZSTD_DStream* stream = ZSTD_createDStream();
        if (!stream)
            return Fail(QStringLiteral("out of memory"));
        ZSTD_inBuffer in{packed.constData(), std::size_t(packed.size()), 0};
        ZSTD_outBuffer out{frames.data(), std::size_t(expected), 0};
        // Once the frames are full, a byte of scratch space tells whether the block holds more (the end
        // of a zstd frame, such as its checksum, may still follow without any output).
        char scratch = 0;
        ZSTD_outBuffer extra{&scratch, 1, 0};
        QString error;
        // Output goes into the frames until they are full, then into the one scratch byte. The
        // loop ends on an error, on surplus output, once the input is used up at the end of a zstd
        // frame (r == 0), or when a call neither reads input nor writes output.
        for (;;) {
            const std::size_t before = in.pos + out.pos;
            ZSTD_outBuffer* target = out.pos < out.size ? &out : &extra;
            const std::size_t r = ZSTD_decompressStream(stream, target, &in);
            if (ZSTD_isError(r)) {
                error =
                    QStringLiteral("%1 is damaged (%2)").arg(which, QString::fromUtf8(ZSTD_getErrorName(r)));
                break;
            }
            if (extra.pos > 0) {
                error = QStringLiteral("%1 unpacks to more than its %2")
                            .arg(which, Plural(block.Frames, "frame", "frames"));
                break;
            }
            if ((r == 0 && in.pos == in.size) || in.pos + out.pos == before)
                break;
        }
        ZSTD_freeDStream(stream);
        if (!error.isEmpty())
            return Fail(error);
        // A stall before the frames are full, for example from input that ends mid-frame, is
        // reported here as truncation.
        if (out.pos != out.size)
            return Fail(
                QStringLiteral("%1 is truncated (%2 of %3 bytes)").arg(which).arg(out.pos).arg(expected));
        return true;
    }
    z_stream z{};
    // A window of 15 plus 32 lets zlib detect the zlib or gzip header by itself.
    if (inflateInit2(&z, 15 + 32) != Z_OK) // zlib or gzip framing
        return Fail(QStringLiteral("out of memory"));
    z.next_in = reinterpret_cast<Bytef*>(packed.data());
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(frames.data());
    z.avail_out = uInt(expected);
    // One inflate call with room for exactly the expected bytes. Z_STREAM_END with full output is
    // success. Full output without the stream's end means the block holds more than its frames;
    // short output means truncation; any other result is reported as damage.
    const int r = inflate(&z, Z_FINISH);
    const qint64 produced = qint64(z.total_out);
    inflateEnd(&z);
    if (r == Z_STREAM_END && produced == expected)
        return true;
    if ((r == Z_BUF_ERROR || r == Z_OK) && produced == expected)
        return Fail(QStringLiteral("%1 unpacks to more than its %2")
                        .arg(which, Plural(block.Frames, "frame", "frames")));
    if (r == Z_BUF_ERROR || r == Z_OK || (r == Z_STREAM_END && produced < expected))
        return Fail(
            QStringLiteral("%1 is truncated (%2 of %3 bytes)").arg(which).arg(produced).arg(expected));
    return Fail(
        QStringLiteral("%1 is damaged (%2)").arg(which, QString::fromUtf8(z.msg ? z.msg : "bad data")));
}

// out gets frames.size() rows of `count` bytes, zero-filled, so channels the file does not store
// read as 0. Returning false from `progress` stops the read and leaves m_error empty.
bool FseqReader::ReadChannels(std::uint64_t first, int count, const std::vector<std::uint32_t>& frames,
                              QByteArray& out, const std::function<bool(qint64, qint64)>& progress) {
    m_error.clear();
    out = QByteArray(qsizetype(frames.size()) * count, '\0');
    // Where the wanted channels lie inside a stored frame.
    std::vector<Segment> segments;
    const std::uint64_t last = first + std::uint64_t(count);
    // Without ranges, a window starting at or past ChannelCount gets no segment and stays all
    // zero.
    if (m_info.Ranges.empty()) {
        if (first < m_info.ChannelCount)
            segments.push_back(
                {std::uint32_t(first), 0, int(std::min<std::uint64_t>(last, m_info.ChannelCount) - first)});
    } else {
        std::uint32_t stored = 0;
        for (const FseqRange& r : m_info.Ranges) {
            // With ranges {0, 10} and {50, 20}, first = 55 and count = 10: the first range does
            // not overlap, while the second gives stored offset 10 + 5 = 15, output offset 0 and
            // 10 channels.
            const std::uint64_t from = std::max<std::uint64_t>(first, r.Start);
            const std::uint64_t to = std::min<std::uint64_t>(last, std::uint64_t(r.Start) + r.Count);
            if (from < to)
                segments.push_back(
                    {std::uint32_t(stored + (from - r.Start)), int(from - first), int(to - from)});
            stored += r.Count;
        }
    }
    const qint64 total = qint64(frames.size());
    auto copy = [&](const char* frame, std::size_t k) {
        for (const Segment& s : segments)
            std::memcpy(out.data() + qsizetype(k) * count + s.OutOffset, frame + s.FileChannel,
                        std::size_t(s.Length));
    };
    // Uncompressed frames are read straight from the file in any order, with progress reported
    // every 256 frames.
    if (m_info.Compression == FseqCompression::None) {
        QByteArray buffer;
        for (std::size_t k = 0; k < frames.size(); ++k) {
            if (frames[k] >= m_info.FrameCount)
                return Fail(QStringLiteral("frame %1 is past the sequence's end").arg(frames[k] + 1));
            const qint64 base = m_info.DataOffset + qint64(frames[k]) * m_info.ChannelCount;
            for (const Segment& s : segments)
                if (!ReadAt(base + s.FileChannel, out.data() + qsizetype(k) * count + s.OutOffset, s.Length))
                    return false;
            if (progress && k % 256 == 255 && !progress(qint64(k + 1), total))
                return false;
        }
        return true;
    }
    // `frames` must be in ascending order. The blocks are walked once, in order, and each block
    // holding a wanted frame is unpacked once, with progress reported after it.
    std::size_t k = 0;
    QByteArray unpacked;
    for (const Block& block : m_blocks) {
        if (k >= frames.size())
            break;
        if (frames[k] >= block.Frame + block.Frames)
            continue;
        if (!Unpack(block, unpacked))
            return false;
        for (; k < frames.size() && frames[k] < block.Frame + block.Frames; ++k)
            copy(unpacked.constData() + qsizetype(frames[k] - block.Frame) * m_info.ChannelCount, k);
        if (progress && !progress(qint64(k), total))
            return false;
    }
    // Frames left after the last block lie at or past FrameCount.
    if (k < frames.size())
        return Fail(QStringLiteral("frame %1 is past the sequence's end").arg(frames[k] + 1));
    return true;
}

// `channels` holds frameCount frames of channelCount bytes, one after another. Returns an empty
// string on success, otherwise the reason. Any compression other than Zstd writes the frames
// uncompressed.
QString WriteFseq(QIODevice& out, const std::uint8_t* channels, std::uint32_t channelCount,
                  std::uint32_t frameCount, int stepMs, FseqCompression compression,
                  const QString& mediaFile) {
    if (channelCount == 0 || frameCount == 0 || stepMs < 1 || stepMs > 255)
        return QStringLiteral("nothing to write");
    // zstd blocks of about 1 MiB of frames, at most 255 (the count of a version 2.0 header).
    std::uint32_t perBlock = std::max<std::uint32_t>(1, (1u << 20) / channelCount);
    perBlock = std::max(perBlock, (frameCount + 254) / 255);
    const std::uint32_t blocks =
        compression == FseqCompression::Zstd ? (frameCount + perBlock - 1) / perBlock : 0;

    // The length covers the 4-byte head, the name and its NUL, so it is name bytes + 5. Cutting
    // the name to 1000 bytes keeps the length well within 16 bits.
    QByteArray variable;
    if (!mediaFile.isEmpty()) {
        const QByteArray name = mediaFile.toUtf8().left(1000);
        variable.resize(4);
        Put16(variable, 0, std::uint32_t(name.size() + 5));
        variable[2] = 'm';
        variable[3] = 'f';
        variable += name;
        variable += '\0';
    }
    // Layout: the 32-byte header, the block index, the variable header, then the channel data. So
    // the data offset is indexEnd plus the variable header's size, and variable headers start at
    // indexEnd.
    const int indexEnd = V2HeaderBytes + int(blocks) * 8;
    QByteArray header(indexEnd, '\0');
    std::memcpy(header.data(), "PSEQ", 4);
    Put16(header, 4, std::uint32_t(indexEnd + variable.size()));
    // Version 2.0. Byte 22, the sparse range count, stays 0, so every channel is stored.
    header[6] = 0;
    header[7] = 2;
    Put16(header, 8, std::uint32_t(indexEnd));
    Put32(header, 10, channelCount);
    Put32(header, 14, frameCount);
    header[18] = char(stepMs);
    header[20] = char(compression == FseqCompression::Zstd ? 1 : 0);
    header[21] = char(blocks);

    std::vector<QByteArray> packed;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::uint32_t firstFrame = b * perBlock;
        const std::uint32_t n = std::min(perBlock, frameCount - firstFrame);
        const std::size_t raw = std::size_t(n) * channelCount;
        QByteArray block(qsizetype(ZSTD_compressBound(raw)), Qt::Uninitialized);
        // Each block is compressed on its own at level 3, and its first frame and packed size go
        // into its index entry.
        const std::size_t size = ZSTD_compress(block.data(), std::size_t(block.size()),
                                               channels + std::size_t(firstFrame) * channelCount, raw, 3);
        if (ZSTD_isError(size))
            return QStringLiteral("cannot compress: %1").arg(QString::fromUtf8(ZSTD_getErrorName(size)));
        block.resize(qsizetype(size));
        Put32(header, V2HeaderBytes + int(b) * 8, firstFrame);
        Put32(header, V2HeaderBytes + int(b) * 8 + 4, std::uint32_t(size));
        packed.push_back(std::move(block));
    }
    // A short write fails, and the device's error string becomes the result.
    auto write = [&](const char* data, qint64 size) { return out.write(data, size) == size; };
    bool ok = write(header.constData(), header.size()) && write(variable.constData(), variable.size());
    if (compression == FseqCompression::Zstd)
        for (const QByteArray& block : packed)
            ok = ok && write(block.constData(), block.size());
    else
        ok = ok && write(reinterpret_cast<const char*>(channels), qint64(frameCount) * channelCount);
    return ok ? QString() : out.errorString();
}
