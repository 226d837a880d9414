/*
 * Helpers for comparing stores: one flattens every cell in frame-then-LED order, the others build
 * stores whose cells encode their frame and LED.
 */
#include "FrameCells.h"

std::vector<FrameStore::Cell> Cells(const FrameStore& store) {
    std::vector<FrameStore::Cell> cells;
    for (int f = 0; f < store.FrameCount(); ++f)
        for (int led = 0; led < store.LedCount(); ++led)
            cells.push_back(store.At(f, led));
    return cells;
}

FrameStore::Cell Mark(int frame, int led) {
    // The code is masked to 12 bits: Mark(2, 3) is SetBit | 35, and the codes repeat from frame
    // 256 on.
    return static_cast<FrameStore::Cell>(FrameStore::SetBit | ((frame * 16 + led) & 0x0FFF));
}

FrameStore Numbered(int leds, int frames, int firstId) {
    FrameStore store(leds, frames);
    for (int f = 0; f < frames; ++f)
        for (int led = 0; led < leds; ++led)
            store.Set(f, led, Mark(firstId + f, led));
    return store;
}
