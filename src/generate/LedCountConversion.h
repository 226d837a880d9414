#pragma once

#include "model/FrameStore.h"

// How the frames of an animation are fitted to another LED count.
enum class LedFit {
    // LED i stays LED i: LEDs beyond the new count are cut, new LEDs are black.
    Keep,
    // The frame is stretched or squeezed along the strip: each new LED takes the colour of the old LED
    // nearest to the same position (the centre of LED j of n lies at (j + 0.5) / n of the strip). Colours
    // are copied, never blended, so they stay on the player's 16 levels and unwritten cells stay unwritten.
    Stretch,
};

// The frames of `frames` fitted to `leds` LEDs (0..256); the frame count stays. A store of no LEDs has
// nothing to stretch: every new LED is black.
FrameStore ConvertLedCount(const FrameStore& frames, int leds, LedFit fit);
