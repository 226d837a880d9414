#pragma once

#include <QString>

// A playing time as the program shows it everywhere: minutes, two-digit seconds and tenths ("0:04.8",
// "12:30.0"), with hours in front from one hour on ("1:02:03.0"). The time is rounded to the nearest
// tenth of a second, halves up (4 950 ms is "0:05.0"), so a text never claims more precision than it
// has and never reads as decimal minutes. A negative time carries a leading "-".
QString DurationText(qint64 milliseconds);

// The playing time of `frames` frames at `framesPerSecond` (a rate below 1 counts as 1), in milliseconds
// rounded to the nearest one.
qint64 FramesDurationMs(qint64 frames, int framesPerSecond);
