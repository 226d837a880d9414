#pragma once

#include "model/FrameClipboard.h"
#include "model/FrameStore.h"

// Whole-frame commands of the editor grid, on the frame store alone (no widgets).
//
// Every command takes the marker as the editor holds it: the marked frames are the inclusive range
// between markStart and markEnd, either of which may be the larger. The marker can name columns beyond
// the last frame (frame removal never moves it); such columns are clipped away, and a command whose range
// holds no existing frame changes nothing. No command reads or writes outside the store.
//
// The clipboard keeps the LED rows of the store it was filled from. Its rows meet the target row by row
// (grid row r of the clipboard goes to grid row r of the target, rows 1..min of both LED counts); target
// rows it does not cover keep their cells when overwritten and stay empty in frames it adds.
//
// The commands return true when they changed the store (the caller then refreshes and sets Modified);
// CopyFrames, which never changes the store, tells whether it replaced the clipboard.
namespace FrameCommands {

// How clipboard frames go into the store; the values are the popup items' tags.
enum class PasteMode { Paste = 0, Insert = 1, Append = 2 };

// The marked frames clipped to the store: First..Last inclusive, Count() == 0 when none exists.
struct FrameRange {
    int First = 0;
    int Last = -1;
    int Count() const { return Last - First + 1; }
    bool IsEmpty() const { return Last < First; }
};
FrameRange MarkedRange(const FrameStore& store, int markStart, int markEnd);

// Replaces the clipboard with the marked frames and marks it as holding frames. The store is left as
// it is. Returns true when the clipboard was replaced (false: nothing marked exists, clipboard kept).
bool CopyFrames(const FrameStore& store, FrameClipboard& clipboard, int markStart, int markEnd);

// Copy, then removes the marked frames. Removing all frames leaves one: the old last frame.
bool CutFrames(FrameStore& store, FrameClipboard& clipboard, int markStart, int markEnd);

// Puts the clipboard's frames into the store:
//  Paste  overwrites from the first marked frame on; frames that would land beyond the last frame are
//         dropped, the frame count stays;
//  Insert places them before the first marked frame (at the end when that lies beyond the last frame);
//  Append places them after the last frame (the marker is not used).
// Does nothing while the clipboard holds no frames.
bool PasteFrames(FrameStore& store, const FrameClipboard& clipboard, int markStart, int markEnd,
                 PasteMode mode);

// Removes the marked frames; removing all frames leaves one: the old last frame.
bool DeleteFrames(FrameStore& store, int markStart, int markEnd);

// Writes `cell` into every LED of the marked frames (ClearFrames: black).
bool FillFrames(FrameStore& store, int markStart, int markEnd, FrameStore::Cell cell);
bool ClearFrames(FrameStore& store, int markStart, int markEnd);

// Adds `count` frames filled with `cell` after the last frame.
bool AppendFrames(FrameStore& store, int count, FrameStore::Cell cell);

// Inserts `count` frames filled with `cell` before frame markStart (at the end when markStart lies beyond
// the last frame). The marker then names the first inserted frame.
bool InsertFramesBeforeMarker(FrameStore& store, int markStart, int count, FrameStore::Cell cell);

} // namespace FrameCommands
