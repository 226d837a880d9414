#pragma once

#include <QString>

// A length of time for the user, in one form everywhere: minutes, seconds with two digits and tenths,
// "m:ss.s" ("0:04.0", "1:04.8", "75:00.0"), rounded to the nearest tenth. Negative lengths read as 0.
inline QString DurationText(qint64 milliseconds) {
    const qint64 tenths = milliseconds > 0 ? (milliseconds + 50) / 100 : 0;
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg((tenths / 10) % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}
