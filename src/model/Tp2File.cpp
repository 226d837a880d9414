/*
 * Reads and writes streams of TPM2 data blocks, each a start byte, a type byte, the data size as
 * two big-endian bytes, three bytes per LED and an end byte. Tp2FrameReader pulls blocks from a
 * QIODevice through a sliding buffer and stops with a reason at the first malformed or truncated
 * one. LoadTp2 decodes each block into a FrameStore frame through lookup tables chosen by colour
 * order. Writing goes the other way: EncodeFrame turns cell colour codes into bytes through
 * precomputed words, and WriteFrames batches encoded frames into chunks sent to a QIODevice or
 * through a SafeFileWriter. Two helpers find a file in a folder ignoring case.
 */
#include "model/Tp2File.h"

#include "model/Errors.h"
#include "model/Levels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::uint8_t BlockStart = 0xC9;
constexpr std::uint8_t BlockTypeData = 0xDA;
constexpr std::uint8_t BlockEnd = 0x36;
// Start byte, type byte and the two size bytes precede each block's data.
constexpr int HeaderSize = 4;

using Cell = FrameStore::Cell;

// Decoding of an LED's first two bytes at once (index byte0 + byte1 * 256, the two bytes read as one
// little-endian 16-bit number) and of its third byte:
// each entry holds those channels' levels already in their places in a cell, with SetBit, so an
// LED is two look-ups and one OR. One table pair per channel placement, built on first use.
struct DecodeTableSet {
    // Indexed by byte0 + byte1 * 256; every entry also carries SetBit.
    std::array<Cell, 65536> FirstTwo;
    std::array<Cell, 256> Third;
};

// Tables depend only on where red goes: "RGB", or "GRB" that every other order uses.
bool RgbPlacement(int colorOrder) {
    // Only red's offset is compared, so any order that puts red where order 1 does gets order 1's
    // tables.
    return ChannelOffsets(colorOrder).Red == ChannelOffsets(1).Red;
}

const DecodeTableSet& DecodeTables(int colorOrder) {
    // single[pos] maps the byte at position pos of an LED to its channel's level, shifted by 8 for
    // red, 4 for green and 0 for blue.
    static const auto make = [](int order) {
        auto tables = std::make_unique<DecodeTableSet>();
        const ColorChannels off = ChannelOffsets(order);
        std::array<std::array<Cell, 256>, 3> single{};
        for (int b = 0; b < 256; ++b) {
            const auto level = static_cast<Cell>(ByteToLevel(static_cast<std::uint8_t>(b)));
            single[off.Red][b] = static_cast<Cell>(level << 8);
            single[off.Green][b] = static_cast<Cell>(level << 4);
            single[off.Blue][b] = level;
        }
        // Combining positions 0 and 1 for every 16-bit index trades a 65 536-entry table for one
        // look-up fewer per LED.
        for (int i = 0; i < 65536; ++i)
            tables->FirstTwo[i] =
                static_cast<Cell>(FrameStore::SetBit | single[0][i & 255] | single[1][i >> 8]);
        tables->Third = single[2];
        return tables;
    };
    // Function-local statics: both sets are built once, on the first call, and shared afterwards.
    static const std::unique_ptr<DecodeTableSet> grb = make(0);
    static const std::unique_ptr<DecodeTableSet> rgb = make(1);
    return RgbPlacement(colorOrder) ? *rgb : *grb;
}

// byte0 + byte1 * 256 of the two bytes at p.
inline std::size_t FirstTwoBytes(const std::uint8_t* p) {
    // memcpy reads the two bytes without assuming alignment; on little-endian hardware the value
    // is byte0 + byte1 * 256 directly.
    if constexpr (std::endian::native == std::endian::little) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else {
        return std::size_t(p[0]) | (std::size_t(p[1]) << 8);
    }
}

QString Hex(std::uint8_t b) {
    // Two upper-case hex digits for the stop messages, e.g. 0xC9 gives "C9".
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

// Bytes of one LED at a brightness and colour order, as a little-endian word: the byte of each
// channel at its offset, the fourth byte 0.
struct LedWords {
    std::array<std::uint32_t, 16> Red{}, Green{}, Blue{};

    LedWords(int brightness, int colorOrder) {
        const ColorChannels off = ChannelOffsets(colorOrder);
        for (int level = 0; level < 16; ++level) {
            const std::uint32_t byte = LevelToByte(level, brightness);
            Red[level] = byte << (8 * off.Red);
            Green[level] = byte << (8 * off.Green);
            Blue[level] = byte << (8 * off.Blue);
        }
    }
    // A colour code holds red in bits 8-11, green in 4-7 and blue in 0-3; only those 12 bits are
    // used.
    std::uint32_t operator()(int code) const {
        return Red[(code >> 8) & 15] | Green[(code >> 4) & 15] | Blue[code & 15];
    }
};

// The same words for all 4096 colour codes, for writing many frames.
struct CodeWords {
    std::array<std::uint32_t, 4096> Words;

    // Every 12-bit code is precomputed, so writing a frame needs one look-up per LED.
    explicit CodeWords(const LedWords& led) {
        for (int code = 0; code < 4096; ++code)
            Words[code] = led(code);
    }
    std::uint32_t operator()(int code) const { return Words[code]; }
};

// The words files are written with (brightness 100), one table per channel placement, built on
// first use.
const CodeWords& FileWords(int colorOrder) {
    // Built once per placement at brightness 100, the brightness files are written with.
    static const auto make = [](int order) { return std::make_unique<CodeWords>(LedWords(100, order)); };
    static const std::unique_ptr<CodeWords> grb = make(0);
    static const std::unique_ptr<CodeWords> rgb = make(1);
    return RgbPlacement(colorOrder) ? *rgb : *grb;
}

// Fills frame (>= 3 * leds + 5 bytes) with one TPM2 data frame of `cells`, or all off without cells.
// Each LED is stored as one 4-byte write whose fourth byte the next LED or the block end overwrites.
template <typename TWordOf>
int EncodeFrame(const Cell* cells, int leds, const TWordOf& wordOf, std::uint8_t* frame) {
    // The size goes big-endian into two bytes: 100 LEDs give 300, stored as 1 and 44.
    const int dataSize = 3 * leds;
    frame[0] = BlockStart;
    frame[1] = BlockTypeData;
    frame[2] = static_cast<std::uint8_t>(dataSize >> 8);
    frame[3] = static_cast<std::uint8_t>(dataSize & 0xFF);
    std::uint8_t* p = frame + HeaderSize;
    if (cells == nullptr) {
        // Without cells, every LED byte is zero.
        std::memset(p, 0, static_cast<std::size_t>(dataSize));
    } else {
        for (int i = 0; i < leds; ++i, p += 3) {
            const std::uint32_t word = wordOf(FrameStore::Code(cells[i]));
            if constexpr (std::endian::native == std::endian::little) {
                // The word's fourth byte lands on the next LED's first byte, which the next
                // iteration overwrites; the last LED's spill lands where the end byte goes.
                std::memcpy(p, &word, 4);
            } else {
                const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word),
                                               static_cast<std::uint8_t>(word >> 8),
                                               static_cast<std::uint8_t>(word >> 16), 0};
                std::memcpy(p, bytes, 4);
            }
        }
    }
    // Written after the loop so it replaces the last LED's spilled zero byte.
    frame[HeaderSize + dataSize] = BlockEnd;
    // Four header bytes, the data, and the end byte.
    return dataSize + 5;
}

} // namespace

// The buffer holds the whole file plus one byte when that is small, but is at least two frame
// buffers and at most 256 KiB. An unknown (negative) size gets the full 256 KiB.
Tp2FrameReader::Tp2FrameReader(QIODevice& device, qint64 size)
    : m_device(device),
      // No larger than the file needs: small files cost no large zero-filled allocation.
      m_block(std::clamp<std::size_t>(std::size_t(std::max<qint64>(size, 0)) + 1,
                                      2 * std::size_t(FrameBufferSize), std::size_t(1) << 18)) {
    if (size < 0)
        m_block.resize(std::size_t(1) << 18);
}

const std::uint8_t* Tp2FrameReader::Take(std::size_t count) {
    // Reads only when fewer than count bytes are buffered. The returned pointer lies in m_block
    // and stays valid only until the next call, because Fill moves the bytes.
    if (m_end - m_pos < count && !Fill(count))
        return nullptr;
    const std::uint8_t* p = m_block.data() + m_pos;
    m_pos += count;
    return p;
}

bool Tp2FrameReader::Fill(std::size_t count) {
    // Unread bytes move to the front, so any request up to the buffer size fits.
    std::memmove(m_block.data(), m_block.data() + m_pos, m_end - m_pos);
    m_end -= m_pos;
    m_pos = 0;
    while (m_end < count) {
        const qint64 got =
            m_device.read(reinterpret_cast<char*>(m_block.data() + m_end), qint64(m_block.size() - m_end));
        // Zero marks end of input and a negative count a read error; m_failed tells the two apart.
        if (got <= 0) {
            m_failed = got < 0;
            return false;
        }
        m_end += std::size_t(got);
        // m_read counts every byte taken from the device, for sequential devices whose size is
        // unknown.
        m_read += got;
    }
    return true;
}

const Tp2FrameData* Tp2FrameReader::Next() {
    // Once a stop reason is set, every later call returns nullptr.
    if (!m_stopReason.isEmpty())
        return nullptr;
    const std::uint8_t* header = Take(HeaderSize);
    if (header == nullptr) {
        // Input ending exactly between blocks sets no stop reason: that is a clean end.
        if (m_failed)
            m_stopReason =
                QStringLiteral("read error at byte %1: %2").arg(m_consumed).arg(m_device.errorString());
        else if (m_end - m_pos > 0)
            m_stopReason = QStringLiteral("incomplete frame header at byte %1 (%2 bytes)")
                               .arg(m_consumed)
                               .arg(m_end - m_pos);
        return nullptr;
    }
    if (header[0] != BlockStart || header[1] != BlockTypeData) {
        m_stopReason = QStringLiteral("no frame header at byte %1 (%2 %3 instead of C9 DA)")
                           .arg(m_consumed)
                           .arg(Hex(header[0]), Hex(header[1]));
        return nullptr;
    }
    // Big-endian data size from the third and fourth header bytes.
    const int dataSize = header[2] * 256 + header[3];
    // The data plus the end byte must fit in one frame buffer.
    if (dataSize + 1 > FrameBufferSize) {
        m_stopReason = QStringLiteral("frame at byte %1 has data size %2, above the limit of %3")
                           .arg(m_consumed)
                           .arg(dataSize)
                           .arg(FrameBufferSize - 1);
        return nullptr;
    }
    // The end byte is taken with the data, so one Take covers the rest of the block.
    const std::uint8_t* data = Take(std::size_t(dataSize) + 1);
    if (data == nullptr) {
        m_stopReason =
            m_failed ? QStringLiteral("read error at byte %1: %2").arg(m_consumed).arg(m_device.errorString())
                     : QStringLiteral("truncated frame at byte %1 (%2 of %3 bytes)")
                           .arg(m_consumed)
                           .arg(HeaderSize + (m_end - m_pos))
                           .arg(HeaderSize + dataSize + 1);
        return nullptr;
    }
    // Data points into the reader's buffer and is valid only until the next call to Next. The end
    // byte is recorded but not checked.
    m_frame.Offset = m_consumed;
    m_frame.DataSize = dataSize;
    m_frame.Data = data;
    m_frame.BlockEnd = data[dataSize];
    // m_consumed becomes the offset of the next block, which every stop message reports.
    m_consumed += HeaderSize + dataSize + 1;
    return &m_frame;
}

int BuildFrame(const FrameStore& store, int column, int brightness, int colorOrder, std::uint8_t* buffer) {
    // A negative column gives an all-off frame. The words are built for this brightness on each
    // call.
    const Cell* cells = column < 0 ? nullptr : store.Frame(column);
    return EncodeFrame(cells, store.LedCount(), LedWords(brightness, colorOrder), buffer);
}

Tp2LoadResult LoadTp2(const QString& path, FrameStore& store, int colorOrder, const QString& confineTo) {
    QString error;
    const FileCheck check = CheckFile(path, confineTo);
    // A CheckFile problem throws here. A missing file passes the check and then fails in the open,
    // which throws too.
    if (!check.Problem.isEmpty())
        throw KelvornError(QStringLiteral("Unable to open File!\r\n") + check.Problem);
    const int fd = OpenRegularForReading(check.Path, error, confineTo);
    if (fd < 0)
        throw KelvornError(QStringLiteral("Unable to open File!\r\n") + error);
    QFile file;
    // QFile takes over the descriptor and closes it; only when it refuses is the descriptor closed
    // here. Unbuffered, because the frame reader does its own buffering.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw KelvornError(QStringLiteral("Unable to open File!\r\n") + file.errorString());
    }
    // The stamp is taken by path before reading, for a later save to compare against.
    const FileStamp stamp = StampOf(check.Path);
    Tp2LoadResult result = LoadTp2(file, store, colorOrder);
    result.Stamp = stamp;
    return result;
}

Tp2LoadResult LoadTp2(QIODevice& file, FrameStore& store, int colorOrder, qint64 maxCellBytes) {
    Tp2LoadResult result;
    // Only a random-access device has a known remaining size. A sequential one gets 0 until the
    // count of bytes read replaces it at the end.
    result.Bytes = file.isSequential() ? 0 : file.size() - file.pos();
    const DecodeTableSet& tables = DecodeTables(colorOrder);
    const int leds = store.LedCount();
    Tp2FrameReader input(file, result.Bytes);
    qint64 consumed = 0; // bytes of the accepted frames

    try {
        while (const Tp2FrameData* next = input.Next()) {
            if (result.Frames == INT_MAX) {
                result.StopReason = QStringLiteral("too many frames at byte %1").arg(next->Offset);
                break;
            }
            const int dataSize = next->DataSize;
            const int frame = result.Frames;
            // The memory cap is tested before the frame is added. With no LEDs the product is 0,
            // so the division below never divides by zero.
            if (qint64(frame + 1) * leds * qint64(sizeof(Cell)) > maxCellBytes) {
                const qint64 maxFrames = maxCellBytes / (qint64(leds) * qint64(sizeof(Cell)));
                // The store is cut back to one black frame so it does not keep a partial
                // animation.
                store.SetFrameCount(1);
                store.ShrinkToFit();
                store.FillFrames(0, 0, FrameStore::BlackCell());
                throw KelvornError(
                    QStringLiteral(
                        "The animation is too large to load: it has more than %1 frames of %2 LEDs "
                        "(at most %3 MiB of frames). The file was left as it is.")
                        .arg(maxFrames)
                        .arg(leds)
                        .arg(double(maxCellBytes) / (1 << 20)));
            }
            // MaxLeds reports the widest block, even one with more LEDs than the store.
            result.MaxLeds = std::max(result.MaxLeds, dataSize / 3);
            if (frame == 0) {
                result.LedsInFirstFrame = dataSize / 3;
                store.SetFrameCount(1);
                // Frames of a file normally share one size: reserve for that many, so the store
                // ends up exactly as large as needed (ShrinkToFit below covers other files). The
                // reservation never exceeds the file's size in cell memory, whatever the first
                // frame claims.
                const qint64 frameBytes = HeaderSize + dataSize + 1;
                // Example: a 3 050-byte file whose first block starts at 0 with 300 data bytes has
                // 305-byte blocks, so expected is 1 + 2 745 / 305 = 10. With 100 LEDs the cap of 3
                // 050 / 200 = 15 leaves it at 10.
                qint64 expected = 1 + (result.Bytes - next->Offset - frameBytes) / frameBytes;
                // The cap keeps frames times LEDs at or below half the file's byte count, however
                // large the first block claims to be.
                if (leds > 0)
                    expected = std::min(expected, std::max<qint64>(result.Bytes / (2 * leds), 1));
                try {
                    store.Reserve(static_cast<int>(std::min<qint64>(expected, INT_MAX)));
                } catch (const std::exception&) {
                    // Only an optimisation; growing frame by frame still works.
                }
            } else {
                store.SetFrameCount(frame + 1);
            }

            Cell* cells = store.Frame(frame);
            // LEDs the block has beyond the store are dropped and missing ones turned black. One
            // or two bytes past the last whole LED are ignored.
            const int present = std::min(dataSize / 3, leds);
            const std::uint8_t* p = next->Data;
            for (int i = 0; i < present; ++i, p += 3)
                cells[i] = static_cast<Cell>(tables.FirstTwo[FirstTwoBytes(p)] | tables.Third[p[2]]);
            std::fill(cells + present, cells + leds, FrameStore::BlackCell());
            // Updated only after a frame is stored, so a rejected or truncated block counts toward
            // Trailing.
            consumed = input.Consumed();
            ++result.Frames;
        }
    } catch (const std::bad_alloc&) {
        // Any allocation failure, in the reader or in the store, is reported with the number of
        // frames already loaded.
        throw KelvornError(QStringLiteral("Out of memory after %1 frames!").arg(result.Frames));
    }
    // A stop found here (too many frames) takes precedence over the reader's own reason.
    if (result.StopReason.isEmpty())
        result.StopReason = input.StopReason();
    // Trims any reservation beyond the frames actually loaded.
    if (result.Frames > 0)
        store.ShrinkToFit();
    if (file.isSequential())
        result.Bytes = input.BytesRead();
    // Bytes after the last accepted frame, never negative.
    result.Trailing = std::max<qint64>(result.Bytes - consumed, 0);
    return result;
}

// Returns 0 when the file is refused, missing or cannot be opened.
int Tp2MaxLeds(const QString& path, const QString& confineTo) {
    QString error;
    const FileCheck check = CheckFile(path, confineTo);
    if (!check.Problem.isEmpty() || !check.Exists)
        return 0;
    const int fd = OpenRegularForReading(check.Path, error, confineTo);
    if (fd < 0)
        return 0;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return 0;
    }
    Tp2FrameReader input(file, file.size());
    int leds = 0;
    // Scans every block up to the first malformed one, which ends the scan without a message.
    while (const Tp2FrameData* frame = input.Next())
        leds = std::max(leds, frame->DataSize / 3);
    return leds;
}

namespace {

// Encodes all frames of store at brightness 100 back to back into a chunk that goes out through `write`
// in one call when it cannot take another frame: the same bytes as BuildFrame, in far fewer system calls.
// `write` returns false on failure, which ends the writing with KelvornError("Error writing File!\r\n" +
// the text `error` then gives).
template <typename TWrite, typename TError>
void WriteFrames(const FrameStore& store, int colorOrder, const TWrite& write, const TError& error) {
    const CodeWords& words = FileWords(colorOrder);
    // At most 1 MiB, and no larger than the file needs, but always room for one whole frame.
    const std::size_t fileBytes = std::size_t(store.FrameCount()) * std::size_t(3 * store.LedCount() + 5);
    const std::size_t ChunkSize =
        std::clamp<std::size_t>(fileBytes, 2 * std::size_t(FrameBufferSize), std::size_t(1) << 20);
    std::vector<std::uint8_t> chunk(ChunkSize);
    std::size_t used = 0;
    // Writes and empties the chunk; a failed write throws with the device's or writer's error
    // text.
    const auto flush = [&] {
        if (used > 0 && !write(chunk.data(), used))
            throw KelvornError(QStringLiteral("Error writing File!\r\n") + error());
        used = 0;
    };
    for (int frame = 0; frame < store.FrameCount(); ++frame) {
        // The chunk is flushed when the space left could not hold a frame buffer, so EncodeFrame
        // never writes past its end.
        if (ChunkSize - used < std::size_t(FrameBufferSize))
            flush();
        used += std::size_t(EncodeFrame(store.Frame(frame), store.LedCount(), words, chunk.data() + used));
    }
    // Sends the last partial chunk; with no frames, nothing is written.
    flush();
}

} // namespace

void WriteTp2(QIODevice& output, const FrameStore& store, int colorOrder) {
    WriteFrames(
        store, colorOrder,
        [&](const std::uint8_t* data, std::size_t size) {
            // A short write counts as a failure.
            return output.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
        },
        [&] { return output.errorString(); });
}

FileStamp SaveTp2(const QString& path, const FrameStore& store, int colorOrder, const QString& confineTo,
                  const FileStamp* expected) {
    SafeFileWriter file;
    // A change on disk throws FileChangedError, distinct from the KelvornError of every other
    // refusal.
    if (!file.Open(path, confineTo, expected)) {
        if (file.ChangedOnDisk())
            throw FileChangedError(file.Error());
        throw KelvornError(QStringLiteral("Unable to open File!\r\n") + file.Error());
    }
    // If writing throws, the writer's destructor removes the temporary file and the target stays
    // as it was.
    WriteFrames(
        store, colorOrder, [&](const std::uint8_t* data, std::size_t size) { return file.Write(data, size); },
        [&] { return file.Error(); });
    if (!file.Commit()) {
        if (file.ChangedOnDisk())
            throw FileChangedError(file.Error());
        throw KelvornError(QStringLiteral("Error writing File!\r\n") + file.Error());
    }
    // The stamp of the file just saved, to pass as `expected` on the next save.
    return file.Stamp();
}

QString FindFileIgnoringCase(const QString& folder, const QString& fileName) {
    // Returns the name as found in the folder, not a path; empty when nothing matches.
    if (fileName.isEmpty())
        return {};
    const QDir dir(folder);
    // An exact match that is a file (links followed) wins without listing the folder.
    if (QFileInfo(dir.filePath(fileName)).isFile())
        return fileName;
    // Otherwise the first case-insensitive match in name order that is a file is returned.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names)
        if (name.compare(fileName, Qt::CaseInsensitive) == 0 && QFileInfo(dir.filePath(name)).isFile())
            return name;
    return {};
}

EntryFile ResolveEntryFile(const QString& folder, const QString& fileName) {
    EntryFile entry;
    // Path is set before any check, so the caller has a path to name even when nothing is found.
    entry.Path = folder + QLatin1Char('/') + fileName;
    if (fileName.isEmpty())
        return entry;
    const QDir dir(folder);
    QString name;
    // isSymLink catches a dangling link, which exists() reports as false, so CheckFile can refuse
    // it by name.
    if (QFileInfo(dir.filePath(fileName)).exists() || QFileInfo(dir.filePath(fileName)).isSymLink()) {
        name = fileName;
    } else {
        // Without an exact entry, the first case-insensitive match in name order of any kind is
        // taken. Folders and special files then get CheckFile's problem.
        const QStringList names =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& candidate : names)
            if (candidate.compare(fileName, Qt::CaseInsensitive) == 0) {
                name = candidate;
                break;
            }
    }
    if (name.isEmpty())
        return entry;
    // Confined to the folder: a link is followed only to a regular file inside it, and Path
    // becomes that target.
    const FileCheck check = CheckFile(folder + QLatin1Char('/') + name, folder);
    entry.Path = check.Path;
    entry.Exists = check.Exists;
    entry.Problem = check.Problem;
    return entry;
}
