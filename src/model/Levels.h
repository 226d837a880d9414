#pragma once

#include <array>
#include <cstdint>

// Colour levels: every channel has 16 levels (0..15).
// OutputLevels maps a level to the byte an LED receives (and that .TP2 files store);
// ScreenLevels maps it to the 8-bit intensity drawn on screen (image/ScreenColors.h holds the screen
// colours built from it).

inline constexpr std::array<std::uint8_t, 16> OutputLevels = {0,  1,  2,  3,  5,  8,   12,  17,
                                                              25, 35, 49, 68, 95, 133, 184, 255};
inline constexpr std::array<std::uint8_t, 16> ScreenLevels = {0,   17,  34,  51,  68,  85,  102, 119,
                                                              136, 153, 170, 187, 204, 221, 238, 255};

// Clamps a level read from anywhere into 0..15, so table look-ups never leave the tables.
constexpr int ClampLevel(int level) {
    return level < 0 ? 0 : (level > 15 ? 15 : level);
}

// OutputLevels[level] * brightness div 100 (truncating). Brightness is clamped to 0..100.
constexpr std::uint8_t LevelToByte(int level, int brightness) {
    const int b = brightness < 0 ? 0 : (brightness > 100 ? 100 : brightness);
    return static_cast<std::uint8_t>(OutputLevels[ClampLevel(level)] * b / 100);
}

// The largest level whose table byte does not exceed `byte`.
constexpr int ByteToLevel(std::uint8_t byte) {
    for (int n = 15; n > 0; --n)
        if (byte >= OutputLevels[n])
            return n;
    return 0;
}

// 12-bit colour code: red*256 + green*16 + blue (three hex digits R, G, B).
constexpr int ColorCode(int red, int green, int blue) {
    return ClampLevel(red) * 256 + ClampLevel(green) * 16 + ClampLevel(blue);
}
constexpr int CodeRed(int code) {
    return (code / 256) & 15;
}
constexpr int CodeGreen(int code) {
    return (code / 16) & 15;
}
constexpr int CodeBlue(int code) {
    return code & 15;
}

// Offsets of the three channels inside an LED's byte triple.
struct ColorChannels {
    int Red;
    int Green;
    int Blue;
};

// Colour order index as the player configuration stores it: 0 "GRB", 1 "RGB".
// Any other index places the channels as "GRB" does.
constexpr ColorChannels ChannelOffsets(int colorOrder) {
    return colorOrder == 1 ? ColorChannels{0, 1, 2} : ColorChannels{1, 0, 2};
}
