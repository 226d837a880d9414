#include "model/Tp2File.h"

#include "model/Errors.h"
#include "model/Levels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr std::uint8_t BlockStart = 0xC9;
constexpr std::uint8_t BlockTypeData = 0xDA;
constexpr std::uint8_t BlockEnd = 0x36;
constexpr int HeaderSize = 4;

using Cell = TFrameStore::Cell;

// Per position inside an LED's byte triple: byte -> that channel's level, already shifted into
// its place in a cell, so decoding an LED is three look-ups and two ORs.
using TDecodeTables = std::array<std::array<Cell, 256>, 3>;

TDecodeTables MakeDecodeTables(int colorOrder) {
    const TChannelOffsets off = ChannelOffsets(colorOrder);
    TDecodeTables tables{};
    for (int b = 0; b < 256; ++b) {
        const auto level = static_cast<Cell>(ByteToLevel(static_cast<std::uint8_t>(b)));
        tables[off.Red][b] = static_cast<Cell>(level << 8);
        tables[off.Green][b] = static_cast<Cell>(level << 4);
        tables[off.Blue][b] = level;
    }
    return tables;
}

QString Hex(std::uint8_t b) {
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

int BuildFrame(const TFrameStore& store, int column, int brightness, int colorOrder, std::uint8_t* buffer) {
    const int leds = store.LedCount();
    const int dataSize = 3 * leds;
    buffer[0] = BlockStart;
    buffer[1] = BlockTypeData;
    buffer[2] = static_cast<std::uint8_t>(dataSize >> 8);
    buffer[3] = static_cast<std::uint8_t>(dataSize & 0xFF);
    std::uint8_t* p = buffer + HeaderSize;
    const Cell* cells = column < 0 ? nullptr : store.Frame(column);
    if (cells == nullptr) {
        std::memset(p, 0, static_cast<std::size_t>(dataSize));
    } else {
        std::array<std::uint8_t, 16> bytes{};
        for (int level = 0; level < 16; ++level)
            bytes[level] = LevelToByte(level, brightness);
        const TChannelOffsets off = ChannelOffsets(colorOrder);
        for (int i = 0; i < leds; ++i, p += 3) {
            const int code = TFrameStore::Code(cells[i]);
            p[off.Red] = bytes[(code >> 8) & 15];
            p[off.Green] = bytes[(code >> 4) & 15];
            p[off.Blue] = bytes[code & 15];
        }
    }
    buffer[HeaderSize + dataSize] = BlockEnd;
    return dataSize + 5;
}

TTp2LoadResult LoadTp2(const QString& path, TFrameStore& store, int colorOrder) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TKelvornError(QStringLiteral("Unable to open File!"));

    TTp2LoadResult result;
    result.Bytes = file.size();
    const TDecodeTables tables = MakeDecodeTables(colorOrder);
    const int leds = store.LedCount();
    std::uint8_t buffer[FrameBufferSize];
    qint64 consumed = 0;

    try {
        for (;;) {
            std::uint8_t header[HeaderSize];
            const qint64 got = file.read(reinterpret_cast<char*>(header), HeaderSize);
            if (got == 0)
                break;
            if (got < 0) {
                result.StopReason =
                    QStringLiteral("read error at byte %1: %2").arg(consumed).arg(file.errorString());
                break;
            }
            if (got < HeaderSize) {
                result.StopReason =
                    QStringLiteral("incomplete frame header at byte %1 (%2 bytes)").arg(consumed).arg(got);
                break;
            }
            if (header[0] != BlockStart || header[1] != BlockTypeData) {
                result.StopReason = QStringLiteral("no frame header at byte %1 (%2 %3 instead of C9 DA)")
                                        .arg(consumed)
                                        .arg(Hex(header[0]), Hex(header[1]));
                break;
            }
            const int dataSize = header[2] * 256 + header[3];
            if (dataSize + 1 > FrameBufferSize) {
                result.StopReason = QStringLiteral("frame at byte %1 has data size %2, above the limit of %3")
                                        .arg(consumed)
                                        .arg(dataSize)
                                        .arg(FrameBufferSize - 1);
                break;
            }
            const qint64 body = file.read(reinterpret_cast<char*>(buffer), dataSize + 1);
            if (body < dataSize + 1) {
                result.StopReason = QStringLiteral("truncated frame at byte %1 (%2 of %3 bytes)")
                                        .arg(consumed)
                                        .arg(HeaderSize + std::max<qint64>(body, 0))
                                        .arg(HeaderSize + dataSize + 1);
                break;
            }
            if (result.Frames == INT_MAX) {
                result.StopReason = QStringLiteral("too many frames at byte %1").arg(consumed);
                break;
            }

            const int frame = result.Frames;
            if (frame == 0) {
                result.LedsInFirstFrame = dataSize / 3;
                store.SetFrameCount(1);
                // Frames of a file normally share one size: reserve for that many, so the store
                // ends up exactly as large as needed (ShrinkToFit below covers other files).
                const qint64 frameBytes = HeaderSize + dataSize + 1;
                const qint64 expected = 1 + (result.Bytes - consumed - frameBytes) / frameBytes;
                try {
                    store.Reserve(static_cast<int>(std::min<qint64>(expected, INT_MAX)));
                } catch (const std::exception&) {
                    // Only an optimisation; growing frame by frame still works.
                }
            } else {
                store.SetFrameCount(frame + 1);
            }

            Cell* cells = store.Frame(frame);
            const int present = std::min(dataSize / 3, leds);
            const std::uint8_t* p = buffer;
            for (int i = 0; i < present; ++i, p += 3)
                cells[i] = static_cast<Cell>(TFrameStore::SetBit | tables[0][p[0]] | tables[1][p[1]] |
                                             tables[2][p[2]]);
            std::fill(cells + present, cells + leds, TFrameStore::BlackCell());

            consumed += HeaderSize + dataSize + 1;
            ++result.Frames;
        }
    } catch (const std::bad_alloc&) {
        throw TKelvornError(QStringLiteral("Out of memory after %1 frames!").arg(result.Frames));
    }

    if (result.Frames > 0)
        store.ShrinkToFit();
    result.Trailing = std::max<qint64>(result.Bytes - consumed, 0);
    return result;
}

void SaveTp2(const QString& path, const TFrameStore& store, int colorOrder) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TKelvornError(QStringLiteral("Unable to open File!"));
    std::uint8_t buffer[FrameBufferSize];
    for (int frame = 0; frame < store.FrameCount(); ++frame) {
        const int length = BuildFrame(store, frame, 100, colorOrder, buffer);
        if (file.write(reinterpret_cast<const char*>(buffer), length) != length) {
            file.cancelWriting();
            throw TKelvornError(QStringLiteral("Error writing File!"));
        }
    }
    if (!file.commit())
        throw TKelvornError(QStringLiteral("Error writing File!"));
}

QString FindFileIgnoringCase(const QString& folder, const QString& fileName) {
    if (fileName.isEmpty())
        return {};
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(fileName)).isFile())
        return fileName;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names)
        if (name.compare(fileName, Qt::CaseInsensitive) == 0 && QFileInfo(dir.filePath(name)).isFile())
            return name;
    return {};
}
