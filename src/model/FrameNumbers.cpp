/*
 * Converts between frame indices counted from 0 and the frame numbers users see, which start at 1,
 * and parses a typed frame range into indices. Parsing returns an error text and writes first and
 * last only on success.
 */
#include "model/FrameNumbers.h"

#include <QStringList>

QString FrameNumberText(int index) {
    return QString::number(qint64(index) + 1); // FrameNumberOf without the overflow at INT_MAX
}

QString FrameRangeText(int first, int last) {
    if (first == last)
        return QStringLiteral("frame %1").arg(FrameNumberText(first));
    return QStringLiteral("frames %1..%2").arg(FrameNumberText(first), FrameNumberText(last));
}

QString ParseFrameRange(const QString& text, int& first, int& last) {
    // Any colon selects the form counted from 0: "2:4" gives 2..4, while "3..5" gives 2..4 as
    // well.
    const bool fromZero = text.contains(QLatin1Char(':'));
    QStringList parts = text.split(fromZero ? QStringLiteral(":") : QStringLiteral(".."));
    // A single number stands for a one-frame range, so "4" becomes "4..4", which gives indices
    // 3..3.
    if (parts.size() == 1 && !fromZero)
        parts.append(parts[0]);
    if (parts.size() != 2)
        return QStringLiteral(
                   "give frames as FIRST..LAST numbered from 1 (or FIRST:LAST counted from 0), not "
                   "\"%1\"")
            .arg(text);
    bool okFirst = false;
    bool okLast = false;
    // Indices up to the largest a frame count can reach; larger numbers are no frame at all.
    const qint64 a = parts[0].trimmed().toLongLong(&okFirst);
    const qint64 b = parts[1].trimmed().toLongLong(&okLast);
    const qint64 lowest = fromZero ? 0 : 1;
    // The last index may be at most 8388607, so both casts to int below stay in range. For
    // example, "0..3" fails because 0 is below 1.
    if (!okFirst || !okLast || a < lowest || b < a || b - lowest > 8388607)
        return QStringLiteral(
                   "give frames as FIRST..LAST numbered from 1 (or FIRST:LAST counted from 0) with "
                   "FIRST <= LAST, not \"%1\"")
            .arg(text);
    first = int(a - lowest);
    last = int(b - lowest);
    return {};
}
