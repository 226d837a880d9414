#pragma once

// How the user reads a frame's position: the one place that turns a column of the animation into the
// number shown for it. Frames count from 0, as in the import and export dialogs, `kelvorn_tool --range`
// and the file format.
constexpr int FirstFrameNumber = 0;

inline int FrameNumberOf(int column) {
    return column + FirstFrameNumber;
}
