#pragma once

#include "editor/AnimationDocument.h"
#include "generate/FrameTools.h"

#include <QString>

#include <functional>

// The frame tools and the cell rectangle commands as undoable steps of an animation document: each
// runs on a copy of the frames it touches and, when it changed them, puts them back as one step
// (AnimationDocument::ReplaceFrames), so undo restores the store exactly.
namespace FrameToolSteps {

// A tool on frames 0..Count-1 of a copy of the marked frames; true when it changed a cell.
using ToolFunction = std::function<bool(FrameStore& frames, int first, int last)>;

// Runs `tool` on the marked frames (clipped to the store) as the step `text`. True when it changed them.
bool Apply(AnimationDocument& document, int markStart, int markEnd, const QString& text,
           const ToolFunction& tool);

// The rectangle commands. Fill and Cut (copy, then fill with black) change the frames of the rectangle;
// Paste puts the block with its top-left corner at (frame, topLed), clipped to the store.
bool FillRect(AnimationDocument& document, const FrameTools::CellArea& rect, FrameStore::Cell cell,
              const QString& text);
bool PasteBlock(AnimationDocument& document, const FrameTools::CellBlock& block, int frame, int topLed,
                const QString& text);

} // namespace FrameToolSteps
