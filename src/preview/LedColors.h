#pragma once

#include <array>
#include <cstdint>

// How a lit LED looks on screen ("LED colours"), as opposed to the grid's flat screen colours.
//
// The display curve maps one channel's output byte (the byte the LED receives: the level's table byte
// scaled by the brightness) to an 8-bit screen intensity:
//
//     byte 0        -> 0 (the LED is off)
//     byte b > 0    -> 48 + 207 * (b / 255) ^ (1 / 2.2), rounded
//
// The LED's light grows linearly with its byte, while a screen's intensity is gamma-encoded (about 2.2):
// the power law shows each byte at the brightness the eye sees on the strip. The floor of 48 keeps every
// lit LED clearly apart from an off one, as a real LED is even at byte 1, where a flat grid colour of
// level 1 (17) reads as black. Byte 255 gives 255; the curve never falls as the byte rises.
int LedScreenIntensity(int byte);

// The same curve as a table, for drawing many LEDs.
const std::array<std::uint8_t, 256>& LedScreenTable();

// The screen intensity of one channel at `level` (0..15) and `brightness` percent (0..100): the display
// curve of LevelToByte(level, brightness).
int LedLevelIntensity(int level, int brightness);

// The flat grid colour of an output byte: the screen level of the highest level whose table byte does
// not exceed it (the grid's own colour at brightness 100).
int FlatScreenIntensity(int byte);
