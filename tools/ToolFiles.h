// The input and output files of the kelvorn_tool commands, checked and read the same way by each.
#pragma once

#include "model/FrameStore.h"

#include <QString>

#include <sys/stat.h>

class QFile;

// Refuses (OutputError) an output that is not a regular file (a FIFO, a device, a folder, a link to
// one) and, when `input` is given, an output that is the input itself.
void CheckOutput(const QString& out, const struct stat* input);

// The same, with the open input file as `input`.
void CheckOutput(const QString& out, const QFile& input);

// Loads the open input as the editor does with `leds` LEDs, or with the LED count of its first frame
// (at most 256) when `leds` is 0. Throws InputError when it cannot be read or holds no complete frame.
FrameStore LoadFrames(QFile& file, int leds, int colorOrder);
