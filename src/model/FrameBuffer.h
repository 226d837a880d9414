#pragma once

// Size of a frame buffer: the largest TPM2 data frame built is 773 bytes (256 LEDs), and readers accept
// frames whose data plus block end fit into it. Every buffer that holds one frame has this size.
constexpr int FrameBufferSize = 1024;
