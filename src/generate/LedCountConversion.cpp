/*
 * Refits every frame to a new LED count, either by index (cut, or padded with black) or, with
 * Stretch, by taking for each new LED the old LED nearest its centre.
 */
#include "generate/LedCountConversion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

FrameStore ConvertLedCount(const FrameStore& frames, int leds, LedFit fit) {
    const int oldLeds = frames.LedCount();
    const int count = frames.FrameCount();
    FrameStore result(leds, count);
    if (leds <= 0)
        return result;
    if (fit == LedFit::Stretch && oldLeds > 0) {
        // The source LED of every new LED, computed once for all frames.
        std::vector<int> source(static_cast<std::size_t>(leds));
        // This is floor((j + 0.5) * oldLeds / leds) in integers: 10 LEDs to 5 gives sources 1, 3,
        // 5, 7, 9, and 3 LEDs to 6 gives 0, 0, 1, 1, 2, 2.
        for (int j = 0; j < leds; ++j)
            source[std::size_t(j)] =
                static_cast<int>((2 * std::int64_t(j) + 1) * oldLeds / (2 * std::int64_t(leds)));
        for (int f = 0; f < count; ++f) {
            const FrameStore::Cell* from = frames.Frame(f);
            FrameStore::Cell* to = result.Frame(f);
            for (int j = 0; j < leds; ++j)
                to[j] = from[source[std::size_t(j)]];
        }
        return result;
    }
    // Keep, and Stretch from an empty store: the first min(old, new) cells are copied and the rest
    // are black.
    const int kept = std::min(oldLeds, leds);
    for (int f = 0; f < count; ++f) {
        FrameStore::Cell* to = result.Frame(f);
        if (kept > 0)
            std::copy_n(frames.Frame(f), kept, to);
        std::fill(to + kept, to + leds, FrameStore::BlackCell());
    }
    return result;
}
