#pragma once

#include <QString>

// A duration as the windows show it: "0.0 s" to "59.9 s" below a minute, then "1:05.0" (minutes,
// seconds and tenths), from an hour on "1:02:05". Tenths are cut, never rounded up, so a length never
// reads longer than it is; a negative duration reads as its amount with a minus sign.
inline QString DurationText(qint64 ms) {
    const QString sign = ms < 0 ? QStringLiteral("-") : QString();
    const qint64 amount = ms < 0 ? -ms : ms;
    const qint64 tenths = amount / 100;
    const qint64 seconds = tenths / 10;
    if (seconds < 60)
        return sign + QStringLiteral("%1.%2 s").arg(seconds).arg(tenths % 10);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return sign + QStringLiteral("%1:%2.%3")
                          .arg(minutes)
                          .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                          .arg(tenths % 10);
    return sign + QStringLiteral("%1:%2:%3")
                      .arg(minutes / 60)
                      .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
