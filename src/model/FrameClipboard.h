#pragma once

#include "model/FrameStore.h"

// The program-wide frame clipboard shared by all editors: the copied frames with the LED rows of the
// editor they came from. Row-wise semantics: clipboard row r pastes into target row r when
// r < the target's RowCount(). Enabled tells whether it holds frames.
struct FrameClipboard {
    FrameStore Frames{0, 1};
    bool Enabled = false;
};
