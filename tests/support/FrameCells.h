#pragma once

#include "model/FrameStore.h"

#include <vector>

// The cells of `store`, frame by frame, for comparing stores cell for cell.
std::vector<FrameStore::Cell> Cells(const FrameStore& store);

// A cell that names its frame and LED: colour code frame * 16 + led, so moved or mixed-up frames show.
FrameStore::Cell Mark(int frame, int led);

// A store of `frames` frames whose cells are Mark(firstId + f, led).
FrameStore Numbered(int leds, int frames, int firstId = 0);
