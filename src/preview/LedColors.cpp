/*
 * Computes the on-screen intensity of one channel, both as a lit LED and as a flat grid colour.
 */
#include "preview/LedColors.h"

#include "model/Levels.h"

#include <algorithm>
#include <cmath>

int LedScreenIntensity(int byte) {
    byte = std::clamp(byte, 0, 255);
    if (byte == 0)
        return 0;
    return static_cast<int>(std::lround(48.0 + 207.0 * std::pow(byte / 255.0, 1.0 / 2.2)));
}

const std::array<std::uint8_t, 256>& LedScreenTable() {
    // Built once, on the first call, and read-only afterwards; C++ makes the static's
    // initialisation thread-safe.
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = static_cast<std::uint8_t>(LedScreenIntensity(b));
        return t;
    }();
    return table;
}

int LedLevelIntensity(int level, int brightness) {
    // The level first becomes the LED's output byte at this brightness, so the curve sees what the
    // strip receives.
    return LedScreenIntensity(LevelToByte(level, brightness));
}

int FlatScreenIntensity(int byte) {
    // Clamped before the narrowing cast, so values below 0 or above 255 act as 0 or 255.
    return ScreenLevels[ByteToLevel(static_cast<std::uint8_t>(std::clamp(byte, 0, 255)))];
}
