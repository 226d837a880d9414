#include "FrameCells.h"

std::vector<TFrameStore::Cell> Cells(const TFrameStore& store) {
    std::vector<TFrameStore::Cell> cells;
    for (int f = 0; f < store.FrameCount(); ++f)
        for (int led = 0; led < store.LedCount(); ++led)
            cells.push_back(store.At(f, led));
    return cells;
}

TFrameStore::Cell Mark(int frame, int led) {
    return static_cast<TFrameStore::Cell>(TFrameStore::SetBit | ((frame * 16 + led) & 0x0FFF));
}

TFrameStore Numbered(int leds, int frames, int firstId) {
    TFrameStore store(leds, frames);
    for (int f = 0; f < frames; ++f)
        for (int led = 0; led < leds; ++led)
            store.Set(f, led, Mark(firstId + f, led));
    return store;
}
