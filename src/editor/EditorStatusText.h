#pragma once

#include <QString>

// The texts of the editor window's status bar. Frames and LEDs are counted from 0 as everywhere in the
// editor (LED 0 is the bottom row); colours read as the colour chooser writes them ("$F80").
namespace EditorStatusText {

// The cell under the pointer: "Frame 12, LED 5: $F80"; `led` -1 is the marker row ("Frame 12, marker").
QString Pointer(int frame, int led, int colorCode);
// The marked frames, either end first: "Frame 3 marked" or "Frames 3 to 7 marked (5 frames)".
QString Marked(int markStart, int markEnd);
// The length: "120 frames, 4.8 s" at `fps` frames per second (below 1 counts as 1).
QString Length(int frames, int fps);

} // namespace EditorStatusText
