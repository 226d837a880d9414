#pragma once

#include "model/FrameBuffer.h"
#include "model/FrameStore.h"
#include "model/SafeFile.h"

#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

// TPM2 data frames and .TP2 animation files (see docs/formats.md).
//
// A .TP2 file is nothing but the TPM2 data frames of the animation's frames, back to back, with the
// LED bytes at full brightness in the strip's colour order. Colour order: 1 = "RGB", anything else "GRB".

// Fills buffer (>= FrameBufferSize bytes) with one TPM2 data frame of `column` at `brightness`
// percent (clamped to 0..100); a negative column or a column beyond the store gives all LEDs off.
// Empty cells are black. Returns the frame length (3 * LedCount() + 5). Never allocates.
int BuildFrame(const FrameStore& store, int column, int brightness, int colorOrder, std::uint8_t* buffer);

// Memory the frames of one animation may take when loaded (2 bytes per LED and frame): 256 MiB, eight
// times a 65,535-frame animation of 256 LEDs. A file whose frames would take more is refused, so a
// small file of empty frames (5 bytes each, expanded to the LED count) cannot exhaust memory.
constexpr qint64 MaxLoadCellBytes = qint64(256) << 20;

// What LoadTp2 found in a file.
struct Tp2LoadResult {
    int Frames = 0;           // complete frames accepted
    int LedsInFirstFrame = 0; // data size div 3 of the first accepted frame, 0 without one
    int MaxLeds = 0;          // the most LEDs an accepted frame holds (data size div 3), 0 without one
    qint64 Bytes = 0;         // file size
    qint64 Trailing = 0;      // bytes after the last accepted frame
    QString StopReason;       // why reading stopped before the end of the file; empty when it reached it
    FileStamp Stamp;          // of the file as read (not for a device)
};

// One TPM2 data frame as Tp2FrameReader hands it out.
struct Tp2FrameData {
    qint64 Offset = 0;                  // byte offset of the frame's header in the file
    int DataSize = 0;                   // data size from the header (3 bytes per LED, 0..FrameBufferSize - 1)
    const std::uint8_t* Data = nullptr; // DataSize data bytes followed by the block end byte
    std::uint8_t BlockEnd = 0;
};

// Walks the frames of a .TP2 stream one after the other, by the reading rules of LoadTp2, without
// holding more than a bounded read-ahead block (at most 256 KiB) of the file. Every reader of .TP2
// files goes through it, so they all stop at the same byte for the same reason.
class Tp2FrameReader {
public:
    // `device` must be open for reading; `size` (its length, -1 when unknown) only sizes the block.
    Tp2FrameReader(QIODevice& device, qint64 size);

    // The next complete frame, valid until the next call; nullptr when reading stops: at the end
    // of the stream (StopReason() empty), or at a bad header, an oversized data size, a cut frame
    // or a read error (StopReason() says which, and where).
    const Tp2FrameData* Next();

    const QString& StopReason() const { return m_stopReason; }
    // Bytes of the complete frames handed out so far.
    qint64 Consumed() const { return m_consumed; }
    // Bytes read from the device so far (the size of a sequential device once reading stopped).
    qint64 BytesRead() const { return m_read; }

private:
    const std::uint8_t* Take(std::size_t count);
    bool Fill(std::size_t count);

    QIODevice& m_device;
    std::vector<std::uint8_t> m_block;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_failed = false;
    qint64 m_consumed = 0;
    qint64 m_read = 0;
    Tp2FrameData m_frame;
    QString m_stopReason;
};

// Reads a .TP2 file into store. The store keeps its LED count; when at least one frame was read, the
// store holds exactly the frames read (LEDs a frame lacks are black, LEDs beyond the store are
// ignored), otherwise it is unchanged. Reading stops silently at the first frame with a bad header,
// a data size + 1 above FrameBufferSize, or missing bytes; every complete frame before it is kept.
// Only a regular file is read (SafeFile.h; with `confineTo`, inside that folder). Throws
// KelvornError("Unable to open File!\r\n<file and reason>") when the file cannot be opened, and a
// KelvornError naming the limit when the frames would take more than maxCellBytes; the store then
// holds one black frame.
Tp2LoadResult LoadTp2(const QString& path, FrameStore& store, int colorOrder, const QString& confineTo = {});
// The same from an open device, read once from its current position as a stream (a pipe works);
// Bytes counts the bytes read.
Tp2LoadResult LoadTp2(QIODevice& input, FrameStore& store, int colorOrder,
                      qint64 maxCellBytes = MaxLoadCellBytes);

// The most LEDs a frame of the .TP2 file at `path` holds (data size div 3), read frame by frame by the
// rules of LoadTp2 without keeping the frames; 0 when the file holds no frame or cannot be read.
int Tp2MaxLeds(const QString& path, const QString& confineTo = {});

// Writes all frames of store at brightness 100 to an open device, from its current position. Throws
// KelvornError("Error writing File!\r\n<device error>") when the device takes less than it is given.
void WriteTp2(QIODevice& output, const FrameStore& store, int colorOrder);
// The same into a file through a SafeFileWriter: the new content replaces
// `path` only when complete, so on any failure the old file stays intact; a file that is not a regular
// file (or, with `confineTo`, a link out of that folder) is refused. With `expected`, a file whose
// stamp differs is not written: FileChangedError. Returns the stamp of the written file.
// Throws KelvornError("Unable to open File!\r\n<file and reason>") when the file cannot be created,
// KelvornError("Error writing File!\r\n<file and reason>") when writing or replacing fails.
FileStamp SaveTp2(const QString& path, const FrameStore& store, int colorOrder, const QString& confineTo = {},
                  const FileStamp* expected = nullptr);

// The name under which `fileName` exists as a file in `folder`: fileName itself if that file exists,
// else the first file (in name order) whose name matches ignoring case, else an empty string.
// The player's card ignores case in names; this finds such a file on a case-sensitive file system.
QString FindFileIgnoringCase(const QString& folder, const QString& fileName);

// The file of a workspace entry as found on disk.
struct EntryFile {
    QString Path; // the file to read and write: folder + name as on disk (a link's target), or
                  // folder + fileName when there is no such file
    bool Exists = false;
    QString
        Problem; // why the file is refused (not a regular file, link out of the folder); empty when usable
};

// Finds `fileName` in `folder` as FindFileIgnoringCase does, but among every kind of directory entry,
// so that a link or a special file of that name is found and refused rather than replaced.
EntryFile ResolveEntryFile(const QString& folder, const QString& fileName);
