#pragma once

#include "model/FrameStore.h"

#include <QString>

#include <optional>
#include <vector>

// Tools that rework frames already painted, on the frame store alone (no widgets).
//
// The frame tools work on the frames first..last (inclusive, either may be the larger; clipped to the
// store) and return true when they changed a cell. LED 0 is the first LED of the strip, the bottom row
// of the grid; "up" means towards higher LEDs.
namespace FrameTools {

// Reverses the order of the frames.
bool Reverse(FrameStore& store, int first, int last);

// Mirrors the strip: LED i and LED N-1-i swap cells.
bool Mirror(FrameStore& store, int first, int last);

// Moves every cell k LEDs up (k < 0: down). With `wrap` the cells pushed off one end come in at the
// other; without it the LEDs left behind turn black.
bool ShiftLeds(FrameStore& store, int first, int last, int k, bool wrap);

// Shifts colours in time per LED for a wave: LED i shows what it showed i*k frames earlier
// (k < 0: later), counting round inside the frames first..last.
bool ShiftTime(FrameStore& store, int first, int last, int k);

// Scales the light of every written cell by `percent` (0..1000): the output byte of each channel times
// percent/100, back to the nearest level (brighter than level 15 stays 15). Empty cells stay empty.
bool ScaleBrightness(FrameStore& store, int first, int last, int percent);

// Replaces every cell showing colour `from` (a 12-bit code; empty cells show black) by colour `to`.
bool ReplaceColor(FrameStore& store, int first, int last, int from, int to);

// --- Rectangles of cells ---

// Frames FirstFrame..LastFrame and LEDs FirstLed..LastLed, inclusive.
struct CellArea {
    int FirstFrame = 0;
    int LastFrame = -1;
    int FirstLed = 0;
    int LastLed = -1;
    bool IsEmpty() const { return LastFrame < FirstFrame || LastLed < FirstLed; }
    bool operator==(const CellArea&) const = default;
};

// The rectangle spanned by two corners (in any order), clipped to the store.
CellArea Normalized(const FrameStore& store, int frameA, int ledA, int frameB, int ledB);

// Copied cells: Frames x Leds, frame after frame, the block's LED 0 first.
struct CellBlock {
    int Frames = 0;
    int Leds = 0;
    std::vector<FrameStore::Cell> Cells;
    bool IsEmpty() const { return Frames == 0 || Leds == 0; }
    FrameStore::Cell At(int frame, int led) const { return Cells[std::size_t(frame) * Leds + led]; }
    bool operator==(const CellBlock&) const = default;
};

CellBlock CopyRect(const FrameStore& store, const CellArea& rect);
// Writes `cell` into every cell of the rectangle (clipped to the store).
bool FillRect(FrameStore& store, const CellArea& rect, FrameStore::Cell cell);
// Puts the block with its first frame at `frame` and its top LED at `topLed` (as the grid shows it:
// the block's top-left corner goes to the cell named); cells beyond the store are dropped.
bool PasteBlock(FrameStore& store, const CellBlock& block, int frame, int topLed);

// The block as text, the grid as it looks: a line per LED from the top LED down, a cell per frame from
// left to right, each written as three hex digits (red, green, blue levels) or "---" for an empty cell,
// separated by spaces.
QString BlockToText(const CellBlock& block);
// Reads that text back (blank lines and surrounding blanks ignored, "$" or "#" before a colour
// allowed); nullopt unless every line holds the same number of valid cells, at most 256 lines and
// 65535 cells per line.
std::optional<CellBlock> BlockFromText(const QString& text);

} // namespace FrameTools
