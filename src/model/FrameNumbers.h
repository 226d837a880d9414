#pragma once

#include <QString>

// How frames are numbered wherever a user reads or types one (the editor, the dialogs, the preview, the
// card check, kelvorn_tool): the first frame of an animation is frame 1. Code counts from 0; these are
// the only crossings between the two.

// The number the user sees for the frame at `index` (counted from 0): 1 for index 0.
constexpr int FrameNumberOf(int index) {
    return index + 1;
}
QString FrameNumberText(int index);

// The frames at `first`..`last` (indices): "frame 3" for one, "frames 3..5" for several.
QString FrameRangeText(int first, int last);

// A range of frames as the user types it: "FIRST..LAST" numbered from 1 ("3..5", or "4" for one frame),
// or the older "FIRST:LAST" counted from 0 ("2:4"), which scripts written before keep using. Both give
// the indices `first` <= `last`. Returns the problem, empty when the text is a range.
QString ParseFrameRange(const QString& text, int& first, int& last);
