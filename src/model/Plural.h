#pragma once

#include <QString>

// A count with its noun in the right number, for every text that shows one: "1 frame", "2 frames",
// "0 frames". `one` and `many` are ASCII. Numbers as QString::number writes them.
inline QString Plural(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}
