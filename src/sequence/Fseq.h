#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// FSEQ sequence files: a header, optional variable headers (such as the media file name "mf") and the
// channel data of every frame, one byte per channel. Versions 1 (uncompressed) and 2 (uncompressed, or
// in blocks of whole frames compressed with zstd or zlib; optionally only some channel ranges stored,
// "sparse") are read; version 2 is written, uncompressed or with zstd.
//
// All numbers in the file are little-endian. Channels are numbered from 0 here; people usually count
// them from 1.

enum class FseqCompression { None = 0, Zstd = 1, Zlib = 2 };

// Hard limits of the reader, checked before anything is allocated from a size the file states.
namespace FseqLimits {
inline constexpr qint64 MaxFileBytes = qint64(4) << 30;    // 4 GiB
inline constexpr std::uint32_t MaxChannels = 16'777'215;   // 24-bit channel numbers
inline constexpr std::uint32_t MaxFrames = 10'000'000;     // about 55 hours at 20 ms
inline constexpr qint64 MaxBlockBytes = qint64(256) << 20; // one block, compressed or not
inline constexpr std::uint32_t MaxBlocks = 4095;           // 12 bits of block count
} // namespace FseqLimits

// A run of channels stored in the file: channels Start .. Start + Count - 1 of the show.
struct FseqRange {
    std::uint32_t Start = 0;
    std::uint32_t Count = 0;
};

struct FseqInfo {
    int Major = 0;
    int Minor = 0;
    std::uint32_t ChannelCount = 0; // stored per frame (the sum of the ranges when sparse)
    std::uint32_t FrameCount = 0;
    int StepMs = 0; // time of one frame
    FseqCompression Compression = FseqCompression::None;
    std::vector<FseqRange> Ranges; // empty: channels 0 .. ChannelCount - 1
    QString MediaFile;             // variable header "mf"; empty when none
    qint64 DataOffset = 0;

    // The highest channel number + 1 the file gives a value.
    std::uint64_t ChannelEnd() const;
};

// Reads an FSEQ file. Every refusal names the file and says why; a damaged file never crashes the reader
// and nothing it states is allocated before it is checked against FseqLimits and the file's size.
class FseqReader {
public:
    FseqReader();
    ~FseqReader();
    FseqReader(const FseqReader&) = delete;
    FseqReader& operator=(const FseqReader&) = delete;

    // Opens a regular file and reads its header.
    bool Open(const QString& path);
    // Reads the header of an open, random-access device; `name` names it in messages.
    bool Open(QIODevice* device, const QString& name);

    const FseqInfo& Info() const { return m_info; }
    QString Error() const { return m_error; }

    // Reads `count` channels from channel `first` on of each frame in `frames` (frame numbers, rising;
    // each below FrameCount()) into `out`: frames.size() x count bytes, frame after frame. Channels the
    // file does not store read 0. `progress(done, total)` is called now and then and cancels the
    // reading by returning false (Error() is then empty). Returns false on a refusal or cancel.
    bool ReadChannels(std::uint64_t first, int count, const std::vector<std::uint32_t>& frames,
                      QByteArray& out, const std::function<bool(qint64, qint64)>& progress = {});

private:
    struct Block {
        std::uint32_t Frame = 0;
        std::uint32_t Frames = 0;
        qint64 Offset = 0;
        qint64 Length = 0;
    };
    struct Segment {
        std::uint32_t FileChannel; // position inside a stored frame
        int OutOffset;
        int Length;
    };
    bool Fail(const QString& reason);
    bool ReadHeader();
    bool ReadAt(qint64 offset, char* data, qint64 size);
    bool Unpack(const Block& block, QByteArray& frames);

    std::unique_ptr<QIODevice> m_owned;
    QIODevice* m_device = nullptr;
    QString m_name;
    qint64 m_size = 0;
    FseqInfo m_info;
    std::vector<Block> m_blocks;
    QString m_error;
};

// Writes an FSEQ v2 file of `frameCount` frames of `channelCount` channels (`channels`: frame after
// frame), a frame every `stepMs` (1..255) ms, uncompressed or zstd in blocks of whole frames.
// `mediaFile`, when not empty, goes into an "mf" variable header. Returns an empty string, else why not.
QString WriteFseq(QIODevice& out, const std::uint8_t* channels, std::uint32_t channelCount,
                  std::uint32_t frameCount, int stepMs, FseqCompression compression,
                  const QString& mediaFile = {});
