#pragma once

#include "model/FrameStore.h"

#include <QString>

#include <cstdint>

// TPM2 data frames and .TP2 animation files (see docs/formats.md).
//
// A .TP2 file is nothing but the TPM2 data frames of the animation's frames, back to back, with the
// LED bytes at full brightness in the strip's colour order. Colour order: 1 = "RGB", anything else "GRB".

// Size of a frame buffer: the largest frame built is 773 bytes (256 LEDs), and the reader accepts
// frames whose data plus block end fit into it.
constexpr int FrameBufferSize = 1024;

// Fills buffer (>= FrameBufferSize bytes) with one TPM2 data frame of `column` at `brightness`
// percent (clamped to 0..100); a negative column or a column beyond the store gives all LEDs off.
// Empty cells are black. Returns the frame length (3 * LedCount() + 5). Never allocates.
int BuildFrame(const TFrameStore& store, int column, int brightness, int colorOrder, std::uint8_t* buffer);

// What LoadTp2 found in a file.
struct TTp2LoadResult {
    int Frames = 0;           // complete frames accepted
    int LedsInFirstFrame = 0; // data size div 3 of the first accepted frame, 0 without one
    qint64 Bytes = 0;         // file size
    qint64 Trailing = 0;      // bytes after the last accepted frame
    QString StopReason;       // why reading stopped before the end of the file; empty when it reached it
};

// Reads a .TP2 file into store. The store keeps its LED count; when at least one frame was read, the
// store holds exactly the frames read (LEDs a frame lacks are black, LEDs beyond the store are
// ignored), otherwise it is unchanged. Reading stops silently at the first frame with a bad header,
// a data size + 1 above FrameBufferSize, or missing bytes; every complete frame before it is kept.
// Throws TKelvornError("Unable to open File!") when the file cannot be opened.
TTp2LoadResult LoadTp2(const QString& path, TFrameStore& store, int colorOrder);

// Writes all frames of store at brightness 100. The new content goes to a temporary file in the
// same folder that replaces `path` only when complete, so on any failure the old file stays intact.
// Throws TKelvornError("Unable to open File!") when the file cannot be created,
// TKelvornError("Error writing File!") when writing or replacing fails.
void SaveTp2(const QString& path, const TFrameStore& store, int colorOrder);

// The name under which `fileName` exists as a file in `folder`: fileName itself if that file exists,
// else the first file (in name order) whose name matches ignoring case, else an empty string.
// The player's card ignores case in names; this finds such a file on a case-sensitive file system.
QString FindFileIgnoringCase(const QString& folder, const QString& fileName);
