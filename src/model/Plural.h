#pragma once

#include <QLocale>
#include <QString>

// A count with its noun in the right number, for every text that shows one: "1 frame", "2 frames",
// "0 frames". `one` and `many` are ASCII. Numbers as QString::number writes them.
inline QString Plural(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// As Plural, the number with the user's digit grouping ("1,200 frames").
inline QString PluralLocal(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(QLocale().toString(n), QLatin1String(n == 1 ? one : many));
}
