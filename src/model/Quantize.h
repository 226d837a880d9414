#pragma once

#include "model/FrameStore.h"

// Colour quantisation: output-byte values (what an LED should receive) to the 16 levels of a cell.

enum class DitherMode { None, Ordered, Diffusion };

// The level whose output byte (OutputLevels) is nearest to `byte` (0..255; values outside are clamped);
// ties go to the lower level.
int NearestLevel(int byte);

// Quantises `frames` x `leds` RGB output-byte values (float 0..255; frame after frame, LED 0 first,
// R,G,B per LED) into written cells of `out` from frame `firstFrame` on (out must hold them; frames
// or LEDs outside `out` are skipped).
// None takes the nearest level of every channel. Ordered dithering works across LEDs: a value between
// two levels becomes the upper one on a share of the LEDs equal to its position between them, so the
// mean output of a flat area is kept. Diffusion carries each channel's error to the next LED and to
// the same and neighbouring LEDs of the next frame.
void QuantizeFrames(const float* rgb, int frames, int leds, DitherMode dither, FrameStore& out,
                    int firstFrame = 0);
