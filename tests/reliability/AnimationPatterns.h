#pragma once

#include "model/FrameStore.h"

// Two animations of the same size that differ in every cell, so that any mixture of their files
// shows up as neither.
inline FrameStore PatternAnimation(int leds, int frames, int variant) {
    FrameStore store(leds, frames);
    for (int f = 0; f < frames; ++f)
        for (int led = 0; led < leds; ++led) {
            const int k = f + led + variant * 7;
            store.Set(f, led, FrameStore::MakeCell(k % 16, (k / 3 + variant) % 16, (variant ? 15 : 0)));
        }
    return store;
}
