/*
 * Formats durations as minutes and seconds with tenths, and turns frame counts into milliseconds.
 */
#include "model/TimeText.h"

#include <algorithm>

QString DurationText(qint64 milliseconds) {
    const bool negative = milliseconds < 0;
    // Magnitude first, so -4 950 ms rounds like 4 950 ms.
    const qint64 tenths = ((negative ? -milliseconds : milliseconds) + 50) / 100;
    const qint64 seconds = tenths / 10;
    const qint64 minutes = seconds / 60;
    const QString rest = QStringLiteral("%1.%2").arg(seconds % 60, 2, 10, QLatin1Char('0')).arg(tenths % 10);
    const QString text = minutes >= 60 ? QStringLiteral("%1:%2:%3")
                                             .arg(minutes / 60)
                                             .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                                             .arg(rest)
                                       : QStringLiteral("%1:%2").arg(minutes).arg(rest);
    // A value that rounds to zero, such as -40 ms, shows no minus sign: "0:00.0".
    return negative && tenths > 0 ? QLatin1Char('-') + text : text;
}

qint64 FramesDurationMs(qint64 frames, int framesPerSecond) {
    // A rate below 1 counts as 1, and the result rounds to the nearest millisecond: 1 frame at 30
    // fps gives (1000 + 15) / 30 = 33 ms.
    const qint64 fps = std::max(1, framesPerSecond);
    return (frames * 1000 + fps / 2) / fps;
}
