/*
 * Frame commands on a FrameStore and a frame clipboard, each taking the two marks in either order.
 * MarkedRange orders the marks and clips them to existing frames. Copy, cut, delete and fill do
 * nothing and return false when that range is empty. Paste overwrites frames from the first mark,
 * Insert adds new frames there, and Append adds them at the end, with counts limited so the frame
 * count stays within int. Frames are copied row by row, so a clipboard with a different LED count
 * still fills the top LEDs both share.
 */
#include "FrameCommands.h"

#include <algorithm>
#include <climits>

namespace FrameCommands {

namespace {

// Copies clipboard frames [0, count) into store frames [at, at + count) row by row. Grid row r is LED
// LedCount() - r, so the rows both share are the top `shared` LEDs of each frame: one block per frame.
void CopyRows(const FrameStore& source, FrameStore& target, int at, int count) {
    const int shared = std::min(source.LedCount(), target.LedCount());
    if (shared <= 0)
        return;
    // With a 10-LED source and an 8-LED target, shared is 8 and the source offset is 2, so source
    // cells 2..9 fill target cells 0..7.
    const int sourceOffset = source.LedCount() - shared;
    const int targetOffset = target.LedCount() - shared;
    for (int k = 0; k < count; ++k) {
        const FrameStore::Cell* from = source.Frame(k);
        FrameStore::Cell* to = target.Frame(at + k);
        if (from == nullptr || to == nullptr)
            return;
        std::copy_n(from + sourceOffset, shared, to + targetOffset);
    }
}

// Frames that can still be added without overflowing the frame count.
int AddableFrames(const FrameStore& store, int count) {
    // For example, a count of -3 gives 0. Near INT_MAX frames, only the room left is added.
    return std::clamp(count, 0, INT_MAX - store.FrameCount());
}

} // namespace

// For example, marks 6 and 2 with 5 frames give First 2 and Last 4. Marks both past the end leave
// First above Last.
FrameRange MarkedRange(const FrameStore& store, int markStart, int markEnd) {
    FrameRange range;
    range.First = std::max(std::min(markStart, markEnd), 0);
    range.Last = std::min(std::max(markStart, markEnd), store.FrameCount() - 1);
    return range;
}

bool CopyFrames(const FrameStore& store, FrameClipboard& clipboard, int markStart, int markEnd) {
    const FrameRange range = MarkedRange(store, markStart, markEnd);
    if (range.IsEmpty())
        return false;
    FrameStore frames(store.LedCount(), range.Count());
    // The whole range is copied in one run from the first marked frame, which relies on the frames
    // lying one after another with LedCount cells each.
    const std::size_t cells = static_cast<std::size_t>(range.Count()) * store.LedCount();
    if (cells > 0)
        std::copy_n(store.Frame(range.First), cells, frames.Frame(0));
    // Enabled records that the clipboard holds frames. PasteFrames checks it before anything else.
    clipboard.Frames = std::move(frames);
    clipboard.Enabled = true;
    return true;
}

bool CutFrames(FrameStore& store, FrameClipboard& clipboard, int markStart, int markEnd) {
    const FrameRange range = MarkedRange(store, markStart, markEnd);
    if (range.IsEmpty())
        return false;
    // Copies before removing. Returns true only if the store reports frames removed.
    CopyFrames(store, clipboard, markStart, markEnd);
    return store.RemoveFrames(range.First, range.Count()) > 0;
}

bool PasteFrames(FrameStore& store, const FrameClipboard& clipboard, int markStart, int markEnd,
                 PasteMode mode) {
    if (!clipboard.Enabled)
        return false;
    const FrameStore& frames = clipboard.Frames;
    int count = frames.FrameCount();
    int start = std::max(std::min(markStart, markEnd), 0);
    switch (mode) {
    case PasteMode::Paste:
        // Paste overwrites only. It needs a start inside the store and is cut short at the end: 6
        // clipboard frames pasted at frame 8 of 10 paste 2.
        if (start >= store.FrameCount())
            return false;
        count = std::min(count, store.FrameCount() - start);
        break;
    case PasteMode::Insert:
        // A start past the end inserts at the end. The inserted frames are then overwritten by
        // CopyRows.
        start = std::min(start, store.FrameCount());
        count = AddableFrames(store, count);
        store.InsertFrames(start, count);
        break;
    case PasteMode::Append:
        start = store.FrameCount();
        count = AddableFrames(store, count);
        store.InsertFrames(start, count);
        break;
    }
    CopyRows(frames, store, start, count);
    // True whenever frames were pasted or inserted, even if the two stores share no LED rows.
    return count > 0;
}

bool DeleteFrames(FrameStore& store, int markStart, int markEnd) {
    const FrameRange range = MarkedRange(store, markStart, markEnd);
    if (range.IsEmpty())
        return false;
    return store.RemoveFrames(range.First, range.Count()) > 0;
}

bool FillFrames(FrameStore& store, int markStart, int markEnd, FrameStore::Cell cell) {
    const FrameRange range = MarkedRange(store, markStart, markEnd);
    if (range.IsEmpty())
        return false;
    store.FillFrames(range.First, range.Last, cell);
    return true;
}

bool ClearFrames(FrameStore& store, int markStart, int markEnd) {
    return FillFrames(store, markStart, markEnd, FrameStore::BlackCell());
}

bool AppendFrames(FrameStore& store, int count, FrameStore::Cell cell) {
    // Appending is an insert at the current end.
    return InsertFramesBeforeMarker(store, store.FrameCount(), count, cell);
}

bool InsertFramesBeforeMarker(FrameStore& store, int markStart, int count, FrameStore::Cell cell) {
    count = AddableFrames(store, count);
    if (count <= 0)
        return false;
    // A mark before the start or past the end inserts at that end. The new frames are then filled
    // with the given cell.
    const int at = std::clamp(markStart, 0, store.FrameCount());
    store.InsertFrames(at, count);
    store.FillFrames(at, at + count - 1, cell);
    return true;
}

} // namespace FrameCommands
