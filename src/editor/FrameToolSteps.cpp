/*
 * Runs frame tools as single undoable steps of the document. Apply clips the marker to the store
 * and copies those frames into a separate store numbered from 0. It runs the tool on the copy and
 * gives the copy to ReplaceFrames only when the tool reports a change. FillRect and PasteBlock
 * first clip their area to the store, then express it in the copy's frame numbers.
 */
#include "FrameToolSteps.h"

#include "editor/FrameCommands.h"

#include <algorithm>

namespace FrameToolSteps {

bool Apply(AnimationDocument& document, int markStart, int markEnd, const QString& text,
           const ToolFunction& tool) {
    const FrameStore& store = document.Store();
    const FrameCommands::FrameRange range = FrameCommands::MarkedRange(store, markStart, markEnd);
    if (range.IsEmpty())
        return false;
    const int first = range.First;
    const int count = range.Count();
    // The copy has the store's LED count; one copy_n moves count × LedCount cells, taking the
    // frames of the store as laid out one after another from Frame(first).
    FrameStore frames(store.LedCount(), count);
    if (store.LedCount() > 0)
        std::copy_n(store.Frame(first), std::size_t(count) * store.LedCount(), frames.Frame(0));
    // An unchanged copy returns false without touching the document, so no empty undo step is
    // recorded.
    if (!tool(frames, 0, count - 1))
        return false;
    return document.ReplaceFrames(first, count, frames, text);
}

bool FillRect(AnimationDocument& document, const FrameTools::CellArea& rect, FrameStore::Cell cell,
              const QString& text) {
    const FrameTools::CellArea r = FrameTools::Normalized(document.Store(), rect.FirstFrame, rect.FirstLed,
                                                          rect.LastFrame, rect.LastLed);
    if (r.IsEmpty())
        return false;
    return Apply(document, r.FirstFrame, r.LastFrame, text, [&](FrameStore& frames, int, int last) {
        // The copy's frame 0 is r.FirstFrame, so the rectangle spans all of the copy's frames with
        // the LED rows unchanged.
        return FrameTools::FillRect(frames, {0, last, r.FirstLed, r.LastLed}, cell);
    });
}

bool PasteBlock(AnimationDocument& document, const FrameTools::CellBlock& block, int frame, int topLed,
                const QString& text) {
    if (block.IsEmpty() || frame >= document.Store().FrameCount())
        return false;
    const int first = std::max(frame, 0);
    // The block may start before frame 0 or run past the end. E.g. frame -2, a 5-frame block and
    // 10 frames: first 0, last 2, and the tool gets offset -2, so block frames 2..4 land on copy
    // frames 0..2. A block that ends before frame 0 gives last < first.
    const int last = std::min(frame + block.Frames - 1, document.Store().FrameCount() - 1);
    if (last < first)
        return false;
    return Apply(document, first, last, text, [&](FrameStore& frames, int, int) {
        return FrameTools::PasteBlock(frames, block, frame - first, topLed);
    });
}

} // namespace FrameToolSteps
